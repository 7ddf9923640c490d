/*
 * Drives a frame's commands and combo boxes the way a user's mouse would, and reports as test
 * failures why that cannot happen. Menu items are found by walking the frame's menu bar and
 * emitting each menu's aboutToShow on the way, so update handlers run first. Toolbar buttons are
 * found after the frame's idle pass and a flush of pending layout requests, so their state and
 * geometry are current. Each lookup fills a CommandState whose problem text, joined from the
 * reasons found, decides whether the public calls act. After each click or trigger, RunPosted lets
 * posted work finish before control returns to the test.
 */
#include "tests/support/user_commands.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QSpontaneKeyEvent>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <set>

#include "platform/msg/message_loop.h"
#include "platform/ui/bars.h"

namespace testing_support {
namespace {

// The item's text as a user reads it: "&Open...\tCtrl+O" is "Open...".
QString Plain(const QString& text) {
    return text.section('\t', 0, 0).remove('&');
}

std::string Text(const QString& s) {
    return s.toStdString();
}

// Climbs from the frame through its parent frames and returns the first menu bar set as a
// QMainWindow's menu widget, so a child frame reports its main window's bar; null when no frame on
// the chain has one.
QMenuBar* MenuBarOf(CFrameWnd& frame) {
    for (CFrameWnd* f = &frame; f; f = f->GetParentFrame())
        if (auto* mw = qobject_cast<QMainWindow*>(f->GetWidget()))
            if (auto* bar = qobject_cast<QMenuBar*>(mw->menuWidget())) return bar;
    return nullptr;
}

// One search result: the first action found for the id and its path, such as "File > Open...";
// closed keeps only the outermost reason, not every one on the way.
struct MenuHit {
    QAction* action = nullptr;
    QString path;
    // Why the way to the item is closed (a hidden or greyed menu on it); empty when open.
    QString closed;
};

// Depth-first over the menu's actions; once hit.action is set, every loop and every recursion
// stops. A submenu passes down the reason it inherited, or adds its own only when none came, so
// the outermost hidden or greyed menu is the one named. Separators are skipped, and an item
// matches when its data, read as an unsigned number, equals id.
void Search(QMenu* menu, const QString& path, const QString& closed, UINT id, MenuHit& hit) {
    // Opening a menu runs its items' update handlers and rebuilds it from the frame's menu.
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        if (hit.action) return;
        const QString here = path.isEmpty() ? Plain(a->text()) : path + " > " + Plain(a->text());
        if (QMenu* sub = a->menu()) {
            QString why = closed;
            if (why.isEmpty() && !a->isVisible()) why = "the menu " + here + " is hidden";
            if (why.isEmpty() && (!a->isEnabled() || !sub->isEnabled()))
                why = "the menu " + here + " is greyed";
            Search(sub, here, why, id, hit);
        } else if (!a->isSeparator() && a->data().toUInt() == id) {
            hit = {a, here, closed};
        }
    }
}

// Visits the bar's top-level menus in order, skipping actions without a menu, and stops at the
// first whose subtree holds the id; a hit with a null action means no menu has it.
MenuHit FindMenuItem(QMenuBar* bar, UINT id) {
    MenuHit hit;
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (!menu) continue;
        const QString here = Plain(top->text());
        QString closed;
        if (!top->isVisible()) closed = "the menu " + here + " is hidden";
        if (closed.isEmpty() && (!top->isEnabled() || !menu->isEnabled()))
            closed = "the menu " + here + " is greyed";
        Search(menu, here, closed, id, hit);
        if (hit.action) break;
    }
    return hit;
}

// Several problems read as one line, e.g. "the button is hidden; the button is greyed".
std::string Join(const QStringList& problems) {
    return Text(problems.join("; "));
}

// Lets a command that a click posted run to its end, as the loop does after the click.
void RunPosted() {
    // Under a virtual clock the loop's pending work is run through the clock; otherwise Qt's event
    // queue is processed once.
    if (auto* clock = dynamic_cast<platform::VirtualClock*>(&platform::MessageLoop::Current()))
        clock->RunPending();
    else
        QCoreApplication::processEvents();
}

struct ButtonHit {
    CommandState state;
    QToolButton* button = nullptr;
};

// The place reads 1-based: index 3 gives "button 4". present is set even when the toolbar has no
// widget for the button, so FindButton still reports this one. Only one visibility reason is
// recorded, the first that holds of toolbar not shown, button hidden, no room; greyed and missing
// picture are added on top of it.
ButtonHit ButtonOf(CToolBar& toolbar, int index) {
    ButtonHit hit;
    CommandState& s = hit.state;
    s.present = true;
    s.where = Text(QString("toolbar %1, button %2").arg(toolbar.GetResourceId()).arg(index + 1));
    QToolBar* bar = toolbar.Bar();
    QToolButton* button = toolbar.Button(index);
    hit.button = button;
    QStringList problems;
    if (!bar || !button) {
        s.problem = "the button has no widget";
        return hit;
    }
    const QRect r = button->geometry();
    if (!bar->isVisibleTo(bar->window()))
        problems << "its toolbar is not shown";
    else if (!button->isVisibleTo(bar))
        problems << "the button is hidden";
    else if (r.isEmpty() || !bar->rect().contains(r) || bar->width() <= 0 || bar->height() <= 0)
        problems << QString("the button has no room (%1 x %2 in a bar of %3 x %4)")
                        .arg(r.width())
                        .arg(r.height())
                        .arg(bar->width())
                        .arg(bar->height());
    else
        s.visible = true;
    // Greyed when either the widget or the toolbar's own flag for the index says so.
    s.enabled = button->isEnabled() && toolbar.IsButtonEnabled(index);
    s.checked = toolbar.IsButtonChecked(index);
    // The picture is read from the bar's action at the same index, rendered at the bar's icon
    // size; value() gives null past the end, which counts as no picture.
    QAction* action = bar->actions().value(index);
    s.picture = action && IsPictureShown(action->icon().pixmap(bar->iconSize()).toImage());
    if (!s.enabled) problems << "the button is greyed";
    if (!s.picture) problems << "the button has no picture";
    s.problem = Join(problems);
    return hit;
}

// Returns the first usable button among the frame's toolbar children, or else the most telling
// unusable one.
ButtonHit FindButton(CFrameWnd& frame, UINT id) {
    // The idle pass, as the program runs it before a user looks; then the layouts settle.
    frame.OnIdleUpdateCmdUI();
    // Without this flush, a button added or resized by the idle pass may still report its old
    // geometry and fail the room check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ButtonHit best;
    for (CWnd* child : frame.GetChildren()) {
        auto* toolbar = dynamic_cast<CToolBar*>(child);
        // A negative index means this child is not a toolbar or has no button for the id.
        const int index = toolbar ? toolbar->CommandToIndex(id) : -1;
        if (index < 0) continue;
        ButtonHit hit = ButtonOf(*toolbar, index);
        // The first usable button wins at once.
        if (hit.state.Usable()) return hit;
        // Of several unusable buttons, the one on a shown toolbar tells most.
        if (!best.state.present || (hit.state.visible && !best.state.visible)) best = hit;
    }
    // best stays not present only when no toolbar child had the id at all.
    if (!best.state.present) best.state.problem = "no toolbar button of the frame has it";
    return best;
}

struct MenuItem {
    CommandState state;
    QAction* action = nullptr;
};

// Fails early with present false when there is no menu bar or no item; otherwise the first reason
// that holds of bar hidden, way closed, item hidden is kept, and a greyed item adds its own.
MenuItem MenuItemOf(CFrameWnd& frame, UINT id) {
    MenuItem item;
    CommandState& s = item.state;
    QMenuBar* bar = MenuBarOf(frame);
    if (!bar) {
        s.problem = "the frame shows no menu bar";
        return item;
    }
    const MenuHit hit = FindMenuItem(bar, id);
    if (!hit.action) {
        s.problem = "no menu item has it";
        return item;
    }
    item.action = hit.action;
    s.present = true;
    s.where = Text(hit.path);
    s.enabled = hit.action->isEnabled();
    s.checked = hit.action->isChecked();
    QStringList problems;
    if (!bar->isVisibleTo(bar->window()))
        problems << "the menu bar is hidden";
    else if (!hit.closed.isEmpty())
        problems << hit.closed;
    else if (!hit.action->isVisible())
        problems << "the item is hidden";
    else
        s.visible = true;
    if (!s.enabled) problems << "the item is greyed";
    s.problem = Join(problems);
    return item;
}

// Prints what, the id, the place in parentheses when where is set, then the problem text.
void Fail(const char* what, UINT id, const CommandState& s) {
    ADD_FAILURE() << what << " " << id << (s.where.empty() ? "" : " (" + s.where + ")") << ": "
                  << s.problem;
}

// Why a user cannot reach the box; empty when they can.
QString BoxProblem(QComboBox* box) {
    if (!box) return "it has no widget";
    if (!box->isVisible()) return "it is hidden";
    if (!box->isEnabled()) return "it is greyed";
    return {};
}

// The entry must be in range, and its model flags in the box's model column must be both enabled
// and selectable; a box of 3 entries asked for 5 reports "it has no entry 5 (it has 3)".
QString EntryProblem(QComboBox* box, int index) {
    if (index < 0 || index >= box->count())
        return QString("it has no entry %1 (it has %2)").arg(index).arg(box->count());
    const Qt::ItemFlags flags = box->model()->flags(box->model()->index(index, box->modelColumn()));
    if (!(flags & Qt::ItemIsEnabled) || !(flags & Qt::ItemIsSelectable))
        return QString("its entry %1 cannot be chosen").arg(index);
    return {};
}

void FailCombo(CComboBox& combo, const QString& what, const QString& problem) {
    ADD_FAILURE() << "Combo box " << combo.GetDlgCtrlID() << ", " << Text(what) << ": "
                  << Text(problem);
}

// A mouse event as the window system delivers it to the widget under the pointer.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    // Only a press carries the button as held; move and release go out with no buttons held, as
    // after the button came up.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons();
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    // From the window system: a press gives the focus as a click does.
    QSpontaneKeyEvent::setSpontaneous(&event);
    // notify delivers the event at once, bypassing the event queue, so the widget has reacted
    // before this returns.
    QCoreApplication::instance()->notify(widget, &event);
}

// Checks the box and entry, drops the list by clicking the arrow, scrolls the entry into the
// list's viewport and clicks it there. Each step that fails reports its own reason and returns
// false, closing the popup if it was opened.
bool ChooseAt(CComboBox& combo, int index, const QString& what) {
    auto* box = qobject_cast<QComboBox*>(combo.GetWidget());
    QString problem = BoxProblem(box);
    if (problem.isEmpty()) problem = EntryProblem(box, index);
    if (!problem.isEmpty()) {
        FailCombo(combo, what, problem);
        return false;
    }
    // A press and a release on the arrow drop the list; an editable box's text field would
    // take them as an edit.
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    const QRect arrow =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
    // A style that gives no arrow rectangle gets the click at the box's centre instead.
    const QPoint onArrow = arrow.isEmpty() ? box->rect().center() : arrow.center();
    SendMouse(box, QEvent::MouseButtonPress, onArrow, Qt::LeftButton);
    SendMouse(box, QEvent::MouseButtonRelease, onArrow, Qt::LeftButton);
    QAbstractItemView* list = box->view();
    // The click must have opened the popup; a box that ignores it fails here.
    if (!list->isVisible()) {
        FailCombo(combo, what, "a click on its arrow drops no list");
        return false;
    }
    // The entry scrolled into sight, as the wheel or the list's bar brings it; then the pointer
    // moves onto it, which tells the list that the click that dropped it is over, and clicks.
    const QModelIndex entry = box->model()->index(index, box->modelColumn());
    list->scrollTo(entry);
    const QRect place = list->visualRect(entry);
    QWidget* viewport = list->viewport();
    // An entry counts as shown when its rectangle is non-empty and its centre lies inside the
    // viewport after scrolling.
    if (place.isEmpty() || !viewport->rect().contains(place.center())) {
        box->hidePopup();
        FailCombo(combo, what, "the dropped list does not show the entry");
        return false;
    }
    // What the program does with the choice may refill the list, or close the window: the box's
    // own signal of the choice tells that the list took the click.
    const QPointer<QComboBox> alive(box);
    // taken stays -1 unless activated fires during the clicks; the lambda holds it by reference,
    // so the connection is dropped before the function returns while the box still lives.
    int taken = -1;
    const QMetaObject::Connection watch =
        QObject::connect(box, &QComboBox::activated, [&taken](int i) { taken = i; });
    const QPoint at = place.center();
    SendMouse(viewport, QEvent::MouseMove, at, Qt::NoButton);
    SendMouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    // If the choice deleted the box, its connection went with it and nothing more is touched.
    if (alive) {
        QObject::disconnect(watch);
        if (list->isVisible()) box->hidePopup();
    }
    RunPosted();
    // A deleted box is taken as a completed choice, since nothing is left to ask.
    if (alive && taken != index) {
        FailCombo(combo, what, "the dropped list did not take the click on the entry");
        return false;
    }
    return true;
}

CComboBox* ComboOf(CWnd& parent, int id) {
    // GetDlgItem is asked a second time only to tell a missing control from one of another kind.
    auto* combo = dynamic_cast<CComboBox*>(parent.GetDlgItem(id));
    if (!combo)
        ADD_FAILURE() << "Combo box " << id << ": "
                      << (parent.GetDlgItem(id) ? "the control is no combo box"
                                                : "the window has no such control");
    return combo;
}

}  // namespace

bool ChooseComboEntry(CComboBox& combo, int index) {
    // The failure text names the entry by its index, e.g. "entry 2".
    return ChooseAt(combo, index, QString("entry %1").arg(index));
}

// Looks the text up with an exact match and hands its index to ChooseAt.
bool ChooseComboEntry(CComboBox& combo, const CString& text) {
    const QString what = "entry \"" + text.ToQString() + "\"";
    auto* box = qobject_cast<QComboBox*>(combo.GetWidget());
    const int index = box ? box->findText(text.ToQString(), Qt::MatchExactly) : -1;
    // A usable box without the text fails here with its entries listed; an unusable box still goes
    // on to ChooseAt, whose checks report why the box cannot be reached.
    if (BoxProblem(box).isEmpty() && index < 0) {
        QStringList entries;
        for (int i = 0; i < box->count(); ++i)
            entries << "\"" + box->itemText(i) + "\"";
        FailCombo(combo, what, "it has no such entry (it has " + entries.join(", ") + ")");
        return false;
    }
    return ChooseAt(combo, index, what);
}

bool ChooseComboEntry(CWnd& parent, int id, int index) {
    CComboBox* combo = ComboOf(parent, id);
    return combo && ChooseComboEntry(*combo, index);
}

bool ChooseComboEntry(CWnd& parent, int id, const CString& text) {
    CComboBox* combo = ComboOf(parent, id);
    return combo && ChooseComboEntry(*combo, text);
}

// Pixels with alpha below 128 are ignored, and the rest are compared with alpha forced opaque, so
// one colour at two opacities counts once. A 16 by 16 icon in one solid colour has 256 opaque
// pixels but one colour and fails; a fully transparent one fails on the count of 12.
bool IsPictureShown(const QImage& picture) {
    if (picture.isNull()) return false;
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) < 128) continue;
            ++opaque;
            colours.insert(p | 0xFF000000u);
        }
    return opaque >= 12 && colours.size() >= 2;
}

CommandState MenuCommandState(CFrameWnd& frame, UINT id) {
    return MenuItemOf(frame, id).state;
}

CommandState ToolbarButtonState(CFrameWnd& frame, UINT id) {
    return FindButton(frame, id).state;
}

// The item is triggered directly once its state shows no problem; the menus were already opened
// during the lookup.
bool ChooseMenuCommand(CFrameWnd& frame, UINT id) {
    const MenuItem item = MenuItemOf(frame, id);
    if (!item.state.Usable()) {
        Fail("Menu command", id, item.state);
        return false;
    }
    item.action->trigger();
    RunPosted();
    return true;
}

// click() on the button widget emits the same signals a user's click does, and RunPosted then lets
// the command finish.
bool PressToolbarButton(CFrameWnd& frame, UINT id) {
    const ButtonHit hit = FindButton(frame, id);
    if (!hit.state.Usable()) {
        Fail("Toolbar command", id, hit.state);
        return false;
    }
    hit.button->click();
    RunPosted();
    return true;
}

// A usable button that has no menu is turned into a failure here, before the shared check.
bool PressDropDownArrow(CFrameWnd& frame, UINT id) {
    ButtonHit hit = FindButton(frame, id);
    if (hit.state.Usable() && !(hit.button && hit.button->menu()))
        hit.state.problem = "the button has no drop-down arrow";
    if (!hit.state.Usable()) {
        Fail("Drop-down of", id, hit.state);
        return false;
    }
    // A press and a release on the arrow, as the window system delivers them.
    QStyleOptionToolButton option;
    option.initFrom(hit.button);
    // The option describes a split button with a menu, so the style returns the arrow's own
    // rectangle rather than the whole button.
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    option.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
    option.toolButtonStyle = hit.button->toolButtonStyle();
    option.iconSize = hit.button->iconSize();
    const QRect arrow = hit.button->style()->subControlRect(QStyle::CC_ToolButton, &option,
                                                            QStyle::SC_ToolButtonMenu, hit.button);
    QTest::mouseClick(hit.button, Qt::LeftButton, {}, arrow.center());
    RunPosted();
    return true;
}

bool ClickToolbarButton(CFrameWnd& frame, UINT id) {
    const ButtonHit hit = FindButton(frame, id);
    if (!hit.state.Usable()) {
        Fail("Toolbar click on", id, hit.state);
        return false;
    }
    // Left of a drop-down's arrow: the button's own part.
    const QPoint at(hit.button->menu() ? hit.button->height() / 2 : hit.button->width() / 2,
                    hit.button->height() / 2);
    // For a menu button x is half the height, a point in a square at the left end: a 40 by 24
    // button is clicked at (12, 12), and the same button without a menu at (20, 12).
    QTest::mouseClick(hit.button, Qt::LeftButton, {}, at);
    RunPosted();
    return true;
}

// A toolbar having the id decides the way even when its button is unusable, so PressToolbarButton
// then fails rather than falling back to the menu; the lookup and idle pass run again inside it.
bool UseCommand(CFrameWnd& frame, UINT id) {
    return ToolbarButtonState(frame, id).present ? PressToolbarButton(frame, id)
                                                 : ChooseMenuCommand(frame, id);
}

}  // namespace testing_support

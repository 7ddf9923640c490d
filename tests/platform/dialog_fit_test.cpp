// Dialogs built from templates: units from the dialog font, texts that grow rather than being cut,
// one-line combo boxes, and the place a dialog opens at.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "platform/ui/text_fit.h"
#include "platform/win/widget_bridge.h"
#include "tests/support/harness.h"

namespace {

// Converts a template item's rectangle from dialog units to pixels, turning the CRect's right and
// bottom edges into a QRect width and height, so design rectangles can be compared directly with
// widget geometry.
QRect Pixels(const DialogItem& item) {
    const CRect r = platform::DluToPixels(item.x, item.y, item.cx, item.cy);
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// Only labels and buttons yield text here; any other widget gives an empty string, so a text check
// on, say, a combo box cannot pass by accident.
QString Shown(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    return {};
}

// The horizontal unit comes from the width of the 52 letters: alphabet / 26 is twice the average
// letter width, and (n + 1) / 2 halves it with rounding. For example, an advance of 312 pixels
// gives 312 / 26 = 12, then (12 + 1) / 2 = 6. The vertical unit is the font height.
TEST(DialogUnits, FollowTheDialogFontAsWindowsComputesThem) {
    for (double scale : {1.0, 1.25}) {
        // The scale lasts only for this loop pass, so the second pass measures the enlarged font
        // and the first pass checks the unscaled values.
        testing_support::ScopedDialogFontScale font(scale);
        const QFontMetrics metrics(platform::DialogFont());
        const int alphabet =
            metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        const platform::DialogBaseUnits units = platform::GetDialogBaseUnits();
        EXPECT_EQ(units.cx, (alphabet / 26 + 1) / 2) << scale;
        EXPECT_EQ(units.cy, metrics.height()) << scale;
        if (scale == 1.0) {
            // The templates' own font has these, so pixel layouts made for it fit too.
            EXPECT_EQ(units.cx, 6);
            EXPECT_EQ(units.cy, 13);
        } else {
            EXPECT_GT(units.cx, 6);
            EXPECT_GT(units.cy, 13);
        }
        // The template has no items, so this pass checks only the dialog's own size conversion.
        const DialogTemplate t{903, "Units", 0, 0, 200, 90, WS_POPUP | WS_CAPTION, "Tahoma", 8, {}};
        CDialog dialog(t);
        ASSERT_TRUE(dialog.Create());
        // Width converts at a quarter and height at an eighth of a unit, with rounding offsets of
        // 2 and 4. With cx 6 and cy 13, 200 units give (1200 + 2) / 4 = 300 pixels, and 90 units
        // give (1170 + 4) / 8 = 146 pixels.
        EXPECT_EQ(dialog.GetWidget()->size(),
                  QSize((200 * units.cx + 2) / 4, (90 * units.cy + 4) / 8));
        dialog.DestroyWindow();
    }
}

// A group box with a left-aligned text beside an edit, a right-aligned text after an edit and a
// button, and below it a wrapping text with an edit to its right.
const DialogTemplate kFitTemplate = {904,
                                     "Fit",
                                     0,
                                     0,
                                     200,
                                     120,
                                     WS_POPUP | WS_CAPTION,
                                     "Tahoma",
                                     8,
                                     {
                                         dlg::GroupBox("Group", 20, 5, 5, 150, 60),
                                         dlg::LText("Short", 21, 10, 17, 40, 8),
                                         dlg::EditText(22, 100, 15, 50, 12),
                                         dlg::EditText(24, 10, 31, 30, 12),
                                         dlg::RText("Short", 23, 90, 33, 40, 8),
                                         dlg::PushButton("OK", 25, 60, 47, 30, 14),
                                         dlg::LText("Short", 26, 10, 75, 60, 8),
                                         dlg::EditText(27, 75, 73, 50, 12),
                                     }};

// Each test gets a freshly created dialog from kFitTemplate; TearDown destroys it, so geometry
// changed in one test does not carry over to the next.
class DialogTexts : public testing_support::HarnessTest {
protected:
    void SetUp() override { ASSERT_TRUE(dialog.Create()); }
    void TearDown() override { dialog.DestroyWindow(); }
    QWidget* Item(int id) { return dialog.GetDlgItem(id)->GetWidget(); }
    // Looks up an item's design by id. An id missing from the template falls back to the first
    // item, the group box, rather than failing.
    const DialogItem& Design(int id) {
        for (const DialogItem& item : kFitTemplate.items)
            if (static_cast<int>(item.id) == id) return item;
        return kFitTemplate.items.front();
    }
    // No control overlaps another but the group box it lies in, or leaves the dialog or the box.
    void ExpectClear(int id) {
        QWidget* w = Item(id);
        EXPECT_TRUE(dialog.GetWidget()->rect().contains(w->geometry())) << id;
        // The box-containment check applies only to controls whose design rectangle lies inside
        // the group box's design rectangle; the text below the box (26) is exempt.
        if (Pixels(Design(20)).contains(Pixels(Design(id)))) {
            EXPECT_TRUE(Item(20)->geometry().contains(w->geometry())) << id;
        }
        for (const DialogItem& other : kFitTemplate.items) {
            // The control itself and group box 20 are skipped. Every other control must stay
            // disjoint from it, whichever way it grew.
            if (other.id == UINT(id) || other.id == 20) continue;
            EXPECT_FALSE(Item(int(other.id))->geometry().intersects(w->geometry()))
                << id << " over " << other.id;
        }
    }
    CDialog dialog{kFitTemplate};
};

// Each row sets one text on one control and states the outcome and which edge must stay put. Every
// row ends by restoring "Short", so each row starts from the control's design rectangle.
TEST_F(DialogTexts, GrowIntoTheRoomTheyHaveElseShowShortenedWithATooltip) {
    const CString lengthy = "A translated text far too long for any room this dialog has to offer";
    enum Outcome { kFits, kGrows, kShortened };
    const struct {
        int id;
        CString text;
        Outcome outcome;
        const char* edge;  // what stays: "left", "right", "top" edge, "centre", or "" nothing
    } rows[] = {
        {21, "Short", kFits, "left"},
        {21, "Recording time :", kGrows, "left"},
        {21, lengthy, kShortened, "left"},
        {23, "Recording time :", kGrows, "right"},
        {23, lengthy, kShortened, "right"},
        {25, "Properties", kGrows, "centre"},
        {25, lengthy, kShortened, ""},  // takes the room on both sides, even or not
        {26, "Recording time : of the run, in seconds", kGrows, "top"},
        {26, lengthy + " " + lengthy, kShortened, "top"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text.GetString());
        CWnd* control = dialog.GetDlgItem(r.id);
        QWidget* w = control->GetWidget();
        // Captured before the text changes, so it is the design rectangle that growth and edge
        // drift are measured against.
        const QRect asked = Pixels(Design(r.id));
        control->SetWindowText(r.text);
        EXPECT_EQ(control->GetWindowText(), r.text);
        ExpectClear(r.id);
        const QRect g = w->geometry();
        // A left-aligned label that fits gives up the room right of its text.
        const bool trims = r.id == 21 || r.id == 26;
        auto own = [&](const QRect& now) {
            return trims ? now.topLeft() == asked.topLeft() && now.height() == asked.height() &&
                               now.width() < asked.width() &&
                               now.width() >= w->fontMetrics().horizontalAdvance(Shown(w))
                         : now == asked;
        };
        if (r.outcome == kFits) {
            EXPECT_TRUE(own(g)) << g.width() << " of " << asked.width();
        }
        // Growing means the new geometry strictly contains the design rectangle, shows the whole
        // text and sets no tooltip.
        if (r.outcome == kGrows) {
            EXPECT_TRUE(g.contains(asked) && g != asked);
            EXPECT_EQ(Shown(w), r.text.ToQString());
            EXPECT_TRUE(w->toolTip().isEmpty());
        }
        // Shortening ends the shown text in U+2026 (the horizontal ellipsis) and puts the full
        // text in the tooltip.
        if (r.outcome == kShortened) {
            EXPECT_TRUE(Shown(w).endsWith(QChar(0x2026))) << Shown(w).toStdString();
            EXPECT_EQ(testing_support::ShownTooltip(w), r.text.ToQString());
        }
        const std::string edge = r.edge;
        // kept is how far the anchored edge drifted. An empty edge yields 0 and always passes;
        // "centre" compares horizontal centres.
        const int kept = edge.empty()      ? 0
                         : edge == "left"  ? g.left() - asked.left()
                         : edge == "right" ? g.right() - asked.right()
                         : edge == "top"   ? g.top() - asked.top()
                                           : g.center().x() - asked.center().x();
        // The centre may drift by one pixel because halving an odd extra width cannot split it
        // evenly; every other edge must not move at all.
        EXPECT_LE(std::abs(kept), edge == "centre" ? 1 : 0) << "the " << edge << " edge moved";
        // Restoring the short text must return the control to its own rectangle and clear the
        // tooltip the shortened text set.
        control->SetWindowText("Short");
        EXPECT_TRUE(own(w->geometry())) << "back to its own rectangle";
        EXPECT_EQ(Shown(w), "Short");
        EXPECT_TRUE(w->toolTip().isEmpty());
    }
}

TEST_F(DialogTexts, AShortenedTextGivesBackTheProgramsTooltipAndMakesWayForANeighbour) {
    CWnd* label = dialog.GetDlgItem(21);
    QWidget* w = label->GetWidget();
    // The program's own tooltip is set before the text is shortened. The shortened text replaces
    // it, and going back to a fitting text must restore it.
    w->setToolTip("the program's own");
    label->SetWindowText("A text that needs more than the room up to the edit");
    EXPECT_NE(w->toolTip(), "the program's own");
    label->SetWindowText("Short");
    EXPECT_EQ(w->toolTip(), "the program's own");

    // Grown into the free room, it gives way to a neighbour the program moves there.
    label->SetWindowText("Recording time :");
    const QRect grown = w->geometry();
    ASSERT_GT(grown.width(), Pixels(Design(21)).width());
    CWnd* edit = dialog.GetDlgItem(22);
    const QRect asked = Pixels(Design(21));
    // Puts the edit 3 pixels right of the label's design right edge, inside the room the label
    // grew into; the label must give way so the two do not intersect.
    edit->MoveWindow(asked.right() + 3, asked.top(), 30, asked.height());
    EXPECT_FALSE(w->geometry().intersects(edit->GetWidget()->geometry()));
    // Having given way, the label can no longer show its whole text, so the full text moves into
    // the tooltip.
    EXPECT_EQ(w->toolTip(), "Recording time :");
    // Moving the edit back to its design left and top frees the room again, and the label must
    // regain exactly its earlier grown geometry.
    edit->MoveWindow(Pixels(Design(22)).left(), Pixels(Design(22)).top(), 50, 20);
    EXPECT_EQ(w->geometry(), grown) << "and takes the room again once it is free";
}

// A path too long for any room is shortened in its middle: its start and its file's name stay in
// view, in the rectangle the dialog has for it, and the tooltip holds all of it.
TEST_F(DialogTexts, APathIsShortenedInItsMiddle) {
    // Two labels with the same 60-unit rectangle differ only in SS_PATHELLIPSIS, so the test
    // contrasts middle shortening with end shortening of the same path.
    const DialogTemplate design = {906,
                                   "Path",
                                   0,
                                   0,
                                   120,
                                   40,
                                   WS_POPUP | WS_CAPTION,
                                   "Tahoma",
                                   8,
                                   {
                                       dlg::LText("", 40, 5, 5, 60, 8, SS_PATHELLIPSIS),
                                       dlg::LText("", 41, 5, 20, 60, 8),
                                   }};
    CDialog paths(design);
    ASSERT_TRUE(paths.Create());
    // Pads the path with 300 "x" characters between a short prefix and a file name, so no room in
    // this 120-unit dialog can show it whole.
    const QString path = "/home/lab/" + QString(300, QChar('x')) + "/README.md";
    for (int id : {40, 41}) {
        SCOPED_TRACE(id);
        CWnd* label = paths.GetDlgItem(id);
        label->SetWindowText(CString(path));
        QWidget* w = label->GetWidget();
        const QString shown = Shown(w);
        EXPECT_LT(shown.size(), path.size());
        EXPECT_TRUE(paths.GetWidget()->rect().contains(w->geometry()));
        EXPECT_EQ(testing_support::ShownTooltip(w), path);
        // With the path style, a single ellipsis replaces the middle, so the path's start and the
        // file name both stay in view.
        if (id == 40) {
            EXPECT_TRUE(shown.startsWith("/home/lab/x")) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith("x/README.md")) << shown.toStdString();
            EXPECT_EQ(shown.count(QChar(0x2026)), 1) << shown.toStdString();
        } else {
            EXPECT_TRUE(shown.startsWith("/home/lab/x") && shown.endsWith(QChar(0x2026)))
                << shown.toStdString();
        }
    }
    paths.DestroyWindow();
}

// A drop list 100 units high beside a narrow one with a neighbour at its right, a simple combo,
// and a plain text below the tall one's box.
const DialogTemplate kComboTemplate = {
    905,
    "Combos",
    0,
    0,
    200,
    120,
    WS_POPUP | WS_CAPTION,
    "Tahoma",
    8,
    {
        dlg::ComboBox(30, 10, 10, 80, 100, CBS_DROPDOWNLIST | WS_VSCROLL),
        dlg::LText("Below", 31, 10, 28, 60, 8),
        dlg::ComboBox(32, 100, 10, 40, 60),
        dlg::EditText(33, 150, 10, 40, 12),
        dlg::ComboBox(34, 100, 40, 80, 60, CBS_SIMPLE),
    }};

// DDX_Control binds control 30 to face, so the test can reach the same control both through this
// member and through GetDlgItem and compare the heights each reports.
class ComboDialog : public CDialog {
public:
    ComboDialog() : CDialog(kComboTemplate) {}
    CComboBox face;
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 30, face); }
};

TEST(ComboBoxes, AreOneLineHighWithTheRestOfTheirRectangleTheirList) {
    testing_support::ScopedVirtualClock clock;
    ComboDialog dialog;
    ASSERT_TRUE(dialog.Create());
    auto& tall = *static_cast<CComboBox*>(dialog.GetDlgItem(30));
    auto* box = qobject_cast<QComboBox*>(tall.GetWidget());
    for (int i = 0; i < 20; ++i)
        tall.AddString(CString::Formatted("Entry %d", i));
    dialog.ShowWindow(SW_SHOW);
    // The template asks for 80 by 100 units. The box itself takes one line, its size hint's
    // height, and the rest of the rectangle is the dropped list.
    const QRect asked = Pixels(kComboTemplate.items[0]);
    const int line = box->sizeHint().height();
    EXPECT_EQ(box->geometry(), QRect(asked.topLeft(), QSize(asked.width(), line)));
    // Being one line high keeps the box clear of the "Below" text placed under it at 28 units.
    EXPECT_FALSE(box->geometry().intersects(dialog.GetDlgItem(31)->GetWidget()->geometry()));
    CRect dropped;
    tall.GetDroppedControlRect(&dropped);
    EXPECT_EQ(dropped.Height(), asked.height());
    // The list shows as many rows as fit below the box line. For instance, a 163-pixel rectangle
    // with a 22-pixel line and 16-pixel items gives (163 - 22) / 16 = 8 rows.
    EXPECT_EQ(box->maxVisibleItems(), (asked.height() - line) / tall.GetItemHeight(0));
    // Both faces of the control know its heights; moving it keeps the box one line high.
    EXPECT_EQ(dialog.face.GetItemHeight(-1), line);
    // SWP_NOSIZE moves the control without resizing it, and the box must keep its one-line height
    // at the new place.
    dialog.face.SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(box->geometry(), QRect(20, 20, asked.width(), line));
    dialog.face.GetDroppedControlRect(&dropped);
    EXPECT_EQ(dropped.Height(), asked.height());
    // Item index -1 addresses the selection field, so this sets the box's own height, which the
    // widget must follow.
    tall.SetItemHeight(-1, 30);
    EXPECT_EQ(box->height(), 30);
    // A simple combo shows its list in its rectangle.
    EXPECT_EQ(dialog.GetDlgItem(34)->GetWidget()->geometry(), Pixels(kComboTemplate.items[4]));

    // A box too narrow for its entries grows as far as its neighbour; what it still cannot show
    // ends in an ellipsis, whole in the tooltip.
    auto& narrow = *static_cast<CComboBox*>(dialog.GetDlgItem(32));
    auto* small = qobject_cast<QComboBox*>(narrow.GetWidget());
    narrow.AddString("One");
    narrow.AddString("Every 30 minutes, all day long");
    narrow.SetCurSel(0);
    testing_support::ProcessQtEvents();
    const QRect edit = dialog.GetDlgItem(33)->GetWidget()->geometry();
    EXPECT_GT(small->width(), Pixels(kComboTemplate.items[2]).width());
    // QRect::right() is inclusive, so right() + 1 is the first pixel past the box; it must land
    // exactly on the neighbouring edit's left edge.
    EXPECT_EQ(small->geometry().right() + 1, edit.left() - 0) << "up to the neighbour";
    // The short entry is selected at first, so no tooltip shows; selecting the long entry that
    // cannot fit puts it whole in the tooltip.
    EXPECT_TRUE(testing_support::ShownTooltip(small).isEmpty());
    narrow.SetCurSel(1);
    EXPECT_EQ(testing_support::ShownTooltip(small), "Every 30 minutes, all day long");
    // The open list shows what the box shortens whole; the program's dropped width still holds.
    narrow.ShowDropDown(TRUE);
    ASSERT_TRUE(narrow.GetDroppedState());
    // The open list's viewport is wider than the long entry's text, so the entry the closed box
    // shortens shows whole there.
    EXPECT_GT(small->view()->viewport()->width(),
              small->fontMetrics().horizontalAdvance("Every 30 minutes, all day long"));
    narrow.ShowDropDown(FALSE);
    // A dropped width set by the program is a floor: the open list must be at least 600 pixels
    // wide even though fitting would need less.
    narrow.SetDroppedWidth(600);
    EXPECT_EQ(narrow.GetDroppedWidth(), 600);
    narrow.ShowDropDown(TRUE);
    EXPECT_GE(small->view()->width(), 600);
    narrow.ShowDropDown(FALSE);
    // With no entries left, nothing needs the extra room, and the box returns to its design width.
    narrow.ResetContent();
    testing_support::ProcessQtEvents();
    EXPECT_EQ(small->width(), Pixels(kComboTemplate.items[2]).width());
    dialog.DestroyWindow();
}

// Where a dialog opens: centred on its owner's window, kept on the screen's work area, or at the
// offset its template gives from the owner's client area.
TEST(DialogPlacement, CentredOnTheOwnerOnTheScreenOrAtTheTemplatesOffset) {
    // Work area of the primary screen, which excludes areas such as task bars; the dialog must
    // stay inside it.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const DialogTemplate centred{
        906, "Centred", 0, 0, 100, 60, WS_POPUP | WS_CAPTION | DS_CENTER, "Tahoma", 8, {}};
    const DialogTemplate placed{907,      "Placed", 20, 10, 100, 60, WS_POPUP | WS_CAPTION,
                                "Tahoma", 8,        {}};
    const struct {
        const char* name;
        QRect owner;
        const DialogTemplate* t;
        std::function<QPoint(const QRect& owner, const QSize& size)> expected;
    } rows[] = {
        {"on the owner", QRect(100, 80, 400, 300), &centred,
         [](const QRect& o, const QSize& s) {
             // Centring puts the dialog's centre on the owner's centre, halving its size with
             // integer division.
             return o.center() - QPoint(s.width() / 2, s.height() / 2);
         }},
        {"kept on the screen", QRect(area.right() - 50, area.bottom() - 40, 200, 150), &centred,
         [&](const QRect&, const QSize& s) {
             return QPoint(area.right() - s.width(), area.bottom() - s.height());
         }},
        {"at its offset", QRect(100, 80, 400, 300), &placed,
         [](const QRect& o, const QSize&) {
             // The offset of 20 by 10 units in the template's origin is converted to pixels and
             // added to the owner's top-left.
             return o.topLeft() + QPoint(platform::DluToPixelX(20), platform::DluToPixelY(10));
         }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CWnd owner;
        ASSERT_TRUE(owner.Create(
            nullptr, "Owner", WS_POPUP | WS_VISIBLE,
            CRect(r.owner.left(), r.owner.top(), r.owner.right() + 1, r.owner.bottom() + 1),
            nullptr, 0));
        CDialog dialog(*r.t, &owner);
        ASSERT_TRUE(dialog.Create());
        QWidget* w = dialog.GetWidget();
        // The expected point is computed from the owner's frame geometry and the dialog's actual
        // size after creation.
        EXPECT_EQ(w->pos(), r.expected(owner.GetWidget()->frameGeometry(), w->size()));
        dialog.DestroyWindow();
        owner.DestroyWindow();
    }
}

// A dialog's title bar: the buttons its style asks for, and room for its whole caption.
TEST(DialogFrame, HasTheButtonsItsStyleAsksForAndRoomForItsTitle) {
    // Only these three button hints are compared; all other window flags are masked off.
    constexpr Qt::WindowFlags kMin = Qt::WindowMinimizeButtonHint;
    constexpr Qt::WindowFlags kMax = Qt::WindowMaximizeButtonHint;
    constexpr Qt::WindowFlags kClose = Qt::WindowCloseButtonHint;
    const struct {
        const char* caption;
        short cx;
        DWORD style;
        Qt::WindowFlags shown;
        // Whether the dialog must end up wider than its template asks, to fit its caption.
        bool widened;
    } rows[] = {
        {"Modal", 120, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kClose, false},
        {"Plain", 120, WS_POPUP | WS_CAPTION, {}, false},
        {"Sizable", 120, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
         kMin | kMax | kClose, false},
        {"A caption far longer than the dialog under it", 60,
         DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kClose, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.caption);
        const DialogTemplate t{908, r.caption, 0, 0, r.cx, 40, r.style, "Tahoma", 8, {}};
        CDialog dialog(t);
        ASSERT_TRUE(dialog.Create());
        QWidget* w = dialog.GetWidget();
        EXPECT_EQ(w->windowFlags() & (kMin | kMax | kClose), r.shown);
        const int designed = platform::DluToPixelX(r.cx);
        // Every dialog must be at least as wide as its title bar needs; only the long caption on a
        // 60-unit dialog forces it past its designed width.
        EXPECT_GE(w->width(), platform::TitleBarWidth(r.caption));
        EXPECT_EQ(w->width() > designed, r.widened) << w->width() << " against " << designed;
        // A caption set later widens it too.
        dialog.SetWindowText("Another caption, also much longer than the dialog is wide");
        EXPECT_GE(w->width(), platform::TitleBarWidth(
                                  "Another caption, also much longer than the dialog is wide"));
        // The title bar needs more than the bare caption text, so TitleBarWidth must exceed the
        // text advance alone.
        EXPECT_GT(platform::TitleBarWidth(r.caption),
                  QFontMetrics(QGuiApplication::font()).horizontalAdvance(r.caption));
        dialog.DestroyWindow();
    }
}

// Every caption path reads "&" as Windows does: "&x" is an underlined x, "&&" an ampersand.
TEST(Captions, ReadAmpersandsAsWindowsDoesOnEveryKindOfControl) {
    // Five kinds of control carry "&&", and two more carry a single "&" marking a mnemonic, so
    // both readings are checked on buttons, group boxes and labels.
    const DialogTemplate t{909,
                           "Captions",
                           0,
                           0,
                           200,
                           120,
                           WS_POPUP | WS_CAPTION,
                           "Tahoma",
                           8,
                           {
                               dlg::PushButton("Audio && Video", 40, 5, 5, 90, 14),
                               dlg::CheckBox("Audio && Video", 41, 5, 22, 90, 10),
                               dlg::RadioButton("Audio && Video", 42, 5, 36, 90, 10),
                               dlg::GroupBox("Audio && Video", 43, 100, 5, 95, 40),
                               dlg::LText("Audio && Video", 44, 5, 50, 90, 8),
                               dlg::GroupBox("&Options", 45, 100, 50, 95, 40),
                               dlg::LText("&Rate :", 46, 5, 64, 90, 8),
                           }};
    CDialog dialog(t);
    ASSERT_TRUE(dialog.Create());
    // What a user reads on each: Qt's buttons and group boxes take mnemonics, labels do not.
    auto read = [&](int id) {
        QWidget* w = dialog.GetDlgItem(id)->GetWidget();
        if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
        // Buttons and group boxes keep mnemonic markers in their text, so these are stripped to
        // get what the user actually reads.
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            return platform::WithoutMnemonics(button->text());
        if (auto* group = qobject_cast<QGroupBox*>(w))
            return platform::WithoutMnemonics(group->title());
        return QString();
    };
    for (int id : {40, 41, 42, 43, 44})
        EXPECT_EQ(read(id), "Audio & Video") << id;
    EXPECT_EQ(read(45), "Options");
    EXPECT_EQ(read(46), "Rate :");
    // The program reads back what it set.
    EXPECT_EQ(CString(dialog.GetDlgItem(43)->GetWindowText()), "Audio && Video");
    dialog.DestroyWindow();
}

// A label's empty right part is room for the box beside it, which the group box holds tight; a
// longer label text takes that room back.
const DialogTemplate kLabelledComboTemplate = {
    906,
    "Labelled",
    0,
    0,
    160,
    60,
    WS_POPUP | WS_CAPTION,
    "Tahoma",
    8,
    {
        dlg::GroupBox("Time settings", 50, 5, 5, 110, 30),
        dlg::LText("Rate :", 51, 10, 18, 44, 8),
        dlg::ComboBox(52, 54, 16, 58, 100, CBS_DROPDOWNLIST | WS_VSCROLL),
    }};

// A label 44 units wide with text much shorter than that leaves room the drop list beside it can
// take, as long as it stays inside the group box.
TEST(ComboBoxes, GrowIntoTheRoomALabelsTextLeavesAndGiveItBack) {
    testing_support::ScopedVirtualClock clock;
    CDialog dialog(kLabelledComboTemplate);
    ASSERT_TRUE(dialog.Create());
    auto& rate = *static_cast<CComboBox*>(dialog.GetDlgItem(52));
    for (const char* entry : {"Every second", "Every 10 seconds", "Every 30 minutes"})
        rate.AddString(entry);
    rate.SetCurSel(2);
    dialog.ShowWindow(SW_SHOW);
    auto* box = qobject_cast<QComboBox*>(rate.GetWidget());
    auto* label = qobject_cast<QLabel*>(dialog.GetDlgItem(51)->GetWidget());
    const QRect asked = Pixels(kLabelledComboTemplate.items[2]);
    // The x where the label's text ends; the grown box must start right of it.
    const int text = label->x() + label->fontMetrics().horizontalAdvance("Rate :");
    EXPECT_LT(box->x(), asked.left()) << "the box grows into the label's free part";
    EXPECT_GT(box->x(), text) << "and stays clear of its text";
    EXPECT_TRUE(dialog.GetDlgItem(50)->GetWidget()->geometry().contains(box->geometry()));

    // A longer label text takes its room back, so the box must move clear of the label.
    dialog.GetDlgItem(51)->SetWindowText("Rate of samples :");
    EXPECT_EQ(label->text(), "Rate of samples :");
    EXPECT_FALSE(label->geometry().intersects(box->geometry()));
    // The box must be back at its design left edge, allowing one pixel for rounding.
    EXPECT_GE(box->x(), asked.left() - 1);
    dialog.DestroyWindow();
}

}  // namespace

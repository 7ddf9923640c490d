// Every dialog template, and the form views made from templates, as the program builds them, at
// the dialog font and at one 1.25 times larger: every text fits its control, no two controls
// overlap (but a group box around what it holds), every control lies inside its window, and a
// closed combo is one line high. The pictures are kept under test-output/dialogs/ for a person.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <algorithm>
#include <functional>
#include <numeric>

#include "RES/dialogs/about.h"
#include "RES/dialogs/annotation_caption.h"
#include "RES/dialogs/com_setup.h"
#include "RES/dialogs/external_sensor_selection.h"
#include "RES/dialogs/graph_title.h"
#include "RES/dialogs/insert_new_column.h"
#include "RES/dialogs/launch_settings.h"
#include "RES/dialogs/meter_setting.h"
#include "RES/dialogs/meter_settings.h"
#include "RES/dialogs/meter_view.h"
#include "RES/dialogs/msg_dialog.h"
#include "RES/dialogs/option_dialogs.h"
#include "RES/dialogs/print_selection.h"
#include "RES/dialogs/select_camera_driver.h"
#include "RES/dialogs/selective_download.h"
#include "RES/dialogs/sensor_color.h"
#include "RES/dialogs/sensor_properties.h"
#include "RES/dialogs/timing_wizard.h"
#include "RES/dialogs/video_quality.h"
#include "RES/dialogs/x_axis_setup.h"
#include "RES/dialogs/xy_setting.h"
#include "app/about_dlg.h"
#include "app/com_setup.h"
#include "app/message_dialog.h"
#include "app/msg_dialog.h"
#include "app/option_dialogs.h"
#include "app/print_selection_dialog.h"
#include "app/storage_path_dialog.h"
#include "app/varnel_app.h"
#include "app/varnel_doc.h"
#include "displays/graph/annotation_caption_dialog.h"
#include "displays/graph/graph_frame.h"
#include "displays/graph/graph_view.h"
#include "displays/graph/x_axis_setup_dialog.h"
#include "displays/graph/xy_setting_dialog.h"
#include "displays/meter/meter_setting_dialog.h"
#include "displays/meter/meter_view.h"
#include "displays/sensor_color_settings_dialog.h"
#include "displays/sensor_properties_dialog.h"
#include "displays/table/insert_new_column.h"
#include "experiment/external_sensor_selection_dialog.h"
#include "experiment/fetch_progress_dialog.h"
#include "experiment/launch_settings_dialog.h"
#include "experiment/selective_download_dialog.h"
#include "experiment/setup_view.h"
#include "experiment/timing_wizard.h"
#include "logger/settings.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/text_fit.h"
#include "platform/win/placement.h"
#include "platform/win/widget_bridge.h"
#include "tests/support/core/sim_port.h"
#include "tests/support/harness.h"
#include "video/select_camera_driver_dialog.h"
#include "video/video_quality.h"

namespace {

// The single ellipsis character that a shortened text carries; Shortened looks for it in a
// label's, a button's or a group box's text.
constexpr QChar kEllipsis(0x2026);

// Builds the name that fault messages use: the widget's Qt class, its dialog control ID (or -1
// when no CWnd is attached to its handle) and the text it shows. A combo shows its current entry,
// and any other kind of widget shows empty quotes.
CString Describe(const QWidget* w) {
    CWnd* wnd = CWnd::FromHandlePermanent(platform::HandleOfWidget(w));
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(w)) text = group->title();
    if (auto* combo = qobject_cast<const QComboBox*>(w)) text = combo->currentText();
    CString out;
    out.Format("%s %d \"%s\"", w->metaObject()->className(), wnd ? wnd->GetDlgCtrlID() : -1,
               CString(text).GetString());
    return out;
}

// How much wider and taller a control would have to be to show its text whole; 0 by 0 when it
// does.
QSize Shortfall(const QWidget* w) {
    const QFontMetrics fm = w->fontMetrics();
    // A label's text is laid out in its contents rect with the label's own alignment and wrapping,
    // over an area 100000 pixels tall so that the needed height is never clipped. For example, a
    // wrapped text that needs three 15-pixel lines in a 30-pixel area comes out as 0 by 15.
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty()) return {};
        const QRect area = label->contentsRect();
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect needed = fm.boundingRect(QRect(area.topLeft(), QSize(area.width(), 100000)),
                                             flags, label->text());
        return {std::max(0, needed.width() - area.width()),
                std::max(0, needed.height() - area.height())};
    }
    // A group box's title, with its mnemonic ampersands removed, needs its own width plus one font
    // line height to fit in the box's width. Its height is never reported short.
    if (auto* group = qobject_cast<const QGroupBox*>(w))
        return {std::max(0, fm.horizontalAdvance(platform::WithoutMnemonics(group->title())) +
                                fm.height() - w->width()),
                0};
    // Widgets other than buttons, and buttons without text, never count as short.
    auto* button = qobject_cast<const QAbstractButton*>(w);
    if (!button || button->text().isEmpty()) return {};
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // The style gives a different contents rect to each kind of button: push buttons by default,
    // with check boxes and radio buttons replacing it. The text without mnemonics must fit that
    // rect's width, and one font line must fit its height.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (button->inherits("QCheckBox")) contents = QStyle::SE_CheckBoxContents;
    if (button->inherits("QRadioButton")) contents = QStyle::SE_RadioButtonContents;
    const QRect area = w->style()->subElementRect(contents, &option, w);
    return {std::max(
                0, fm.horizontalAdvance(platform::WithoutMnemonics(button->text())) - area.width()),
            std::max(0, fm.height() - area.height())};
}

// An entry needs its text's advance, plus the icon width and 4 more pixels, but only when the
// entry has an icon.
int ComboEntryWidth(const QComboBox* combo, int i) {
    return combo->fontMetrics().horizontalAdvance(combo->itemText(i)) +
           (combo->itemIcon(i).isNull() ? 0 : combo->iconSize().width() + 4);
}

// The empty room left and right of a combo on its rows, less a small gap to what lies there: a
// label's text, another control, the frame of the group box around it, the window's edge.
int FreeBeside(const QComboBox* combo) {
    constexpr int kGap = 3;
    const QRect box = combo->geometry();
    const QWidget* parent = combo->parentWidget();
    // Both sides start from the room up to the parent's edges, less the gap. The left side is the
    // distance from the parent's left edge, and the right side is the parent's last pixel column.
    // Each sibling that follows can only narrow them.
    int left = box.left() - kGap, right = parent->width() - 1 - kGap;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w == combo || w->isWindow() || !w->isVisibleTo(parent)) continue;
        QRect taken = w->geometry();
        // A group box that wholly holds the combo limits it by its frame, taken as 2 pixels inside
        // the box's edges. It is not also counted as an obstacle beside the combo.
        if (qobject_cast<QGroupBox*>(w) && taken.contains(box)) {
            left = std::min(left, box.left() - (taken.left() + 2) - kGap);
            right = std::min(right, taken.right() - 2 - kGap);
            continue;
        }
        // A label with text blocks only where its text is drawn, so a wide label with short text
        // still leaves room. The bounding rect comes in the label's own coordinates, hence the
        // translation by the label's top-left corner.
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
            const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
            taken = label->fontMetrics()
                        .boundingRect(label->contentsRect(), flags, label->text())
                        .translated(taken.topLeft());
        }
        // Only siblings that share some rows with the combo limit it.
        if (taken.bottom() < box.top() || taken.top() > box.bottom()) continue;
        if (taken.right() < box.left())
            left = std::min(left, box.left() - taken.right() - 1 - kGap);
        if (taken.left() > box.right()) right = std::min(right, taken.left() - 1 - kGap);
    }
    // Each side is clamped at 0 before the two are summed. For example, a combo at x 100..199 in a
    // 400-wide parent with nothing beside it gives left 100 - 3 = 97 and right 399 - 3 - 199 =
    // 197, so 294 pixels are free.
    return std::max(0, left) + std::max(0, right - box.right());
}

// Combos are not covered here; their cut texts are checked against their field width in
// CollectFaults.
bool Shortened(const QWidget* w) {
    QString shown;
    if (auto* label = qobject_cast<const QLabel*>(w)) shown = label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) shown = button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(w)) shown = group->title();
    return shown.contains(kEllipsis);
}

// Only direct children that would show along with the parent are returned, and separate top-level
// windows are left out.
std::vector<QWidget*> ShownChildren(const QWidget* parent) {
    std::vector<QWidget*> out;
    for (QObject* o : parent->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && w->isVisibleTo(parent))
            out.push_back(w);
    return out;
}

// The control ID through the CWnd attached to the widget's handle, or -1 when there is none;
// Allowed matches controls by this value.
int IdOf(const QWidget* w) {
    CWnd* wnd = CWnd::FromHandlePermanent(platform::HandleOfWidget(w));
    return wnd ? wnd->GetDlgCtrlID() : -1;
}

// What a window's design allows: controls whose texts its template cannot hold at the dialog
// font, and pairs of controls laid over each other.
struct Allowed {
    // Control IDs whose texts may show shortened even at the dialog font.
    std::vector<int> shortened;
    // Pairs of control IDs that may overlap. Overlap matches a pair in either order.
    std::vector<std::pair<int, int>> overlaps;
    bool Shortened(const QWidget* w) const {
        return std::find(shortened.begin(), shortened.end(), IdOf(w)) != shortened.end();
    }
    bool Overlap(const QWidget* a, const QWidget* b) const {
        for (auto [first, second] : overlaps)
            if ((IdOf(a) == first && IdOf(b) == second) || (IdOf(a) == second && IdOf(b) == first))
                return true;
        return false;
    }
};

// The faults of the controls in `window`, and in the pages it shows. At the dialog font a text
// is shortened only where `allowed` says so; at a larger one any may be, with all of it in its
// tooltip.
void CollectFaults(QWidget* window, bool larger, const Allowed& allowed,
                   std::vector<CString>& faults) {
    const std::vector<QWidget*> children = ShownChildren(window);
    for (QWidget* w : children) {
        // Child geometry is relative to the parent, so it is tested against the window's own rect,
        // which starts at 0,0.
        if (!window->rect().contains(w->geometry()))
            faults.push_back(Describe(w) + " lies outside its window");
        const QSize missing = Shortfall(w);
        if (missing.width() > 0 || missing.height() > 0)
            faults.push_back(Describe(w) +
                             CString::Formatted(" cuts its text (%d x %d pixels short)",
                                                missing.width(), missing.height()));
        // A lone "&" before a space or at the end underlines nothing a user can type.
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w)) {
            // A doubled "&&" is a literal ampersand, so it is removed first; only the first "&"
            // that is left is then looked at. For example, "Print &" ends in "&" and counts as a
            // fault, while "Save && Quit" does not.
            const QString text =
                QString(qobject_cast<QGroupBox*>(w) ? qobject_cast<QGroupBox*>(w)->title()
                                                    : qobject_cast<QAbstractButton*>(w)->text())
                    .replace("&&", "");
            const qsizetype at = text.indexOf('&');
            if (at >= 0 && (at + 1 == text.size() || text[at + 1].isSpace()))
                faults.push_back(Describe(w) + " underlines a space");
        }
        // At scale 1.0, a shortened text must be on the allowed list. At a larger scale, or when
        // it is allowed, its whole text must show in a tooltip.
        if (Shortened(w)) {
            if (!larger && !allowed.Shortened(w))
                faults.push_back(Describe(w) + " is shortened");
            else if (testing_support::ShownTooltip(w).isEmpty())
                faults.push_back(Describe(w) + " is shortened without its text in a tooltip");
        }
        // A combo's or a list's scroll bars are its own, never a window's laid over it.
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractScrollArea*>(w))
            for (const QScrollBar* bar :
                 w->findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly))
                if (bar->isVisibleTo(w))
                    faults.push_back(Describe(w) + " shows a window's scroll bar over its own");
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // A closed combo of two font lines or more is a fault. With a 13-pixel line, for
            // example, 26 pixels is already too high.
            if (combo->height() >= 2 * combo->fontMetrics().height())
                faults.push_back(Describe(w) + CString::Formatted(" is %d pixels high when closed",
                                                                  combo->height()));
            // What the box cannot show whole, its tooltip holds.
            QStyleOptionComboBox option;
            option.initFrom(combo);
            // The style's edit field rect is where the current text is drawn, and 2 of its pixels
            // are kept as margin.
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                               QStyle::SC_ComboBoxEditField, combo);
            const QString text = combo->currentText();
            // Only non-editable combos are held to this, and only when their current text is wider
            // than the field.
            if (!combo->isEditable() &&
                combo->fontMetrics().horizontalAdvance(text) > field.width() - 2 &&
                testing_support::ShownTooltip(combo) != text)
                faults.push_back(Describe(w) + " cuts \"" + CString(text) + "\" without a tooltip");
            // Its widest entry shows whole where the window has empty room beside it.
            int widest = 0, longest = -1;
            // The widest entry is kept, with the first of equal widths winning; longest stays -1
            // for an empty combo.
            for (int i = 0; i < combo->count(); ++i)
                if (const int width = ComboEntryWidth(combo, i); width > widest)
                    widest = width, longest = i;
            const int missing = widest - (field.width() - 2), free = FreeBeside(combo);
            // An entry counts as a fault only when the room beside the combo could absorb its
            // shortfall. For example, a shortfall of 30 with 294 pixels free is a fault, while a
            // shortfall of 300 with the same 294 free is not.
            if (!combo->isEditable() && missing > 0 && missing <= free)
                faults.push_back(Describe(w) + " cuts \"" + CString(combo->itemText(longest)) +
                                 CString::Formatted("\" with %d pixels free beside it", free));
        }
        // A child that is itself a CDialog is checked in turn with its own children. It adds its
        // faults to the same list, using the same scale and the same allowances.
        if (dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(platform::HandleOfWidget(w))))
            CollectFaults(w, larger, allowed, faults);
    }
    // Each unordered pair of siblings is compared once. Overlap is allowed only when a group box
    // wholly holds the other control; a partial overlap with a group box is still a fault unless
    // the pair is allowed.
    for (size_t i = 0; i < children.size(); ++i)
        for (size_t j = i + 1; j < children.size(); ++j) {
            const QRect a = children[i]->geometry(), b = children[j]->geometry();
            if (!a.intersects(b)) continue;
            const bool aHolds = qobject_cast<QGroupBox*>(children[i]) && a.contains(b);
            const bool bHolds = qobject_cast<QGroupBox*>(children[j]) && b.contains(a);
            if (!aHolds && !bHolds && !allowed.Overlap(children[i], children[j]))
                faults.push_back(Describe(children[i]) + " overlaps " + Describe(children[j]));
        }
}

class DialogLayout : public testing_support::HarnessTest {
protected:
    void SetUp() override {
        // Each test starts the whole application, and TearDown ends it, so no dialog state carries
        // over from one test to the next.
        ASSERT_TRUE(app.InitInstance());
        frame = app.GetMainFrame();
        doc = app.GetDocument();
        ASSERT_TRUE(frame && doc);
        // A plot, for the dialogs that work on one.
        CDataTreeBrench* experiment = doc->AddDataGroup("Exp. 1");
        auto x = std::make_shared<CDataArray>(10);
        std::iota(x->begin(), x->end(), 0.0);
        // y copies x's values, so the data set runs from 0 to 9 against times 0 to 9.
        auto y = std::make_shared<CDataArray>(*x);
        CDataTreeBrench* set = doc->AddDataBranch(
            experiment, std::move(x), std::move(y), "Temperature", 41,
            "\xC2\xB0"
            "C",
            CPreciseDateTime(2024, 5, 6, 7, 8, 9), 0, -1, 0, "", 255, 9999999.0, -9999999.0);
        // Showing the set on the graph gives a plot to the dialogs that work on one, such as the
        // format sheet.
        doc->GetGraphView()->ShowDataSet(set);
    }
    void TearDown() override { app.ExitInstance(); }

    // The document's settings, which several dialogs take their sensor tables and colours from.
    CSettings& S() { return *doc->GetSettings(); }

    // Checks the window as it stands, names what is wrong after `name`, and keeps its picture.
    void Check(const CString& name, QWidget* window, const Allowed& allowed = {}) {
        // In the Escape test, windows are only closed: no faults are gathered and no pictures are
        // kept.
        if (escaping) return;
        std::vector<CString> faults;
        // Any scale other than 1.0 counts as larger, which allows any shortened text as long as a
        // tooltip holds it.
        CollectFaults(window, scale != 1.0, allowed, faults);
        for (const CString& f : faults)
            ADD_FAILURE() << name.GetString() << " at " << scale << ": " << f.GetString();
        // A run of the program from another folder keeps its pictures apart.
        const QString folder = qEnvironmentVariable("VARNEL_DIALOG_PICTURES", "dialogs");
        QDir().mkpath(VARNEL_TEST_OUTPUT_DIR "/" + folder);
        CString file = CString(folder) + "/" + name;
        // Message texts and captions used in names may hold colons, which are dropped from the
        // file name.
        file.Replace(":", "");
        if (scale != 1.0) file += " at 1.25";
        testing_support::SaveTestImage(testing_support::RenderWidget(window), file);
    }
    // Opens a modal dialog of template `id` by `open`, checks it (and each page of a sheet) and
    // cancels it.
    void CheckModal(const CString& name, UINT id, const std::function<void()>& open,
                    const std::function<void(CDialog&)>& prepare = {},
                    const Allowed& allowed = {}) {
        // The handler reads name, prepare and allowed by reference. It runs when open() brings up
        // the modal, which happens before CheckModal returns.
        modals.ExpectDialog(id, [&](CDialog& d) {
            // In escape mode, prepare is skipped and the checks are not run; the dialog must end
            // on Escape alone.
            if (escaping) {
                testing_support::PressEscape(d);
                EXPECT_TRUE(d.IsEnded()) << name.GetString() << " stays open on Escape";
                return;
            }
            if (prepare) prepare(d);
            // For a sheet, each page is made active in turn and the whole sheet's widget is
            // checked, with the page's caption added to the name.
            if (auto* sheet = dynamic_cast<CPropertySheet*>(&d)) {
                for (int i = 0; i < sheet->GetPageCount(); ++i) {
                    ASSERT_TRUE(sheet->SetActivePage(i)) << name.GetString();
                    Check(name + " - " + CString(sheet->GetPage(i)->GetTemplate().caption),
                          d.GetWidget(), allowed);
                }
            } else {
                Check(name, d.GetWidget(), allowed);
            }
            // Cancel ends the modal loop, so open() returns.
            d.EndDialog(IDCANCEL);
        });
        open();
        // Pending being 0 shows that the expected template opened and its handler ran.
        EXPECT_EQ(modals.Pending(), 0u) << name.GetString() << " did not open";
    }
    template <class Dialog>
    void CheckDialog(const CString& name, Dialog& dialog, const Allowed& allowed = {}) {
        // The dialog's own template ID selects which modal the handler waits for.
        CheckModal(
            name, dialog.GetTemplateId(), [&] { dialog.DoModal(); }, {}, allowed);
    }

    // The same list of windows is run at each font scale and in the Escape test.
    void CheckAll() {
        {
            // The README's address, as long as the program's folder, may be shortened.
            CAboutDlg d(frame);
            // The braces fill Allowed's shortened list with the link's ID and leave its overlaps
            // empty.
            CheckDialog("About", d, {{IDC_ABOUT_LINK}, {}});
        }
        {
            CAnnotationCaptionDialog d(frame);
            CheckDialog("New annotation caption", d);
        }
        {
            CComSetup d(frame);
            CheckDialog("Communication Setup", d);
        }
        {
            CExternalSensorSelectionDialog d(frame);
            d.SetSensorTable(S().m_sensorTypes, S().m_externalSensor1);
            CheckDialog("External sensor selection", d);
        }
        {
            CFetchProgressDialog d(frame);
            // Modeless windows are created, shown, checked and destroyed directly; they never go
            // through the modal handlers, so Escape is not tried on them.
            ASSERT_TRUE(d.Create(frame));
            d.SetTotal(100);
            d.ShowWindow(SW_SHOW);
            Check("Download Progress", d.GetWidget());
            d.DestroyWindow();
        }
        // The format sheet is opened through the graph view, for the plot at 0.
        CheckModal("Format graph", IDD_PROPERTY_SHEET,
                   [&] { doc->GetGraphView()->OpenFormatSheet(0); });
        {
            CGraphTitleDialog d(frame);
            CheckDialog("Graph title", d);
        }
        {
            CInsertNewColumn d(frame);
            CheckDialog("Insert manual column", d);
        }
        // Both models are checked, each with a launch file of its own extension.
        for (BOOL qk : {FALSE, TRUE}) {
            CLaunchSettingsDialog d(frame);
            d.SetDocument(doc);
            d.SetSensorTable(S().m_sensorTypes, S().m_externalSensor1, S().m_externalSensor2);
            d.SetLaunchPath(env.File(qk ? "Lesson.qdr" : "Lesson.hdr"));
            d.SetModel(qk);
            const CString name = qk ? "Launch settings for Dorvik QK" : "Launch settings";
            // Each mode shows settings of its own.
            CheckModal(
                name, IDD_LAUNCH_SETTINGS, [&] { d.DoModal(); },
                [&](CDialog& dialog) {
                    // Each mode radio that shows is pressed and checked under its own name. Graph
                    // mode is pressed last, so the check that CheckModal makes after prepare sees
                    // the dialog in graph mode.
                    for (UINT mode : {IDC_LAUNCH_METER, IDC_LAUNCH_TIMING}) {
                        CWnd* radio = dialog.GetDlgItem(static_cast<int>(mode));
                        if (!radio || !radio->IsWindowVisible())
                            continue;  // a Dorvik times nothing
                        testing_support::Press(dialog, static_cast<int>(mode));
                        Check(name + (mode == IDC_LAUNCH_METER ? " - Meter" : " - Timing"),
                              dialog.GetWidget());
                    }
                    testing_support::Press(dialog, IDC_LAUNCH_GRAPH);
                });
        }
        {
            CMessageDialog d(frame);
            ASSERT_TRUE(d.Create(frame));
            d.SetMessage("Reading the data sets of the logger...");
            d.ShowWindow(SW_SHOW);
            Check("Status", d.GetWidget());
            d.DestroyWindow();
        }
        {
            CMeterSettingDialog d(frame);
            CheckDialog("Meter settings", d);
        }
        {
            // The first form is built from a template function and shown through a plain CDialog.
            CDialog d(MeterSettingsTemplate(), frame);
            CheckDialog("Meter settings (first form)", d);
        }
        // The same text is checked with the OK set and with the Yes/No/Cancel set of buttons.
        for (UINT set : {MSG_SET_OK, MSG_SET_YESNOCANCEL}) {
            CMsgDialog d(
                "Unable to connect to the Logger.\nMake sure that the Logger is:\n"
                "\t1) Connected\n\t2) Turned on\n\t3) Not running",
                set, frame);
            CheckDialog(set == MSG_SET_OK ? "Message" : "Question", d);
        }
        // The CSV import's longest words to the user, the longest two in one box.
        for (const CString& text :
             {CString(CVarnelDoc::kNoDataColumnsText), CVarnelDoc::CsvTimesUnreadText(6),
              CString(CVarnelDoc::kCsvNoHeadingText) + " " + CVarnelDoc::kCsvStepText,
              CString::Formatted(CVarnelDoc::kCsvNoHeadingsAboveText, 64),
              CVarnelDoc::CsvSkippedText(1, 64) + " " + CVarnelDoc::CsvTimesUnreadText(6)}) {
            // Each picture is named by the first 24 characters of its text.
            CMsgDialog d(text, MSG_SET_OK, frame);
            CheckDialog("Message - " + text.Left(24), d);
        }
        // Curves a full graph left off, named three with the rest counted.
        {
            const CString name = "\"Pendulum trial 12.csv : Angular acceleration\"";
            // Five of the same long name produce the message that names three and counts the rest.
            CMsgDialog d(CGraphView::NoRoomText({name, name, name, name, name}), MSG_SET_OK, frame);
            CheckDialog("Message - no room on the graph", d);
        }
        {
            CCSVsettingDialog d(frame);
            CheckDialog("Export file settings", d);
        }
        {
            CUnitSettingsDialog d(frame);
            CheckDialog("Unit settings", d);
        }
        {
            CUserInterfaceDialog d(frame);
            CheckDialog("User interface setting", d);
        }
        {
            CStoragePathDialog d(frame);
            CheckDialog("Set storage folder path", d);
        }
        {
            CPrintSelectionDialog d(frame);
            d.SetViews(doc->GetGraphView(), doc->GetTableView());
            CheckDialog("Print selection", d);
        }
        {
            // The variable is set to "1" only for the time this block runs.
            testing_support::ScopedEnv cameras("VARNEL_MEDIA_TEST_SOURCES", "1");
            CSelectCameraDriverDialog d(true, false, frame);
            CheckDialog("Select Video Device", d);
        }
        {
            CSelectiveDownloadDialog d(frame);
            d.SetLogger(doc->GetLogger());
            CheckDialog("Download", d);
        }
        {
            CSensorColorSettingsDialog d(frame);
            d.SetColors(S().m_plotColors);
            CheckDialog("Sensor color settings dialog", d);
        }
        // One pass for an external sensor and one for an internal sensor at 2.
        for (BOOL external : {FALSE, TRUE}) {
            LaunchChannelStruct record;
            record.color = RGB(255, 0, 0);
            record.maximum = 50;
            CSensorPropertiesDialog d(frame);
            d.SetChannelRecord(&record);
            d.SetLaunchContext(doc);
            d.SetSensor(external, external ? 0 : 2);
            CheckDialog(
                external ? "Sensor display properties, external" : "Sensor display properties", d);
        }
        // The wizard is built inside open(), so it lives only while its modal runs.
        CheckModal("Timing Wizard", IDD_PROPERTY_SHEET, [&] {
            CTimingWizard wizard("Timing Wizard", doc, frame, 0);
            wizard.DoModal();
        });
        {
            CTimingLaunchParameterDialog d(frame);
            CheckDialog("Timing parameter", d);
        }
        {
            // Every radio, with the rate its quality shows, stays clear of its box's frame line
            // and title.
            CVideoQuality d(frame);
            CheckModal(
                "AV file format", d.GetTemplateId(), [&] { d.DoModal(); },
                [](CDialog& dialog) {
                    // These checks run as EXPECTs inside prepare, before Check looks at the whole
                    // dialog.
                    const struct {
                        UINT group;
                        std::vector<UINT> radios;
                    } groups[] = {
                        {IDC_QUALITY_GROUP,
                         {IDC_QUALITY_HIGH, IDC_QUALITY_NORMAL, IDC_QUALITY_LOW}},
                        {IDC_OPTIONS_GROUP,
                         {IDC_CONTENT_AUDIO_VIDEO, IDC_CONTENT_AUDIO, IDC_CONTENT_VIDEO}},
                    };
                    for (const auto& g : groups) {
                        auto* box =
                            qobject_cast<QGroupBox*>(dialog.GetDlgItem(int(g.group))->GetWidget());
                        ASSERT_TRUE(box);
                        // GroupContents is the area inside the frame and below the title; every
                        // radio must lie wholly inside it and show its text unshortened.
                        const QRect inside = platform::GroupContents(box);
                        for (UINT id : g.radios) {
                            const QWidget* radio = dialog.GetDlgItem(int(id))->GetWidget();
                            EXPECT_FALSE(Shortened(radio)) << Describe(radio).GetString();
                            const QRect r = radio->geometry();
                            EXPECT_TRUE(inside.contains(r))
                                << "radio " << id << " at " << r.y() << ".." << r.bottom()
                                << " is not inside its group's frame, below its title ("
                                << inside.y() << ".." << inside.bottom() << ", " << r.x() << ".."
                                << r.right() << " in " << inside.x() << ".." << inside.right()
                                << ")";
                        }
                    }
                });
        }
        {
            LaunchChannelStruct record;
            record.index = -1;
            record.maximum = 100;
            const BYTE bits[2] = {16, 128};
            CXAxisSetupDisplayProperties d(frame);
            d.SetSensors(bits, 2, 9, &record);
            d.SetChannels({{"Temperature", -20, 120}, {"Sound", 40, 110}});
            CheckDialog("X Axis Properties", d);
        }
        {
            const SensorListItemStruct sensors[2] = {{0, "Temperature", "C", 0},
                                                     {3, "Light", "lux", 0}};
            CXYSettingDialog d(doc->GetGraphView());
            d.SetSensorList(sensors, 2);
            d.SetDocument(doc);
            CheckDialog("Y vs X setting dialog", d);
        }

        // The form views, in a window of their own at the size their template gives.
        CWnd host;
        // An 800 by 600 window holds the form views, which need a parent.
        ASSERT_TRUE(host.Create(nullptr, "host", WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        // At the least size it lays itself out for, and a larger one.
        for (const CSize& least : {CSize(220, 240), CSize(340, 360)}) {
            // The least sizes are converted by the platform's font pixel functions, so they follow
            // the dialog font at each scale.
            const CSize size(platform::FontPixelsX(least.cx), platform::FontPixelsY(least.cy));
            CSetupView setup;
            ASSERT_TRUE(setup.Create(&host, CRect(0, 0, size.cx, size.cy), 3));
            setup.SetDocument(doc);
            setup.OnInitialUpdate();
            Check(CString::Formatted("Set-up view %dx%d", int(least.cx), int(least.cy)),
                  setup.GetWidget());
            setup.DestroyWindow();
        }
        {
            CMeterView meters;
            ASSERT_TRUE(meters.Create(&host, doc));
            // The meter view is given a fixed 640 by 400 before its initial update lays it out.
            meters.MoveWindow(0, 0, 640, 400);
            meters.OnInitialUpdate();
            // The third meter, a change meter, lies over its panel's frame, which shows around
            // the lamp's lit face.
            Check("Meter view", meters.GetWidget(),
                  {{}, {{IDC_METER_PANEL_3, IDC_METER_LAMP_FIRST + 2}}});
            meters.DestroyWindow();
        }
        host.DestroyWindow();
        // Pending Qt events are processed so that the destroyed windows are gone before the next
        // pass.
        testing_support::ProcessQtEvents();
    }

    // Members are built in the order they are declared, so noPorts exists before app and is
    // destroyed after it.
    testing_support::NoComPorts noPorts;
    CVarnelApp app;
    CMainFrame* frame = nullptr;
    CVarnelDoc* doc = nullptr;
    // The current dialog font scale, which names the pictures and picks the rules that Check
    // applies.
    double scale = 1.0;
    // Set only by the Escape test, before CheckAll.
    bool escaping = false;  // each modal is only closed with Escape
};

TEST_F(DialogLayout, EveryTemplateFitsItsTextsAtTheDialogFontAndALargerOne) {
    // The measurements and the pictures depend on this face, so the test stops without it.
    ASSERT_EQ(QFontInfo(platform::DialogFont()).family(), "DejaVu Sans Condensed")
        << "the dialog font's face is missing (fonts-dejavu-extra)";
    for (double s : {1.0, 1.25}) {
        scale = s;
        // The scale lives in the loop body, so each pass ends with its own font restored.
        testing_support::ScopedDialogFontScale font(s);
        CheckAll();
    }
}

// The About box shows the address of the README beside the program, whose folder may be any:
// the same test passes with the program and its README in a folder of 200 characters, a copy of
// this program run there.
TEST(DialogLayoutFolder, EveryTemplateFitsWithTheProgramInALongFolder) {
    QString folder = QDir(VARNEL_TEST_OUTPUT_DIR "/long folder").absolutePath();
    // The path is padded to exactly 200 characters. While more than 52 remain, a slash and 40 x's
    // are added; then a final slash and left - 1 x's fill the rest. For example, from 120
    // characters: left 80 adds 41 to give 161, then left 39 adds '/' and 38 x's to give 200.
    while (folder.size() < 200) {
        const qsizetype left = 200 - folder.size();
        folder += '/' + QString(left > 52 ? 40 : left - 1, QChar('x'));
    }
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_GE(folder.size(), 200);
    const QString self = QCoreApplication::applicationFilePath();
    const QString program = folder + "/" + QFileInfo(self).fileName();
    // A program left from an earlier run is removed, since link() fails when the new name already
    // exists.
    QFile::remove(program);
    // A second name of this program, else a copy: a symbolic link would run from its target.
    if (::link(QFile::encodeName(self).constData(), QFile::encodeName(program).constData()) != 0) {
        ASSERT_TRUE(QFile::copy(self, program));
    }
    // The README the About box points to has to lie beside the program.
    QFile readme(folder + "/README.md");
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    readme.write("# Varnel\n");
    readme.close();

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child's pictures go to a folder of their own, apart from this run's.
    environment.insert("VARNEL_DIALOG_PICTURES", "dialogs from a long folder");
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // The child runs only the layout test, under the long path.
    run.start(
        program,
        {"--gtest_filter=DialogLayout.EveryTemplateFitsItsTextsAtTheDialogFontAndALargerOne"});
    // The run may take up to ten minutes before the test fails.
    ASSERT_TRUE(run.waitForFinished(600000));
    const QString output = QString::fromUtf8(run.readAll());
    // The copy is removed right after the run, before the results are checked.
    QFile::remove(program);
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    // Both a zero exit code and Google Test's pass line for the single test are needed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// Escape, where a user's focus is, closes every dialog and property sheet as Cancel.
TEST_F(DialogLayout, EscapeClosesEveryDialogAndSheet) {
    // With escaping set, Check does nothing and every modal handler presses Escape and expects the
    // dialog to end.
    escaping = true;
    CheckAll();
}

}  // namespace

// The small dialogs: export, unit and interface-level settings, the storage folder dialog with its
// folder browser, and the hyperlink label.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include "RES/dialogs/option_dialogs.h"
#include "app/hyper_link.h"
#include "app/option_dialogs.h"
#include "app/storage_path_dialog.h"
#include "platform/msg/keys.h"
#include "tests/support/harness.h"
#include "tests/support/user_commands.h"

namespace {

using testing_support::Press;

// Fixture for the dialog and link tests; the tests use its `modals` script, which answers the next
// dialog or message that opens, and its `env` temporary folder.
class SmallDialogsTest : public testing_support::HarnessTest {};

TEST_F(SmallDialogsTest, ExportUnitAndLevelDialogsArePresetAndHandBackTheChoice) {
    CCSVsettingDialog csv;
    csv.SetIgnoreRegional(TRUE);
    modals.ExpectDialog(IDD_CSV_SETTINGS, [](CDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Export file settings");
        EXPECT_EQ(d.GetDlgItemText(IDC_IGNORE_REGIONAL), "Ignore regional settings");
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_IGNORE_REGIONAL), 1u);
        // The box starts ticked, so three presses go unticked, ticked, unticked, and OK hands back
        // FALSE.
        Press(d, IDC_IGNORE_REGIONAL);
        Press(d, IDC_IGNORE_REGIONAL);
        Press(d, IDC_IGNORE_REGIONAL);
        Press(d, IDOK);
    });
    // The script was queued before `DoModal`, so it runs inside the modal loop once the dialog
    // with that resource ID is shown.
    EXPECT_EQ(csv.DoModal(), IDOK);
    EXPECT_FALSE(csv.GetIgnoreRegional()) << "ticked and unticked";

    CUnitSettingsDialog units;
    // The first value must come back unchanged (2). The second presets the pressure combo to entry
    // 5 of its 6, and the script moves it to 3.
    units.SetUnits(2, 5);
    modals.ExpectDialog(IDD_UNIT_SETTINGS, [](CDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Unit settings");
        auto& p = dynamic_cast<CComboBox&>(*d.GetDlgItem(IDC_PRESSURE_UNIT));
        EXPECT_EQ(p.GetCount(), 6);
        EXPECT_EQ(p.GetCurSel(), 5);
        testing_support::ChooseComboEntry(p, 3);
        Press(d, IDOK);
    });
    EXPECT_EQ(units.DoModal(), IDOK);
    // Both start at 9, a value neither check expects, so a `GetUnits` that left either untouched
    // would fail.
    BYTE t = 9, p = 9;
    units.GetUnits(t, p);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(p, 3);

    // Each row gives the preset level, the radio button pressed, the button that ends the dialog
    // and the level expected afterwards.
    const struct {
        BYTE preset;
        int press;
        int end;
        BYTE level;
    } rows[] = {{0, IDC_LEVEL_ADVANCED, IDOK, 2},
                {2, IDC_LEVEL_SIMPLE, IDOK, 1},
                {1, IDC_LEVEL_BASIC, IDOK, 0},
                {1, IDC_LEVEL_BASIC, IDCANCEL, 1}};
    // The last row presses Basic but cancels, so the preset 1 must survive.
    for (const auto& r : rows) {
        CUserInterfaceDialog level;
        level.SetLevel(r.preset);
        // `r` is captured by reference, which is only valid because the script runs inside this
        // iteration's `DoModal`.
        modals.ExpectDialog(IDD_USER_INTERFACE, [&](CDialog& d) {
            EXPECT_EQ(d.GetWindowText(), "User interface setting");
            // The check assumes the level radios are consecutive IDs from `IDC_LEVEL_BASIC`, with
            // level 0 Basic, 1 Simple and 2 Advanced, as the rows' expected levels confirm.
            EXPECT_EQ(d.IsDlgButtonChecked(IDC_LEVEL_BASIC + r.preset), 1u);
            Press(d, r.press);
            Press(d, r.end);
        });
        EXPECT_EQ(level.DoModal(), r.end);
        EXPECT_EQ(level.GetLevel(), r.level);
    }
}

// Paths of up to 35 characters are returned unchanged. A longer one keeps its first 35 characters
// followed by "...".
TEST(FolderBrowser, ShortensTheStatusPathByCharacters) {
    const CString p35(std::string(35, 'a'));
    EXPECT_EQ(CFolderDialog::ShortenPath(p35), p35);
    // 36 characters: the trailing "b" is dropped and "..." appended.
    EXPECT_EQ(CFolderDialog::ShortenPath(p35 + "b"), p35 + "...");
    // A letter of two UTF-8 bytes counts once and is never cut in two.
    const CString accented = CString(std::string(34, 'a')) + "é";
    EXPECT_EQ(CFolderDialog::ShortenPath(accented + "b"), accented + "...");
    EXPECT_EQ(CFolderDialog::ShortenPath(accented), accented);
}

TEST_F(SmallDialogsTest, TheStoragePathTakesOnlyAFolderFromTheBrowser) {
    const QString start = env.Path().ToQString() + "/start";
    const QString other = env.Path().ToQString() + "/other";
    QDir().mkpath(start);
    QDir().mkpath(other);
    QFile file(other + "/plain.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Row {
        const char* name;
        QString chosen;  // empty: cancelled
        QString path;
    };
    // Only choosing a folder replaces the path. Cancelling or choosing a file leaves the start
    // folder in the edit box.
    const Row rows[] = {
        {"cancelled", "", start},
        {"a file is no folder", other + "/plain.txt", start},
        {"a folder", other, other},
    };
    for (const Row& r : rows) {
        CStoragePathDialog dialog;
        dialog.SetPath(CString(start));
        // Pressing Browse opens the Qt folder dialog, which the second queued script answers. The
        // edit box is read back right after that press returns.
        modals.ExpectDialog(IDD_STORAGE_PATH, [&](CDialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Set user data path");
            EXPECT_EQ(d.GetDlgItemText(IDC_STORAGE_PATH), CString(start));
            Press(d, IDC_STORAGE_BROWSE);
            EXPECT_EQ(d.GetDlgItemText(IDC_STORAGE_PATH), CString(r.path)) << r.name;
            Press(d, IDOK);
        });
        modals.ExpectQtDialog([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Current Selection");
            auto* status = d.findChild<QLabel*>("status");
            // The browser's status label shows the current path in its shortened form.
            EXPECT_TRUE(status && status->text() == CFolderDialog::ShortenPath(start).ToQString());
            // Returning Rejected stands for the user cancelling the browser.
            if (r.chosen.isEmpty()) return int(QDialog::Rejected);
            auto& f = dynamic_cast<QFileDialog&>(d);
            // The browser is first pointed at the chosen entry's parent, then the entry is
            // selected in it.
            f.setDirectory(QFileInfo(r.chosen).absolutePath());
            f.selectFile(r.chosen);
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetPath(), CString(r.path)) << r.name;
    }
}

// A link whose opens are scripted: each returns the next result.
class ScriptedLink : public CHyperLink {
public:
    // Results to return, taken from the front, one per open; `opens` counts every call.
    std::vector<INT_PTR> results;
    int opens = 0;

protected:
    INT_PTR ShellOpen(const CString&) override {
        ++opens;
        // When the script runs out, 33 is returned, the lowest code taken as success (see the
        // failure test below).
        const INT_PTR r = results.empty() ? 33 : results.front();
        if (!results.empty()) results.erase(results.begin());
        return r;
    }
};

// Fixture giving each link a 400×200 host window and four distinct colours, so a test can tell
// which one a link shows.
class HyperLinkTest : public testing_support::HarnessTest {
protected:
    HyperLinkTest() {
        host.Create(nullptr, "host", WS_VISIBLE, CRect(0, 0, 400, 200), nullptr, 0);
        // The colours are static and shared by every link. The test rows show them in this order:
        // plain, pressed, visited, hover.
        CHyperLink::SetColours(RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0), RGB(4, 0, 0));
    }
    ~HyperLinkTest() override {
        // The shared colours are put back so the test's values don't carry over into later tests.
        CHyperLink::SetColours(RGB(0, 0, 255), RGB(128, 0, 128), RGB(128, 0, 128), RGB(255, 0, 0));
        host.DestroyWindow();
    }
    // The link's rectangle spans x 20 to 220. The auto-size test checks its left edge, centre
    // (120) and right edge against these.
    void Make(ScriptedLink& link, DWORD style = SS_LEFT, const char* text = "Mercant") {
        ASSERT_TRUE(
            link.Create(text, WS_CHILD | WS_VISIBLE | style, CRect(20, 10, 220, 40), &host, 100));
        link.SetURL("https://example.org/varnel");
    }
    // Reads the colour the widget actually paints its text with, so it can be compared with the
    // link's own `GetTextColour`.
    static COLORREF Shown(const CHyperLink& link) {
        const QColor c = link.GetWidget()->palette().color(QPalette::WindowText);
        return RGB(c.red(), c.green(), c.blue());
    }
    CWnd host;
};

TEST_F(HyperLinkTest, StylesAreChangedOnlyByDisjointSets) {
    ScriptedLink link;
    Make(link);
    // The default style is 21, which is bits 1, 4 and 16.
    EXPECT_EQ(link.GetLinkStyle(), 21u);
    // Removing 1|4 while adding 4|8 names bit 4 in both sets, so the call fails and the style is
    // unchanged.
    EXPECT_FALSE(link.ModifyLinkStyle(1 | 4, 4 | 8));
    EXPECT_EQ(link.GetLinkStyle(), 21u);
    // 21 without bit 1 is 20; adding 2 and 8 gives 30. With bit 1 cleared the text is no longer
    // underlined.
    EXPECT_TRUE(link.ModifyLinkStyle(1, 2 | 8));
    EXPECT_EQ(link.GetLinkStyle(), 30u);
    EXPECT_FALSE(link.GetWidget()->font().underline());
}

TEST_F(HyperLinkTest, TheColourFollowsHoverPressAndVisitInThatOrder) {
    struct Row {
        const char* name;
        DWORD add;
        bool hover, focus, visited;
        COLORREF colour;
    };
    // Focus counts as pressed. Bit 64 suppresses the pressed colour and bit 2 enables the hover
    // colour. Without those bits the next lower state's colour shows.
    const Row rows[] = {
        {"plain", 0, false, false, false, RGB(1, 0, 0)},
        {"visited", 0, false, false, true, RGB(3, 0, 0)},
        {"pressed", 0, false, true, true, RGB(2, 0, 0)},
        {"pressed without the active colour", 64, false, true, true, RGB(3, 0, 0)},
        {"hover without its bit", 0, true, true, false, RGB(2, 0, 0)},
        {"hover with its bit", 2, true, true, true, RGB(4, 0, 0)},
    };
    for (const Row& r : rows) {
        ScriptedLink link;
        Make(link);
        link.ModifyLinkStyle(0, r.add);
        link.SetVisited(r.visited);
        if (r.focus) link.SendMessage(WM_SETFOCUS);
        if (r.hover) link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
        EXPECT_EQ(link.GetTextColour(), r.colour) << r.name;
        EXPECT_EQ(Shown(link), r.colour) << r.name;
        // A move far outside the link must end the hover whatever state the row set up.
        link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(0xFFFF, 0xFFFF));
        EXPECT_FALSE(link.IsHovering()) << r.name;
    }
}

TEST_F(HyperLinkTest, AnEmptyTextShowsTheAddressWithATooltipAndTheHand) {
    ScriptedLink link;
    // With empty text the URL becomes the window text and the tooltip, shown underlined with the
    // hand cursor.
    Make(link, SS_LEFT, "");
    EXPECT_EQ(link.GetWindowText(), "https://example.org/varnel");
    EXPECT_EQ(link.GetWidget()->toolTip(), "https://example.org/varnel");
    EXPECT_TRUE(link.GetWidget()->font().underline());
    EXPECT_EQ(CHyperLink::GetLinkCursor(), LoadCursor(nullptr, IDC_HAND));
}

// By default the link opens on button release. With bit 8 it opens on press and the release does
// nothing. Space opens it and other keys do not. A successful open marks it visited.
TEST_F(HyperLinkTest, OpensOnButtonUpOrDownWithBit8OrSpaceAndIsThenVisited) {
    ScriptedLink link;
    Make(link);
    QWidget* w = link.GetWidget();
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(link.opens, 0);
    EXPECT_FALSE(link.GetVisited());
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(link.opens, 1);
    EXPECT_TRUE(link.GetVisited());

    link.ModifyLinkStyle(0, 8);
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(link.opens, 2);
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(link.opens, 2);

    QTest::keyClick(w, Qt::Key_Space);
    EXPECT_EQ(link.opens, 3);
    QTest::keyClick(w, Qt::Key_A);
    EXPECT_EQ(link.opens, 3);
}

TEST_F(HyperLinkTest, FailuresAreToldByTheirCode) {
    ScriptedLink link;
    Make(link);
    // Above 32 is success: an unknown failure is one of the codes below it.
    link.results = {2, 31, 7};
    // The messages are expected in the same order as the results are consumed.
    modals.ExpectMessage("Can't open link:\n\nThe specified file was not found.", IDOK);
    modals.ExpectMessage(
        "Can't open link:\n\nThere is no application associated\nwith the given filename "
        "extension.",
        IDOK);
    modals.ExpectMessage("Can't open link:\n\nUnknown Error (7) occurred.", IDOK);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(link.FollowLink());
    // No open succeeded, so the link is still not visited.
    EXPECT_FALSE(link.GetVisited());
    EXPECT_EQ(CHyperLink::ErrorText(99), "Can't open link:\n\nUnknown Error (99) occurred.");
}

TEST_F(HyperLinkTest, AutoSizeKeepsTheEdgeTheAlignmentNames) {
    const struct {
        DWORD style;
        const char* name;
    } rows[] = {{SS_LEFT, "left"}, {SS_CENTER, "centre"}, {SS_RIGHT, "right"}};
    for (const auto& r : rows) {
        ScriptedLink link;
        Make(link, r.style);
        const QRect g = link.GetWidget()->geometry();
        // The auto-sized width should match the text's advance within one pixel.
        const int width = QFontMetrics(link.GetWidget()->font()).horizontalAdvance("Mercant");
        EXPECT_NEAR(g.width(), width, 1) << r.name;
        // `QRect::right()` is inclusive, so adding 1 gives the exclusive edge to compare with 220.
        const int kept = r.style == SS_LEFT     ? g.left()
                         : r.style == SS_CENTER ? g.left() + g.width() / 2
                                                : g.right() + 1;
        EXPECT_NEAR(kept, r.style == SS_LEFT ? 20 : r.style == SS_CENTER ? 120 : 220, 1) << r.name;
    }
}

}  // namespace

// The user's way to commands that the tests take: menu items and toolbar buttons in real frames,
// and entries of combo boxes, refused with the reason when a user could not use them. The bars
// dock in any frame.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QToolBar>

#include "platform/ui/bars.h"
#include "platform/win/frame.h"
#include "tests/support/harness.h"
#include "tests/support/user_commands.h"

namespace {

using testing_support::ChooseComboEntry;

// Command ids shared by the toolbar templates, the message map and the menu. The reason texts
// below quote 134 and 9002 by number, and positions are counted from 1: ID_PICTURED is "button 1"
// of toolbar 500 and ID_SPARE is "button 2". Changing a value or its order changes those expected
// messages.
constexpr UINT ID_PICTURED = 3860;  // has a picture
constexpr UINT ID_SPARE = 134;      // the blank picture of the spare slots
constexpr UINT ID_UNDRAWN = 9001;   // no picture at all
constexpr UINT ID_ITEM = 9002;
constexpr UINT ID_IN_CLOSED = 9003;  // in a sub-menu that is greyed
constexpr UINT ID_TOP_BAR = 9004;

// g_runs counts every OnRun call, whichever command caused it, so the failure cases can prove that
// nothing ran. g_enabled is what OnUpdate reports as enabled, and the cases set it to FALSE to
// grey a button or an item.
int g_runs = 0;
BOOL g_enabled = TRUE;

// MDI child frame holding two toolbars, with one handler shared by five commands. The bars are
// public so the tests can hide one and measure both.
class ToolFrame : public CMDIChildWnd {
public:
    CToolBar bottom, top;
    void OnRun() { ++g_runs; }
    // Bound only to ID_PICTURED and ID_ITEM. It always sets the check, which is why button.checked
    // and item.checked are expected true, and it takes enablement from g_enabled.
    void OnUpdate(CCmdUI* ui) {
        ui->Enable(g_enabled);
        ui->SetCheck(1);
    }

protected:
    // The && chain stops at the first step that fails and returns -1, which aborts the frame's
    // creation. The templates are static so they outlive this call. CBRS_BOTTOM and CBRS_TOP
    // choose the side each bar docks on, which the layout test checks.
    int OnCreate(LPCREATESTRUCT cs) override {
        if (CMDIChildWnd::OnCreate(cs) == -1) return -1;
        static const ToolbarTemplate down{500, {ID_PICTURED, ID_SPARE, ID_UNDRAWN}};
        static const ToolbarTemplate up{501, {ID_TOP_BAR}};
        const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOOLTIPS;
        return bottom.CreateEx(this, TBSTYLE_FLAT, style | CBRS_BOTTOM, AFX_IDW_TOOLBAR) &&
                       bottom.LoadToolBar(down) &&
                       top.CreateEx(this, TBSTYLE_FLAT, style | CBRS_TOP, AFX_IDW_TOOLBAR) &&
                       top.LoadToolBar(up)
                   ? 0
                   : -1;
    }
    DECLARE_MESSAGE_MAP()
};
// ID_TOP_BAR has no handler here. The spare and undrawn buttons run OnRun but have no update
// handler.
BEGIN_MESSAGE_MAP(ToolFrame, CMDIChildWnd)
ON_COMMAND(ID_PICTURED, OnRun)
ON_COMMAND(ID_UNDRAWN, OnRun)
ON_COMMAND(ID_SPARE, OnRun)
ON_COMMAND(ID_ITEM, OnRun)
ON_COMMAND(ID_IN_CLOSED, OnRun)
ON_UPDATE_COMMAND_UI(ID_PICTURED, OnUpdate)
ON_UPDATE_COMMAND_UI(ID_ITEM, OnUpdate)
END_MESSAGE_MAP()

const MenuTemplate& Menu() {
    // One "Tools" popup. Position 0 is "Item", whose text carries an accelerator after the tab;
    // the expected location "Tools > Item" drops that and the &. Position 1 is the "Closed"
    // sub-menu.
    static const MenuTemplate menu{
        1, {{"&Tools", 0, {{"&Item\tCtrl+I", ID_ITEM}, {"Closed", 0, {{"Inner", ID_IN_CLOSED}}}}}}};
    return menu;
}

class UserCommandsTest : public testing_support::HarnessTest {
protected:
    // Each step needs the one before it: main with the menu, the child inside main, the view in
    // the child bound to doc, and then the active view. The events are processed last so the
    // widgets exist before any test measures or clicks them.
    UserCommandsTest() {
        g_runs = 0;
        g_enabled = TRUE;
        main.Create(nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400),
                    nullptr, &Menu());
        child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &main);
        pane.Create(&child, &doc);
        child.SetActiveView(&pane, FALSE);
        // Greys the "Closed" popup by its position, which the "in a greyed sub-menu" case relies
        // on.
        main.GetMenu()->GetSubMenu(0)->EnableMenuItem(1, MF_BYPOSITION | MF_GRAYED);
        main.DrawMenuBar();
        main.MDIActivate(&child);
        testing_support::ProcessQtEvents();
    }
    // Destroys main and the windows inside it, then lets the queued Qt events run before the
    // members themselves are destroyed.
    ~UserCommandsTest() override {
        main.DestroyWindow();
        testing_support::ProcessQtEvents();
    }

    // Members are destroyed in reverse order: pane first, then child and main, and doc last.
    CDocument doc;
    CMDIFrameWnd main;
    ToolFrame child;
    CView pane;
};

// Both routes should work: the toolbar click and the menu choice each add one run.
TEST_F(UserCommandsTest, AUsableButtonOrItemIsClickedAndItsCommandRuns) {
    const testing_support::CommandState button =
        testing_support::ToolbarButtonState(child, ID_PICTURED);
    EXPECT_TRUE(button.Usable()) << button.problem;
    EXPECT_TRUE(button.visible && button.enabled && button.checked && button.picture);
    EXPECT_EQ(button.where, "toolbar 500, button 1");
    EXPECT_TRUE(testing_support::PressToolbarButton(child, ID_PICTURED));
    EXPECT_EQ(g_runs, 1);

    const testing_support::CommandState item = testing_support::MenuCommandState(main, ID_ITEM);
    EXPECT_TRUE(item.Usable()) << item.problem;
    EXPECT_TRUE(item.checked);
    EXPECT_EQ(item.where, "Tools > Item");
    // The child frame is passed in, yet the item lives on the main window's menu.
    EXPECT_TRUE(testing_support::ChooseMenuCommand(child, ID_ITEM)) << "through the main window";
    EXPECT_EQ(g_runs, 2);
}

// Positions are mapped into the child frame's widget. The top bar's lower edge must not pass the
// pane's top, and the bottom bar must start at or below the pane's bottom.
TEST_F(UserCommandsTest, ATopAndABottomBarTakeRoomAroundThePane) {
    QToolBar* up = child.top.Bar();
    QToolBar* down = child.bottom.Bar();
    ASSERT_TRUE(up && down);
    QWidget* paneWidget = pane.GetWidget();
    EXPECT_GT(up->height(), 0);
    EXPECT_GT(down->height(), 0);
    const QPoint paneTop = paneWidget->mapTo(child.GetWidget(), QPoint(0, 0));
    const QPoint downTop = down->mapTo(child.GetWidget(), QPoint(0, 0));
    EXPECT_LE(up->mapTo(child.GetWidget(), QPoint(0, up->height())).y(), paneTop.y());
    EXPECT_GE(downTop.y(), paneTop.y() + paneWidget->height());
}

// Each reason is matched as a substring of the failure message. Two reasons are given in full to
// pin down the prefix naming the command and where it sits; the rest check only the explanation.
TEST_F(UserCommandsTest, WhatAUserCannotUseFailsWithTheReasonAndDoesNotRun) {
    struct Case {
        const char* name;
        std::function<bool()> use;
        const char* reason;
    };
    const Case cases[] = {
        {"blank picture", [&] { return testing_support::PressToolbarButton(child, ID_SPARE); },
         "Toolbar command 134 (toolbar 500, button 2): the button has no picture"},
        {"no picture file", [&] { return testing_support::PressToolbarButton(child, ID_UNDRAWN); },
         "no picture"},
        {"greyed button",
         [&] {
             // Set inside the lambda so it takes effect just before the press. The loop restores
             // TRUE for the next case.
             g_enabled = FALSE;
             return testing_support::PressToolbarButton(child, ID_PICTURED);
         },
         "the button is greyed"},
        {"hidden bar",
         [&] {
             // Only the bottom bar is hidden, the one holding ID_PICTURED. The loop shows it again
             // before each case.
             child.bottom.Bar()->hide();
             return testing_support::PressToolbarButton(child, ID_PICTURED);
         },
         "its toolbar is not shown"},
        {"not on any bar", [&] { return testing_support::PressToolbarButton(child, ID_ITEM); },
         "no toolbar button of the frame has it"},
        {"greyed item",
         [&] {
             g_enabled = FALSE;
             return testing_support::ChooseMenuCommand(main, ID_ITEM);
         },
         "Menu command 9002 (Tools > Item): the item is greyed"},
        {"in a greyed sub-menu",
         [&] { return testing_support::ChooseMenuCommand(main, ID_IN_CLOSED); },
         "the menu Tools > Closed is greyed"},
        {"on no menu", [&] { return testing_support::ChooseMenuCommand(main, ID_PICTURED); },
         "no menu item has it"},
    };
    // g_enabled and the bar's visibility are reset before every case because the cases change
    // them. g_runs is never reset, so a command that ran in one case also fails every later case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_enabled = TRUE;
        child.bottom.Bar()->show();
        bool used = true;
        // EXPECT_NONFATAL_FAILURE wants exactly one non-fatal failure containing the reason. used
        // starts true, so EXPECT_FALSE shows that the call itself returned false.
        EXPECT_NONFATAL_FAILURE(used = c.use(), c.reason);
        EXPECT_FALSE(used);
        EXPECT_EQ(g_runs, 0);
    }
}

// Notes what its combo boxes tell it.
class ComboParent : public CWnd {
public:
    // Notification codes arrive in the high word of wParam. Focus changes are dropped so the
    // expected sequence does not depend on where the focus was.
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        if (HIWORD(wParam) != CBN_SETFOCUS && HIWORD(wParam) != CBN_KILLFOCUS)
            heard.push_back(HIWORD(wParam));
        return TRUE;
    }
    std::vector<UINT> heard;
};

class ComboChoice : public testing_support::HarnessTest {
protected:
    // Thirty entries overflow the list's 190-pixel drop height, so entry 27 has to be scrolled to.
    static constexpr int kEntries = 30;  // more than the list shows at once
    void SetUp() override {
        ASSERT_TRUE(parent.Create(nullptr, "", WS_VISIBLE, CRect(100, 100, 400, 400), nullptr, 0));
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL;
        // Control ids 21 and 22 are how the parent-based ChooseComboEntry overloads find these
        // boxes. The parent has no control with id 23.
        ASSERT_TRUE(list.Create(style | CBS_DROPDOWNLIST, CRect(10, 10, 150, 200), &parent, 21));
        ASSERT_TRUE(edit.Create(style | CBS_DROPDOWN, CRect(160, 10, 290, 200), &parent, 22));
        for (CComboBox* combo : {&list, &edit})
            for (int i = 0; i < kEntries; ++i)
                combo->AddString(CString::Formatted("Entry %d", i));
        // Both boxes start on entry 0, which the failure test checks is unchanged afterwards.
        list.SetCurSel(0);
        edit.SetCurSel(0);
        testing_support::ProcessQtEvents();
    }
    void TearDown() override { parent.DestroyWindow(); }

    ComboParent parent;
    CComboBox list, edit;
};

// Each choice must drop the list, close it, and report the change and then the confirmed end, in
// exactly that order, leaving the box closed.
TEST_F(ComboChoice, TheDroppedListTakesTheClickAndTheBoxTellsItsParent) {
    const struct {
        const char* what;
        CComboBox& combo;
        std::function<bool()> choose;
        int chosen;
    } cases[] = {
        {"a list's entry in sight", list, [&] { return ChooseComboEntry(list, 3); }, 3},
        {"one scrolled to, by its text", list,
         [&] { return ChooseComboEntry(parent, 21, CString("Entry 27")); }, 27},
        {"an editable box's", edit, [&] { return ChooseComboEntry(parent, 22, 29); }, 29},
        {"the entry already shown", edit, [&] { return ChooseComboEntry(edit, 29); }, 29},
    };
    // Nothing is reset between cases. The last case starts with edit already on 29, where the
    // third case left it, and still expects the full set of notifications.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        parent.heard.clear();
        EXPECT_TRUE(c.choose());
        EXPECT_EQ(c.combo.GetCurSel(), c.chosen);
        EXPECT_EQ(c.combo.GetWindowText(), CString::Formatted("Entry %d", c.chosen));
        EXPECT_FALSE(c.combo.GetDroppedState());
        EXPECT_EQ(parent.heard,
                  (std::vector<UINT>{CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELCHANGE, CBN_SELENDOK}));
    }
}

// Each refused choice must leave both selections on 0 and send the parent no notification.
TEST_F(ComboChoice, WhatAUserCannotChooseFailsWithTheReasonAndChangesNothing) {
    const struct {
        const char* what;
        std::function<void()> before;
        std::function<bool()> choose;
        const char* reason;
    } cases[] = {
        {"past the end", [] {}, [&] { return ChooseComboEntry(list, kEntries); },
         "Combo box 21, entry 30: it has no entry 30 (it has 30)"},
        {"no such text", [] {}, [&] { return ChooseComboEntry(list, CString("Entry 99")); },
         "it has no such entry (it has \"Entry 0\", \"Entry 1\""},
        {"greyed", [&] { list.EnableWindow(FALSE); }, [&] { return ChooseComboEntry(list, 2); },
         "Combo box 21, entry 2: it is greyed"},
        {"hidden", [&] { edit.ShowWindow(SW_HIDE); },
         [&] { return ChooseComboEntry(edit, CString("Entry 2")); }, "it is hidden"},
        {"its window hidden", [&] { parent.ShowWindow(SW_HIDE); },
         [&] { return ChooseComboEntry(list, 2); }, "it is hidden"},
        {"no combo box", [] {}, [&] { return ChooseComboEntry(parent, 23, 2); },
         "the window has no such control"},
    };
    // Visibility and enablement are restored before every case, so each before step affects only
    // its own case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        parent.ShowWindow(SW_SHOW);
        for (CComboBox* combo : {&list, &edit}) {
            combo->ShowWindow(SW_SHOW);
            combo->EnableWindow(TRUE);
        }
        c.before();
        parent.heard.clear();
        bool chosen = true;
        // The entries are 0 to 29, so kEntries is one past the end, which gives "no entry 30 (it
        // has 30)".
        EXPECT_NONFATAL_FAILURE(chosen = c.choose(), c.reason);
        EXPECT_FALSE(chosen);
        EXPECT_EQ(list.GetCurSel(), 0);
        EXPECT_EQ(edit.GetCurSel(), 0);
        EXPECT_TRUE(parent.heard.empty());
    }
}

}  // namespace

// The graph's pointer tools from their buttons and menu items: where the cursors start, pan and
// zoom.

#include <cmath>
#include <cstdlib>
#include <string>

#include "RES/commands.h"
#include "RES/graph_bars.h"
#include "logger/helpers.h"
#include "tests/displays/graph_view_fixture.h"
#include "tests/support/user_commands.h"

namespace graph_test {
namespace {

// Message text the view shows when a tool has nothing to act on; each test queues it with IDOK so
// the modal script answers it, and Pending() returning 0 afterwards shows it was shown.
constexpr const char* kNoPlot = "No plot is displayed";

class GraphToolsTest : public GraphViewTest {
protected:
    GraphToolsTest() : GraphViewTest(true) { SizeView(600, 400); }
    // Adds a data set with the given fields and Y values, plots it, and returns it so tests can
    // compare it with what the tools later put in its place.
    CDataTreeBrench* Show(const SetFields& f, std::vector<double> y) {
        CDataTreeBrench* d = AddSet(f, std::move(y));
        view.PlotAllData(Add(d));
        return d;
    }
    // The graph's or the main window's toolbar button, else the menu item.
    void Command(UINT id) {
        // A button the graph frame's toolbar lacks is looked for on the main window instead;
        // because ASSERT_TRUE sits in a void helper, a failure ends only this helper and the
        // calling test goes on with the failure recorded.
        CFrameWnd& bars = testing_support::ToolbarButtonState(frame, id).present
                              ? static_cast<CFrameWnd&>(frame)
                              : mainFrame;
        ASSERT_TRUE(testing_support::UseCommand(bars, id));
    }
    // Axis 1 takes the X limits and axis 2 the Y limits, so rows can state the visible window as
    // x0..x1 by y0..y1.
    void Window(double x0, double x1, double y0, double y1) {
        view.SetAxisRange(1, x0, x1, FALSE, TRUE);
        view.SetAxisRange(2, y0, y1, FALSE, TRUE);
    }
    const platform::graph::Cursor& CursorA() const { return State().cursors[1]; }
    const platform::graph::Cursor& CursorB() const { return State().cursors[2]; }
    // Fills n values with f applied to each index as a double, e.g. Make(3, i -> 2i + 1) gives {1,
    // 3, 5}.
    template <class F>
    static std::vector<double> Make(size_t n, F f) {
        std::vector<double> y(n);
        for (size_t i = 0; i < n; ++i)
            y[i] = f(static_cast<double>(i));
        return y;
    }
    // Runs the command-update pass for id against the graph frame and returns the check mark it
    // set, so the toolbar's pan and zoom states can be compared with the view's flags; MainCheck
    // does the same against the main window.
    int FrameCheck(UINT id) {
        CCmdUI ui;
        ui.m_nID = id;
        EXPECT_TRUE(ui.DoUpdate(&frame, TRUE));
        return ui.m_checked;
    }
    int MainCheck(UINT id) {
        CCmdUI ui;
        ui.m_nID = id;
        EXPECT_TRUE(ui.DoUpdate(&mainFrame, TRUE));
        return ui.m_checked;
    }
};

// Each row sets a visible window and expects the first cursor's point. Vee, window 0..100 by
// 10..20: the middle index 50 has value 0. Indices 40 and 60 have value 10, which fails the strict
// y > y0 check, so 39 and 61 (value 11) are the nearest inside, and the left one, 39, wins. Y vs X
// with X = 100 - i and Y window 70..90: index 50 has Y 50, and 71 is the nearest index whose Y
// lies strictly inside.
TEST_F(GraphToolsTest, DisplayCursorStartsInsideTheWindow) {
    struct Row {
        const char* what;
        std::vector<double> y;
        std::vector<double> xSet;  // not empty: Y versus X against this set
        double x0, x1, y0, y1;
        LONG expected;  // -1: "No plot is displayed"
    };
    const auto ramp = Make(101, [](double i) { return i; });
    const auto vee = Make(101, [](double i) { return std::abs(i - 50.0); });
    const auto sine = Make(2000, [](double i) { return std::sin(i / 100.0); });
    const Row rows[] = {
        {"sine, middle inside", sine, {}, 500, 1500, -2, 2, 1000},
        {"middle above the Y window: the nearest inside, the left first",
         vee,
         {},
         0,
         100,
         10,
         20,
         39},
        {"nothing inside the Y window keeps the middle", ramp, {}, 0, 100, 1000, 2000, 50},
        {"the window right of the data", ramp, {}, 200, 300, 0, 100, -1},
        {"a narrow window", ramp, {}, 10.5, 20.5, -5, 500, 15},
        {"Y vs X, X descending, middle inside", ramp, Make(101, [](double i) { return 100.0 - i; }),
         0, 100, -1, 1000, 50},
        {"Y vs X, X descending, middle outside", ramp,
         Make(101, [](double i) { return 100.0 - i; }), 0, 100, 70, 90, 71},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Resets the cursors, the graph and the Y-versus-X mode, so a previous row's X set does
        // not carry over into this one.
        view.HideCursors();
        view.RefreshGraph(TRUE);
        view.m_yVsX = 0;
        view.m_xAxis.dataSet = nullptr;
        Show({}, r.y);
        if (!r.xSet.empty()) {
            // Plotting Y against another set means adding that set, switching m_yVsX on, pointing
            // the X axis at it and replotting.
            CDataTreeBrench* xs = AddSet({"Volt", 0, 100, 2, 0, 0, "V"}, r.xSet);
            view.m_yVsX = 1;
            view.m_xAxis.dataSet = xs;
            view.PlotAllData(0);
        }
        Window(r.x0, r.x1, r.y0, r.y1);
        // The refusal message must be queued before the command runs, since the handler shows it
        // modally.
        if (r.expected < 0) modals.ExpectMessage(kNoPlot, IDOK);
        Command(ID_GV_DISPLAY_CURSOR);
        EXPECT_EQ(modals.Pending(), 0u);
        if (r.expected < 0) {
            EXPECT_EQ(view.m_cursorCount, 0);
            continue;
        }
        ASSERT_EQ(view.m_cursorCount, 1);
        EXPECT_TRUE(CursorA().visible);
        EXPECT_EQ(CursorA().index, r.expected);
        const double y = r.y[static_cast<size_t>(r.expected)];
        const double x = r.xSet.empty() ? static_cast<double>(r.expected)
                                        : r.xSet[static_cast<size_t>(r.expected)];
        // Skips the row whose Y window holds no data, where the cursor stays at the middle outside
        // it; Y must lie strictly inside the window, X may sit on its edges.
        if (r.y0 < 1000) {
            EXPECT_GT(y, r.y0);
            EXPECT_LT(y, r.y1);
            EXPECT_GE(x, r.x0);
            EXPECT_LE(x, r.x1);
        }
        // Pressing the button again while the cursor is shown hides it again.
        Command(ID_GV_DISPLAY_CURSOR);  // shown: hides it
        EXPECT_EQ(view.m_cursorCount, 0);
        EXPECT_FALSE(CursorA().visible);
    }
}

TEST_F(GraphToolsTest, DisplayCursorWithoutPlot) {
    // With nothing plotted, both cursor buttons are disabled.
    for (UINT id : {ID_GV_DISPLAY_CURSOR, ID_GV_SECOND_CURSOR})
        EXPECT_FALSE(testing_support::ToolbarButtonState(frame, id).enabled) << id;
    // Their handlers refuse all the same.
    modals.ExpectMessage(kNoPlot, IDOK);
    // OnCmdMsg calls the handlers directly, past the disabled buttons; only the first one has the
    // message queued, and neither adds a cursor.
    ASSERT_TRUE(view.OnCmdMsg(ID_GV_DISPLAY_CURSOR, 0, nullptr, nullptr));
    EXPECT_EQ(modals.Pending(), 0u);
    EXPECT_EQ(view.m_cursorCount, 0);
    ASSERT_TRUE(view.OnCmdMsg(ID_GV_SECOND_CURSOR, 0, nullptr, nullptr));
    EXPECT_EQ(view.m_cursorCount, 0);
}

// Cursor A at index 20 in the window 0..100 puts cursor B halfway to the right end, at (20 + 100)
// / 2 = 60. On this ramp, dX and dY both come out as 60 - 20 = 40.
TEST_F(GraphToolsTest, SecondCursorStartsRightOfTheFirst) {
    Show({}, Make(101, [](double i) { return i; }));
    Window(0, 100, -1, 1000);
    // The plot number and point index must be set before ShowCursors, which places cursor A from
    // them.
    view.m_cursorPlotNumber = 1;
    view.m_cursorPointIndex = 20;
    view.ShowCursors();
    ASSERT_EQ(view.m_cursorCount, 1);
    Command(ID_GV_SECOND_CURSOR);
    ASSERT_EQ(view.m_cursorCount, 2);
    EXPECT_TRUE(CursorB().visible);
    EXPECT_EQ(CursorB().index, 60) << "the middle between cursor A and the window's right end";
    EXPECT_EQ(CursorA().index, 20);
    EXPECT_EQ(frame.GetPositionText(), "dX = 40.000 (s) dY = 40 (lux)");

    // With both cursors shown, the button removes only B.
    Command(ID_GV_SECOND_CURSOR);  // both shown: B goes
    EXPECT_EQ(view.m_cursorCount, 1);
    EXPECT_FALSE(CursorB().visible);
    EXPECT_TRUE(CursorA().visible);

    // Cursor A on a curve whose name is no plot number (a prediction's is empty).
    view.GetGraph().GetPlots().Item(1).SetString(3, "");
    // With cursor A's curve no longer named as a plot, the second cursor is refused with the
    // message and B stays hidden.
    modals.ExpectMessage(kNoPlot, IDOK);
    Command(ID_GV_SECOND_CURSOR);
    EXPECT_EQ(modals.Pending(), 0u);
    EXPECT_EQ(view.m_cursorCount, 1);
    EXPECT_FALSE(CursorB().visible);
}

// Walks the pan and zoom commands from both the graph's buttons and the main menu. Entering one
// mode leaves the other, and pressing the active one again returns to the plain track mode. That
// plain mode is 2 while cursors are shown and 1 otherwise. After every step, both windows' check
// marks follow the view's flags.
TEST_F(GraphToolsTest, PanAndZoomExcludeEachOther) {
    Show({}, Make(101, [](double i) { return i; }));
    for (bool cursors : {false, true}) {
        SCOPED_TRACE(cursors ? "with cursors" : "without cursors");
        view.HideCursors();
        if (cursors) {
            view.m_cursorPlotNumber = 1;
            view.m_cursorPointIndex = 3;
            view.ShowCursors();
        }
        const LONG plain = cursors ? 2 : 1;
        struct Step {
            UINT id;
            LONG track;
            int pan, zoom;
        };
        const Step steps[] = {
            {ID_GV_PAN, 3, 1, 0},        {ID_GV_ZOOM, 6, 0, 1},    {ID_GRAPH_PAN, 3, 1, 0},
            {ID_GRAPH_PAN, plain, 0, 0}, {ID_GRAPH_ZOOM, 6, 0, 1}, {ID_GV_ZOOM, plain, 0, 0},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.id);
            Command(s.id);
            EXPECT_EQ(view.GetGraph().GetTrackMode(), s.track);
            EXPECT_EQ(view.m_panMode, s.pan);
            EXPECT_EQ(view.m_zoomMode, s.zoom);
            EXPECT_EQ(FrameCheck(ID_GV_PAN), s.pan);
            EXPECT_EQ(FrameCheck(ID_GV_ZOOM), s.zoom);
            EXPECT_EQ(MainCheck(ID_GRAPH_PAN), s.pan);
            EXPECT_EQ(MainCheck(ID_GRAPH_ZOOM), s.zoom);
        }
        // Leaving both, as the cursor display does.
        Command(ID_GV_PAN);
        // LeavePanZoomModes restores the plain track mode and clears the pan check marks in both
        // windows.
        view.LeavePanZoomModes();
        EXPECT_EQ(view.GetGraph().GetTrackMode(), plain);
        EXPECT_EQ(FrameCheck(ID_GV_PAN), 0);
        EXPECT_EQ(MainCheck(ID_GRAPH_PAN), 0);
    }
}

// Each row crops plot 1, whose Y values are 2i + 1 over 101 points. The kept stretch runs from the
// smaller to the larger cursor index, or from the single cursor to the last point. For example,
// cursors 30 and 60 keep 31 points, with X 0..30 and Y 61..121.
TEST_F(GraphToolsTest, CropKeepsTheStretchBetweenTheCursors) {
    struct Row {
        const char* what;
        LONG a, b;           // b < 0: one cursor
        size_t shortSecond;  // not 0: a second plot of this many points
        size_t first, last;  // the kept stretch of plot 1
    };
    const Row rows[] = {
        {"one cursor: to the end", 30, -1, 0, 30, 100},
        {"two cursors", 30, 60, 0, 30, 60},
        {"cursor B left of A", 60, 30, 0, 30, 60},
        {"From X only on the first of two plots", 30, -1, 20, 30, 100},
    };
    // The expected start-time shift is the first kept index times this sampling interval, e.g. 30
    // intervals when the stretch starts at 30.
    const double interval = RateInfo(41).intervalSeconds;
    // The cropped set's name joins the run item's text and its data-set item's text, "Run 1 -
    // Light".
    HTREEITEM runItem = tree.AddProjectItem("Run 1");
    tree.AddDataSetItem(runItem, "Light");
    tree.BindExperimentItem(experiment->m_id, runItem);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        view.HideCursors();
        view.RefreshGraph(TRUE);
        const auto y = Make(101, [](double i) { return i * 2.0 + 1.0; });
        CDataTreeBrench* old = Show({}, y);
        CDataTreeBrench* second = r.shortSecond
                                      ? Show({"Sound", 41, 100, 3, 0, 0, "dB"},
                                             Make(r.shortSecond, [](double i) { return i; }))
                                      : nullptr;
        view.m_cursorPlotNumber = 1;
        view.m_cursorPointIndex = r.a;
        view.ShowCursors();
        // A second ShowCursors adds cursor B, which is then moved onto index r.b.
        if (r.b >= 0) {
            view.ShowCursors();
            view.GetGraph().GetCursors().Item(3).SetLong(6, r.b);
        }
        // The run item is expanded first, so the collapse that the crop performs can be seen.
        tree.GetTreeCtrl().Expand(runItem, TVE_EXPAND);
        Command(ID_GRAPH_CROP);

        EXPECT_EQ(tree.GetTreeCtrl().GetItemState(runItem, TVIS_EXPANDED), 0u)
            << "the old experiment is collapsed";
        EXPECT_EQ(view.m_cursorCount, 0);
        EXPECT_FALSE(CursorA().visible);
        CDataTreeBrench* group = doc.m_dataList.FindByName("Cropped data");
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->IsExperiment());
        CDataTreeBrench* cropped = view.m_plots[0].dataSet;
        ASSERT_NE(cropped, old);
        EXPECT_EQ(cropped->m_name, "Run 1 - Light");
        EXPECT_EQ(doc.m_dataList.GetExperimentOf(cropped->m_id), group);
        const size_t n = r.last - r.first + 1;
        // The cropped set's X restarts at 0, and its Y is the kept slice with both ends included.
        EXPECT_EQ(*cropped->m_x, Make(n, [](double i) { return i; }));
        EXPECT_EQ(*cropped->m_y, std::vector<double>(y.begin() + static_cast<long>(r.first),
                                                     y.begin() + static_cast<long>(r.last) + 1));
        EXPECT_EQ(ControlX(0), *cropped->m_x);
        const CPreciseTimeSpan offset = cropped->m_startTime - old->m_startTime;
        EXPECT_NEAR(static_cast<double>(offset.GetTicks()) / CPreciseTimeSpan::kTicksPerSecond,
                    static_cast<double>(r.first) * interval, 1e-6);
        EXPECT_EQ(cropped->m_rateCode, old->m_rateCode);
        EXPECT_EQ(tree.GetCheckState(old->m_id), 1);
        EXPECT_EQ(tree.GetCheckState(cropped->m_id), 2);
        // After the crop the X axis is autoscaled to the new length, e.g. a maximum of 30 for the
        // 31 points of 30..60.
        EXPECT_EQ(view.GetAxisMaximum(1), static_cast<double>(n - 1)) << "autoscaled";
        if (second) {
            EXPECT_EQ(view.m_plots[1].dataSet, second) << "no From X there: unchanged";
        }
        // Every row crops again in the same document, so a count of exactly one shows later crops
        // reuse the existing group.
        int named = 0;
        for (int i = 0; i < doc.m_dataList.GetCount(); ++i)
            named += doc.m_dataList.GetAt(i)->m_name == "Cropped data";
        EXPECT_EQ(named, 1) << "a second crop reuses the group";
    }
}

// Y versus X and having no cursor both disable Graph > Crop. With no data map, the item stays
// enabled, so the tree view is detached just before the command. In every case, the document's
// node count, the plotted set and its X values must stay unchanged.
TEST_F(GraphToolsTest, CropRefusedChangesNothing) {
    for (const char* what : {"Y vs X", "no data map", "no cursor"}) {
        SCOPED_TRACE(what);
        view.HideCursors();
        view.RefreshGraph(TRUE);
        view.m_yVsX = 0;
        view.m_xAxis.dataSet = nullptr;
        doc.m_dataTreeView = &tree;
        CDataTreeBrench* old = Show({}, Make(50, [](double i) { return i; }));
        if (std::string(what) == "Y vs X") {
            view.m_yVsX = 1;
            view.m_xAxis.dataSet =
                AddSet({"Volt", 0, 100, 2, 0, 0, "V"}, Make(50, [](double i) { return i; }));
            view.PlotAllData(0);
        }
        if (std::string(what) != "no cursor") {
            view.m_cursorPlotNumber = 1;
            view.m_cursorPointIndex = 10;
            view.ShowCursors();
        }
        const bool enabled = std::string(what) == "no data map";
        EXPECT_EQ(testing_support::MenuCommandState(mainFrame, ID_GRAPH_CROP).enabled, enabled)
            << "Graph > Crop";
        if (enabled) doc.m_dataTreeView = nullptr;
        const int nodes = doc.m_dataList.GetCount();
        if (enabled) Command(ID_GRAPH_CROP);
        EXPECT_EQ(doc.m_dataList.GetCount(), nodes);
        EXPECT_EQ(view.m_plots[0].dataSet, old);
        EXPECT_EQ(*old->m_x, Make(50, [](double i) { return i; }));
    }
    doc.m_dataTreeView = &tree;
}

// y over points 2..7 is 3, 8, 2, 6, 5, 9: min 2, max 9, average 33 / 6 = 5.50. The squared
// deviations sum to 37.5, and 37.5 / 5 = 7.5, whose root is 2.74, so the deviation divides by n -
// 1. With no cursor, one plot is measured whole; with two plots, the view asks for a cursor
// instead and writes nothing.
TEST_F(GraphToolsTest, StatisticsOfTheCursorsPlot) {
    struct Row {
        const char* what;
        int plots;
        LONG a, b;        // a < 0: no cursor; b < 0: one cursor
        int first, last;  // -1: nothing written
        bool message;
    };
    const Row rows[] = {
        {"one cursor: all points", 1, 5, -1, 0, 9, false},
        {"two cursors in reverse order: the stretch", 1, 7, 2, 2, 7, false},
        {"no cursor, one plot: all points", 1, -1, -1, 0, 9, false},
        {"no cursor, two plots", 2, -1, -1, -1, -1, true},
    };
    const std::vector<double> y = {4, 1, 3, 8, 2, 6, 5, 9, 0, 7};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        view.HideCursors();
        view.RefreshGraph(TRUE);
        // The readout is cleared before each row, so an empty readout afterwards means nothing was
        // written.
        frame.SetReadoutText("");
        CDataTreeBrench* d = Show({}, y);
        if (r.plots == 2) Show({"Sound", 41, 100, 3, 0, 0, "dB"}, y);
        if (r.a >= 0) {
            view.m_cursorPlotNumber = 1;
            view.m_cursorPointIndex = r.a;
            view.ShowCursors();
        }
        if (r.b >= 0) {
            view.ShowCursors();
            view.GetGraph().GetCursors().Item(3).SetLong(6, r.b);
        }
        if (r.message) modals.ExpectMessage("Use the cursor to select a curve", IDOK);
        Command(ID_STATISTICS);
        EXPECT_EQ(modals.Pending(), 0u);
        EXPECT_EQ(frame.m_readoutText,
                  r.first < 0 ? CString()
                              : d->GetStatisticsText(SensorValueUnits(d, 0, 0), r.first, r.last));
        if (r.first == 2) {
            EXPECT_EQ(frame.m_readoutText, "Min. = 2, Max. = 9, Average = 5.50, Std. Dev. = 2.74");
        }
    }
    // A cursor on a curve that is no plot (a prediction) measures nothing.
    view.HideCursors();
    view.RefreshGraph(TRUE);
    Show({}, y);
    view.m_cursorPlotNumber = 1;
    view.m_cursorPointIndex = 3;
    view.ShowCursors();
    view.GetGraph().GetPlots().Item(1).SetString(3, "");
    frame.SetReadoutText("");
    // The Statistics button is on the Simple level's toolbar.
    mainFrame.ShowAdvancedToolbar(false);
    mainFrame.ShowSimpleToolbar(true);
    Command(ID_STATISTICS_TB);
    EXPECT_EQ(frame.m_readoutText, "");
}

}  // namespace
}  // namespace graph_test

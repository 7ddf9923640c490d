// Cursors and their read-out, on the real graph control.

#include "logger/helpers.h"
#include "tests/displays/graph_view_fixture.h"

namespace graph_test {
namespace {

class GraphCursorTest : public GraphViewTest {
protected:
    // Adds a set with the given fields and values, plots it in the place Add returns, and hands
    // the set back so a test can reach its data.
    CDataTreeBrench* Show(const SetFields& f, std::vector<double> y) {
        CDataTreeBrench* d = AddSet(f, std::move(y));
        const SHORT p = Add(d);
        view.PlotAllData(p);
        return d;
    }
    // Cursor A at a point of plot 1, then (when b >= 0) cursor B at point b.
    void Place(LONG a, LONG b = -1) {
        // Hiding first means each call starts with no cursors, so A always lands on point a
        // whatever the previous table row left.
        view.HideCursors();
        view.m_cursorPlotNumber = 1;
        view.m_cursorPointIndex = a;
        view.ShowCursors();
        if (b < 0) return;
        // A second ShowCursors adds cursor B. B's point is then set on the graph's cursor object,
        // and the readout is renewed for the new pair.
        view.ShowCursors();
        view.GetGraph().GetCursors().Item(3).SetLong(6, b);
        view.UpdateCursorReadout();
    }
    // The main readout line, where position texts and any comment appear.
    CString Main() const { return frame.GetPositionText(); }
    // Point i is i × step: with step 1.23456, point 4 is 4.93824, shown as 4.938.
    static std::vector<double> Ramp(size_t n, double step = 1.5) {
        std::vector<double> y(n);
        for (size_t i = 0; i < n; ++i)
            y[i] = static_cast<double>(i) * step;
        return y;
    }
};

TEST_F(GraphCursorTest, CursorAThenBThenBothHidden) {
    Show({}, Ramp(10));
    view.m_cursorPlotNumber = 1;
    view.m_cursorPointIndex = 4;
    view.ShowCursors();
    EXPECT_EQ(view.m_cursorCount, 1);
    // Track mode reads 2 while a cursor stands and 1 once both are hidden.
    EXPECT_EQ(view.GetGraph().GetTrackMode(), 2);
    EXPECT_EQ(State().activeCursor, 1) << "method 21 with 1";
    const auto& a = State().cursors[1];
    EXPECT_TRUE(a.visible);
    EXPECT_EQ(a.index, 4);
    EXPECT_EQ(a.plot, State().plots[0].id);
    EXPECT_TRUE(frame.m_secondCursorEnabled);

    view.ShowCursors();
    EXPECT_EQ(view.m_cursorCount, 2);
    const auto& b = State().cursors[2];
    EXPECT_TRUE(b.visible);
    EXPECT_EQ(b.plot, State().plots[0].id) << "cursor B joins cursor A's plot";
    // B starts on the last of the ten points.
    EXPECT_EQ(b.index, 9);

    view.ShowCursors();  // A and B on the same plot: both go
    EXPECT_EQ(view.m_cursorCount, 0);
    EXPECT_FALSE(State().cursors[1].visible);
    EXPECT_FALSE(State().cursors[2].visible);
    EXPECT_EQ(view.GetGraph().GetTrackMode(), 1);

    // A stored plot that is not shown places nothing.
    view.m_cursorPlotNumber = 3;
    // Only one plot exists, so plot 3 has nothing to place a cursor on and the count stays 0.
    view.ShowCursors();
    EXPECT_EQ(view.m_cursorCount, 0);
}

TEST_F(GraphCursorTest, ReadoutTexts) {
    doc.GetSettings()->m_temperatureUnit = 0;
    struct Row {
        const char* name;
        SetFields fields;
        LONG a, b;
        std::function<void()> before;
        const char* main;
        const char* analysis;
    };
    // Adds a "Volt" set as the X axis. Its point 4 is 4 × 0.111111 = 0.444444, shown as 0.4444,
    // and cursors 2 and 6 differ by 0.44444.
    auto yVsX = [this] {
        CDataTreeBrench* xs = AddSet({"Volt", 0, 100, 2, 0, 0, "V"}, Ramp(10, 0.111111));
        view.m_yVsX = 1;
        view.m_xAxis.dataSet = xs;
        view.PlotAllData(0);
    };
    // With two cursors the readout shows differences: cursors 2 and 6 give dX 4 and dY 4 × 1.23456
    // = 4.93824, shown to one more digit as 4.9382. In samples mode, cursors 2 and 7 show X 5 and
    // Y 5 × 1.23456 = 6.1728. The Fahrenheit difference is 4.93824 × 1.8 = 8.8888. The comment
    // rows take text index 4, so point 3 finds an empty entry and shows none.
    const Row rows[] = {
        {"time, one cursor", {}, 4, -1, nullptr, "X = 4.000 (s)  Y = 4.938 (lux)", ""},
        {"time, two cursors", {}, 2, 6, nullptr, "dX = 4.000 (s) dY = 4.9382 (lux)", ""},
        {"samples, one cursor",
         {"Light", 0},
         4,
         -1,
         nullptr,
         "X = 4 (Samples) Y = 4.938 (lux)",
         ""},
        {"samples, two cursors",
         {"Light", 0},
         2,
         7,
         nullptr,
         "X = 5 (Samples) Y = 6.1728 (lux)",
         ""},
        {"Y versus X, one cursor", {"Light", 0}, 4, -1, yVsX, "X = 0.4444 (V) Y = 4.938 (lux)", ""},
        {"Y versus X, two cursors",
         {"Light", 0},
         2,
         6,
         yVsX,
         "dX = 0.44444 (V) dY = 4.9382 (lux)",
         ""},
        {"bar graph",
         {"Light", 0},
         4,
         -1,
         [this] { view.m_barGraph = 1; },
         "X = 4 (Samples) Y = 4.938 (lux)",
         ""},
        {"Fahrenheit", TemperatureFields(), 2, 6,
         [this] { doc.GetSettings()->m_temperatureUnit = 1; },
         "dX = 4.000 (s) dY = 8.8888 (\xC2\xB0"
         "F)",
         ""},
        {"pressure",
         {"Pressure", 0, 100, 4, 0, 1, "kPa"},
         4,
         -1,
         [this] { doc.GetSettings()->m_pressureUnit = 4; },
         nullptr,
         ""},
        {"comment",
         {"Light", 0},
         4,
         -1,
         [this] {
             experiment->m_experimentTexts = {"", "", "", "", "boiling"};
         },
         "X = 4 (Samples) Y = 4.938 (lux)   Comment: boiling",
         ""},
        {"empty comment",
         {"Light", 0},
         3,
         -1,
         [this] {
             experiment->m_experimentTexts = {"", "", "", "", "boiling"};
         },
         "X = 3 (Samples) Y = 3.704 (lux)",
         ""},
        {"slope", {"Light", 0}, 4, -1, nullptr, nullptr, ""},
        {"fitted line",
         {"Fit", 0},
         1,
         -1,
         [this] { view.m_plots[0].dataSet->m_comment = "f(x) = 1.5x"; },
         "X = 1 (Samples) Y = 1.235 (lux)",
         "f(x) = 1.5x"},
    };
    // Each row starts from the same state: the flags, units, comment texts and X axis that any
    // earlier row may have changed are reset, and a fresh set is plotted.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        view.RefreshGraph(TRUE);
        view.m_barGraph = 0;
        view.m_slopeMode = view.m_areaMode = 0;
        experiment->m_experimentTexts.clear();
        doc.GetSettings()->m_temperatureUnit = 0;
        doc.GetSettings()->m_pressureUnit = 0;
        view.m_yVsX = 0;
        view.m_xAxis.dataSet = nullptr;
        Show(r.fields, Ramp(10, 1.23456));
        // Runs after the set is plotted, since the fitted-line row edits the plotted set. It runs
        // before the cursors are placed, so the readout they build sees the change.
        if (r.before) r.before();
        Place(r.a, r.b);
        if (std::string(r.name) == "slope") {
            // Slope mode goes with the cursors: switched on once they stand.
            view.m_slopeMode = 1;
            view.UpdateCursorReadout();
        }
        // A row with a null main expects an empty line unless one of the cases below builds it.
        CString main = r.main ? CString(r.main) : CString();
        // The pressure value is computed with the same conversion and formatting the readout uses,
        // in the unit the row chose.
        if (std::string(r.name) == "pressure")
            main = "X = 4 (Samples) Y = " +
                   FormatValue(ConvertPressureValue(4 * 1.23456, 4), 3, false) + " (atm)";
        // The slope text for point 4, in the set's own units, is appended to the main line.
        if (std::string(r.name) == "slope")
            main = "X = 4 (Samples) Y = 4.938 (lux)" +
                   view.m_plots[0].dataSet->GetSlopeText(
                       4, SensorValueUnits(view.m_plots[0].dataSet, 0, 0));
        EXPECT_EQ(Main(), main);
        // Only the fitted-line row has an analysis text, which is the set's comment.
        EXPECT_EQ(frame.m_readoutText, r.analysis);
    }
}

TEST_F(GraphCursorTest, AreaModeKeepsTheMainLineAndShowsTheArea) {
    CDataTreeBrench* d = Show({"Light", 0}, Ramp(10));
    Place(2, 6);
    // Captured before area mode is switched on, so the check shows that area mode leaves the main
    // line alone and writes only the analysis text.
    const CString before = Main();
    view.m_areaMode = 1;
    view.UpdateCursorReadout();
    EXPECT_EQ(Main(), before);
    // The area between cursor points 2 and 6.
    EXPECT_EQ(frame.m_readoutText, d->GetAreaText(SensorValueUnits(d, 0, 0), 2, 6, nullptr));
    EXPECT_EQ(frame.m_readoutShown, 1);
}

TEST_F(GraphCursorTest, StalePlotsAndPointsLeaveTheReadoutAlone) {
    CDataTreeBrench* d = Show({"Light", 0}, Ramp(10));
    Place(8);
    const CString before = Main();
    ASSERT_FALSE(before.IsEmpty());

    // A cursor on a prediction's plot: its name is past the data plots.
    view.TogglePredictMode();
    // Two prediction points create the prediction plot, onto which the cursor is then moved.
    view.AddPredictionPoint(1, 1, 1);
    view.AddPredictionPoint(2, 2, 1);
    CDispatchDriver a = view.GetGraph().GetCursors().Item(2);
    a.SetProperty(8, VarI4(2));
    a.SetLong(6, 1);
    view.UpdateCursorReadout();
    EXPECT_EQ(Main(), before);
    view.TogglePredictMode();

    // The data set shorter than the plot: cursor A's point is past its data.
    Place(8);
    // Five samples remain, so point 8 lies past the data in plain, slope and bar modes alike.
    d->m_x->resize(5);
    d->m_y->resize(5);
    view.m_slopeMode = 1;
    view.UpdateCursorReadout();
    EXPECT_EQ(Main(), before);
    view.m_barGraph = 1;
    view.UpdateCursorReadout();
    EXPECT_EQ(Main(), before);
    view.m_barGraph = 0;
    view.m_slopeMode = 0;

    // A comment list shorter than the sample number adds no comment.
    d->m_x->resize(10);
    d->m_y->resize(10);
    // A list of one text has no entry for sample 4. Point 4 of the 1.5 ramp therefore reads Y = 6
    // with no comment.
    experiment->m_experimentTexts = {"only"};
    Place(4);
    EXPECT_EQ(Main(), "X = 4 (Samples) Y = 6 (lux)");
}

TEST_F(GraphCursorTest, DoubleClickInThePlotArea) {
    Show({}, Ramp(10));
    CWGraph* control = view.GetGraph().GetGraphControl();
    // The same double click in the plot area is repeated under each condition.
    auto doubleClick = [&] { control->MouseDown(1, 0, QPointF(300, 150), true); };
    doubleClick();
    EXPECT_EQ(view.m_cursorCount, 0) << "no cursor shown: nothing";
    Place(3);
    view.m_paused = 1;
    doubleClick();
    EXPECT_EQ(view.m_cursorCount, 1) << "paused: nothing";
    view.m_paused = 0;
    doubleClick();
    EXPECT_EQ(view.m_cursorCount, 2) << "cursor B added";
}

TEST_F(GraphCursorTest, CursorDragRenewsTheReadout) {
    Show({"Light", 0}, Ramp(10));
    Place(4);
    CWGraph* control = view.GetGraph().GetGraphControl();
    // Cursor A is grabbed where it stands: the press that starts its drag is searched for.
    CRect client;
    view.GetGraph().GetClientRect(&client);
    bool moved = false;
    // Presses at each x from 40 px to 40 px short of the right edge until one moves cursor A. A
    // press that starts a rubber band or changes A's point ends the search; otherwise the press
    // becomes a 60 px drag to the right followed by a release.
    for (int px = 40; px < client.Width() - 40 && !moved; ++px) {
        control->MouseDown(1, 0, QPointF(px, 150), false);
        if (control->RubberBand() || State().cursors[1].index != 4) {
            moved = true;
            break;
        }
        control->MouseMove(1, 0, QPointF(px + 60, 150));
        control->MouseUp(1, 0, QPointF(px + 60, 150));
        if (State().cursors[1].index != 4) moved = true;
    }
    ASSERT_TRUE(moved);
    const LONG index = State().cursors[1].index;
    // The readout must match A's new point: X is the index and Y is index × 1.5.
    EXPECT_EQ(Main(), "X = " + FormatValue(index, 3, false) +
                          " (Samples) Y = " + FormatValue(index * 1.5, 3, false) + " (lux)");
}

}  // namespace
}  // namespace graph_test

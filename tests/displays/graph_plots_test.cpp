// Adding plots, their axes and links, and writing a data set to the control.

#include "tests/displays/graph_view_fixture.h"

namespace graph_test {
namespace {

using platform::graph::GraphState;

// Add returns a position, so success and refusal can both return 0: a first add of a at position
// 0, a repeat of a (its existing position) and a ninth set on a full graph. Only the added flag
// tells the first case from the other two.
TEST_F(GraphViewTest, AddPlotRefusesByResultAndLeavesTheAddedFlagClear) {
    ASSERT_NE(view.GetGraph().GetGraphControl(), nullptr);
    // Both lookups must give the same control object.
    EXPECT_EQ(view.GetDlgItem(1000), view.GetGraph().GetGraphControl()) << "the form's control";
    CDataTreeBrench* a = AddSet({1, 2});
    BOOL added = FALSE;
    EXPECT_EQ(Add(a, &added), 0);
    EXPECT_TRUE(added);
    EXPECT_EQ(Add(a, &added), 0) << "a shown data set gives its position";
    EXPECT_FALSE(added);
    // The repeat made no second record.
    EXPECT_EQ(view.m_plotCount, 1);

    // Each one-value set lands at the next free position, so position i is returned for i from 1
    // to 7, filling all eight places.
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(Add(AddSet({double(i)}), &added), i);
    // With eight plots shown the ninth set is refused: 0 comes back, the flag stays FALSE, set a
    // keeps place 0 and the control still holds eight plots.
    EXPECT_EQ(Add(AddSet({9}), &added), 0) << "a ninth data set";
    EXPECT_FALSE(added);
    EXPECT_EQ(view.m_plots[0].dataSet, a);
    EXPECT_EQ(view.m_plotCount, 8);
    EXPECT_EQ(ControlPlots(), 8);
}

// Refusals are gathered while a command runs and reported by one deferred message when the clock's
// pending work runs. The names are checked against the state at that moment, not at the time of
// refusal.
TEST_F(GraphViewTest, SetsLeftOffAFullGraphAreNamedOnceWhenTheCommandIsDone) {
    // Every place is filled, so each later Add below is refused with 0.
    for (int i = 0; i < CGraphView::kMaxPlots; ++i)
        Add(AddSet({double(i)}));
    std::vector<CDataTreeBrench*> more;
    for (const char* name : {"Ninth", "Tenth", "Eleventh", "Gone"}) {
        SetFields f;
        f.name = name;
        more.push_back(AddSet(f, {1, 2}));
        EXPECT_EQ(Add(more.back()), 0);
    }
    // A second refusal of Ninth must not name it twice in the message.
    EXPECT_EQ(Add(more[0]), 0) << "asked for twice";
    // Before the loop comes round: one set is taken back, another shown in a place made for it.
    doc.m_dataList.Remove(more[3]->m_id);
    // Gone has left the data map and so drops out of the message. Removing plot 0 frees a place,
    // and Tenth, shown in it, drops out too, leaving Ninth and Eleventh.
    view.RemovePlot(view.m_plots[0].dataSet->m_id, 0);
    BOOL added = FALSE;
    Add(more[1], &added);
    ASSERT_TRUE(added);

    modals.ExpectMessage(
        "The graph shows 8 curves at most: \"Run 1 : Ninth\", \"Run 1 : "
        "Eleventh\" are in the data map but not on the graph. Untick curves "
        "there to make room for them.",
        IDOK);
    // The first run of pending work shows the queued message, answered IDOK. The second run has no
    // message expected, so the report is not repeated.
    clock.RunPending();
    EXPECT_EQ(modals.Pending(), 0u);
    clock.RunPending();  // told once

    // The next command's refusal is told of by itself.
    EXPECT_EQ(Add(more[2]), 0);
    // Eleventh, refused again by a new command, is reported alone.
    modals.ExpectMessage(CGraphView::NoRoomText({"\"Run 1 : Eleventh\""}), IDOK);
    clock.RunPending();
    EXPECT_EQ(modals.Pending(), 0u);

    // One name, and a long list with three named.
    EXPECT_EQ(CGraphView::NoRoomText({"\"A : a\""}),
              "The graph shows 8 curves at most: \"A : a\" is in the data map but not on the "
              "graph. Untick a curve there to make room for it.");
    // With five names only the first three are written and the rest counted: 5 − 3 gives "and 2
    // more", with the plural wording.
    EXPECT_EQ(CGraphView::NoRoomText({"1", "2", "3", "4", "5"}),
              "The graph shows 8 curves at most: 1, 2, 3 and 2 more are in the data map but not "
              "on the graph. Untick curves there to make room for them.");
}

// In bar mode a second set is refused even though places are free, so the count stays at one.
TEST_F(GraphViewTest, ABarGraphTakesOneDataSet) {
    view.m_barGraph = 1;
    BOOL added = FALSE;
    EXPECT_EQ(Add(AddSet({1, 2, 3}), &added), 0);
    EXPECT_TRUE(added);
    EXPECT_EQ(Add(AddSet({4, 5, 6}), &added), 0);
    EXPECT_FALSE(added);
    EXPECT_EQ(view.m_plotCount, 1);
}

// Plot names are their 1-based positions, and each plot gets its own axis item after the X axis
// item, so three plots make four axis items.
TEST_F(GraphViewTest, NewPlotsAreNamedByPositionOnTheirOwnAxisAndTemperaturesShareOne) {
    CDataTreeBrench* t1 = AddSet(TemperatureFields("T1"), {20, 21});
    CDataTreeBrench* light = AddSet({5, 6});
    CDataTreeBrench* t2 = AddSet(TemperatureFields("T2"), {22, 23});
    EXPECT_EQ(Add(t1), 0);
    EXPECT_EQ(Add(light), 1);
    EXPECT_EQ(Add(t2), 2);

    const GraphState& s = State();
    ASSERT_EQ(s.plots.size(), 3u);
    // Index 0 holds no plot, so plot k's axis is at index k+1.
    ASSERT_EQ(s.axes.size(), 4u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(s.plots[k].name, CString::Formatted("%d", k + 1));
        EXPECT_EQ(s.plots[k].axis, s.axes[k + 1].id) << "plot " << k + 1 << " on axis item k+1";
        EXPECT_FALSE(s.plots[k].flag12);
        EXPECT_EQ(view.m_plots[k].plotNumber, k + 1);
    }
    // Linked both ways; the light plot stays alone.
    EXPECT_EQ(view.m_plots[2].linkCount, 1);
    EXPECT_EQ(view.m_plots[2].links[0], 0);
    EXPECT_EQ(view.m_plots[0].linkCount, 1);
    EXPECT_EQ(view.m_plots[0].links[0], 2);
    EXPECT_EQ(view.m_plots[1].linkCount, 0);
    // A recorded sensor takes its sensor's colour; others the colour of their place.
    EXPECT_EQ(view.m_plots[0].colour, doc.GetSettings()->m_plotColors[0]);
    EXPECT_EQ(view.m_plots[1].colour, doc.GetSettings()->m_lineRecords[1].lineColor);
    // Before any data is plotted, the light plot's range starts inverted: minimum 999999 above
    // maximum −999999.
    EXPECT_EQ(view.m_plots[1].yMin, 999999.0);
    EXPECT_EQ(view.m_plots[1].yMax, -999999.0);
    // FindTemperaturePlot returns 2, the later of the two temperature plots. The other finders
    // also return positions: the light plot at 1 by sensor 2, and T1's data set at 0.
    EXPECT_EQ(view.FindTemperaturePlot(), 2);
    EXPECT_EQ(view.FindPlotBySensor(2), 1);
    EXPECT_EQ(view.FindPlotByDataSet(t1->m_id), 0);
}

// A plot that joins an earlier plot's scale shows none of its own: the right-hand scale goes to
// the first later plot that joined none. A basic logger's run: both inputs hold conductivity
// sensors (type 0), then Light.
TEST_F(GraphViewTest, TheRightHandScaleGoesToTheFirstPlotOfAnotherQuantity) {
    const SetFields ext1{"Input A: Conductivity", 41, 0, 0, 0, -1, "mS"};
    const SetFields ext2{"Input B: Conductivity", 41, 0, 1, 0, -1, "mS"};
    const SetFields light{"Light", 41, 0, 2, 255, -1, "lx"};
    // Each case lists the plots in showing order and the axis item expected to carry the
    // right-hand scale. For {ext1, light, ext2}: ext1 is on item 2, light on item 3 joins no
    // earlier scale and so gets the right scale, and ext2 on item 4 joins ext1's.
    struct Case {
        std::vector<SetFields> plots;
        int right;  // the axis item that shows the right-hand scale, 0 none
    } cases[] = {
        {{ext1, ext2, light}, 4},
        {{ext1, light, ext2}, 3},
        {{ext1, ext2}, 0},
        {{light, ext1}, 3},
    };
    for (const Case& c : cases) {
        // The trace reads plot count times ten plus the expected item, e.g. 34 for the first case.
        SCOPED_TRACE(c.plots.size() * 10 + c.right);
        // Clears the graph so each case starts with no plots.
        view.RefreshGraph(TRUE);
        for (const SetFields& f : c.plots)
            view.ShowDataSet(AddSet(f, {1, 2, 3}));
        const GraphState& s = State();
        ASSERT_EQ(s.axes.size(), c.plots.size() + 1);
        // Checks start at index 2, axis item 3: index 0 is the X axis and index 1 belongs to the
        // first plot.
        for (size_t a = 2; a < s.axes.size(); ++a)
            EXPECT_EQ(s.axes[a].ownScale, int(a) + 1 == c.right) << "axis item " << a + 1;
        // When no plot has its own right-hand scale, as with the two conductivity inputs,
        // m_rightAxis still reads 3.
        EXPECT_EQ(view.m_rightAxis, c.right ? c.right : 3);
    }
    // Without the first input the second one's plot comes first; Light keeps the right scale.
    view.RefreshGraph(TRUE);
    view.ShowDataSet(AddSet(ext1, {1, 2, 3}));
    view.ShowDataSet(AddSet(ext2, {1, 2, 3}));
    view.ShowDataSet(AddSet(light, {1, 2, 3}));
    // Removing ext1 moves ext2 to the front. Light, now the second plot at axis index 2 (item 3),
    // keeps its own scale.
    view.RemovePlot(view.m_plots[0].dataSet->m_id, 0);
    EXPECT_TRUE(State().axes[2].ownScale) << "Light, now plot 2";
    EXPECT_EQ(view.m_rightAxis, 3);
}

// AddLink's second argument is the record's own position, so linking 3 to 3 is refused. A record
// holds eight distinct links at most.
TEST_F(GraphViewTest, LinkListsHoldEightAtMostWithoutDuplicatesOrSelf) {
    PlotRecordStruct r;
    EXPECT_FALSE(r.AddLink(3, 3));
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(r.AddLink(i + 10, 3));
    EXPECT_FALSE(r.AddLink(20, 3)) << "a ninth link";
    EXPECT_FALSE(r.AddLink(10, 3));
    EXPECT_EQ(r.linkCount, 8);
    // Links were 10 to 17 in order. Removing 12 shifts 13 to 17 down one slot, so links[2] becomes
    // 13 and the emptied last slot reads −1.
    r.RemoveLink(12);
    EXPECT_EQ(r.linkCount, 7);
    EXPECT_EQ(r.links[2], 13);
    EXPECT_EQ(r.links[7], -1);
}

// In single-axis mode a set that does not fit is refused, and Add returns the current plot count:
// 0 for the light set on the empty graph, and 1 once the external set is shown.
TEST_F(GraphViewTest, SingleAxisModeRefusesWhatDoesNotFitAndForceClearsTheGraph) {
    doc.GetSettings()->m_singleAxis = 1;
    const SetFields ext2{"Ext 2", 41, 100, 6, 3, 0, "V"};
    CDataTreeBrench* light = AddSet({1, 2});
    CDataTreeBrench* external = AddSet(ext2, {3, 4});
    // The flag starts TRUE so the test proves that a refusal writes FALSE.
    BOOL added = TRUE;
    EXPECT_EQ(Add(light, &added), 0) << "refused with the plot count";
    EXPECT_FALSE(added);
    EXPECT_EQ(Add(external, &added), 0);
    EXPECT_TRUE(added);
    EXPECT_EQ(Add(AddSet({5}), &added), 1) << "refused with the plot count";
    EXPECT_FALSE(added);

    // Forced, a data set that does not fit the last plot clears the graph first.
    EXPECT_EQ(Add(light, &added, TRUE), 0);
    // Forced, the light set clears the external plot and then takes position 0, leaving one plot
    // in the control.
    EXPECT_TRUE(added);
    EXPECT_EQ(view.m_plotCount, 1);
    EXPECT_EQ(view.m_plots[0].dataSet, light);
    EXPECT_EQ(ControlPlots(), 1);

    // A plot shown before the mode was switched on, under a last plot it does not fit: forced
    // again, it keeps its place and nothing is cleared.
    doc.GetSettings()->m_singleAxis = 0;
    // With the mode off, light is shown at 0 and external at 1. After the mode is switched on,
    // forcing light returns its existing position 0 with added FALSE, and both plots stay.
    view.RefreshGraph(TRUE);
    ASSERT_EQ(Add(light), 0);
    ASSERT_EQ(Add(external), 1);
    doc.GetSettings()->m_singleAxis = 1;
    EXPECT_EQ(Add(light, &added, TRUE), 0);
    EXPECT_FALSE(added);
    EXPECT_EQ(view.m_plotCount, 2);
    EXPECT_EQ(view.m_plots[0].dataSet, light);
    EXPECT_EQ(ControlPlots(), 2);
}

// Each case pairs a rate value with the caption and format text expected on the X axis.
struct CaptionCase {
    WORD rate;
    const char* xCaption;
    const char* xFormat;
};

// The X caption and format follow the set's rate value: rate 0 gives Samples with a factor of 1,
// and the other rates give Time(s) with their own factor.
TEST_F(GraphViewTest, PlotAllDataWritesCaptionsFormatsAndArrays) {
    for (const CaptionCase c :
         {CaptionCase{41, "Time(s)", "*1.000"}, CaptionCase{0, "Samples", "*1"},
          CaptionCase{51, "Time(s)", "*0.020"}}) {
        SCOPED_TRACE(c.rate);
        view.RefreshGraph(TRUE);
        SetFields fields;
        fields.rate = c.rate;
        CDataTreeBrench* d = AddSet(fields, {1.5, 2.5, 4.0, 3.0});
        ASSERT_EQ(Add(d), 0);
        // PlotAllData(0) writes position 0's arrays, captions, formats and colour to the control,
        // and marks the set as shown.
        view.PlotAllData(0);
        const GraphState& s = State();
        EXPECT_EQ(ControlX(0), *d->m_x);
        EXPECT_EQ(ControlY(0), *d->m_y);
        EXPECT_EQ(s.axes[0].caption, c.xCaption);
        EXPECT_EQ(s.axes[0].format.Text(), c.xFormat);
        EXPECT_EQ(s.axes[1].caption, "Light(lux)");
        EXPECT_EQ(s.axes[1].format.Text(), "*1.00");
        EXPECT_EQ(s.plots[0].lineColor, view.m_plots[0].colour);
        EXPECT_EQ(d->m_shown, 1);
        // The tree item's check state becomes 2 while the set is shown; RefreshGraph(TRUE) in a
        // later test sets it back to 1.
        EXPECT_EQ(tree.GetCheckState(d->m_id), 2);
        // Four samples give an X range of 0 to 3.
        EXPECT_DOUBLE_EQ(s.axes[0].min, 0);
        EXPECT_DOUBLE_EQ(s.axes[0].max, 3);
    }
}

TEST_F(GraphViewTest, YAgainstAShorterXSetLeavesTheSamplesItLacksOpen) {
    CDataTreeBrench* xs = AddSet({10, 20, 30});
    CDataTreeBrench* ys = AddSet({1, 2, 3, 4, 5});
    // Only ys is plotted; xs just supplies the X values.
    ASSERT_EQ(Add(ys), 0);
    view.m_yVsX = 1;
    view.m_xAxis.dataSet = xs;
    view.PlotAllData(0);
    // The X array takes the Y set's length, five: the X set's three values, then NaN for samples 3
    // and 4, which it lacks.
    const std::vector<double> x = ControlX(0);
    ASSERT_EQ(x.size(), 5u);
    EXPECT_EQ(std::vector<double>(x.begin(), x.begin() + 3), (std::vector<double>{10, 20, 30}));
    EXPECT_TRUE(std::isnan(x[3]) && std::isnan(x[4])) << "samples 3 and 4 have no X";
    EXPECT_EQ(ControlY(0), (std::vector<double>{1, 2, 3, 4, 5}));
    // The X range 10 to 30 comes from the X values alone; the NaN entries do not widen it.
    EXPECT_DOUBLE_EQ(State().axes[0].min, 10);
    EXPECT_DOUBLE_EQ(State().axes[0].max, 30);
    // Plotting adds nothing to the document's graph list.
    EXPECT_TRUE(doc.m_graphList.GetCount() == 0);
}

// A bar is as wide as the first step and centred on its sample; the X axis takes in the end
// bars whole. The control gets the samples as they are.
TEST_F(GraphViewTest, BarsAreAsWideAsTheFirstStepAndTheAxisHoldsThemWhole) {
    view.m_barGraph = 1;
    // Width is x[1] − x[0], and the axis runs from x[0] − width/2 to the last x + width/2: for
    // {10, 12, 14} that gives 2, 9 and 15.
    struct Case {
        std::vector<double> x;
        double width, lo, hi;
    } cases[] = {
        {{10, 12, 14}, 2, 9, 15},
        {{10, 12}, 2, 9, 13},
        {{10}, 1, 9.5, 10.5},  // no step: a unit-wide bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x.size());
        view.RefreshGraph(TRUE);
        CDataTreeBrench* d = AddSet(std::vector<double>(c.x.size(), 1.0));
        *d->m_x = c.x;
        // The set's X values were replaced by the case's; all its Y values are 1.
        ASSERT_EQ(Add(d), 0);
        view.PlotAllData(0);
        // Applying the scales sets the bar width and the range read below; axis 1 is the X axis.
        view.ApplyAxisScales(0, FALSE, 0);
        EXPECT_DOUBLE_EQ(State().axes[0].barWidth, c.width);
        EXPECT_EQ(State().axes[0].format.Text(), "*1") << "whole sample numbers";
        EXPECT_EQ(ControlX(0), c.x);
        EXPECT_DOUBLE_EQ(view.GetAxisMinimum(1), c.lo);
        EXPECT_DOUBLE_EQ(view.GetAxisMaximum(1), c.hi);
    }
}

// Position 1 equals the plot count and −1 is below zero; both calls must leave the control's dump
// unchanged.
TEST_F(GraphViewTest, PlotAllDataRefusesAPositionAtTheCount) {
    ASSERT_EQ(Add(AddSet({1, 2})), 0);
    const CString before = view.GetGraph().GetGraphControl()->Dump();
    view.PlotAllData(1);
    view.PlotAllData(-1);
    EXPECT_EQ(view.GetGraph().GetGraphControl()->Dump(), before);
}

// RefreshGraph(FALSE) redraws the plots in use and resets free records. RefreshGraph(TRUE) removes
// every plot and returns the axes to their empty state.
TEST_F(GraphViewTest, RefreshGraphKeepsThePlotsInUseOrClearsTheControl) {
    CDataTreeBrench* a = AddSet({1, 2, 3});
    ASSERT_EQ(Add(a), 0);
    ASSERT_EQ(Add(AddSet({4, 5, 6})), 1);
    view.PlotAllData(0);
    view.PlotAllData(1);
    // Record 2 lies past the two plots in use, so it is free; changing it shows that the refresh
    // resets it.
    view.m_plots[2].channel = 5;
    view.m_plots[2].yAutoscale = 0;

    view.RefreshGraph(FALSE);
    EXPECT_EQ(view.m_plotCount, 2);
    EXPECT_EQ(view.m_plots[0].dataSet, a);
    EXPECT_EQ(ControlPlots(), 2);
    EXPECT_EQ(ControlY(0), *a->m_y);
    EXPECT_EQ(view.m_plots[2].yAutoscale, 1) << "a free record is reset";
    // After the refresh, m_graphState reads 4.
    EXPECT_EQ(view.m_graphState, 4);

    // Clearing leaves two axis items, X and one Y, with an X range of 0 to 10 and no captions. It
    // also sets m_rightAxis to 3, marks the set not shown and unticked, and disables the
    // properties command.
    view.RefreshGraph(TRUE);
    EXPECT_EQ(view.m_plotCount, 0);
    const GraphState& s = State();
    EXPECT_EQ(s.plots.size(), 0u);
    ASSERT_EQ(s.axes.size(), 2u);
    EXPECT_DOUBLE_EQ(s.axes[0].min, 0);
    EXPECT_DOUBLE_EQ(s.axes[0].max, 10);
    EXPECT_EQ(s.axes[0].caption, "");
    EXPECT_EQ(s.axes[1].caption, "");
    EXPECT_EQ(view.m_rightAxis, 3);
    EXPECT_EQ(a->m_shown, 0);
    EXPECT_EQ(tree.GetCheckState(a->m_id), 1);
    EXPECT_FALSE(mainFrame.IsCommandEnabled(ID_GRAPH_PROPERTIES));
}

}  // namespace
}  // namespace graph_test

namespace graph_test {
namespace {

// T1 and T2 are linked, on axis items 2 and 4. A range set on item 4 reaches item 2 too, and
// autoscale is turned off on both plots.
TEST_F(GraphViewTest, AnAxisRangeGoesToEveryLinkedPlotAndMarksTheLookChanged) {
    ASSERT_EQ(Add(AddSet(TemperatureFields("T1"), {1, 2})), 0);
    ASSERT_EQ(Add(AddSet({3, 4})), 1);
    ASSERT_EQ(Add(AddSet(TemperatureFields("T2"), {5, 6})), 2);
    // m_graphState moves from 1 to 2 when the range changes.
    view.m_graphState = 1;
    view.SetAxisRange(4, -2, 8, FALSE, TRUE);
    EXPECT_EQ(view.m_graphState, 2);
    for (int axis : {2, 4}) {
        EXPECT_DOUBLE_EQ(view.GetAxisMinimum(axis), -2) << axis;
        EXPECT_DOUBLE_EQ(view.GetAxisMaximum(axis), 8) << axis;
        // Axis item n belongs to the plot at position n − 2.
        EXPECT_EQ(view.m_plots[axis - 2].yAutoscale, 0);
        EXPECT_EQ(view.m_plots[axis - 2].yMin, -2);
    }
    EXPECT_EQ(view.m_plots[1].yAutoscale, 1) << "the light plot is not linked";

    // With the X axis named Samples, a range of 0 to 250 gives a tick spacing of 25, and the X
    // record keeps the maximum in its yMax field.
    view.m_xAxis.axisName = "Samples";
    view.SetAxisRange(1, 0, 250, TRUE, TRUE);
    EXPECT_EQ(State().axes[0].spacing, 25);
    EXPECT_EQ(view.m_xAxis.yMax, 250);
}

// GetSensorColour maps model, kind and derived values to an m_plotColors entry or to 0. The same
// kind can map differently by model: kind 0 gives entry 0 for model 100 but entry 5 for model 0.
// Derived 1 gives entry 7 for both models.
TEST_F(GraphViewTest, SensorColoursCaptionsAndTheReadoutLine) {
    const CSettings& s = *doc.GetSettings();
    struct Case {
        BYTE model, kind, derived;
        int index;  // -1: no colour
    };
    for (const Case& c :
         {Case{100, 0, 0, 0}, Case{100, 1, 0, 4}, Case{100, 5, 0, 5}, Case{100, 7, 0, -1},
          Case{0, 4, 0, 0}, Case{0, 0, 0, 5}, Case{0, 3, 0, -1}, Case{0, 8, 0, -1},
          Case{0, 3, 1, 7}, Case{100, 2, 1, 7}})
        EXPECT_EQ(view.GetSensorColour(c.model, c.kind, c.derived),
                  c.index < 0 ? 0u : s.m_plotColors[c.index])
            << int(c.model) << "/" << int(c.kind) << "/" << int(c.derived);

    // Unit setting 1 shows temperatures in Fahrenheit: the caption's unit changes, and the format
    // scales by 1.8 and adds 32.
    doc.GetSettings()->m_temperatureUnit = 1;
    CDataTreeBrench* t = AddSet(TemperatureFields(), {20, 25});
    // A set's comment is shown in the frame's readout line when that set is shown.
    t->m_comment = "y = 2x + 1";
    CDataTreeBrench* light = AddSet({1, 2});
    CDataTreeBrench* other = AddSet({3, 4});
    EXPECT_EQ(view.ShowDataSet(t), 0);
    EXPECT_EQ(frame.m_readoutShown, 1);
    EXPECT_EQ(frame.m_readoutText, "y = 2x + 1");
    // Shows every set under the experiment item. t is already shown, so light and other join it,
    // with other last.
    view.ShowTreeItemChildren(experiment->m_id);
    ASSERT_EQ(view.m_plotCount, 3);
    EXPECT_EQ(view.m_plots[2].dataSet, other);
    EXPECT_EQ(State().axes[1].caption,
              "Temp(\xC2\xB0"
              "F)");
    EXPECT_EQ(State().axes[1].format.Text(), "*1.8+32.##");
    EXPECT_EQ(frame.m_readoutShown, 0) << "the last data set shown has no extra text";

    light->m_name = "Lamp";
    // A rename reaches the axis only through UpdatePlotCaption; the light plot's axis is at index
    // 2.
    view.UpdatePlotCaption(light->m_id);
    EXPECT_EQ(State().axes[2].caption, "Lamp(lux)");
    // Clearing the graph also hides the readout and marks the light set not shown.
    view.RefreshGraph(TRUE);
    EXPECT_EQ(frame.m_readoutShown, 0);
    EXPECT_EQ(light->m_shown, 0);
}

}  // namespace
}  // namespace graph_test

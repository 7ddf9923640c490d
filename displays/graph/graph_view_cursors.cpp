// The graph view's cursors and the read-out they give: cursor A is the control's cursor 2, cursor
// B its cursor 3. Every index the read-out takes from the control is checked against the data
// set before it is used: a stale plot or point leaves the read-out as it was.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/linear_fit.h"
#include "app/main_frame.h"
#include "app/varnel_doc.h"
#include "displays/graph/graph_frame.h"
#include "displays/graph/graph_view.h"
#include "displays/table/table_view.h"
#include "logger/data_tree.h"
#include "logger/helpers.h"
#include "logger/settings.h"
#include "models/graph_axis.h"

namespace {

// Cursor A and cursor B are the control's cursor items 2 and 3. The DISPIDs are the property and
// method numbers passed to those cursor objects and to the graph.
constexpr LONG kCursorA = 2, kCursorB = 3;
constexpr DISPID kCursorX = 1, kCursorY = 9040, kCursorIndex = 6, kCursorPlot = 8,
                 kCursorVisible = 9, kSetActiveCursor = 21;

// A snapshot of one control cursor. ReadCursor fills every field from the control, so index keeps
// its -1 default only in an unread state.
struct CursorState {
    double x = 0, y = 0;
    LONG index = -1;
    // The plot number is parsed from the plot object's name, so a name that is not a number leaves
    // 0. Every caller rejects 0.
    int plot = 0;  // the 1-based number its plot's name gives, 0 when unsnapped
};

// Reads position, point index and plot from cursor item `item`. When the cursor is attached to no
// plot, plot stays 0. When the plot's name is not a number, std::atoi also returns 0.
CursorState ReadCursor(const CCWGraph& graph, LONG item) {
    const CDispatchDriver c = graph.GetCursors().Item(item);
    CursorState s;
    s.x = c.GetDouble(kCursorX);
    s.y = c.GetDouble(kCursorY);
    s.index = c.GetLong(kCursorIndex);
    const CDispatchDriver plot = c.GetObject(kCursorPlot);
    if (!plot.IsNull()) s.plot = std::atoi(plot.GetString(3).GetString());
    return s;
}

// The sign is tested first, so a negative index is rejected before the cast to size_t could turn
// it into a huge value.
bool InRange(LONG index, size_t size) {
    return index >= 0 && static_cast<size_t>(index) < size;
}

}  // namespace

// Detaches both cursors (plot 0) and hides them, then resets the cursor bookkeeping. An A/B plot
// of -1 means "not placed" to ShowCursors.
void CGraphView::HideCursors() {
    CDispatchDriver cursors = m_graph.GetCursors();
    for (LONG c : {kCursorA, kCursorB}) {
        CDispatchDriver cur = cursors.Item(c);
        cur.SetBool(kCursorVisible, false);
        cur.SetProperty(kCursorPlot, VarI4(0));
    }
    // In a bar graph, annotation 1 is hidden together with the cursors.
    if (m_barGraph) m_graph.GetAnnotations().Item(1).SetBool(1, false);
    // m_cursorCount drives UpdateCursorReadout and the area/slope modes. At 0, OnCursorMoved stops
    // reading out.
    m_cursorCount = 0;
    m_cursorAPlot = -1;
    m_cursorBPlot = -1;
    // The measuring tools end with the cursors they measure by.
    if (m_areaMode || m_slopeMode) {
        m_areaMode = 0;
        m_slopeMode = 0;
        if (CMainFrame* main = MainFrame()) main->m_areaModeOn = main->m_slopeModeOn = 0;
        ClearToolAnnotations();
    }
    // Crop availability depends on the cursors, so it is refreshed after they change.
    UpdateCropAvailable();
    // Predict mode keeps its drawing mode.
    if (!m_moveAnnotationMode && !m_predictMode) m_graph.SetTrackMode(1);
    if (m_frame) {
        m_frame->m_secondCursorEnabled = FALSE;
        m_frame->SetPositionText("Position : ");
    }
}

// Each call adds one cursor: first A at the stored plot and point, then B at the end of A's plot.
// m_cursorAPlot/m_cursorBPlot are -1 when a cursor is unplaced and 0 once placed. After two calls
// both are 0, so the test below hides them both, and repeated calls cycle none → A → A+B → none.
void CGraphView::ShowCursors() {
    if (m_cursorAPlot != -1 && m_cursorAPlot == m_cursorBPlot) {
        HideCursors();
        return;
    }
    // Track mode 2 is the mode used while cursors are shown; HideCursors and the mode exits
    // restore 1.
    m_graph.SetTrackMode(2);
    CDispatchDriver plots = m_graph.GetPlots();
    const LONG plotsOnControl = plots.Count();
    if (plotsOnControl == 0) return;
    CDispatchDriver cursors = m_graph.GetCursors();
    if (m_cursorAPlot == -1) {
        // The stored point must name a plot that shows data; anything else places no cursor.
        const int n = m_cursorPlotNumber;
        // n must be a measured plot (1..m_plotCount) that also exists on the control. Otherwise
        // nothing is placed and the bookkeeping is left untouched.
        if (n < 1 || n > m_plotCount || n > plotsOnControl) return;
        CDispatchDriver a = cursors.Item(kCursorA);
        a.SetProperty(kCursorPlot, VarI4(n));
        a.SetLong(kCursorIndex, m_cursorPointIndex);
        a.SetBool(kCursorVisible, true);
        // 0 marks cursor A as placed. This is not a plot number.
        m_cursorAPlot = 0;
        m_cursorAIndex = m_cursorPointIndex;
        m_cursorCount = 1;
        // Only outside bar graphs is cursor 1 made the graph's active cursor.
        if (!m_barGraph) {
            const VARIANT one = VarI4(1);
            m_graph.GetGraph().InvokeMethod(kSetActiveCursor, {&one, 1});
        }
        if (m_frame) m_frame->m_secondCursorEnabled = TRUE;
    } else if (m_cursorAPlot == 0 && m_cursorBPlot == -1) {
        // Cursor B starts at the last point of cursor A's plot.
        const CursorState a = ReadCursor(m_graph, kCursorA);
        // The same bounds as for cursor A. a.plot is 1-based, so m_plots[a.plot - 1] below is in
        // range.
        if (a.plot < 1 || a.plot > m_plotCount || a.plot > plotsOnControl) return;
        const PlotRecordStruct& r = m_plots[a.plot - 1];
        const CDataTreeBrench* ds = r.dataSet;
        if (!ds || ds->IsExperiment()) return;
        // The last point shown is the smaller of the shorter array's length and pointsShown, minus
        // one. For example, 50 X values, 48 Y values and pointsShown 40 give 39. With pointsShown
        // 0 this gives -1 and cursor B is not placed.
        const LONG last =
            std::min<LONG>(static_cast<LONG>(std::min(ds->m_x->size(), ds->m_y->size())),
                           r.pointsShown) -
            1;
        if (last < 0) return;
        CDispatchDriver b = cursors.Item(kCursorB);
        b.SetProperty(kCursorPlot, VarI4(a.plot));
        b.SetLong(kCursorIndex, last);
        b.SetBool(kCursorVisible, true);
        m_cursorBPlot = 0;
        m_cursorCount = 2;
    }
    UpdateCropAvailable();
    UpdateCursorReadout();
}

// The event's own arguments are ignored: the read-out always re-reads both cursors from the
// control.
void CGraphView::OnCursorMoved(LONG, double, double, LONG, bool) {
    if (m_cursorCount > 0) UpdateCursorReadout();
}

// An X data set is passed to the fit equation only in Y-vs-X mode, so the equation is written in
// the X set's units there.
CString CGraphView::ReadoutComment(const CDataTreeBrench& ds) const {
    const CDataTreeBrench* xSet = m_yVsX ? m_xAxis.dataSet : nullptr;
    return ShownFitEquation(ds, xSet, UnitsOf(&ds), XSetUnits());
}

// Rebuilds the read-out from the control's cursors. It validates A's plot and point, moves B onto
// A's plot if needed, converts values to the units shown, and formats a one-cursor position or a
// two-cursor difference. It also draws the slope or area tool, tells the table view about time
// positions, and sets the position text and the analysis read-out. Any failed check returns early,
// so the previous read-out stays.
void CGraphView::UpdateCursorReadout() {
    CursorState a = ReadCursor(m_graph, kCursorA);
    CursorState b = ReadCursor(m_graph, kCursorB);
    const int n = a.plot;
    // A plot name that is no current plot (stale, or a prediction's) reads nothing.
    if (n < 1 || n > m_plotCount || n > kMaxPlots) return;
    const CDataTreeBrench* ds = m_plots[n - 1].dataSet;
    if (!ds || ds->IsExperiment()) return;
    // Only indices below both array lengths can be read from both arrays.
    const size_t count = std::min(ds->m_x->size(), ds->m_y->size());
    // A point the data set does not hold (its arrays changed under the plot) reads nothing.
    if (!InRange(a.index, count)) return;
    // The index is stored only after it has been validated against the data set.
    m_cursorAIndex = a.index;
    if (m_barGraph) {
        // The bar's own sample, in the data set's values.
        a.x = (*ds->m_x)[static_cast<size_t>(a.index)];
        a.y = (*ds->m_y)[static_cast<size_t>(a.index)];
        HighlightBar(*ds->m_x, *ds->m_y, n, a.index, PlotUnits(n - 1).Held(0.0));
    }
    // With two cursors, B always reads on A's plot. If the user moved B elsewhere, it is pulled
    // back here.
    if (m_cursorCount == 2 && b.plot != n) {
        // Cursor B joins cursor A's plot, at its own index or at the plot's last point.
        if (count == 0) return;
        // B keeps its index when it fits A's data set; otherwise it takes the last point. For
        // example, b.index 45 with count 30 gives 29.
        const LONG index = InRange(b.index, count) ? b.index : static_cast<LONG>(count) - 1;
        CDispatchDriver cb = m_graph.GetCursors().Item(kCursorB);
        cb.SetProperty(kCursorPlot, VarI4(n));
        cb.SetLong(kCursorIndex, index);
        // B is re-read so that its x and y are the control's values at the new position.
        b = ReadCursor(m_graph, kCursorB);
    }

    // Read in the units of the scales the points are drawn on.
    const ValueUnits yUnits = PlotUnits(n - 1);
    const CDataTreeBrench* xSet = m_yVsX ? m_xAxis.dataSet : nullptr;
    // The X set counts only when it is a measured set; otherwise X is time or sample number.
    const bool yVsX = xSet && !xSet->IsExperiment();
    // A time axis is recognised by its name, "Time".
    const bool time = !yVsX && m_xAxis.axisName == "Time";
    CString xCaption =
        time ? GetTimeUnitCaption(m_xAxis.timeFormat) : CString::Formatted("(%s)", "Samples");
    a.y = yUnits.Shown(a.y);
    b.y = yUnits.Shown(b.y);
    const CString yUnit = "(" + yUnits.text + ")";
    const ValueUnits xUnits = XSetUnits();
    if (yVsX) {
        a.x = xUnits.Shown(a.x);
        b.x = xUnits.Shown(b.x);
        xCaption = CString::Formatted("(%s)", xUnits.text.GetString());
    }

    CString line, slope;
    ReadoutStruct analysis;
    const RateInfoStruct ri = RateInfo(ds->m_rateCode);
    // One cursor gives an absolute position. On a time axis, X is formatted by FormatTimeAxis from
    // A's X truncated to a whole LONG.
    if (m_cursorCount == 1) {
        if (time) {
            const CString t =
                FormatTimeAxis(ds->m_startTime, ri.intervalSeconds, ri.unitInterval,
                               m_xAxis.timeFormat, FALSE, 1, static_cast<LONG>(a.x), 0);
            line.Format("X = %s %s  Y = %s %s", t.GetString(), xCaption.GetString(),
                        FormatValue(a.y, 3, false).GetString(), yUnit.GetString());
        } else {
            // X gets 4 significant places against an X set and 3 for sample numbers.
            line.Format("X = %s %s Y = %s %s", FormatValue(a.x, yVsX ? 4 : 3, false).GetString(),
                        xCaption.GetString(), FormatValue(a.y, 3, false).GetString(),
                        yUnit.GetString());
        }
        // DrawSlopeLine needs both neighbours. At the first or last point it clears the tangent
        // annotation instead.
        if (m_slopeMode && InRange(a.index, count)) {
            DrawSlopeLine(n - 1, a.index);
            const int i = static_cast<int>(a.index);
            if (yVsX) {
                // Each neighbour's X is the X set's value of its own sample number.
                const size_t points = std::min(ds->m_x->size(), ds->m_y->size());
                // The array has one entry per sample up to i+1 and is NaN everywhere except at the
                // neighbours. For i = 0, k = i - 1 wraps to SIZE_MAX and fails the size test. For
                // i = 5 with 6 points the array has size 6, so k = 6 is skipped.
                CDataArray paired(std::min(points, static_cast<size_t>(i) + 2), std::nan(""));
                for (size_t k : {static_cast<size_t>(i) - 1, static_cast<size_t>(i) + 1})
                    if (k < paired.size())
                        paired[k] = graph_axis::ValueAtSample(
                            xSet->m_x->data(), xSet->m_y->data(),
                            std::min(xSet->m_x->size(), xSet->m_y->size()), (*ds->m_x)[k]);
                slope = ds->GetSlopeTextXY(i, &paired, xUnits.text, xUnits, yUnits);
            } else {
                slope = ds->GetSlopeText(i, yUnits);
            }
        }
    } else if (m_cursorCount == 2) {
        if (time) {
            const CString t = FormatTimeAxis(ds->m_startTime, ri.intervalSeconds, ri.unitInterval,
                                             m_xAxis.timeFormat, FALSE, 2, static_cast<LONG>(a.x),
                                             static_cast<LONG>(b.x));
            line.Format("dX = %s %s dY = %s %s", t.GetString(), xCaption.GetString(),
                        FormatValue(b.y - a.y, 4, false).GetString(), yUnit.GetString());
        } else if (yVsX) {
            line.Format("dX = %s %s dY = %s %s", FormatValue(b.x - a.x, 5, false).GetString(),
                        xCaption.GetString(), FormatValue(b.y - a.y, 4, false).GetString(),
                        yUnit.GetString());
        } else {
            line.Format("X = %s %s Y = %s %s", FormatValue(b.x - a.x, 4, false).GetString(),
                        xCaption.GetString(), FormatValue(b.y - a.y, 4, false).GetString(),
                        yUnit.GetString());
        }
        // The area is shaded only against time or sample X, where X rises with the index, and only
        // when both indices lie in the data set.
        if (m_areaMode && !yVsX && InRange(a.index, count) && InRange(b.index, count)) {
            ShadeArea(*ds->m_x, *ds->m_y, a.index, b.index, n);
            analysis = {ReadoutStruct::kArea, ds, ds->m_id, static_cast<int>(a.index),
                        static_cast<int>(b.index)};
        }
    } else {
        return;
    }
    // The table view learns the cursor positions only on a time axis. B is passed as -1 when only
    // cursor A is shown.
    if (time && m_doc && m_doc->m_tableView)
        m_doc->m_tableView->OnGraphCursorMoved(ds->m_id, static_cast<LONG>(a.x),
                                               m_cursorCount == 2 ? static_cast<LONG>(b.x) : -1);

    // In area mode the position text is left as it was, and the analysis set above (or an empty
    // one) is shown instead.
    if (!m_areaMode) {
        CString main = line + slope;
        // A sample's comment is its experiment's text at the sample number under cursor A.
        if (const CDataTreeBrench* experiment =
                m_doc ? m_doc->m_dataList.GetExperimentOf(ds->m_id) : nullptr;
            experiment && InRange(a.index, count)) {
            // The sample number is A's X value in the data set, truncated when used as an index.
            // For example, 3.7 selects texts[3]. The range test on the double comes before the
            // cast.
            const double sample = (*ds->m_x)[static_cast<size_t>(a.index)];
            const auto& texts = experiment->m_experimentTexts;
            if (sample >= 0 && sample < static_cast<double>(texts.size())) {
                const CString& comment = texts[static_cast<size_t>(sample)];
                // A non-empty comment replaces the slope text in the position line.
                if (!comment.IsEmpty()) main = line + "   " + "Comment:" + " " + comment;
            }
        }
        if (m_frame) m_frame->SetPositionText(main);
        analysis = {ReadoutStruct::kComment, ds, ds->m_id};
    }
    // SetReadout receives an empty ReadoutStruct when area mode is on but no area could be
    // measured.
    SetReadout(analysis);
}

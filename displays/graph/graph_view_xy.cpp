// The Y versus X graph: plots drawn against a data set the graph shows, or, at the next run,
// live channels against a live channel; and the plots a run takes from the live records.

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/main_frame.h"
#include "app/varnel_doc.h"
#include "displays/graph/graph_frame.h"
#include "displays/graph/graph_view.h"
#include "displays/graph/xy_setting_dialog.h"
#include "displays/table/table_view.h"
#include "logger/data_tree.h"
#include "logger/dorvik.h"
#include "logger/helpers.h"
#include "logger/settings.h"

namespace {

// Dispatch id of the plot method that WriteBreakKeys calls with its array of keys.
constexpr DISPID kPlotBreakKeys = 9023;

}  // namespace

void CGraphView::OnViewProperties() {
    if (m_doc) m_doc->OpenGraphProperties(1);
}

// Toggles Y versus X. In either mode the first branch turns it off and returns. Otherwise the
// dialog's pick below m_sensorCount is a live channel, and any higher pick indexes the data set
// ids from m_sensorCount on. A non-zero keepPlotsOff leaves the graph empty after turning off.
void CGraphView::OnYvsXGraph(int keepPlotsOff) {
    CMainFrame* main = MainFrame();
    if (m_yVsX || m_liveYvsX) {
        // Gathered before the X axis is cleared below, so the former X set comes back as an
        // ordinary plot along with the Y sets.
        std::vector<CDataTreeBrench*> shown;
        if (m_xAxis.dataSet) shown.push_back(m_xAxis.dataSet);
        for (int p = 0; p < m_plotCount; ++p)
            if (m_plots[p].dataSet) shown.push_back(m_plots[p].dataSet);
        RefreshGraph(TRUE);
        ResetPlotSettings();
        if (m_doc) m_doc->m_liveYvsX = 0;
        if (m_frame) m_frame->m_yVsX = FALSE;
        m_yVsX = 0;
        m_xAxis.dataSet = nullptr;
        m_xAxis.channel = PlotRecordStruct::kNoChannel;
        ForgetWritten();
        // PlotAllData runs only when AddPlot reports that it added the set, so a set it declines
        // is not drawn.
        if (!keepPlotsOff)
            for (CDataTreeBrench* d : shown) {
                BOOL added = FALSE;
                const SHORT p = AddPlot(d, d->m_originCode, TRUE, added, FALSE, -1);
                if (added) PlotAllData(p);
            }
        if (main) main->m_areaAvailable = 1;
        return;
    }

    CXYSettingDialog dialog(this);
    SensorListItemStruct sensors[CXYSettingDialog::kMaxSensors];
    // count is 0 without a document or a logger.
    const int count = m_doc && m_doc->GetLogger() ? m_doc->GetLogger()->GetSensorList(
                                                        sensors, CXYSettingDialog::kMaxSensors)
                                                  : 0;
    dialog.SetSensorList(sensors, count);
    dialog.SetDocument(m_doc);
    if (dialog.ItemTexts().empty()) {
        ShowMessage(CXYSettingDialog::kNothingText, 0);
        return;
    }
    if (dialog.DoModal() != IDOK) return;
    const int item = dialog.m_selection;
    const int sensorCount = dialog.m_sensorCount;
    const std::vector<DWORD> ids = dialog.m_dataSetIds;
    // With 4 sensors and 2 ids, item 5 selects ids[1], while item 6 or a negative pick returns.
    if (item < 0) return;
    if (item >= sensorCount && item - sensorCount >= static_cast<int>(ids.size())) return;

    if (m_barGraph) OnBarGraph();
    RefreshGraph(TRUE);
    if (item < sensorCount) {
        // Live: the other channels are plotted against it when the next run starts.
        ResetPlotSettings();
        m_xSource = static_cast<SHORT>(item);
        m_liveXAxis.channel = static_cast<WORD>(item);
        m_liveYvsX = 1;
        m_yVsX = 1;
        // Every channel but the X is appended to the live plots already listed, up to kMaxPlots.
        // With 4 sensors and X on channel 1, channels 0, 2 and 3 are added.
        for (int i = 0; i < sensorCount && m_livePlotCount < kMaxPlots; ++i)
            if (i != item) m_livePlots[m_livePlotCount++].channel = static_cast<WORD>(i);
        if (m_doc) m_doc->m_liveYvsX = 1;
    } else {
        CDataTreeBrench* x = m_doc ? m_doc->m_dataList.FindById(ids[item - sensorCount]) : nullptr;
        if (!x) return;
        m_xSource = 99;
        m_xAxis.channel = 99;
        m_xAxis.dataSet = x;
        m_yVsX = 1;
        ForgetWritten();
        UpdateXSetAxis();
        // m_doc is non-null here because x was found through it. The X set's own id and ids no
        // longer found are skipped, and each other set is plotted against x.
        for (DWORD id : ids) {
            CDataTreeBrench* d = id == x->m_id ? nullptr : m_doc->m_dataList.FindById(id);
            if (!d) continue;
            BOOL added = FALSE;
            const SHORT p = AddPlot(d, d->m_originCode, TRUE, added, FALSE, -1);
            if (added) PlotAllData(p);
        }
    }
    // The turning-off branch above undoes both of these flags.
    if (m_frame) m_frame->m_yVsX = TRUE;
    if (main) main->m_areaAvailable = 0;
}

// Runs when a run starts: each live plot that OnYvsXGraph listed becomes a plot of the run's data
// set for its channel, with the saved style and scale. When the settings' recording mode is 2, the
// graph is not refreshed first and each plot takes its LineRow colour.
void CGraphView::AddLaunchPlots() {
    if (!m_doc) return;
    const CSettings* s = Settings();
    const bool adding = s && s->m_recordingMode == 2;
    if (!adding) RefreshGraph(TRUE);
    // PlotRecordingData takes the run's X data set from this channel.
    m_yVsX = m_liveYvsX;
    m_xAxis.channel = m_liveYvsX ? m_liveXAxis.channel : PlotRecordStruct::kNoChannel;
    if (m_liveYvsX) {
        m_xAxis.yAutoscale = m_liveXAxis.yAutoscale;
        // The saved X range replaces the current one only when it has width, so a saved 0..0 keeps
        // the present limits.
        if (m_liveXAxis.yMin < m_liveXAxis.yMax) {
            m_xAxis.yMin = m_liveXAxis.yMin;
            m_xAxis.yMax = m_liveXAxis.yMax;
        }
    }
    bool missing = false;
    for (int i = 0; i < m_livePlotCount && i < kMaxPlots; ++i) {
        const PlotRecordStruct& live = m_livePlots[i];
        // A channel at or past m_currentRunCount, or an empty slot, counts as missing and is
        // skipped.
        CDataTreeBrench* d =
            live.channel < m_doc->m_currentRunCount ? m_doc->m_currentRun[live.channel] : nullptr;
        if (!d) {
            missing = true;
            continue;
        }
        BOOL added = FALSE;
        const SHORT p = AddPlot(d, live.channel, FALSE, added, FALSE, -1);
        // p indexes m_plots below, so a plot that was not added, or an index outside
        // 0..kMaxPlots-1, is left alone.
        if (!added || p < 0 || p >= kMaxPlots) continue;
        if (CTableView* table = m_doc->GetTableView()) table->AddDataSetColumns(d);
        PlotRecordStruct& r = m_plots[p];
        r.pointsShown = 0;
        r.colour = adding ? LineRow(p).lineColor : live.colour;
        r.lineStyle = live.lineStyle;
        r.lineWidth = live.lineWidth;
        r.pointStyle = live.pointStyle;
        r.pointsSwitch = live.pointsSwitch;
        r.markerColour = live.markerColour;
        r.yAutoscale = live.yAutoscale;
        r.yMin = live.yMin;
        r.yMax = live.yMax;
    }
    // A channel on the scale of a plot shown before is drawn over that scale's range.
    FollowSharedScales(true);
    // Once per run start, and never as a modal box inside the logger's timer path.
    if (missing) PostMessage(UM_MISSING_SENSORS);
}

// Sends the X values of samples from..to-1 of ds as one array. Past the end of ds->m_x the array
// is padded with NaN, so it holds to-from keys, and none when to <= from. With 5 X values, from 3
// and to 7, it holds x[3], x[4], NaN, NaN.
void CGraphView::WriteBreakKeys(CDispatchDriver& plot, const CDataTreeBrench* ds, size_t from,
                                size_t to) {
    // Against another set the X wander: the line breaks where the set's own sample numbers skip.
    const size_t n = std::min(to, ds->m_x->size());
    std::vector<double> keys(ds->m_x->data() + std::min(from, n), ds->m_x->data() + n);
    keys.resize(to > from ? to - from : 0, std::nan(""));
    const VARIANT args[1] = {VarArray(std::move(keys))};
    plot.InvokeMethod(kPlotBreakKeys, args);
}

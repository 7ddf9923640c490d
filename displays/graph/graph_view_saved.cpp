// The graph view's saved graphs, the showing of data sets and saved graphs, and the removal of a
// plot.

#include <algorithm>

#include "app/data_tree_view.h"
#include "app/main_frame.h"
#include "app/varnel_doc.h"
#include "displays/graph/graph_frame.h"
#include "displays/graph/graph_view.h"
#include "displays/table/table_view.h"
#include "logger/data_tree.h"
#include "logger/helpers.h"
#include "logger/settings.h"

// Keeps the graph view in step with the project's saved graphs and with the data sets it shows.
// Saving copies the current plot records, X axis and mode flags into a saved graph that becomes
// m_currentGraph. Both ShowExperiment and ShowAgain copy records back through ShowPlotRecords,
// which rebuilds the control from them. m_currentGraph, m_graphState and the tree's check marks
// are updated together, so the shown saved graph is the checked one. NoteShown and ShowAgain work
// as a pair: ids rather than pointers carry data sets across changes to the data list.
void CGraphView::OnAddGraphToProject() {
    if (!m_doc) return;
    CString name = m_graph.GetCaption();
    // replaces decides whether the new saved graph takes the old one's place, which removes the
    // old one, or is added beside it.
    bool replaces = false;
    switch (m_graphState) {
        // In state 1 nothing is saved.
        case 1:
            return;
        case 2:
            // In state 2 the current saved graph, if there is one, is replaced without asking.
            replaces = m_currentGraph != nullptr;
            break;
        case 3:
            // In state 3 a Yes keeps the saved graph's name and replaces it; a No saves a new
            // graph named by the caption and leaves the old one in the project.
            if (ShowMessage("Do you want to update saved graph?", 4) == IDYES && m_currentGraph) {
                name = m_currentGraph->m_name;
                replaces = true;
            }
            break;
        default:
            break;
    }
    // An empty name takes the next counter value: with s_graphCounter at 3 the name is "Graph 3"
    // and the counter becomes 4.
    if (name.IsEmpty()) name = CString::Formatted("%s %d", "Graph", s_graphCounter++);

    // The new saved graph and its item are made before the project changes, which then takes
    // them without allocating: it holds the saved graphs of before or those of after.
    CDataTreeView* tree = m_doc->m_dataTreeView;
    const DWORD item = m_doc->m_graphList.NewItem();
    std::unique_ptr<CGraphTreeBrench> saved =
        m_doc->m_graphList.MakeGraph(item, name, m_plots, m_plotCount, m_xAxis, m_yVsX, m_barGraph);
    if (tree) tree->AddGraphItem(item, name, m_yVsX);
    // The old graph is removed only after the new one is made, and its name was read into name
    // above, so nothing of it is needed once ForgetSavedGraph clears m_currentGraph.
    if (replaces) {
        ForgetSavedGraph();
    } else if (m_currentGraph) {
        // Kept after a No: another saved graph is shown from now on.
        if (tree) tree->SetGraphCheckState(m_currentGraph->m_item, 1);
        m_currentGraph->m_shown = 0;
    }
    // saved is not used after it is moved into the list; the view keeps the pointer TakeGraph
    // returns.
    m_currentGraph = m_doc->m_graphList.TakeGraph(std::move(saved));
    m_currentGraph->m_shown = 1;
    m_graphState = 1;

    if (tree) tree->ExpandGraphs();
    m_graph.SetCaption(name);
    // Check state 2 marks the new item as the shown graph, as ShowExperiment and ShowAgain also
    // do.
    if (tree) tree->SetGraphCheckState(item, 2);
}

void CGraphView::ForgetSavedGraph() {
    if (!m_currentGraph || !m_doc) return;
    // The item is read before RemoveGraph and the pointer is cleared after it, so m_currentGraph
    // is never used once the list has dropped the graph.
    const DWORD item = m_currentGraph->m_item;
    if (m_doc->m_dataTreeView) m_doc->m_dataTreeView->DeleteGraphItem(item);
    m_doc->m_graphList.RemoveGraph(item);
    m_currentGraph = nullptr;
}

void CGraphView::RemovePlot(DWORD dataSetId, int index) {
    // Index -1 means the plot is looked up by its data set; any index outside 0 to m_plotCount - 1
    // returns with nothing changed.
    if (index == -1) index = FindPlotByDataSet(dataSetId);
    if (index < 0 || index >= m_plotCount) return;
    CDataTreeBrench* removed = m_plots[index].dataSet;

    // Links to the removed plot go from every slot before the shift, so the renumbering below only
    // meets links above index.
    for (int i = 0; i < kMaxPlots; ++i)
        m_plots[i].RemoveLink(index);
    if (index < m_plotCount - 1) {
        // Each later record moves down one place and takes its new slot's line row; removing plot
        // 1 of 3 moves record 2 into slot 1 with slot 1's row.
        for (int i = index; i < m_plotCount - 1; ++i) {
            m_plots[i] = m_plots[i + 1];
            PlotRecordStruct& r = m_plots[i];
            const GraphLinesInfoStruct& row = LineRow(i);
            const COLORREF own = r.colour;
            r.TakeLineRow(row);
            // A sensor's colour goes with its data set; others take the place's colour.
            if (r.dataSet && !TakesPlaceColour(r.dataSet)) r.colour = own;
        }
    }
    --m_plotCount;
    // The freed last slot becomes an empty record that still carries its own slot's row.
    m_plots[m_plotCount] = PlotRecordStruct();
    m_plots[m_plotCount].TakeLineRow(LineRow(m_plotCount));
    // Links above the removed index drop by one to follow the shift, so a link to 2 becomes 1.
    for (PlotRecordStruct& r : m_plots)
        for (int i = 0; i < r.linkCount; ++i)
            if (r.links[i] >= index) --r.links[i];

    if (removed && m_doc && m_doc->m_dataList.FindById(removed->m_id))
        SetDataSetShown(removed, FALSE);
    // Cursor A's plot number would now name another record, so the cursors are hidden.
    if (m_cursorAPlot == index) HideCursors();

    // Rebuilt from the records: the control's plots and axes follow the new numbering.
    const SHORT count = m_plotCount;
    RefreshGraph(FALSE);
    ClearControl();
    for (int p = 0; p < count; ++p) {
        AttachControlPlot(p);
        // Only the first plot draws the grid; pointsShown restarts at 0 because the cleared
        // control holds no points, so PlotAllData sends each set in full.
        m_plots[p].grid = p == 0;
        m_plots[p].pointsShown = 0;
    }
    PlaceRightScale();
    for (int p = 0; p < count; ++p)
        PlotAllData(p);
    if (count >= 1) {
        ApplyGraphSettings();
        SetPlayEnabled(TRUE);
        // The refresh greyed what works on a graph with data: the plots left still have it.
        EnableGraphCommands(TRUE);
    }
}

// Adds a plot for ds and draws it, returning its position, or -1 for a null set or a refused plot.
int CGraphView::ShowDataSet(CDataTreeBrench* ds) {
    if (!ds) return -1;
    if (m_barGraph && m_plotCount >= 1) RefreshGraph(TRUE);
    BOOL added = FALSE;
    const SHORT pos = AddPlot(ds, ds->m_originCode, TRUE, added, FALSE, -1);
    // A refusal's position is another set's plot.
    if (FindPlotByDataSet(ds->m_id) != pos) return -1;
    PlotAllData(pos);
    // Table columns are added only when AddPlot sets added, so a set that already had a plot
    // leaves the table alone.
    if (CTableView* table = added && m_doc ? m_doc->GetTableView() : nullptr) {
        table->AddDataSetColumns(ds);
        table->FillGrid(-1);
    }
    return pos;
}

namespace {

// True for two pairs of model code and input kind; SharesSingleAxis lets such sets share an axis
// by sensor id.
bool IsExternal(const CDataTreeBrench* d) {
    return (d->m_modelCode == 100 && (d->m_inputKind == 5 || d->m_inputKind == 6)) ||
           (d->m_modelCode == 0 && (d->m_inputKind == 0 || d->m_inputKind == 1));
}

}  // namespace

// Tells whether d may join last on single axis mode's one axis: same input kind, both temperature
// sensors, or d external with last's sensor id. Only d is tested by IsExternal. Null gives false.
bool CGraphView::SharesSingleAxis(const CDataTreeBrench* d, const CDataTreeBrench* last) {
    if (!d || !last) return false;
    if (d->m_inputKind == last->m_inputKind) return true;
    if (IsTemperatureSensor(d) && IsTemperatureSensor(last)) return true;
    return IsExternal(d) && d->m_sensorId == last->m_sensorId;
}

void CGraphView::ShowExperiment(DWORD graphItem) {
    if (!m_doc) return;
    CGraphTreeBrench* g = m_doc->m_graphList.FindByItem(graphItem);
    if (!g) return;
    if (m_predictMode) {
        // A running prediction must end first; a No leaves the graph as it is.
        if (ShowMessage(CVarnelDoc::kEndPredictText, 4) != IDYES) return;
        TogglePredictMode();
    }
    RefreshGraph(TRUE);
    ShowPlotRecords(*g);
    m_graph.SetCaption(g->m_name);
    m_currentGraph = g;
    g->m_shown = 1;
    m_graphState = 1;
    if (m_doc->m_dataTreeView) m_doc->m_dataTreeView->SetGraphCheckState(graphItem, 2);
}

void CGraphView::ShowPlotRecords(const CGraphTreeBrench& g) {
    // OnBarGraph runs only when the saved flag differs; m_barGraph is then set from g below.
    if ((g.m_barGraph != 0) != (m_barGraph != 0)) OnBarGraph();
    const bool single = Settings() && Settings()->m_singleAxis;
    // Records whose data set is gone are left out; their links would point elsewhere.
    int count = 0;
    bool dropped = false;
    // Kept records are packed into m_plots from slot 0, and each is compared with the last record
    // kept, not the one before it in g.
    for (int i = 0; i < g.m_plotCount && i < kMaxPlots; ++i) {
        const CDataTreeBrench* d = g.m_plots[i].dataSet;
        if (!d) {
            dropped = true;
            continue;
        }
        // One axis: only plots of the first one's kind.
        if (single && count > 0 && !SharesSingleAxis(d, m_plots[count - 1].dataSet)) {
            dropped = true;
            continue;
        }
        m_plots[count] = g.m_plots[i];
        m_plots[count].pointsShown = 0;
        ++count;
    }
    m_plotCount = static_cast<SHORT>(count);
    for (int p = 0; p < count; ++p) {
        // After any drop, positions no longer match g's, so every kept plot's links are cleared
        // rather than left naming other plots.
        if (dropped) m_plots[p].ClearLinks();
        AttachControlPlot(p);
    }
    RelinkSensorlessPlots();
    FollowSharedScales(false);
    PlaceRightScale();
    m_xAxis = g.m_xAxis;
    // Y-vs-X mode comes back only while the saved X axis still has a data set.
    m_yVsX = g.m_yVsX && m_xAxis.dataSet;
    if (m_frame) m_frame->m_yVsX = m_yVsX ? TRUE : FALSE;
    if (CMainFrame* main = MainFrame()) main->m_areaAvailable = m_yVsX ? 0 : 1;
    m_barGraph = g.m_barGraph ? 1 : 0;
    for (int p = 0; p < count; ++p)
        PlotAllData(p);
    ApplyGraphSettings();
    if (count > 0) EnableGraphCommands(TRUE);
}

// Data sets are noted by id as well, 0 for empty slots and slots past the plot count, so ShowAgain
// can find them again without trusting the record pointers.
void CGraphView::NoteShown(ShownStruct& noted) const {
    CGraphTreeBrench& g = noted.graph;
    g.m_plotCount = std::min<SHORT>(m_plotCount, kMaxPlots);
    for (int p = 0; p < kMaxPlots; ++p) {
        g.m_plots[p] = m_plots[p];
        noted.ids[p] = p < g.m_plotCount && m_plots[p].dataSet ? m_plots[p].dataSet->m_id : 0;
    }
    g.m_xAxis = m_xAxis;
    noted.xAxisId = m_xAxis.dataSet ? m_xAxis.dataSet->m_id : 0;
    g.m_yVsX = m_yVsX;
    g.m_barGraph = m_barGraph;
    noted.savedGraph = m_currentGraph ? m_currentGraph->m_item : 0;
    noted.graphState = m_graphState;
    noted.caption = m_graph.GetCaption();
}

void CGraphView::ShowAgain(ShownStruct& noted) {
    if (!m_doc) return;
    const CDataTreeList& list = m_doc->m_dataList;
    // A record may still point at a data set that has gone: it is found by address, never read.
    const auto held = [&list](const CDataTreeBrench* d) {
        for (int i = 0; d && i < list.GetCount(); ++i)
            if (list.GetAt(i) == d) return true;
        return false;
    };
    // Pointers are cleared before RefreshGraph, so the refresh meets no data set that has left the
    // list.
    for (PlotRecordStruct& r : m_plots)
        if (!held(r.dataSet)) r.dataSet = nullptr;
    if (!held(m_xAxis.dataSet)) m_xAxis.dataSet = nullptr;
    RefreshGraph(TRUE);
    // An id resolves only to a listed set that is no experiment; 0 resolves to none, and
    // ShowPlotRecords then drops that record.
    const auto live = [&list](DWORD id) {
        CDataTreeBrench* d = id ? list.FindById(id) : nullptr;
        return d && !d->IsExperiment() ? d : nullptr;
    };
    CGraphTreeBrench& g = noted.graph;
    for (int p = 0; p < kMaxPlots; ++p)
        g.m_plots[p].dataSet = live(noted.ids[p]);
    g.m_xAxis.dataSet = live(noted.xAxisId);
    ShowPlotRecords(g);
    m_graph.SetCaption(noted.caption);
    m_graphState = noted.graphState;
    // The saved graph is found again by its tree item; if it has been removed, no saved graph is
    // current.
    m_currentGraph = noted.savedGraph ? m_doc->m_graphList.FindByItem(noted.savedGraph) : nullptr;
    if (m_currentGraph) {
        m_currentGraph->m_shown = 1;
        if (m_doc->m_dataTreeView) m_doc->m_dataTreeView->SetGraphCheckState(noted.savedGraph, 2);
    }
}

// Shows each data set listed after the experiment up to the next experiment or the list's end; an
// unknown id shows nothing and refused sets are passed over.
void CGraphView::ShowTreeItemChildren(DWORD experimentId) {
    if (!m_doc) return;
    const int first = m_doc->m_dataList.IndexOfId(experimentId);
    if (first < 0) return;
    for (int i = first + 1; i < m_doc->m_dataList.GetCount(); ++i) {
        CDataTreeBrench* ds = m_doc->m_dataList.GetAt(i);
        if (ds->IsExperiment()) break;
        ShowDataSet(ds);
    }
}

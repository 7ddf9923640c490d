/*
 * Holds an ordered list of owned graphs, each with a nonzero item id from NewItem, up to kMaxPlots
 * plot records and an x-axis record, and writes and reads them through an archive. On write, a
 * plot's data set pointer becomes a branch index through branchOf, with kNoBranch meaning none; on
 * read, the index is looked up in the branches vector. Reads reject an out-of-range plot count or
 * an unknown plot number type with a badSchema exception, but a bad link list is cleared instead.
 */
#include "models/graph_tree.h"

#include <algorithm>

#include "logger/data_tree.h"
#include "platform/base/archive.h"

namespace {

// Written when a plot has no data set or no mapping function. ReadPlot leaves dataSet unset for it
// and for any index past the branch list.
constexpr WORD kNoBranch = 9999;

// The field order must match ReadPlot exactly, because the archive carries no field tags. The plot
// number is written as SHORT or LONG according to its type, or not at all.
void WritePlot(CArchive& ar, const PlotRecordStruct& r, const BranchOf& branchOf) {
    ar << r.yAutoscale;
    ar << static_cast<WORD>(r.dataSet && branchOf ? branchOf(r.dataSet) : kNoBranch);
    ar << r.decimals << r.grid << r.unit << r.lastScaled << r.yMax << r.yMin;
    ar << static_cast<WORD>(r.plotNumberType);
    if (r.plotNumberType == PlotRecordStruct::kVtI2)
        ar << static_cast<SHORT>(r.plotNumber);
    else if (r.plotNumberType == PlotRecordStruct::kVtI4)
        ar << r.plotNumber;
    ar << static_cast<DWORD>(r.colour) << r.pointStyle << r.pointsSwitch << r.lineWidth
       << r.lineStyle << r.fillValue << r.fillSwitch << r.axisName << r.timeFormat << r.labelValue;
    // The count and the loop share one clamp to 0..kMaxLinks, so the count on disk always matches
    // the links that follow it.
    const SHORT m = std::clamp<SHORT>(r.linkCount, 0, PlotRecordStruct::kMaxLinks);
    ar << m;
    for (int i = 0; i < m; ++i)
        ar << r.links[i];
}

// n is the graph's plot count and bounds the link targets; row supplies the marker colour, which
// the archive does not hold.
PlotRecordStruct ReadPlot(CArchive& ar, const std::vector<CDataTreeBrench*>& branches, int n,
                          const GraphLinesInfoStruct* row) {
    PlotRecordStruct r;
    WORD number, type;
    DWORD colour;
    ar >> r.yAutoscale >> number >> r.decimals >> r.grid >> r.unit >> r.lastScaled >> r.yMax >>
        r.yMin >> type;
    if (number != kNoBranch && number < branches.size()) r.dataSet = branches[number];
    if (type == PlotRecordStruct::kVtI2) {
        SHORT v;
        ar >> v;
        r.plotNumber = v;
    } else if (type == PlotRecordStruct::kVtI4) {
        ar >> r.plotNumber;
    } else if (type != PlotRecordStruct::kVtEmpty) {
        throw CArchiveException(CArchiveException::badSchema, "saved graph: plot number type");
    }
    r.plotNumberType = type;
    ar >> colour >> r.pointStyle >> r.pointsSwitch >> r.lineWidth >> r.lineStyle >> r.fillValue >>
        r.fillSwitch >> r.axisName >> r.timeFormat >> r.labelValue;
    r.colour = colour;
    WORD m;
    ar >> m;
    // Checks that 2 bytes per link remain before the loop reads them, so a damaged huge count is
    // caught up front.
    ar.EnsureAvailable(2ull * m);
    bool sound = m <= PlotRecordStruct::kMaxLinks;
    // Every stored link is read, even past kMaxLinks, so the archive stays aligned for the next
    // field; only the first kMaxLinks are kept.
    for (WORD i = 0; i < m; ++i) {
        WORD link;
        ar >> link;
        // A link must name one of the graph's n plots, and 65535 passes as is. With n = 3, a link
        // of 5 clears the whole list.
        if (link != 65535 && link >= n) sound = false;
        if (i < PlotRecordStruct::kMaxLinks) r.links[i] = static_cast<SHORT>(link);
    }
    if (sound)
        r.linkCount = static_cast<SHORT>(m);
    else
        r.ClearLinks();
    // Neither the marker colour nor scratch is in the archive, so both are set here.
    r.markerColour = row ? row->markerColor : 0;
    r.scratch = 0;
    return r;
}

}  // namespace

DWORD CGraphTreeList::NewItem() {
    // Wrapping skips 0, so ids stay nonzero: after 0xFFFFFFFF comes 1. Ids are not checked against
    // existing graphs.
    if (++m_lastItem == 0) ++m_lastItem;
    return m_lastItem;
}

int CGraphTreeList::AddGraph(DWORD item, const CString& name, const PlotRecordStruct* plots,
                             int plotCount, const PlotRecordStruct& xAxis, LONG yVsX,
                             LONG barGraph) {
    TakeGraph(MakeGraph(item, name, plots, plotCount, xAxis, yVsX, barGraph));
    // The new graph is appended, so its index is the last one.
    return GetCount() - 1;
}

// Builds a graph without adding it. The reserve grows capacity ahead of the TakeGraph push, to at
// least 4 and then doubling.
std::unique_ptr<CGraphTreeBrench> CGraphTreeList::MakeGraph(DWORD item, const CString& name,
                                                            const PlotRecordStruct* plots,
                                                            int plotCount,
                                                            const PlotRecordStruct& xAxis,
                                                            LONG yVsX, LONG barGraph) {
    auto g = std::make_unique<CGraphTreeBrench>(item, yVsX);
    g->m_name = name;
    plotCount = std::clamp(plotCount, 0, CGraphTreeBrench::kMaxPlots);
    for (int i = 0; i < CGraphTreeBrench::kMaxPlots && plots; ++i)
        g->m_plots[i] = plots[i];
    g->m_plotCount = static_cast<SHORT>(plotCount);
    g->m_xAxis = xAxis;
    g->m_barGraph = barGraph;
    if (m_graphs.size() == m_graphs.capacity())
        m_graphs.reserve(std::max<size_t>(4, m_graphs.size() * 2));
    return g;
}

CGraphTreeBrench* CGraphTreeList::TakeGraph(std::unique_ptr<CGraphTreeBrench> graph) {
    m_graphs.push_back(std::move(graph));
    return m_graphs.back().get();
}

int CGraphTreeList::AddGraph(const CGraphTreeBrench& graph) {
    // The copy keeps its item id, so an id can appear twice; IndexOfItem then finds the first.
    m_graphs.push_back(std::make_unique<CGraphTreeBrench>(graph));
    return GetCount() - 1;
}

void CGraphTreeList::RemoveGraph(DWORD item) {
    const int i = IndexOfItem(item);
    // An unknown item is ignored, and removing a graph shifts the indices of the graphs after it.
    if (i >= 0) m_graphs.erase(m_graphs.begin() + i);
}

int CGraphTreeList::IndexOfItem(DWORD item) const {
    for (size_t i = 0; i < m_graphs.size(); ++i)
        if (m_graphs[i]->m_item == item) return static_cast<int>(i);
    return -1;
}

CGraphTreeBrench* CGraphTreeList::FindByItem(DWORD item) const {
    const int i = IndexOfItem(item);
    return i < 0 ? nullptr : m_graphs[static_cast<size_t>(i)].get();
}

CGraphTreeBrench* CGraphTreeList::GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_graphs[static_cast<size_t>(index)].get() : nullptr;
}

bool CGraphTreeList::IsDataSetUsed(DWORD dataSetId) const {
    for (const auto& g : m_graphs) {
        for (int i = 0; i < g->m_plotCount && i < CGraphTreeBrench::kMaxPlots; ++i)
            if (g->m_plots[i].dataSet && g->m_plots[i].dataSet->m_id == dataSetId) return true;
        // The x-axis data set counts only for graphs plotted against x.
        if (g->m_yVsX && g->m_xAxis.dataSet && g->m_xAxis.dataSet->m_id == dataSetId) return true;
    }
    return false;
}

// Every graph is marked hidden and untick, if given, gets each item id in list order.
void CGraphTreeList::ClearShownFlags(const std::function<void(DWORD)>& untick) {
    for (const auto& g : m_graphs) {
        g->m_shown = 0;
        if (untick) untick(g->m_item);
    }
}

// withBarFlag must be the same on read, since nothing in the stream says whether the flag is
// present.
void WriteGraph(CArchive& ar, const CGraphTreeBrench& g, const BranchOf& branchOf,
                bool withBarFlag) {
    const SHORT n = std::clamp<SHORT>(g.m_plotCount, 0, CGraphTreeBrench::kMaxPlots);
    ar << g.m_name << g.m_yVsX << n;
    for (int i = 0; i < n; ++i)
        WritePlot(ar, g.m_plots[i], branchOf);
    WritePlot(ar, g.m_xAxis, branchOf);
    if (withBarFlag) ar << g.m_barGraph;
}

CGraphTreeBrench ReadGraph(CArchive& ar, const std::vector<CDataTreeBrench*>& branches,
                           bool withBarFlag, const GraphLinesInfoStruct* rows) {
    CGraphTreeBrench g;
    SHORT n;
    ar >> g.m_name >> g.m_yVsX >> n;
    // A count outside 0..kMaxPlots aborts the read before any plot is parsed.
    if (n < 0 || n > CGraphTreeBrench::kMaxPlots)
        throw CArchiveException(CArchiveException::badSchema, "saved graph: plot count");
    g.m_plotCount = n;
    for (int i = 0; i < n; ++i)
        g.m_plots[i] = ReadPlot(ar, branches, n, rows ? &rows[i] : nullptr);
    // The x-axis takes its marker colour from rows[8] rather than from a plot's row.
    g.m_xAxis = ReadPlot(ar, branches, n, rows ? &rows[8] : nullptr);
    if (withBarFlag) ar >> g.m_barGraph;
    return g;
}

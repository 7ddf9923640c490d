/*
 * Keeps the data map's nodes and the one ordered list that holds them, and gives each data set its
 * lookups, link test and the statistics, area and slope texts. An experiment's data sets are the
 * run of nodes with arrays that follows it up to the next experiment. InsertDataSet keeps that
 * layout, and IndexOfLastDataSet, GetExperimentOf and GetNextDataSet walk it. Ids come from a
 * per-list counter. Colours come from a table cycled by one counter shared by all lists.
 * LinkDataSets writes links on both sides, and Remove takes a removed data set out of the other
 * sets' link arrays.
 */
#include "logger/data_tree.h"

#include <algorithm>
#include <cmath>

#include "analysis/index_range.h"
#include "logger/helpers.h"

namespace {

// Both slope methods return this when no central difference can be taken; its two leading spaces
// match their "  Slope = " text.
CString SlopeNotAvailable() {
    return CString::Formatted("  %s", "Slope N/A");
}

}  // namespace

// ---- CDataTreeBrench ----

CDataTreeBrench CDataTreeBrench::Clone() const {
    CDataTreeBrench copy;
    copy.m_unit = m_unit;
    copy.m_name = m_name;
    copy.m_id = m_id;
    // New vectors rather than shared pointers: edits to the copy's values never reach the
    // original, and a run's weak reference to the original's arrays does not see the copy.
    if (m_x) copy.m_x = std::make_unique<CDataArray>(*m_x);
    if (m_y) copy.m_y = std::make_unique<CDataArray>(*m_y);
    copy.m_experimentTexts = m_experimentTexts;
    copy.m_startTime = m_startTime;
    copy.m_originCode = m_originCode;
    copy.m_colour = m_colour;
    copy.m_secondValue = m_secondValue;
    copy.m_identityValue = m_identityValue;
    copy.m_videoFile = m_videoFile;
    copy.m_videoUnsaved = m_videoUnsaved;
    copy.m_rateCode = m_rateCode;
    copy.m_rangeMin = m_rangeMin;
    copy.m_rangeMax = m_rangeMax;
    copy.m_inputKind = m_inputKind;
    copy.m_sensorId = m_sensorId;
    copy.m_shown = m_shown;
    copy.m_linkCount = m_linkCount;
    // The fixed array is copied whole, unused slots included, so the copy's link count and slots
    // agree with the original's.
    std::copy(std::begin(m_links), std::end(m_links), std::begin(copy.m_links));
    copy.m_comment = m_comment;
    copy.m_annotations = m_annotations;
    copy.m_modelCode = m_modelCode;
    copy.m_derived = m_derived;
    return copy;
}

int CDataTreeBrench::FindX(double x) const {
    if (!m_x) return -1;
    // Exact comparison: with x = {0, 1, 2}, 1.0 gives 1, but 0.9999 gives -1.
    const auto it = std::find(m_x->begin(), m_x->end(), x);
    return it == m_x->end() ? -1 : static_cast<int>(it - m_x->begin());
}

int CDataTreeBrench::FindXAtOrAbove(double x) const {
    if (!m_x) return -1;
    if (m_x->empty()) return 0;
    const auto it = std::find_if(m_x->begin(), m_x->end(), [x](double v) { return v >= x; });
    // With x = {0, 1, 2}, 1.5 gives 2 and 5 gives -2.
    return it == m_x->end() ? -2 : static_cast<int>(it - m_x->begin());
}

void CDataTreeBrench::ForgetRange() {
    m_rangeMin = kUnsetRangeMin;
    m_rangeMax = kUnsetRangeMax;
}

bool CDataTreeBrench::HasLink(DWORD id) const {
    // The count is clamped so that a count outside 0..kMaxLinks never makes the search read past
    // the array; 9 searches 8 slots, -1 searches none.
    const int count = std::clamp<int>(m_linkCount, 0, kMaxLinks);
    return std::find(m_links, m_links + count, id) != m_links + count;
}

CString CDataTreeBrench::FormatValueText(double value, int extraDecimals) {
    return FormatNumber(value, extraDecimals);
}

CString CDataTreeBrench::GetStatisticsText(const ValueUnits& units, int first, int last) const {
    double minimum = 0, maximum = 0, mean = 0, deviation = 0;
    const int count = GetYCount();
    if (count > 0) {
        ClampIndexRange(first, last, count);
        // Every value is read through units.Shown, so all four results are in the displayed unit.
        const auto y = [&](int i) { return units.Shown((*m_y)[i]); };
        // The extremes start from the first value: any fixed start would be wrong for some data.
        minimum = maximum = y(first);
        double sum = 0;
        for (int i = first; i <= last; ++i) {
            sum += y(i);
            minimum = std::min(minimum, y(i));
            maximum = std::max(maximum, y(i));
        }
        const int n = last - first + 1;
        mean = sum / n;
        if (n > 1) {
            double squares = 0;
            for (int i = first; i <= last; ++i)
                squares += (y(i) - mean) * (y(i) - mean);
            // The sum of squares is divided by n - 1: for 1, 2 and 3 the mean is 2, the squares
            // sum to 2, and the deviation is sqrt(2 / 2) = 1.
            deviation = std::sqrt(squares / (n - 1));
        }
    }
    return CString::Formatted("%s = %s, %s = %s, %s = %s, %s = %s", "Min.",
                              FormatValueText(minimum, 2), "Max.", FormatValueText(maximum, 2),
                              "Average", FormatValueText(mean, 2), "Std. Dev.",
                              FormatValueText(deviation, 2));
}

CString CDataTreeBrench::GetAreaText(const ValueUnits& units, int first, int last,
                                     const CDataTreeBrench* xDataSet) const {
    const int count = GetYCount();
    if (count == 0 || (xDataSet && xDataSet->GetYCount() == 0) || first == last) return "0";
    ClampIndexRange(first, last, count);
    // Checked again after clamping, since clamping can bring the two ends together.
    if (first == last) return "0";
    // Seconds per sample for the set's rate code; each sample after the first adds value times
    // interval.
    const double interval = RateInfo(m_rateCode).intervalSeconds;
    double area = 0;
    // The value at the left end of the range is not counted.
    for (int i = first + 1; i <= last; ++i)
        area += units.Shown((*m_y)[i]) * interval;
    // Flow in litres per minute.
    if (m_inputKind == 0 && m_sensorId == 8)
        return CString::Formatted("%s = %s (%s)", "Area", FormatValueText(area / 60, 2), "L");
    return CString::Formatted("%s = %s (%s\xC2\xB7s)", "Area", FormatValueText(area, 2),
                              units.text);
}

CString CDataTreeBrench::GetSlopeText(int index, const ValueUnits& units) const {
    // Both neighbours must exist in both arrays: with 5 values, only indices 1 to 3 have a slope.
    if (index < 1 || index + 1 >= GetYCount() || index + 1 >= GetXCount())
        return SlopeNotAvailable();
    const CDataArray& x = *m_x;
    const CDataArray& y = *m_y;
    const double rise = units.Shown(y[index + 1]) - units.Shown(y[index - 1]);
    // x holds sample numbers, so their difference times the interval is seconds: x 2 and 4 at 0.1
    // s give a run of 0.2 s, and y 1.0 and 1.6 give a slope of 3.
    const double run = (x[index + 1] - x[index - 1]) * RateInfo(m_rateCode).intervalSeconds;
    if (run == 0) return SlopeNotAvailable();
    return CString::Formatted("  %s = %s(%s/s)", "Slope", FormatValueText(rise / run, 2),
                              units.text);
}

CString CDataTreeBrench::GetSlopeTextXY(int index, const CDataArray* xValues, const CString& xUnit,
                                        const ValueUnits& xUnits, const ValueUnits& units) const {
    if (!xValues || index < 1 || index + 1 >= GetYCount() ||
        index + 1 >= static_cast<int>(xValues->size()))
        return SlopeNotAvailable();
    const CDataArray& x = *xValues;
    const CDataArray& y = *m_y;
    const double rise = units.Shown(y[index + 1]) - units.Shown(y[index - 1]);
    // The run is in the other data set's displayed unit, so the slope reads as y unit per xUnit.
    const double run = xUnits.Shown(x[index + 1]) - xUnits.Shown(x[index - 1]);
    // A neighbour without an X (a sample the X set lacks) gives no slope either.
    if (run == 0 || !std::isfinite(run)) return SlopeNotAvailable();
    return CString::Formatted("  %s = %s(%s/%s)", "Slope", FormatValueText(rise / run, 2),
                              units.text, xUnit);
}

// ---- CDataTreeList ----

const COLORREF CDataTreeList::s_colourTable[kColours] = {
    RGB(255, 0, 0),   RGB(0, 183, 0),   RGB(0, 0, 255),   RGB(255, 158, 62),
    RGB(128, 0, 128), RGB(80, 147, 57), RGB(255, 0, 255), RGB(128, 128, 0)};

// Static, so successive data sets of every list take successive table colours.
int CDataTreeList::s_colourCounter = 0;

DWORD CDataTreeList::NewId() {
    // Pre-increment skips 0 when the counter wraps, because 0 is what GetIdAt and GetExperimentId
    // return for no node.
    if (++m_lastId == 0) ++m_lastId;
    return m_lastId;
}

CDataTreeBrench* CDataTreeList::AddExperiment(const CString& name) {
    m_nodes.push_back(MakeExperiment(name));
    // The list keeps ownership; the pointer is valid until the node is removed or the list is
    // emptied.
    return m_nodes.back().get();
}

std::unique_ptr<CDataTreeBrench> CDataTreeList::MakeExperiment(const CString& name) {
    auto node = std::make_unique<CDataTreeBrench>();
    node->m_name = name;
    // The room ReplaceAll puts it in.
    if (m_nodes.capacity() == 0) m_nodes.reserve(1);
    node->m_id = NewId();
    return node;
}

void CDataTreeList::ReplaceAll(std::unique_ptr<CDataTreeBrench> first) {
    // clear keeps the capacity, which MakeExperiment made at least 1, so the push_back below needs
    // no allocation.
    m_nodes.clear();
    if (first) m_nodes.push_back(std::move(first));
}

CDataTreeBrench* CDataTreeList::InsertDataSet(DWORD experimentId, CDataArrayPtr x, CDataArrayPtr y,
                                              const CString& name, WORD rateCode,
                                              const CString& unit,
                                              const CPreciseDateTime& startTime, WORD originCode,
                                              SHORT secondValue, WORD identityValue,
                                              const CString& videoFile, double rangeMin,
                                              double rangeMax, WORD inputKind) {
    const CDataTreeBrench* experiment = FindById(experimentId);
    // A data set's id gives null too, so a data set is never placed under another data set; the
    // arrays passed in are then released on return.
    if (!experiment || !experiment->IsExperiment()) return nullptr;
    auto node = std::make_unique<CDataTreeBrench>();
    node->m_id = NewId();
    // A null array becomes an empty one because IsExperiment tests for null arrays; a data set
    // without samples must still not count as an experiment.
    node->m_x = x ? std::move(x) : std::make_unique<CDataArray>();
    node->m_y = y ? std::move(y) : std::make_unique<CDataArray>();
    node->m_name = name;
    node->m_rateCode = rateCode;
    node->m_unit = unit;
    node->m_startTime = startTime;
    node->m_originCode = originCode;
    node->m_secondValue = secondValue;
    node->m_identityValue = identityValue;
    node->m_videoFile = videoFile;
    node->m_rangeMin = rangeMin;
    node->m_rangeMax = rangeMax;
    node->m_inputKind = inputKind;
    node->m_colour = s_colourTable[s_colourCounter];
    // The ninth data set takes the first colour again.
    s_colourCounter = (s_colourCounter + 1) % kColours;
    // For [E1, D1, D2, E2], a set for E1 goes in at 3, before E2; a set for E2 goes in at 4, the
    // end.
    const int at = IndexOfLastDataSet(experimentId) + 1;
    m_nodes.insert(m_nodes.begin() + at, std::move(node));
    // The node was moved into the vector, so it is reached again by its index.
    return m_nodes[at].get();
}

CDataTreeBrench* CDataTreeList::GetAt(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_nodes[index].get();
}

DWORD CDataTreeList::GetIdAt(int index) const {
    const CDataTreeBrench* node = GetAt(index);
    return node ? node->m_id : 0;
}

int CDataTreeList::IndexOfId(DWORD id) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_nodes[i]->m_id == id) return i;
    return -1;
}

CDataTreeBrench* CDataTreeList::FindById(DWORD id) const {
    return GetAt(IndexOfId(id));
}

CDataTreeBrench* CDataTreeList::FindByName(const CString& name) const {
    for (const auto& node : m_nodes)
        if (node->m_name == name) return node.get();
    return nullptr;
}

int CDataTreeList::IndexOfLastDataSet(DWORD experimentId) const {
    int index = IndexOfId(experimentId);
    if (index < 0) return -1;
    // Steps forward while the next node has arrays, stopping at the next experiment or at the end.
    while (index + 1 < GetCount() && !m_nodes[index + 1]->IsExperiment())
        ++index;
    return index;
}

CDataTreeBrench* CDataTreeList::GetExperimentOf(DWORD dataSetId) const {
    const int index = IndexOfId(dataSetId);
    if (index < 0 || m_nodes[index]->IsExperiment()) return nullptr;
    // The nearest experiment before the data set holds it; a data set with none before it gives
    // null.
    for (int i = index - 1; i >= 0; --i)
        if (m_nodes[i]->IsExperiment()) return m_nodes[i].get();
    return nullptr;
}

DWORD CDataTreeList::GetExperimentId(DWORD dataSetId) const {
    const CDataTreeBrench* experiment = GetExperimentOf(dataSetId);
    return experiment ? experiment->m_id : 0;
}

CString CDataTreeList::GetExperimentName(DWORD dataSetId) const {
    const CDataTreeBrench* experiment = GetExperimentOf(dataSetId);
    return experiment ? experiment->m_name : CString();
}

CString CDataTreeList::GetFullName(DWORD dataSetId) const {
    const CDataTreeBrench* node = FindById(dataSetId);
    if (!node) return CString();
    return GetExperimentName(dataSetId) + " " + node->m_name;
}

CDataTreeBrench* CDataTreeList::GetNextExperiment(DWORD id) const {
    const int index = IndexOfId(id);
    if (index < 0) return nullptr;
    for (int i = index + 1; i < GetCount(); ++i)
        if (m_nodes[i]->IsExperiment()) return m_nodes[i].get();
    return nullptr;
}

CDataTreeBrench* CDataTreeList::GetNextDataSet(DWORD id) const {
    const int index = IndexOfId(id);
    if (index < 0) return nullptr;
    CDataTreeBrench* next = GetAt(index + 1);
    // GetAt gives null past the end, so the last node has no next data set.
    return next && !next->IsExperiment() ? next : nullptr;
}

int CDataTreeList::SetChecked(DWORD id, bool shown) {
    CDataTreeBrench* node = FindById(id);
    if (!node) return 0;
    node->m_shown = shown ? 1 : 0;
    // State image indices: 2 is checked, 1 unchecked, and 0 marks an unknown id.
    return shown ? 2 : 1;
}

void CDataTreeList::AddLink(CDataTreeBrench& node, DWORD id) {
    // Skips a link to itself, a duplicate and a full array, so the count never goes past
    // kMaxLinks.
    if (id == node.m_id || node.HasLink(id) || node.m_linkCount >= CDataTreeBrench::kMaxLinks)
        return;
    node.m_links[node.m_linkCount++] = id;
}

void CDataTreeList::LinkDataSets(CDataTreeBrench* a, CDataTreeBrench* b) {
    if (!a || !b || a == b) return;
    // Links go both ways or not at all: a link that one side lacks would outlive its removal.
    auto hasRoom = [](const CDataTreeBrench* node) {
        return node->m_linkCount < CDataTreeBrench::kMaxLinks;
    };
    // Each side must already hold the other or have a free slot. When a holds 8 links and b is not
    // among them, nothing changes.
    if (!(b->HasLink(a->m_id) || hasRoom(b)) || !(a->HasLink(b->m_id) || hasRoom(a))) return;
    AddLink(*b, a->m_id);
    // The count is taken before a gains b, so the loop visits only a's earlier links. With a
    // linked to c, b gains a and c, c gains b, and a gains b below.
    const int count = std::clamp<int>(a->m_linkCount, 0, CDataTreeBrench::kMaxLinks);
    for (int i = 0; i < count; ++i) {
        CDataTreeBrench* other = FindById(a->m_links[i]);
        if (!other || other == b || b->HasLink(other->m_id) || other->HasLink(b->m_id)) continue;
        // Each pair is linked on both sides or not at all, so a full array on either side skips
        // that pair.
        if (!hasRoom(b) || !hasRoom(other)) continue;
        AddLink(*b, other->m_id);
        AddLink(*other, b->m_id);
    }
    AddLink(*a, b->m_id);
}

bool CDataTreeList::Remove(DWORD id) {
    const int index = IndexOfId(id);
    if (index < 0) return false;
    CDataTreeBrench& node = *m_nodes[index];
    if (!node.IsExperiment()) {
        const int count = std::clamp<int>(node.m_linkCount, 0, CDataTreeBrench::kMaxLinks);
        for (int i = 0; i < count; ++i) {
            CDataTreeBrench* other = FindById(node.m_links[i]);
            if (!other) continue;
            DWORD* begin = other->m_links;
            DWORD* end = begin + std::clamp<int>(other->m_linkCount, 0, CDataTreeBrench::kMaxLinks);
            // std::remove keeps the order of the rest: {4, 7, 9} without 7 becomes {4, 9, 0}, with
            // a count of 2.
            DWORD* kept = std::remove(begin, end, id);
            std::fill(kept, end, 0);
            other->m_linkCount = static_cast<SHORT>(kept - begin);
        }
    }
    m_nodes.erase(m_nodes.begin() + index);
    return true;
}

void CDataTreeList::RenameVideoFile(const CString& oldName, const CString& newName) {
    // Data sets without a video share the empty name; they stay without one.
    if (oldName.IsEmpty()) return;
    for (const auto& node : m_nodes) {
        // Every data set with that video is renamed, not only the first.
        if (node->m_videoFile == oldName) {
            node->m_videoFile = newName;
            node->m_videoUnsaved = 0;
        }
    }
}

/*
 * Keeps a chart control's plots in step with the data sets a document shows. Up to kMaxPlots plot
 * records, plus X-axis and format records, are mirrored onto the control through dispatch calls:
 * plot p is control plot p+1 on Y axis p+2, and axis 1 is X. Plots that share a quantity are
 * linked into groups. Each group is drawn on the scale of its lowest-numbered member (its owner),
 * with ranges converted between units. m_written remembers what each control plot already holds,
 * so recording and playback timers can append new points instead of rewriting them. OnCreate and
 * then the first OnUpdate must run before plots are added; RefreshGraph empties the records and
 * the control, and failures are reported through posted messages.
 */
#include "displays/graph/graph_view.h"

#include <algorithm>

#include "RES/dialogs/graph_view.h"
#include "app/data_tree_view.h"
#include "app/main_frame.h"
#include "app/varnel_doc.h"
#include "displays/graph/graph_frame.h"
#include "logger/data_tree.h"
#include "logger/helpers.h"
#include "logger/settings.h"
#include "models/graph_axis.h"
#include "platform/base/log.h"
#include "platform/ui/modal_host.h"
#include "platform/ui/styles.h"
#include "video/video_view.h"

namespace {

// Posted by SetTimerOrReport when a timer cannot be set; WindowProc answers it with a message box.
constexpr UINT UM_TIMER_FAILED = WM_APP + 0x181;
constexpr BYTE kModelQK = 100;
// As used below, kPlotData replaces all of a plot's points, kPlotAppend adds points after those
// already written, and kPlotBreakStep sets the X step beyond which the line is broken (0 for bar
// graphs).
constexpr DISPID kPlotData = 21, kPlotAppend = 9021, kPlotBreakStep = 9022;
// Against time a plot's X are its sample numbers, one apart: a longer step is a missing sample,
// which the line leaves as a gap.
constexpr double kMissingSampleStep = 1.5;
// Sample numbers are whole numbers.
constexpr const char* kSampleLabelFormat = "*1";

// True for model code kModelQK with input kind 5 or 6, or for model code 0 with input kind 0 or 1;
// false for null. AddPlot treats kinds 5/0 as the first input and 6/1 as the second.
bool IsExternalInput(const CDataTreeBrench* d) {
    return d && ((d->m_modelCode == kModelQK && (d->m_inputKind == 5 || d->m_inputKind == 6)) ||
                 (d->m_modelCode == 0 && (d->m_inputKind == 0 || d->m_inputKind == 1)));
}

// Imported columns and the sets made from them come from no sensor of ours: what tells their
// quantities apart is the unit text.
constexpr WORD kNoSensor = 255;

bool HasNoSensor(const CDataTreeBrench* d) {
    return d && d->m_inputKind == kNoSensor;
}

// The quantity a plot's values are of, and the unit they are held in: a sensor's temperature in
// °C and its pressure in kPa whatever unit the settings show, a file's column in the unit its
// heading names.
SensorQuantity HeldQuantity(const CDataTreeBrench* d, int* unit = nullptr) {
    // For a sensor's set the pressure test runs after the temperature test, so it wins if both
    // hold, and the unit stays 0. A file's set takes both quantity and unit from parsing its unit
    // text, and falls back to Other when the text is not recognised. On null, *unit is left
    // untouched.
    SensorQuantity q = SensorQuantity::Other;
    int u = 0;
    if (!d) return q;
    if (!HasNoSensor(d)) {
        if (IsTemperatureSensor(d)) q = SensorQuantity::Temperature;
        if (IsPressureSensor(d)) q = SensorQuantity::Pressure;
    } else if (!UnitOfText(d->m_unit, q, u)) {
        q = SensorQuantity::Other;
    }
    if (unit) *unit = u;
    return q;
}

// Other never matches, so two sets of unknown quantity never count as logged of the same one; a
// file's column never counts as logged.
bool IsLoggedOf(const CDataTreeBrench* d, SensorQuantity q) {
    return q != SensorQuantity::Other && !HasNoSensor(d) && HeldQuantity(d) == q;
}

// Loggers write "KPa" where a file writes "kPa"; an empty unit says nothing. A unit the settings
// know is that unit in whatever letters it reads ("K" is kelvin, "k" is not).
bool SameUnitText(const CDataTreeBrench* a, const CDataTreeBrench* b) {
    // Empty unit text on a is never a match, even when b's is empty too.
    if (a->m_unit.IsEmpty()) return false;
    SensorQuantity qa = SensorQuantity::Other, qb = SensorQuantity::Other;
    int ua = 0, ub = 0;
    const bool knownA = UnitOfText(a->m_unit, qa, ua), knownB = UnitOfText(b->m_unit, qb, ub);
    // When either text is a recognised unit, both must be recognised, with the same quantity and
    // unit code; only two unrecognised texts fall back to a case-insensitive compare.
    if (knownA || knownB) return knownA && knownB && qa == qb && ua == ub;
    return a->m_unit.CompareNoCase(b->m_unit) == 0;
}

CString AxisCaption(const CDataTreeBrench* d) {
    // No space before the bracket: a set named "Temp" with unit "°C" gives "Temp(°C)".
    return d->m_name + "(" + d->m_unit + ")";
}

// Values from..to-1 of a column.
VARIANT Slice(const double* column, size_t from, size_t to) {
    // Copies the values into a new vector for every call; from must not exceed to.
    return VarArray(std::vector<double>(column + from, column + to));
}

// The same of sample numbers. The data sets of one import or run mostly have the same ones, and
// the control never changes an array it was given: the plots share one copy of them.
VARIANT SampleSlice(const double* column, size_t from, size_t to) {
    // Function-static and weak: it owns nothing, so the shared copy lives only while some array
    // handed to the control still holds it, and every view uses the same cache.
    static std::weak_ptr<const std::vector<double>> last;
    // Reused only when the cached copy is still alive and has exactly these values; otherwise a
    // fresh copy replaces the cache.
    if (const DoubleArray shared = last.lock();
        shared && shared->size() == to - from &&
        std::equal(column + from, column + to, shared->begin()))
        return VarArray(shared);
    const auto copy = std::make_shared<const std::vector<double>>(column + from, column + to);
    last = copy;
    return VarArray(copy);
}

}  // namespace

int CGraphView::s_graphCounter = 1;
LONG CGraphView::s_lastSampleCount = 0;

IMPLEMENT_DYNCREATE(CGraphFrame, CChildFrame)
IMPLEMENT_DYNCREATE(CGraphView, CFormView)

CGraphView::CGraphView() : CFormView(GraphViewTemplate()) {
    // m_savedXAxis starts equal to the X settings; only plot 0 and its format record draw a grid.
    m_xAxis = MakeXAxisSettings();
    m_savedXAxis = m_xAxis;
    for (int i = 0; i < kMaxPlots; ++i)
        m_plots[i].grid = m_format[i].grid = i == 0;
}

CGraphView::~CGraphView() {
    // Clears the document's back-pointer only if it still names this view, so a view that replaced
    // this one stays hooked up.
    if (m_doc && m_doc->m_graphView == this) m_doc->m_graphView = nullptr;
}

BOOL CGraphView::Create(CWnd* parent, const RECT& rect, UINT id) {
    return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

int CGraphView::OnCreate(LPCREATESTRUCT cs) {
    // Cleared here so the first OnUpdate runs its one-time setup.
    m_created = 0;
    if (CFormView::OnCreate(cs) == -1) return -1;
    // The chart is the dialog template's IDC_GRAPH item; without it creation fails.
    if (!m_graph.SubclassDlgItem(IDC_GRAPH, this)) return -1;
    CRect client;
    GetClientRect(&client);
    m_graph.MoveWindow(0, 0, client.Width(), client.Height());
    // Made for a document through a creation context: bound to it and to the frame at once.
    if (auto* doc = dynamic_cast<CVarnelDoc*>(GetDocument()))
        Attach(doc, dynamic_cast<CGraphFrame*>(GetParentFrame()));
    // Events are bound after Attach, so handlers already find the document and frame.
    BindControlEvents();
    return 0;
}

void CGraphView::OnSize(UINT type, int cx, int cy) {
    CFormView::OnSize(type, cx, cy);
    if (m_graph.GetSafeHwnd()) m_graph.MoveWindow(0, 0, cx, cy);
    // Position text is allowed only when the view is at least 400 pixels wide.
    if (m_frame) m_frame->AllowPositionText(cx >= 400);
    PlaceAnnotations();
}

void CGraphView::OnUpdate(CView*, LPARAM, CObject*) {
    // Only the first update sets the view up.
    if (m_created) return;
    // When the lookups give null, the document and frame already attached (for example by
    // OnCreate) are kept.
    auto* doc = dynamic_cast<CVarnelDoc*>(GetDocument());
    auto* frame = dynamic_cast<CGraphFrame*>(GetParentFrame());
    Attach(doc ? doc : m_doc, frame ? frame : m_frame);
    m_graph.SetTrackMode(1);
    // Set before the calls below, so an update they cause does not run this setup again; the guard
    // also means the font is created only once.
    m_created = 1;
    if (CMainFrame* main = MainFrame()) main->EnableAutoLayout();
    EnableGraphCommands(FALSE);
    // The axis and plot records are reset before RefreshGraph(TRUE) empties the control, so the
    // graph starts with no plots and default scales.
    ResetXAxisSettings();
    ResetPlotSettings();
    RefreshGraph(TRUE);
    if (m_doc) m_doc->LayoutToMainFrame();
    HideCursors();
    if (m_doc) m_doc->UpdateDisplayFlags();
    m_font.CreatePointFont(85, "Arial");
    // Opened last, once the view, frame layout and display flags are ready to receive plots.
    if (m_doc) m_doc->OpenStartupProject();
}

void CGraphView::ResetPlotSettings() {
    for (int i = 0; i < kMaxPlots; ++i) {
        m_plots[i].TakeLineRow(LineRow(i));
        m_plots[i].yAutoscale = 1;
        // The minimum starts above the maximum, so the range is empty (lo < hi is false) and any
        // first value replaces both bounds.
        m_plots[i].yMin = 9999999.0;
        m_plots[i].yMax = -99999999.0;
    }
    // The live records start from the settings' display slots, with no range set yet.
    m_livePlotCount = 0;
    m_liveYvsX = 0;
    // Runs kMaxPlots+1 times: the extra pass fills m_liveXAxis from line row kMaxPlots.
    for (int i = 0; i <= kMaxPlots; ++i) {
        PlotRecordStruct& r = i < kMaxPlots ? m_livePlots[i] : m_liveXAxis;
        r = PlotRecordStruct();
        r.TakeLineRow(LineRow(i));
        r.yMin = 9999999.0;
        r.yMax = -99999999.0;
    }
}

void CGraphView::Attach(CVarnelDoc* doc, CGraphFrame* frame) {
    m_doc = doc;
    m_frame = frame;
    if (doc) doc->m_graphView = this;
    for (int i = 0; i < kMaxPlots; ++i) {
        // Re-read because line rows come from the document's settings; with no document, each
        // record gets the default row.
        m_plots[i].TakeLineRow(LineRow(i));
        m_format[i].TakeLineRow(LineRow(i));
    }
}

CSettings* CGraphView::Settings() const {
    return m_doc ? m_doc->GetSettings() : nullptr;
}

CMainFrame* CGraphView::MainFrame() const {
    return m_doc ? m_doc->m_mainFrame : nullptr;
}

const GraphLinesInfoStruct& CGraphView::LineRow(int position) const {
    // A static default keeps the returned reference valid when there are no settings or the
    // position is out of range.
    static const GraphLinesInfoStruct none;
    CSettings* s = Settings();
    return s && position >= 0 && position < CSettings::kLineRecords ? s->m_lineRecords[position]
                                                                    : none;
}

CDispatchDriver CGraphView::PlotItem(int position) const {
    // The control's plot collection counts from 1, so position 0 is item 1.
    return m_graph.GetPlots().Item(position + 1);
}

CDispatchDriver CGraphView::AxisItem(int axis) const {
    return m_graph.GetAxes().Item(axis);
}

CString CGraphView::YFormat(int decimals) const {
    // Decimals are clamped to 0..15; for example, 2 gives "*1.00" and -3 gives "*1".
    return CString::Formatted("*%.*f", std::clamp(decimals, 0, 15), 1.0);
}

// ---- plots ----

int CGraphView::FindTemperaturePlot() const {
    // Searches from the newest plot down, so the latest temperature plot is returned.
    for (int i = m_plotCount - 1; i >= 0; --i)
        if (IsTemperatureSensor(m_plots[i].dataSet)) return i;
    return -1;
}

// A plot matches when either its input kind or its sensor id equals code.
int CGraphView::FindPlotBySensor(BYTE code) const {
    for (int i = m_plotCount - 1; i >= 0; --i) {
        const CDataTreeBrench* d = m_plots[i].dataSet;
        // A set of no sensor has no sensor's scale to lend, whatever its id byte holds.
        if (d && !HasNoSensor(d) && (d->m_inputKind == code || d->m_sensorId == code)) return i;
    }
    return -1;
}

// Only plots below `before` are considered, and the latest match wins. Explicit data-set links
// come first. A file's column then looks for a logged plot of its quantity, then for a plot with
// the same unit text. A sensor's set with a nonzero m_secondValue looks for a temperature plot,
// then for its sensor id (external inputs only), then for its input kind. The last fallback, which
// also applies when m_secondValue is 0, is a file's column of the same quantity, or with the same
// unit text if the quantity is Other.
int CGraphView::SharedAxisPlot(const CDataTreeBrench* ds, int before) const {
    before = std::min<int>(before, m_plotCount);
    // before is clamped to the plot count, so anything below 1 (or no set) gives -1.
    if (!ds || before < 1) return -1;
    for (int i = before - 1; i >= 0; --i) {
        const CDataTreeBrench* d = m_plots[i].dataSet;
        if (d && ds->HasLink(d->m_id)) return i;
    }
    auto last = [&](auto matches) {
        for (int i = before - 1; i >= 0; --i)
            if (m_plots[i].dataSet && matches(m_plots[i].dataSet)) return i;
        return -1;
    };
    const SensorQuantity q = HeldQuantity(ds);
    // A file's column is read against a run's scale of its quantity, so that the two compare.
    if (HasNoSensor(ds)) {
        const int logged = last([q](const CDataTreeBrench* d) { return IsLoggedOf(d, q); });
        if (logged >= 0) return logged;
        return last([ds](const CDataTreeBrench* d) { return SameUnitText(d, ds); });
    }
    int share = -1;
    if (ds->m_secondValue != 0) {
        auto logged = [&](auto matches) {
            return last([&](const CDataTreeBrench* d) { return !HasNoSensor(d) && matches(d); });
        };
        if (IsTemperatureSensor(ds))
            share = logged([](const CDataTreeBrench* d) { return IsTemperatureSensor(d); });
        // Only the low byte of the input kind is compared against kinds and ids.
        const BYTE kind = static_cast<BYTE>(ds->m_inputKind & 0xFF);
        auto bySensor = [&](BYTE code) {
            return logged([code](const CDataTreeBrench* d) {
                return d->m_inputKind == code || d->m_sensorId == code;
            });
        };
        if (share < 0 && IsExternalInput(ds)) share = bySensor(ds->m_sensorId);
        if (share < 0) share = bySensor(kind);
    }
    if (share < 0)
        share = last([ds, q](const CDataTreeBrench* d) {
            if (!HasNoSensor(d)) return false;
            return q != SensorQuantity::Other ? HeldQuantity(d) == q : SameUnitText(d, ds);
        });
    return share;
}

int CGraphView::FindPlotByDataSet(DWORD id) const {
    for (int i = 0; i < m_plotCount; ++i)
        if (m_plots[i].dataSet && m_plots[i].dataSet->m_id == id) return i;
    return -1;
}

// Returns the plot's position, but 0 is also returned when nothing is added (bar graph already
// holding a plot, or no room), and m_plotCount when a single-axis rule refuses the set; only
// `added` tells a new plot apart.
SHORT CGraphView::AddPlot(CDataTreeBrench* ds, WORD channel, BOOL force, BOOL& added,
                          BOOL keepSettings, SHORT linkTo) {
    added = FALSE;
    if (m_barGraph && m_plotCount >= 1) return 0;

    int found = -1;
    for (int i = 0; i < m_plotCount && ds; ++i)
        if (m_plots[i].dataSet && m_plots[i].dataSet->m_id == ds->m_id) {
            found = i;
            break;
        }

    const bool single = Settings() && Settings()->m_singleAxis;
    // In single-axis mode, a set from another channel than the launch channel is accepted unforced
    // only if it is the first external input while a temperature plot is shown, or the second
    // external input. This test comes before the search result is used, so a refused set that is
    // already plotted also gets m_plotCount.
    if (single && channel != m_launchChannel && !force) {
        const bool temperatureShown = FindTemperaturePlot() >= 0;
        const bool ext = IsExternalInput(ds);
        const bool first = ext && ((ds->m_modelCode == kModelQK && ds->m_inputKind == 5) ||
                                   (ds->m_modelCode == 0 && ds->m_inputKind == 0));
        const bool second = ext && ((ds->m_modelCode == kModelQK && ds->m_inputKind == 6) ||
                                    (ds->m_modelCode == 0 && ds->m_inputKind == 1));
        if (!((first && temperatureShown) || second)) return m_plotCount;
    }
    // Before anything is cleared: a clear would take the plot found here with it.
    if (found >= 0) return static_cast<SHORT>(found);

    if (single && m_plotCount >= 1 && ds) {
        const CDataTreeBrench* last = m_plots[m_plotCount - 1].dataSet;
        // The set fails to fit only when all three hold: it is not an external input with the last
        // plot's sensor id, its input kind differs, and the two are not both temperature. A forced
        // set that fails clears the graph, so it becomes plot 0 unless kept records remain.
        const bool fits = !last || !((!IsExternalInput(ds) || ds->m_sensorId != last->m_sensorId) &&
                                     ds->m_inputKind != last->m_inputKind &&
                                     !(IsTemperatureSensor(ds) && IsTemperatureSensor(last)));
        if (!fits) {
            if (!force) return m_plotCount;
            RefreshGraph(TRUE);
        }
    }

    // A scale found by SharedAxisPlot overrides the linkTo the caller passed.
    if (const int share = SharedAxisPlot(ds, m_plotCount); share >= 0)
        linkTo = static_cast<SHORT>(share);
    if (m_plotCount >= kMaxPlots) {
        NoteNoRoom(ds);
        return 0;
    }

    SetPlayEnabled(TRUE);
    if (CMainFrame* main = MainFrame()) main->SetCommandEnabled(ID_VIDEO_PLAY, TRUE);

    const int pos = m_plotCount;
    PlotRecordStruct& r = m_plots[pos];
    r.channel = channel;
    r.dataSet = ds;
    // A record with no set takes its look from the position's format record when the document
    // keeps format line settings, otherwise from the settings' line row.
    if (!ds) {
        if (m_doc && m_doc->m_formatLineSettings) {
            const PlotRecordStruct& f = m_format[pos];
            r.colour = f.colour, r.pointStyle = f.pointStyle, r.lineWidth = f.lineWidth;
            r.pointsSwitch = f.pointsSwitch, r.lineStyle = f.lineStyle;
            r.fillValue = f.fillValue, r.fillSwitch = f.fillSwitch;
        } else {
            r.TakeLineRow(LineRow(pos));
        }
    }
    // The control plot and its axis must exist before links, scales and the right scale are
    // placed.
    AttachControlPlot(pos);

    // Zero points shown, so the first PlotNewPoints or PlotAllData writes the set from its start.
    r.pointsShown = 0;
    r.ClearLinks();
    // linkTo must name an existing plot; otherwise the set's own data-set links are followed.
    if (linkTo >= 0 && linkTo < m_plotCount) {
        JoinPlot(pos, linkTo);
    } else if (ds) {
        LinkNewPlot(pos);
    }
    JoinFileColumnsOfQuantity(pos);

    // The set's own colour and marker are used unless both the caller and the document ask to keep
    // line settings.
    if (ds && (!keepSettings || !(m_doc && m_doc->m_keepLineSettings))) {
        r.colour = PlotColour(ds, pos);
        if (!TakesPlaceColour(ds)) ApplyMarkerStyle(pos);
    }
    r.yAutoscale = 1;
    r.yMin = 999999.0;
    r.yMax = -999999.0;
    // An autoscaled format record only lends its bounds as starting values. A fixed one is
    // converted from the unit it was kept in; when the quantities differ, or for Other the unit
    // texts differ, it is dropped and the plot autoscales.
    if (m_doc && m_doc->m_formatScaleSettings) {
        // The range kept for the position is read in the unit it was fixed in, or not at all.
        const PlotRecordStruct& f = m_format[pos];
        double lo = f.yMin, hi = f.yMax;
        if (f.yAutoscale) {
            r.yMin = lo, r.yMax = hi;
        } else if (ConvertKeptRange(m_formatUnits[pos], RangeUnitOf(ds), lo, hi)) {
            r.yAutoscale = 0, r.yMin = lo, r.yMax = hi;
        }
    }
    r.grid = pos == 0;
    r.lastScaled = 0;
    r.decimals = 2;
    r.labelValue = 0;
    r.unit.Empty();
    r.scratch = 0;

    // Counted before FollowSharedScales and PlaceRightScale, so both see the new plot.
    ++m_plotCount;
    // Joined to a scale, the plot is drawn over the range it shows, and so is every plot of a
    // scale it brought along.
    FollowSharedScales(true);
    PlaceRightScale();
    // A logged plot turns the scale it joined to the unit the settings choose, whether its own
    // points come now or as they are recorded.
    for (int i = 0; i < r.linkCount; ++i)
        if (r.links[i] >= 0 && r.links[i] < m_plotCount) UpdateAxisCaptions(r.links[i]);
    EnableGraphCommands(TRUE);
    added = TRUE;
    return static_cast<SHORT>(pos);
}

void CGraphView::AttachControlPlot(int pos) {
    CDispatchDriver plots = m_graph.GetPlots();
    VARIANT made;
    // After method 258 the last item of the collection is taken as the new control plot; its
    // number k is expected to equal pos+1.
    plots.InvokeMethod(258, {}, &made);
    const LONG k = plots.Count();
    CDispatchDriver plot = plots.Item(k);
    // The first control plot uses the control's own Y axis 2, coloured from the plot's property
    // 14; every later plot gets an added axis.
    if (k == 1)
        SetupYAxis(2, plot.GetLong(14));
    else
        AddYAxis(FALSE);
    // Plot k goes on axis k+1, which is pos+2, the Y axis every other method uses for position
    // pos.
    plot.SetProperty(13, VarObject(AxisItem(k + 1).GetHandle()));
    plot.SetString(3, CString::Formatted("%d", static_cast<int>(k)));
    plot.SetBool(12, false);
    m_plots[pos].SetPlotNumber(k);
    // A new control plot holds no points, so the next write must be a full one.
    if (k >= 1 && k <= kMaxPlots) m_written[k - 1] = Written();
}

void CGraphView::PlaceRightScale() {
    // A linked plot is drawn on the scale of the plot it joined: the right-hand scale goes to the
    // first plot after the first one that joined none, so that its quantity has labels too.
    int right = -1;
    // Example: plot 1 links to plot 0 and plot 2 links to no earlier plot, so right is 2 and axis
    // 4 gets property 13. Plot 0's axis 2 never gets it; with no such plot, no axis gets it and
    // m_rightAxis is 3.
    for (int p = 1; p < m_plotCount && right < 0; ++p) {
        const PlotRecordStruct& r = m_plots[p];
        bool joined = false;
        for (int i = 0; i < r.linkCount; ++i)
            joined = joined || (r.links[i] >= 0 && r.links[i] < p);
        if (!joined) right = p;
    }
    const LONG axes = m_graph.GetAxes().Count();
    for (LONG a = 3; a <= axes; ++a)
        AxisItem(a).SetBool(13, a == right + 2);
    m_rightAxis = static_cast<SHORT>(right >= 0 ? right + 2 : 3);
}

// Whole groups meet: a plot that already shares a scale brings the plots on it along.
void CGraphView::JoinPlot(int pos, int linkTo) {
    // Example: plot 3 joining plot 1, which already links plot 0, gives mine {3} and theirs {1,
    // 0}, so 3 is linked both ways to 1 and to 0.
    std::vector<int> mine{pos}, theirs{linkTo};
    for (int i = 0; i < m_plots[pos].linkCount; ++i)
        mine.push_back(m_plots[pos].links[i]);
    for (int i = 0; i < m_plots[linkTo].linkCount; ++i)
        theirs.push_back(m_plots[linkTo].links[i]);
    for (int a : mine)
        for (int b : theirs)
            if (a >= 0 && a < kMaxPlots && b >= 0 && b < kMaxPlots) {
                m_plots[a].AddLink(b, a);
                m_plots[b].AddLink(a, b);
            }
}

// Every link that touches a file's column is dropped and rebuilt in plot order, each plot looking
// only at earlier ones; links between two sensors' plots are left as they are.
void CGraphView::RelinkSensorlessPlots() {
    auto involved = [&](int p) { return HasNoSensor(m_plots[p].dataSet); };
    for (int p = 0; p < m_plotCount; ++p)
        for (int q = 0; q < m_plotCount; ++q)
            if (p != q && (involved(p) || involved(q))) m_plots[p].RemoveLink(q);
    for (int p = 1; p < m_plotCount; ++p) {
        const int share = SharedAxisPlot(m_plots[p].dataSet, p);
        // A sensor's plot brings the plots saved on its scale along.
        if (share >= 0 && (involved(p) || involved(share))) JoinPlot(p, share);
        // Runs for every plot, so a logged plot again gathers the earlier file columns of its
        // quantity.
        JoinFileColumnsOfQuantity(p);
    }
}

void CGraphView::JoinFileColumnsOfQuantity(int p) {
    const SensorQuantity q = HeldQuantity(m_plots[p].dataSet);
    // Only a sensor's plot of a known quantity pulls earlier file columns of that quantity onto
    // its scale; the joins are made from this plot's side.
    if (!IsLoggedOf(m_plots[p].dataSet, q)) return;
    for (int i = 0; i < p; ++i)
        if (HasNoSensor(m_plots[i].dataSet) && HeldQuantity(m_plots[i].dataSet) == q &&
            !m_plots[p].HasLink(i))
            JoinPlot(p, i);
}

ValueUnits CGraphView::PlotUnits(int p) const {
    // An out-of-range position or a record with no set gives default units.
    if (p < 0 || p >= m_plotCount || !m_plots[p].dataSet) return {};
    const CDataTreeBrench* d = m_plots[p].dataSet;
    const CSettings* s = Settings();
    const int t = s ? s->m_temperatureUnit : 0, pressure = s ? s->m_pressureUnit : 0;
    if (!HasNoSensor(d)) return SensorValueUnits(d, t, pressure);
    ValueUnits u;
    u.text = d->m_unit;
    u.quantity = HeldQuantity(d, &u.held);
    u.shown = u.held;
    // Unknown quantities keep the file's text and unit as shown.
    if (u.quantity == SensorQuantity::Other) return u;
    bool logged = false;
    const PlotRecordStruct& r = m_plots[p];
    for (int i = 0; i < r.linkCount && !logged; ++i)
        logged = r.links[i] >= 0 && r.links[i] < m_plotCount &&
                 IsLoggedOf(m_plots[r.links[i]].dataSet, u.quantity);
    // Only a scale a run shares turns to the unit the settings choose: a file's own scale
    // keeps the unit the file gave.
    if (!logged) return u;
    const int chosen = u.quantity == SensorQuantity::Temperature ? t : pressure;
    const CString text = UnitText(u.quantity, chosen);
    // When the settings' unit has no text, the file's own unit is kept.
    if (text.IsEmpty()) return u;
    u.shown = chosen;
    u.text = text;
    return u;
}

ValueUnits CGraphView::UnitsOf(const CDataTreeBrench* ds) const {
    for (int p = 0; p < m_plotCount; ++p)
        if (m_plots[p].dataSet == ds) return PlotUnits(p);
    // A set not on the graph gets the units the settings choose for a sensor's set.
    const CSettings* s = Settings();
    return SensorValueUnits(ds, s ? s->m_temperatureUnit : 0, s ? s->m_pressureUnit : 0);
}

ValueUnits CGraphView::XSetUnits() const {
    const CSettings* s = Settings();
    return SensorValueUnits(m_yVsX ? m_xAxis.dataSet : nullptr, s ? s->m_temperatureUnit : 0,
                            s ? s->m_pressureUnit : 0);
}

CGraphView::RangeUnitStruct CGraphView::RangeUnitOf(const CDataTreeBrench* ds) {
    RangeUnitStruct u;
    u.quantity = HeldQuantity(ds, &u.unit);
    if (ds) u.text = ds->m_unit;
    return u;
}

bool CGraphView::ConvertKeptRange(const RangeUnitStruct& from, const RangeUnitStruct& to,
                                  double& lo, double& hi) {
    // False when the quantities differ. For Other, true only when the unit texts match without
    // regard to case, and lo and hi are then left unchanged.
    if (from.quantity != to.quantity) return false;
    if (from.quantity == SensorQuantity::Other) return from.text.CompareNoCase(to.text) == 0;
    lo = ConvertBetweenUnits(from.quantity, lo, from.unit, to.unit);
    hi = ConvertBetweenUnits(from.quantity, hi, from.unit, to.unit);
    return true;
}

int CGraphView::ScaleOwner(int p) const {
    // The owner is the lowest position among p and its in-range links; plot 3 linked to 1 and 0
    // has owner 0.
    int owner = p;
    const PlotRecordStruct& r = m_plots[p];
    for (int i = 0; i < r.linkCount; ++i)
        if (r.links[i] >= 0 && r.links[i] < owner) owner = r.links[i];
    return owner;
}

void CGraphView::FollowSharedScales(bool putOnAxes) {
    std::vector<int> refit;
    // In plot order: an owner has its range before the plots on its scale take it.
    for (int p = 0; p < m_plotCount; ++p) {
        const int owner = ScaleOwner(p);
        if (owner == p) continue;
        PlotRecordStruct& r = m_plots[p];
        const PlotRecordStruct& o = m_plots[owner];
        // An autoscaled owner makes the plot autoscale too; the owner's axis is refit only when
        // the plot had a fixed range before.
        if (o.yAutoscale) {
            if (r.yAutoscale) continue;
            r.yAutoscale = 1;
            refit.push_back(owner);
            continue;
        }
        double lo = o.yMin, hi = o.yMax;
        // The owner's range is converted into the plot's unit, so both axes label the same span.
        ConvertRange(owner, p, lo, hi);
        // Unchanged empty ranges do not refit the owner again on each call.
        const bool kept = !r.yAutoscale && r.yMin == lo && r.yMax == hi;
        r.yAutoscale = 0;
        r.yMin = lo;
        r.yMax = hi;
        // An empty range is none: the owner's axis, and with it this one, follows the data.
        if (!(lo < hi)) {
            if (!kept) refit.push_back(owner);
        } else if (putOnAxes) {
            ShowOwnersRange(p);
        }
    }
    if (!putOnAxes) return;
    // Sorted and deduplicated so each owner's axis is rescaled once.
    std::sort(refit.begin(), refit.end());
    refit.erase(std::unique(refit.begin(), refit.end()), refit.end());
    for (int owner : refit)
        ScaleAxisToData(owner + 2, 0, 0, 0);
}

void CGraphView::ShowOwnersRange(int p) {
    const int owner = ScaleOwner(p);
    // Read from the control rather than from the record, so an autoscaled owner lends the range
    // its axis actually shows.
    double lo = GetAxisMinimum(owner + 2), hi = GetAxisMaximum(owner + 2);
    ConvertRange(owner, p, lo, hi);
    PutAxisRange(p + 2, lo, hi);
}

void CGraphView::ConvertRange(int from, int to, double& lo, double& hi) const {
    // Out-of-range positions, an Other quantity or differing quantities leave lo and hi unchanged.
    if (from < 0 || to < 0 || from >= kMaxPlots || to >= kMaxPlots) return;
    int a = 0, b = 0;
    const SensorQuantity q = HeldQuantity(m_plots[from].dataSet, &a);
    if (q == SensorQuantity::Other || HeldQuantity(m_plots[to].dataSet, &b) != q) return;
    lo = ConvertBetweenUnits(q, lo, a, b);
    hi = ConvertBetweenUnits(q, hi, a, b);
}

void CGraphView::LinkNewPlot(int p) {
    const CDataTreeBrench* ds = m_plots[p].dataSet;
    if (!ds) return;
    // The set's link count is capped at kMaxLinks; for each linked id, every plot showing it below
    // the count joins, along with every plot already on that plot's scale.
    for (int li = 0; li < ds->m_linkCount && li < CDataTreeBrench::kMaxLinks; ++li)
        for (int q = 0; q < kMaxPlots; ++q) {
            if (q == p || !m_plots[q].dataSet || m_plots[q].dataSet->m_id != ds->m_links[li])
                continue;
            if (q >= m_plotCount && q != p) continue;
            m_plots[p].AddLink(q, p);
            m_plots[q].AddLink(p, q);
            for (int i = 0; i < m_plots[q].linkCount; ++i) {
                const int r = m_plots[q].links[i];
                if (r < 0 || r >= kMaxPlots || r == p) continue;
                m_plots[r].AddLink(p, r);
                m_plots[p].AddLink(r, p);
            }
        }
}

// Links only the first plot showing ds, and only to plots named directly in its links, not to the
// plots those share a scale with.
void CGraphView::LinkRelatedPlots(const CDataTreeBrench* ds) {
    if (!ds) return;
    int p = -1;
    for (int i = 0; i < m_plotCount && p < 0; ++i)
        if (m_plots[i].dataSet == ds) p = i;
    if (p < 0) return;
    for (int li = 0; li < ds->m_linkCount && li < CDataTreeBrench::kMaxLinks; ++li)
        for (int q = 0; q < m_plotCount; ++q)
            if (m_plots[q].dataSet && m_plots[q].dataSet->m_id == ds->m_links[li]) {
                m_plots[p].AddLink(q, p);
                m_plots[q].AddLink(p, q);
            }
}

// ---- plotting ----

void CGraphView::PlotAllData(int p) {
    if (p < 0 || p >= m_plotCount) return;
    PlotRecordStruct& r = m_plots[p];
    // The axis colour is set even when the set turns out to be an experiment or has no points.
    SetupYAxis(p + 2, r.colour);
    CDataTreeBrench* ds = r.dataSet;
    if (!ds || ds->IsExperiment()) return;
    r.pointsShown = ds->GetYCount();
    if (r.pointsShown == 0) return;
    SetDataSetShown(ds, TRUE);
    CDispatchDriver axis = AxisItem(p + 2);
    axis.SetString(DISPID_CAPTION, AxisCaption(ds));
    axis.SetString(11, YFormat(r.decimals));

    CDispatchDriver xAxis = AxisItem(1);
    size_t n = static_cast<size_t>(r.pointsShown);
    const double* xs = ds->m_x->data();
    size_t xCount = ds->m_x->size();
    const CDataTreeBrench* xSet = m_yVsX ? m_xAxis.dataSet : nullptr;
    // Time labels need a nonzero rate code and no bar graph; otherwise the X axis counts samples.
    if (!m_yVsX) {
        const RateInfoStruct ri = RateInfo(ds->m_rateCode);
        m_xAxis.timeFormat = ri.timeUnit;
        m_xAxis.decimals = 2;
        m_xAxis.labelValue = 0;
        if (ds->m_rateCode != 0 && !m_barGraph) {
            m_xLabelFormat = FormatTimeAxis(ds->m_startTime, ri.intervalSeconds, ri.unitInterval,
                                            ri.timeUnit, TRUE, 0, 0, 0);
            m_xAxis.axisName = "Time";
            xAxis.SetString(DISPID_CAPTION, "Time" + GetTimeUnitCaption(ri.timeUnit));
        } else {
            m_xLabelFormat = kSampleLabelFormat;
            m_xAxis.axisName = "Samples";
            xAxis.SetString(DISPID_CAPTION, "Samples");
        }
    } else {
        // Paired by sample number: a point the X set has no value for is a gap, not the end.
        if (!xSet || xSet->IsExperiment() || xSet->m_y->empty()) return;
    }
    // n is the shortest of the Y count and both arrays: 100 Y values with 98 X values gives 98
    // points.
    n = std::min({n, xCount, ds->m_y->size()});
    if (m_barGraph) xAxis.SetDouble(9031, graph_axis::BarWidth(xs, n));

    // Sample numbers go through SampleSlice, so plots of one import share a single X array.
    const VARIANT args[2] = {xSet ? BuildXValueArray(xSet, ds, 0, n) : SampleSlice(xs, 0, n),
                             Slice(ds->m_y->data(), 0, n)};
    CDispatchDriver plot = PlotItem(p);
    plot.InvokeMethod(kPlotData, args);
    plot.SetDouble(kPlotBreakStep, m_barGraph ? 0 : kMissingSampleStep);
    if (xSet) WriteBreakKeys(plot, ds, 0, n);
    // Recorded so WritePlotPoints can append after these n points instead of rewriting them.
    m_written[p] = {ds, xSet, static_cast<LONG>(n)};
    plot.SetLong(14, static_cast<LONG>(r.colour));
    SetupYAxis(p + 2, r.colour);
    // The X axis is rescaled only when its range is automatic and not exactly two cursors are set.
    if (m_cursorCount != 2 && m_xAxis.yAutoscale) ApplyAxisScales(static_cast<LONG>(n), FALSE, p);
    // The axis is rescaled before ApplyYAxisSettings, which can then fix a range.
    if (r.yAutoscale) ScaleAxisToData(p + 2, 0, 0, 0);
    ApplyYAxisSettings(p);
    ApplyPlotStyle(p);
    ApplyXAxisSettings();
    SetDataSetShown(ds, TRUE);
    if (m_barGraph) LayoutBars();
    UpdateAxisCaptions(p);
    SetReadout({ReadoutStruct::kComment, ds, ds->m_id});
    PlaceAnnotations();
}

// Only plots whose channel is below n, and whose set is empty or among sets, are restyled for the
// run; the X axis then follows m_xAxis.channel: a set index in range makes the graph Y versus X,
// 99 only recolours the axis, and anything else gives time or sample labels from plot 0's rate.
void CGraphView::PlotRecordingData(CDataTreeBrench* const* sets, int n) {
    if (m_plotCount < 1) return;
    AxisItem(1).SetString(11, "");
    m_xLabelFormat.Empty();
    // Launch plots keep the look the launch file gave them.
    const bool keep = m_doc && (m_doc->m_keepLineSettings || m_doc->m_launchPlots);
    for (int p = 0; p < m_plotCount; ++p) {
        PlotRecordStruct& r = m_plots[p];
        // A set shown from the data map holds its origin code for a channel: a run's plot is one
        // of the run's sets.
        if (r.channel >= n ||
            (r.dataSet && (!sets || std::find(sets, sets + n, r.dataSet) == sets + n)))
            continue;
        r.channel = 88;
        CDataTreeBrench* ds = r.dataSet;
        if (ds) AxisItem(p + 2).SetString(DISPID_CAPTION, AxisCaption(ds));
        // Without a kept look, the colour is the sensor's own, from its model, input kind and
        // derived flag.
        if (!keep && ds) {
            r.colour =
                GetSensorColour(ds->m_modelCode, static_cast<BYTE>(ds->m_inputKind), ds->m_derived);
            ApplyMarkerStyle(p);
        }
        PlotItem(p).SetLong(14, static_cast<LONG>(r.colour));
        SetupYAxis(p + 2, r.colour);
        ApplyPlotStyle(p);
        ApplyYAxisSettings(p);
        AxisItem(p + 2).SetString(11, YFormat(r.decimals));
        UpdateAxisCaptions(p);
    }
    // Reset before m_xAxis.channel is read; with the document's axis hold, only the X data set is
    // reset.
    ResetXAxisSettings();
    const int c = m_xAxis.channel;
    CDispatchDriver xAxis = AxisItem(1);
    const COLORREF xColour = LineRow(8).lineColor;
    if (c >= 0 && c < n && sets && sets[c]) {
        m_yVsX = 1;
        m_xAxis.dataSet = sets[c];
        xAxis.SetString(DISPID_CAPTION, sets[c]->m_name);
        xAxis.SetString(11, YFormat(m_xAxis.decimals));
    } else if (c == 99) {
        SetupYAxis(1, xColour);
    } else {
        m_yVsX = 0;
        m_xAxis.dataSet = nullptr;
        const CDataTreeBrench* first = m_plots[0].dataSet;
        const WORD rate = first ? first->m_rateCode : 0;
        m_xAxis.axisName = rate == 0 ? "Samples" : "Time";
        const RateInfoStruct ri = RateInfo(rate);
        m_xAxis.timeFormat = ri.timeUnit;
        m_xAxis.decimals = 2;
        m_xAxis.labelValue = 0;
        xAxis.SetString(DISPID_CAPTION, rate == 0 || m_barGraph
                                            ? CString("Samples")
                                            : "Time" + GetTimeUnitCaption(ri.timeUnit));
        // Labels in the caption's unit: sample numbers would read as seconds at any rate.
        if (rate != 0 && !m_barGraph && first)
            m_xLabelFormat = FormatTimeAxis(first->m_startTime, ri.intervalSeconds, ri.unitInterval,
                                            ri.timeUnit, TRUE, 0, 0, 0);
        else if (first)
            m_xLabelFormat = kSampleLabelFormat;
        SetupYAxis(1, xColour);
    }
    ApplyXAxisSettings();
}

// Only the first plot showing oldSet is replaced. Its written record is cleared so the next write
// to it is a full one.
void CGraphView::ReplacePlotDataSet(CDataTreeBrench* oldSet, CDataTreeBrench* newSet) {
    for (int p = 0; p < m_plotCount; ++p)
        if (m_plots[p].dataSet == oldSet) {
            m_plots[p].dataSet = newSet;
            m_written[p] = Written();
            PlotAllData(p);
            return;
        }
}

void CGraphView::ResetRecord(int i) {
    PlotRecordStruct& r = m_plots[i];
    // The old set is marked hidden in the data map before the record forgets it.
    if (r.dataSet) SetDataSetShown(r.dataSet, FALSE);
    const WORD channel = r.channel;
    r = PlotRecordStruct();
    r.TakeLineRow(LineRow(i));
    r.grid = i == 0;
    // A channel that reads as negative is no channel.
    r.channel = static_cast<SHORT>(channel) < 0 ? PlotRecordStruct::kNoChannel : channel;
}

void CGraphView::ForgetWritten() {
    for (Written& w : m_written)
        w = Written();
}

void CGraphView::ClearControl() {
    // Written records are forgotten because the control's data is gone; otherwise later writes
    // would append to empty plots.
    m_graph.ClearData();
    m_graph.GetPlots().InvokeMethod(259);
    ForgetWritten();
    CDispatchDriver axes = m_graph.GetAxes();
    // Axes are removed from the last down to 3, so the lower indices still to be removed stay
    // valid; axes 1 and 2 remain.
    for (LONG a = axes.Count(); a >= 3; --a) {
        const VARIANT index = VarI4(a);
        axes.InvokeMethod(257, {&index, 1});
    }
    PutAxisRange(1, 0, 10);
    m_xAxis.yAutoscale = 1;
    AxisItem(1).SetString(DISPID_CAPTION, "");
    AxisItem(2).SetString(DISPID_CAPTION, "");
    // The two axes stay with no plot on them: they go back to the look of a new graph, not that
    // of the last plot's time labels, scale, colour and unit.
    m_xLabelFormat.Empty();
    AxisItem(1).SetString(11, "");
    PutAxisRange(2, 0, 10);
    AxisItem(2).SetString(11, "");
    SetupYAxis(2, 0);
    m_rightAxis = 3;
}

void CGraphView::RefreshGraph(BOOL clearAll) {
    m_graphState = 4;
    SetPlayEnabled(FALSE);
    SetPauseEnabled(FALSE);
    if (m_currentGraph) m_currentGraph->m_shown = 0;
    m_currentGraph = nullptr;
    HideCursors();
    for (PlotRecordStruct& r : m_plots)
        if (r.dataSet && r.channel != 66) SetDataSetShown(r.dataSet, FALSE);
    m_playbackMode = 0;
    if (m_doc)
        m_doc->m_graphList.ClearShownFlags([this](DWORD item) {
            if (m_doc->m_dataTreeView) m_doc->m_dataTreeView->SetGraphCheckState(item, 1);
        });

    // clearAll resets every record; otherwise only the records above the count, which hold no
    // plot.
    int start = clearAll ? 0 : m_plotCount;
    start = std::clamp(start, 0, kMaxPlots);
    // Records marked to stay move to the front of the free ones, so every record below the
    // count keeps a data set.
    std::vector<PlotRecordStruct> kept;
    // Records with channel 66 survive, renumbered 77 and moved down. Example: with clearAll and
    // record 2 marked 66, it becomes record 0 and the count is 1.
    for (int i = start; i < kMaxPlots; ++i)
        if (m_plots[i].dataSet && m_plots[i].channel == 66) {
            kept.push_back(m_plots[i]);
            kept.back().channel = 77;
            // Cleared before ResetRecord, which would otherwise mark the kept set hidden.
            m_plots[i].dataSet = nullptr;
        }
    for (int i = start; i < kMaxPlots; ++i)
        ResetRecord(i);
    for (const PlotRecordStruct& r : kept)
        m_plots[start++] = r;
    m_plotCount = static_cast<SHORT>(start);

    // The control is cleared only when no plot stays on it.
    if (m_plotCount == 0) ClearControl();

    if (m_frame) m_frame->m_readoutText.Empty();
    EnableGraphCommands(FALSE);
    SetReadout({});
}

void CGraphView::SetTimerOrReport(UINT_PTR id, UINT period, BYTE& running) {
    // A timer already running is left as it is.
    if (running) return;
    if (SetTimer(id, period)) {
        running = 1;
        return;
    }
    // Posted: a start may come from inside another timer's handler, which must not run a modal
    // loop. The flag stays clear, so the next start tries again.
    qCWarning(lcGraph) << "timer" << id << "could not be set";
    PostMessage(UM_TIMER_FAILED);
}

void CGraphView::NoteNoRoom(const CDataTreeBrench* ds) {
    // Ids are noted once each, and a single message is posted until TellNoRoom runs.
    if (!ds || std::find(m_noRoom.begin(), m_noRoom.end(), ds->m_id) != m_noRoom.end()) return;
    m_noRoom.push_back(ds->m_id);
    // Posted, the box comes once the command is done, naming all it left off; and never from
    // inside the logger's timer handler that starts a run. Under the box's modal loop the
    // timers keep firing, so a run records on behind it; the status bar would not do, as the
    // logger's progress texts write over it.
    if (!m_noRoomPosted) m_noRoomPosted = PostMessage(UM_NO_ROOM) != FALSE;
    // When posting failed, the flag stays false, so the next set left off tries to post again.
    if (!m_noRoomPosted) qCWarning(lcGraph) << "no room on the graph for" << ds->m_name.GetString();
}

// Example: five names A to E give "A, B, C and 2 more" with the plural sentence; one name gives
// the singular one.
CString CGraphView::NoRoomText(const std::vector<CString>& names) {
    constexpr size_t kNamed = 3;
    CString list;
    for (size_t i = 0; i < names.size() && i < kNamed; ++i)
        list += CString(i ? ", " : "") + names[i];
    if (names.size() > kNamed) list += CString::Formatted(" and %zu more", names.size() - kNamed);
    return CString::Formatted(names.size() == 1
                                  ? "The graph shows %d curves at most: %s is in the data map but "
                                    "not on the graph. Untick a curve there to make room for it."
                                  : "The graph shows %d curves at most: %s are in the data map but "
                                    "not on the graph. Untick curves there to make room for them.",
                              kMaxPlots, list.GetString());
}

void CGraphView::TellNoRoom() {
    // The flag is reset and the list taken before the box opens, so sets left off while it shows
    // start a new round.
    m_noRoomPosted = false;
    std::vector<DWORD> ids;
    ids.swap(m_noRoom);
    if (!m_doc) return;
    std::vector<CString> names;
    for (DWORD id : ids) {
        const CDataTreeBrench* d = m_doc->m_dataList.FindById(id);
        // Taken back with its import, or shown since: nothing to tell of it.
        if (!d || d->IsExperiment() || FindPlotByDataSet(id) >= 0) continue;
        const CString experiment = m_doc->m_dataList.GetExperimentName(id);
        names.push_back("\"" + (experiment.IsEmpty() ? CString() : experiment + " : ") + d->m_name +
                        "\"");
    }
    if (!names.empty()) ShowMessage(NoRoomText(names), 0);
}

LRESULT CGraphView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == UM_NO_ROOM) {
        TellNoRoom();
        return 0;
    }
    if (msg == UM_TIMER_FAILED) {
        ::MessageBox(this, "SetTimer failed", "Error", MB_OK | MB_ICONSTOP);
        return 0;
    }
    if (msg == UM_MISSING_SENSORS) {
        ::MessageBox(this, "Missing external sensors. Please connect sensors according to workbook",
                     "", MB_OK);
        return 0;
    }
    return CFormView::WindowProc(msg, wParam, lParam);
}

void CGraphView::StartScrollTimer() {
    // Cleared so StopScrollTimer rescales X only if a point was written while scrolling.
    m_liveData = 0;
    SetTimerOrReport(kScrollTimer, kScrollPeriod, m_scrollTimerRunning);
}

void CGraphView::StopScrollTimer() {
    // One last write before stopping, so points recorded since the last tick appear.
    if (!m_paused) PlotNewPoints();
    if (m_scrollTimerRunning) {
        KillTimer(kScrollTimer);
        m_scrollTimerRunning = 0;
    }
    if (!m_paused && m_liveData && m_xAxis.yAutoscale) ApplyAxisScales(0, FALSE, 0);
}

// In playback each plot is rewritten on every call, up to the count AdvancePlayback set; otherwise
// a plot is written only when its set has grown.
void CGraphView::PlotNewPoints() {
    for (int p = 0; p < m_plotCount; ++p) {
        PlotRecordStruct& r = m_plots[p];
        if (m_playbackMode) {
            WritePlotPoints(p);
        } else if (r.dataSet && r.dataSet->GetYCount() > r.pointsShown) {
            r.pointsShown = r.dataSet->GetYCount();
            WritePlotPoints(p);
        }
    }
}

// Bar graphs are always written in full and leave no written record. Lines append from the written
// count when the same set and X set were written before and no more than un points were written;
// otherwise the plot is rewritten. Example: 40 written and 55 available appends points 40..54.
void CGraphView::WritePlotPoints(int p) {
    PlotRecordStruct& r = m_plots[p];
    CDataTreeBrench* ds = r.dataSet;
    const LONG n = r.pointsShown;
    if (!ds || ds->IsExperiment() || n <= 0) return;
    m_liveData = 1;
    SetDataSetShown(ds, TRUE);
    const auto un = std::min({static_cast<size_t>(n), ds->m_x->size(), ds->m_y->size()});
    CDispatchDriver plot = PlotItem(p);
    Written& w = m_written[p];

    if (m_barGraph) {
        const VARIANT args[2] = {Slice(ds->m_x->data(), 0, un), Slice(ds->m_y->data(), 0, un)};
        plot.InvokeMethod(kPlotData, args);
        AxisItem(1).SetDouble(9031, graph_axis::BarWidth(ds->m_x->data(), un));
        w = Written();
    } else {
        const double* xs = ds->m_x->data();
        const CDataTreeBrench* xSet = nullptr;
        if (m_yVsX) {
            xSet = m_xAxis.dataSet;
            // In Y-versus-X mode, with too few X values, nothing is written and the written record
            // stays as it was.
            if (!xSet || xSet->IsExperiment() || xSet->m_y->size() < un) return;
            xs = xSet->m_y->data();
        }
        const auto m = static_cast<size_t>(w.count);
        if (w.dataSet == ds && w.xDataSet == xSet && m <= un) {
            if (m < un) {
                const VARIANT args[2] = {
                    xSet ? BuildXValueArray(xSet, ds, m, un) : Slice(xs, m, un),
                    Slice(ds->m_y->data(), m, un)};
                plot.InvokeMethod(kPlotAppend, args);
                if (xSet) WriteBreakKeys(plot, ds, m, un);
            }
        } else {
            const VARIANT args[2] = {xSet ? BuildXValueArray(xSet, ds, 0, un) : Slice(xs, 0, un),
                                     Slice(ds->m_y->data(), 0, un)};
            plot.InvokeMethod(kPlotData, args);
            plot.SetDouble(kPlotBreakStep, kMissingSampleStep);
            if (xSet) WriteBreakKeys(plot, ds, 0, un);
        }
        w = {ds, xSet, static_cast<LONG>(un)};
    }

    // The X axis is rescaled with n, the requested count, not un.
    if (m_xAxis.yAutoscale) ApplyAxisScales(n, TRUE, p);
    if (r.yAutoscale) ScaleAxisToData(p + 2, r.lastScaled, 0, 0);
    PromoteTimeAxis(n);
}

// Promotion follows plot 0 only; the elapsed time is n * interval, so 600 samples at 0.5 s give
// 300 s. Caption and labels change only when graph_axis reports a new time unit.
void CGraphView::PromoteTimeAxis(LONG n) {
    if (m_plotCount < 1 || !m_plots[0].dataSet) return;
    const CDataTreeBrench* ds = m_plots[0].dataSet;
    const RateInfoStruct ri = RateInfo(ds->m_rateCode);
    const auto promotion =
        graph_axis::PromoteTimeAxis(m_xAxis.timeFormat, n * ri.intervalSeconds, ri.intervalSeconds,
                                    ri.unitInterval, ds->m_startTime);
    if (!promotion) return;
    m_xAxis.timeFormat = promotion->code;
    m_xLabelFormat = promotion->format;
    CDispatchDriver xAxis = AxisItem(1);
    xAxis.SetString(DISPID_CAPTION, "Time" + GetTimeUnitCaption(promotion->code));
    xAxis.SetString(11, m_xLabelFormat);
}

void CGraphView::ResetXAxisSettings() {
    // The X data set survives when the X channel is 99; with the document's axis hold, the scale,
    // labels and grid are kept.
    if (m_xAxis.channel != 99) m_xAxis.dataSet = nullptr;
    if (m_doc && m_doc->m_axisHold) return;
    m_xAxis.yAutoscale = 1;
    m_xAxis.yMin = 9999999.0;
    m_xAxis.yMax = -99999999.0;
    m_xAxis.decimals = 2;
    m_xAxis.axisName.Empty();
    m_xAxis.labelValue = 0;
    m_xAxis.grid = 1;
    m_xLabelFormat.Empty();
}

void CGraphView::SetDataSetShown(CDataTreeBrench* ds, BOOL shown) {
    if (!ds) return;
    const BYTE want = shown ? 1 : 0;
    // Nothing is sent to the data map when the flag already matches.
    if (ds->m_shown == want) return;
    int image = m_doc ? m_doc->m_dataList.SetChecked(ds->m_id, want) : 0;
    // When the list knows the id, its returned image is used and the flag is not set here;
    // otherwise the flag is set directly, with image 2 for shown and 1 for hidden.
    if (image == 0) {  // not in the document's list
        ds->m_shown = want;
        image = want ? 2 : 1;
    }
    if (m_doc && m_doc->m_dataTreeView) m_doc->m_dataTreeView->SetCheckState(ds->m_id, image);
}

// ---- playback ----

void CGraphView::OnTimer(UINT_PTR id) {
    if (id == kScrollTimer) {
        PlotNewPoints();
    } else if (id == kPlaybackTimer) {
        // Each tick moves the replay on by one tick's worth of points.
        m_playbackPosition += m_pointsPerTick;
        AdvancePlayback();
    }
    CFormView::OnTimer(id);
}

void CGraphView::SetPlaybackMode(BOOL on) {
    m_playbackMode = on ? 1 : 0;
    // Every record, in use or not, starts the replay with nothing shown.
    if (on)
        for (PlotRecordStruct& r : m_plots)
            r.pointsShown = 0;
}

BOOL CGraphView::StartPlayback() {
    if (m_plotCount < 1) return FALSE;
    m_playbackFinished = 0;
    // The pace comes from plot 0's rate code.
    const WORD rate = m_plots[0].dataSet ? m_plots[0].dataSet->m_rateCode : 0;
    const graph_axis::PlaybackRate pace = graph_axis::PlaybackRateFor(rate);
    m_playbackPeriod = pace.periodMs;
    m_pointsPerTick = pace.pointsPerTick;
    SetPlaybackMode(TRUE);
    // The first call shows one tick's worth at once rather than an empty graph.
    m_playbackPosition = m_pointsPerTick;
    AdvancePlayback();
    PlotNewPoints();
    SetTimerOrReport(kPlaybackTimer, m_playbackPeriod, m_playbackTimerRunning);
    SetStopEnabled(TRUE);
    return TRUE;
}

// A plot shows every point whose X value lies below the replay position: at position 20 with X
// values 0, 1, 2, … it shows 20 points. `left` counts plots that had points to show before this
// step, so the replay ends on the tick after the last points appear.
void CGraphView::AdvancePlayback() {
    bool left = false;
    for (int p = 0; p < m_plotCount; ++p) {
        PlotRecordStruct& r = m_plots[p];
        const CDataTreeBrench* ds = r.dataSet;
        if (!ds || ds->IsExperiment()) continue;
        const LONG n = std::min(ds->GetYCount(), ds->GetXCount());
        if (r.pointsShown >= n) continue;
        left = true;
        while (r.pointsShown < n &&
               ds->m_x->data()[r.pointsShown] < static_cast<double>(m_playbackPosition))
            ++r.pointsShown;
    }
    PlotNewPoints();
    if (!left) {
        SetPlaybackMode(FALSE);
        // A playing video ends the replay itself, when it stops.
        if (!VideoPlaying()) OnPlaybackStop();
    }
}

void CGraphView::SyncToVideoPosition(LONG position) {
    // The video's position replaces the timer's, so the graph shows what the frame shows.
    m_playbackPosition = position;
    AdvancePlayback();
    PlotNewPoints();
}

void CGraphView::EndPlayback() {
    // Every sample is shown at the end, the last one too.
    for (int p = 0; p < m_plotCount; ++p) {
        PlotRecordStruct& r = m_plots[p];
        if (!r.dataSet) continue;
        r.pointsShown = r.dataSet->GetYCount();
        WritePlotPoints(p);
    }
    // X is rescaled unless the graph is Y versus X with a fixed X range.
    if (!(m_yVsX && !m_xAxis.yAutoscale)) ApplyAxisScales(0, FALSE, 0);
    StopPlaybackTimer();
    m_playbackFinished = 1;
}

void CGraphView::StartPlaybackTimer() {
    m_playbackFinished = 0;
    SetTimerOrReport(kPlaybackTimer, m_playbackPeriod, m_playbackTimerRunning);
}

void CGraphView::StopPlaybackTimer() {
    if (!m_playbackTimerRunning) return;
    KillTimer(kPlaybackTimer);
    m_playbackTimerRunning = 0;
}

void CGraphView::ClearGraphPlots() {
    m_graph.ClearData();
    // The written records go with the data, so the next write to each plot is a full one.
    ForgetWritten();
}

void CGraphView::SetStopEnabled(BOOL on) {
    if (CMainFrame* f = MainFrame()) f->SetCommandEnabled(ID_PLAYBACK_STOP, on);
}
void CGraphView::SetPlayEnabled(BOOL on) {
    if (CMainFrame* f = MainFrame()) f->SetCommandEnabled(ID_PLAYBACK_PLAY, on);
}
void CGraphView::SetRecordEnabled(BOOL on) {
    if (CMainFrame* f = MainFrame()) f->SetCommandEnabled(ID_PLAYBACK_RECORD, on);
}
void CGraphView::SetPauseEnabled(BOOL on) {
    if (CMainFrame* f = MainFrame()) f->SetCommandEnabled(ID_PLAYBACK_PAUSE, on);
}

CString CGraphView::GetTimeUnitCaption(int code) {
    return graph_axis::GetTimeUnitCaption(code);
}

CString CGraphView::FormatTimeAxis(const CPreciseDateTime& start, double intervalSeconds,
                                   double intervalUnits, int timeMode, BOOL axisFormat,
                                   int valueMode, LONG first, LONG second) {
    // TRUE gives the axis label format; FALSE gives value text, with valueMode, first and second
    // passed through.
    if (axisFormat)
        return graph_axis::TimeAxisLabelFormat(start, intervalSeconds, intervalUnits, timeMode);
    return graph_axis::TimeValueText(start, intervalSeconds, intervalUnits, timeMode, valueMode,
                                     first, second);
}

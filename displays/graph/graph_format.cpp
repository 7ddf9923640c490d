/*
 * Builds the two-page "Format graph" sheet, with a Scale page and a Lines page, and applies what
 * it edits to a graph view. Each page copies the view's state into a vector of records when its
 * dialog opens: entry 0 stands for the X axis and entry p+1 for plot p, in the same order as the
 * items of the "Select plot" combo. Handlers edit only these copies, and each page's OnOK writes
 * them back to the view, its saved and format records and the settings. For a time X axis, the
 * Scale page keeps limits as sample numbers and shows them either as scaled numbers or as dates
 * read from pickers. OpenFormatSheet must give both pages the view before the sheet runs modally.
 */
#include "displays/graph/graph_format.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "RES/dialogs/graph_format.h"
#include "RES/plot_style_bitmaps.h"
#include "app/varnel_doc.h"
#include "displays/graph/graph_view.h"
#include "displays/sensor_properties_dialog.h"
#include "logger/data_tree.h"
#include "logger/helpers.h"
#include "logger/settings.h"
#include "platform/base/log.h"
#include "platform/gdi/objects.h"
#include "platform/ui/color_dialog.h"
#include "platform/ui/date_time_ctrl.h"

namespace {

// Entry 0 is named "X : " plus the X data set's name only when the view plots Y against X and has
// that set; otherwise it takes the caption of axis item 1. A plot without a data set gets empty
// text.
CString EntryText(const CGraphView& view, int entry) {
    if (entry == 0) {
        const CDataTreeBrench* xs = view.m_yVsX ? view.m_xAxis.dataSet : nullptr;
        if (xs) return "X : " + xs->m_name;
        return view.GetGraph().GetAxes().Item(1).GetString(DISPID_CAPTION);
    }
    const CDataTreeBrench* d = view.m_plots[entry - 1].dataSet;
    return d ? d->m_name : CString();
}

// The units an entry's limits are shown in: those its axis reads in.
ValueUnits EntryUnits(const CGraphView& view, int entry) {
    if (entry == 0) return view.XSetUnits();
    return view.PlotUnits(entry - 1);
}

}  // namespace

// ---- Scale ----

BEGIN_MESSAGE_MAP(CGraphFormatScales, CPropertyPage)
ON_CBN_SELCHANGE(IDC_FORMAT_ENTRIES, OnSelectEntry)
ON_BN_CLICKED(IDC_FORMAT_AUTOSCALE, OnAutoScale)
ON_EN_KILLFOCUS(IDC_FORMAT_MIN, OnMinimumDone)
ON_EN_KILLFOCUS(IDC_FORMAT_MAX, OnMaximumDone)
ON_BN_CLICKED(IDC_FORMAT_LOGARITHMIC, OnLogarithmic)
ON_BN_CLICKED(IDC_FORMAT_GRID, OnGridLines)
END_MESSAGE_MAP()

CGraphFormatScales::CGraphFormatScales() : CPropertyPage(FormatScaleTemplate()) {}

BOOL CGraphFormatScales::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    SetDlgItemText(IDC_FORMAT_SELECT_LABEL, "Select plot :");
    SetDlgItemText(IDC_FORMAT_AUTOSCALE, "Auto scale");
    SetDlgItemText(IDC_FORMAT_MIN_LABEL, "Min :");
    SetDlgItemText(IDC_FORMAT_MAX_LABEL, "Max :");
    SetDlgItemText(IDC_FORMAT_LOGARITHMIC, "Logarithmic scale");
    SetDlgItemText(IDC_FORMAT_GRID, "Grid lines");
    LoadEntries();
    return TRUE;
}

// Record index matches combo index, so the page's handlers can use the combo selection to index
// m_records. Plot p reads its limits and flags from axis item p+2, because item 1 is the X axis.
void CGraphFormatScales::LoadEntries() {
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_FORMAT_ENTRIES));
    if (!combo || !m_view) return;
    combo->ResetContent();
    m_records.clear();
    const CGraphView& v = *m_view;
    GraphScaleInfoStruct x;
    x.autoScale = v.m_xAxis.yAutoscale ? TRUE : FALSE;
    // The half bar width is added here and taken off again in OnOK, so the user edits the X limits
    // without that margin.
    x.minimum = v.GetAxisMinimum(1) + v.BarHalfWidth();
    x.maximum = v.GetAxisMaximum(1);
    x.timeCode = v.m_xAxis.timeFormat;
    const CDispatchDriver xAxis = v.GetGraph().GetAxes().Item(1);
    x.gridLines = xAxis.GetObject(10).GetBool(13) ? TRUE : FALSE;
    x.logarithmic = xAxis.GetBool(1) ? TRUE : FALSE;
    // Picker times are worked out from the first plot's data set: its start, its sample interval
    // and its last X value. With no plots or no data set, the earlier values stay.
    if (const CDataTreeBrench* first = v.m_plotCount > 0 ? v.m_plots[0].dataSet : nullptr) {
        m_start = first->m_startTime;
        m_intervalSeconds = RateInfo(first->m_rateCode).intervalSeconds;
        m_lastSample = first->GetXCount() > 0 ? static_cast<LONG>(first->m_x->back()) : 0;
    }
    combo->AddString(EntryText(v, 0));
    m_records.push_back(x);
    for (int p = 0; p < v.m_plotCount; ++p) {
        GraphScaleInfoStruct r;
        const PlotRecordStruct& plot = v.m_plots[p];
        r.autoScale = plot.yAutoscale ? TRUE : FALSE;
        r.minimum = v.GetAxisMinimum(p + 2);
        r.maximum = v.GetAxisMaximum(p + 2);
        const CDispatchDriver axis = v.GetGraph().GetAxes().Item(p + 2);
        r.gridLines = axis.GetObject(10).GetBool(13) ? TRUE : FALSE;
        r.logarithmic = axis.GetBool(1) ? TRUE : FALSE;
        r.timeCode = plot.labelValue;
        r.linkCount = plot.linkCount;
        // At most 8 links are copied. Each is stored plus one, which turns a plot index into the
        // record index of that plot.
        for (int i = 0; i < plot.linkCount && i < 8; ++i)
            r.links[i] = static_cast<SHORT>(plot.links[i] + 1);
        combo->AddString(EntryText(v, p + 1));
        m_records.push_back(r);
    }
    // An initial selection out of range, for example -1 or one past the last plot, falls back to
    // the X entry.
    const int entry =
        m_selected >= 0 && m_selected < static_cast<int>(m_records.size()) ? m_selected : 0;
    combo->SetCurSel(entry);
    ShowEntry(entry);
}

// On a time X axis the records hold sample numbers. With unitInterval 2 and factor 60, sample 10
// is shown as 1200. Every other entry is converted by its axis's own units.
double CGraphFormatScales::ToDisplay(int entry, double v) const {
    if (entry == 0 && !m_view->m_yVsX && m_view->m_xAxis.axisName == "Time" &&
        m_view->m_plots[0].dataSet) {
        const RateInfoStruct ri = RateInfo(m_view->m_plots[0].dataSet->m_rateCode);
        const double factor = RateUnitFactor(ri.timeUnit, m_view->m_xAxis.timeFormat);
        // A unit the factor table lacks: the limits are sample numbers.
        return factor != 0 ? v * ri.unitInterval * factor : v;
    }
    return EntryUnits(*m_view, entry).Shown(v);
}

// This is the inverse of ToDisplay. With unitInterval 2 and factor 60, a typed 1200 becomes 1200 /
// 120 = sample 10. A zero factor leaves the value as it was, just as ToDisplay does.
double CGraphFormatScales::FromDisplay(int entry, double v) const {
    if (entry == 0 && !m_view->m_yVsX && m_view->m_xAxis.axisName == "Time" &&
        m_view->m_plots[0].dataSet) {
        const RateInfoStruct ri = RateInfo(m_view->m_plots[0].dataSet->m_rateCode);
        const double factor = RateUnitFactor(ri.timeUnit, m_view->m_xAxis.timeFormat);
        const double per = ri.unitInterval * factor;
        return per != 0 ? v / per : v;
    }
    return EntryUnits(*m_view, entry).Held(v);
}

void CGraphFormatScales::ShowEntry(int entry) {
    if (entry < 0 || entry >= static_cast<int>(m_records.size())) return;
    // m_shown names the entry whose controls are on screen. TakeLimit, OnAutoScale, OnLogarithmic
    // and OnGridLines all write into this record.
    m_shown = entry;
    const GraphScaleInfoStruct& r = m_records[static_cast<size_t>(entry)];
    CheckDlgButton(IDC_FORMAT_AUTOSCALE, r.autoScale ? 1 : 0);
    CheckDlgButton(IDC_FORMAT_LOGARITHMIC, r.logarithmic ? 1 : 0);
    CheckDlgButton(IDC_FORMAT_GRID, r.gridLines ? 1 : 0);
    const bool pickers = UsesPickers(entry);
    // An entry shows either the numeric edits or the date/time pickers, never both. Either set is
    // disabled while auto scale is on.
    for (UINT id : {IDC_FORMAT_MIN, IDC_FORMAT_MAX})
        if (CWnd* edit = GetDlgItem(id)) {
            edit->EnableWindow(!r.autoScale);
            edit->ShowWindow(pickers ? SW_HIDE : SW_SHOW);
        }
    for (UINT id :
         {IDC_FORMAT_MIN_DATE, IDC_FORMAT_MIN_TIME, IDC_FORMAT_MAX_DATE, IDC_FORMAT_MAX_TIME})
        if (CWnd* picker = GetDlgItem(id)) {
            picker->EnableWindow(!r.autoScale);
            picker->ShowWindow(pickers ? SW_SHOW : SW_HIDE);
        }
    if (pickers) ShowPickers(r);
    // The edits are filled even while hidden. TakeLimit compares their text against this same
    // "%.2f" form.
    SetDlgItemText(IDC_FORMAT_MIN, CString::Formatted("%.2f", ToDisplay(entry, r.minimum)));
    SetDlgItemText(IDC_FORMAT_MAX, CString::Formatted("%.2f", ToDisplay(entry, r.maximum)));
}

void CGraphFormatScales::OnSelectEntry() {
    // Leaving an entry commits its limits, as the edits losing the focus would.
    TakeLimit(IDC_FORMAT_MIN, false);
    TakeLimit(IDC_FORMAT_MAX, true);
    // TakeLimit above still works on the old m_shown, because ShowEntry is called only after it,
    // so the limits go into the entry being left.
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_FORMAT_ENTRIES));
    if (combo) ShowEntry(combo->GetCurSel());
}

void CGraphFormatScales::OnAutoScale() {
    if (m_shown < 0) return;
    const BOOL on = IsDlgButtonChecked(IDC_FORMAT_AUTOSCALE) ? TRUE : FALSE;
    GraphScaleInfoStruct& r = m_records[static_cast<size_t>(m_shown)];
    r.autoScale = on;
    for (UINT id : {IDC_FORMAT_MIN, IDC_FORMAT_MAX, IDC_FORMAT_MIN_DATE, IDC_FORMAT_MIN_TIME,
                    IDC_FORMAT_MAX_DATE, IDC_FORMAT_MAX_TIME})
        if (CWnd* edit = GetDlgItem(id)) edit->EnableWindow(!on);
    // Linked entries follow the auto scale state. A link of 0 or one past the records is skipped,
    // so a link never reaches the X entry.
    for (int i = 0; i < r.linkCount && i < 8; ++i)
        if (r.links[i] > 0 && r.links[i] < static_cast<int>(m_records.size()))
            m_records[static_cast<size_t>(r.links[i])].autoScale = on;
}

void CGraphFormatScales::TakeLimit(UINT editId, bool maximum) {
    // A picker entry is not read here; OnOK reads the pickers directly.
    if (m_shown < 0 || UsesPickers(m_shown)) return;
    const CString text = GetDlgItemText(editId);
    double parsed = 0;
    if (!CSensorPropertiesDialog::ParseNumber(text, parsed)) {
        // Not a number: the limit stays, and shows again.
        const GraphScaleInfoStruct& r = m_records[static_cast<size_t>(m_shown)];
        SetDlgItemText(editId, CString::Formatted(
                                   "%.2f", ToDisplay(m_shown, maximum ? r.maximum : r.minimum)));
        return;
    }
    const double value = FromDisplay(m_shown, parsed);
    GraphScaleInfoStruct& r = m_records[static_cast<size_t>(m_shown)];
    const double before = maximum ? r.maximum : r.minimum;
    // This check stops a two-decimal rounding from overwriting a precise limit. A minimum of
    // 0.123456 shows as "0.12", so focus leaving the edit unchanged must not store 0.12.
    if (value == before || CString::Formatted("%.2f", ToDisplay(m_shown, before)) == text) return;
    (maximum ? r.maximum : r.minimum) = value;
    for (int i = 0; i < r.linkCount && i < 8; ++i)
        if (r.links[i] > 0 && r.links[i] < static_cast<int>(m_records.size())) {
            GraphScaleInfoStruct& linked = m_records[static_cast<size_t>(r.links[i])];
            // Each entry keeps its limits in its own plot's values, read alike.
            (maximum ? linked.maximum : linked.minimum) = FromDisplay(r.links[i], parsed);
            // A typed limit switches auto scale off on linked entries. The shown entry's own flag
            // is left alone, since its edits can be typed in only while auto scale is off.
            linked.autoScale = FALSE;
        }
}

void CGraphFormatScales::OnMinimumDone() {
    TakeLimit(IDC_FORMAT_MIN, false);
}

void CGraphFormatScales::OnMaximumDone() {
    TakeLimit(IDC_FORMAT_MAX, true);
}

void CGraphFormatScales::OnLogarithmic() {
    if (m_shown >= 0)
        m_records[static_cast<size_t>(m_shown)].logarithmic =
            IsDlgButtonChecked(IDC_FORMAT_LOGARITHMIC) ? TRUE : FALSE;
}

void CGraphFormatScales::OnGridLines() {
    if (m_shown >= 0)
        m_records[static_cast<size_t>(m_shown)].gridLines =
            IsDlgButtonChecked(IDC_FORMAT_GRID) ? TRUE : FALSE;
}

// Only the X entry on a time axis can use pickers, and only when it is not plotted against another
// set. Its time code must lie from 4 through 6.
bool CGraphFormatScales::UsesPickers(int entry) const {
    if (entry != 0 || !m_view || m_view->m_yVsX || m_records.empty()) return false;
    const WORD code = m_records[0].timeCode;
    return code >= 4 && code <= 6;
}

CPreciseDateTime CGraphFormatScales::SampleTime(double sample) const {
    // A limit far outside any recording (or none at all) is shown at the recording's ends.
    double seconds = sample * m_intervalSeconds;
    if (!std::isfinite(seconds)) seconds = 0;
    // Clamping keeps the seconds within int range for the cast below. The cast truncates toward
    // zero, so with a 0.5 s interval, sample 101 gives 50 s after m_start.
    seconds = std::clamp(seconds, -2.0e9, 2.0e9);
    return m_start + CPreciseTimeSpan(0, 0, 0, static_cast<int>(seconds));
}

// Both controls of a pair get the same full time. If the time cannot be converted to SYSTEMTIME,
// the pair keeps what it showed before.
void CGraphFormatScales::ShowPickers(const GraphScaleInfoStruct& r) {
    const auto put = [&](UINT dateId, UINT timeId, double sample) {
        SYSTEMTIME t{};
        if (!SampleTime(sample).GetAsSystemTime(t)) return;
        for (UINT id : {dateId, timeId})
            if (auto* picker = dynamic_cast<CDateTimeCtrl*>(GetDlgItem(static_cast<int>(id))))
                picker->SetTime(&t);
    };
    put(IDC_FORMAT_MIN_DATE, IDC_FORMAT_MIN_TIME, r.minimum);
    put(IDC_FORMAT_MAX_DATE, IDC_FORMAT_MAX_TIME, r.maximum);
}

// The date comes from the date control and the clock time from the time control. A missing or
// invalid control gives m_start.
CPreciseDateTime CGraphFormatScales::ReadPickers(bool maximum) {
    SYSTEMTIME date{}, time{};
    auto* d = dynamic_cast<CDateTimeCtrl*>(
        GetDlgItem(static_cast<int>(maximum ? IDC_FORMAT_MAX_DATE : IDC_FORMAT_MIN_DATE)));
    auto* t = dynamic_cast<CDateTimeCtrl*>(
        GetDlgItem(static_cast<int>(maximum ? IDC_FORMAT_MAX_TIME : IDC_FORMAT_MIN_TIME)));
    if (!d || !t || d->GetTime(&date) != GDT_VALID || t->GetTime(&time) != GDT_VALID)
        return m_start;
    CPreciseDateTime at(date.wYear, date.wMonth, date.wDay, time.wHour, time.wMinute, time.wSecond);
    // The result is clamped to the times of sample 0 and the last sample, so a picked date before
    // or after the recording becomes its first or last sample time.
    const CPreciseDateTime first = SampleTime(0), last = SampleTime(m_lastSample);
    if ((at - first).GetTicks() < 0) at = first;
    if ((at - last).GetTicks() > 0) at = last;
    return at;
}

void CGraphFormatScales::ClampPickers() {
    // Each pair shows what it stands for once kept within the recording.
    for (bool maximum : {false, true}) {
        SYSTEMTIME t{};
        if (!ReadPickers(maximum).GetAsSystemTime(t)) continue;
        // Named arrays: a list chosen by ?: would outlive the array behind it.
        static constexpr UINT kMinIds[] = {IDC_FORMAT_MIN_DATE, IDC_FORMAT_MIN_TIME};
        static constexpr UINT kMaxIds[] = {IDC_FORMAT_MAX_DATE, IDC_FORMAT_MAX_TIME};
        for (UINT id : maximum ? kMaxIds : kMinIds)
            if (auto* picker = dynamic_cast<CDateTimeCtrl*>(GetDlgItem(static_cast<int>(id))))
                picker->SetTime(&t);
    }
}

// Every date/time change notification, from any control, is handled here by re-clamping both
// pairs. It returns 0 without reaching the base class.
LRESULT CGraphFormatScales::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY && lParam &&
        reinterpret_cast<const NMHDR*>(lParam)->code == DTN_DATETIMECHANGE) {
        ClampPickers();
        return 0;
    }
    return CPropertyPage::WindowProc(msg, wParam, lParam);
}

void CGraphFormatScales::OnOK() {
    if (!m_view || m_records.empty()) return;
    // An edit that still has the focus when OK is pressed never gets its kill-focus message, so
    // its value is taken here.
    TakeLimit(IDC_FORMAT_MIN, false);
    TakeLimit(IDC_FORMAT_MAX, true);
    CGraphView& v = *m_view;
    if (CVarnelDoc* doc = v.GetDoc()) doc->m_modified = 1;
    // The graph state is raised to at least 2 and never lowered.
    v.m_graphState = std::max<BYTE>(v.m_graphState, 2);
    GraphScaleInfoStruct& x = m_records[0];
    if (UsesPickers(0)) {
        if (m_intervalSeconds > 0) {
            const auto samples = [&](const CPreciseDateTime& t) {
                // Times become whole sample numbers, truncated toward zero. With a 10 s interval,
                // a time 95 s after m_start gives sample 9.
                return static_cast<double>(static_cast<LONGLONG>(
                    static_cast<double>((t - m_start).GetTotalSeconds()) / m_intervalSeconds));
            };
            const CPreciseDateTime lo = ReadPickers(false);
            CPreciseDateTime hi = ReadPickers(true);
            // A maximum not after the minimum gives a day from the minimum.
            if (!((hi - lo).GetTotalSeconds() > 0)) hi = lo + CPreciseTimeSpan(1, 0, 0, 0);
            x.minimum = samples(lo);
            x.maximum = samples(hi);
        } else {
            // With no usable interval, the picker X range falls back to samples 0 to 1.
            x.minimum = 0;
            x.maximum = 1;
        }
    }
    // Auto scale rescales the X axis and sets both the live and the saved flag. A fixed range is
    // stored in the saved X record, with the half bar width that LoadEntries added taken off
    // again.
    if (x.autoScale) {
        v.ApplyAxisScales(0, FALSE, 0);
        v.m_xAxis.yAutoscale = v.m_savedXAxis.yAutoscale = 1;
    } else {
        const double lo = x.minimum - v.BarHalfWidth();
        v.SetAxisRange(1, lo, x.maximum, FALSE, TRUE);
        v.m_savedXAxis.yAutoscale = 0;
        v.m_savedXAxis.yMin = lo;
        v.m_savedXAxis.yMax = x.maximum;
    }
    CDispatchDriver axes = v.GetGraph().GetAxes();
    axes.Item(1).GetObject(10).SetBool(13, x.gridLines != 0);
    axes.Item(1).SetBool(1, x.logarithmic != 0);
    v.m_xAxis.grid = v.m_savedXAxis.grid = x.gridLines ? 1 : 0;
    // The loop stops at whichever is shorter, the plot count or the records, so a plot added after
    // LoadEntries is left unchanged.
    for (int p = 0; p < v.m_plotCount && p + 1 < static_cast<int>(m_records.size()); ++p) {
        const GraphScaleInfoStruct& r = m_records[static_cast<size_t>(p + 1)];
        PlotRecordStruct& format = v.m_format[p];
        if (r.autoScale) {
            v.ScaleAxisToData(p + 2, 0, 0, 0);
            v.m_plots[p].yAutoscale = format.yAutoscale = 1;
        } else {
            v.SetAxisRange(p + 2, r.minimum, r.maximum, FALSE, TRUE);
            format.yAutoscale = 0;
            format.yMin = r.minimum;
            format.yMax = r.maximum;
            // The unit a fixed range was entered in is stored beside it, so the stored range can
            // later be read in that unit.
            v.m_formatUnits[p] = CGraphView::RangeUnitOf(v.m_plots[p].dataSet);
        }
        axes.Item(p + 2).GetObject(10).SetBool(13, r.gridLines != 0);
        axes.Item(p + 2).SetBool(1, r.logarithmic != 0);
        v.m_plots[p].grid = format.grid = r.gridLines ? 1 : 0;
    }
    // The document flag is set only after every axis has been written.
    if (CVarnelDoc* doc = v.GetDoc()) doc->m_formatScaleSettings = TRUE;
}

// ---- Lines ----

namespace {

// kSecondStyle is the line style code for the second item of the style combo. While a plot uses
// it, the weight stays at its first item and is disabled.
constexpr LONG kSecondStyle = 4;

// This returns the combo index of a marker code, or -1 if the code is not among the 8 in
// kMarkerCodes.
int MarkerItem(LONG code) {
    for (int i = 0; i < 8; ++i)
        if (CGraphFormatLines::kMarkerCodes[i] == code) return i;
    return -1;
}

}  // namespace

BEGIN_MESSAGE_MAP(CGraphFormatLines, CPropertyPage)
ON_CBN_SELCHANGE(IDC_FORMAT_ENTRIES, OnSelectEntry)
ON_CBN_SELCHANGE(IDC_FORMAT_LINE_STYLE, OnLineStyle)
ON_CBN_SELCHANGE(IDC_FORMAT_WEIGHT, OnWeight)
ON_CBN_SELCHANGE(IDC_FORMAT_MARKER_STYLE, OnMarkerStyle)
ON_BN_CLICKED(IDC_FORMAT_LINE_VISIBLE, OnLineVisible)
ON_BN_CLICKED(IDC_FORMAT_MARKER_VISIBLE, OnMarkerVisible)
ON_BN_CLICKED(IDC_FORMAT_RESTORE, OnRestoreDefaults)
END_MESSAGE_MAP()

CGraphFormatLines::CGraphFormatLines() : CPropertyPage(FormatLinesTemplate()) {}

// These bindings attach the member controls to their dialog items. ShowColor and the combo reads
// depend on them.
void CGraphFormatLines::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_FORMAT_LINE_COLOR, m_lineColor);
    DDX_Control(dx, IDC_FORMAT_MARKER_COLOR, m_markerColor);
    DDX_Control(dx, IDC_FORMAT_LINE_STYLE, m_lineStyle);
    DDX_Control(dx, IDC_FORMAT_WEIGHT, m_weight);
    DDX_Control(dx, IDC_FORMAT_MARKER_STYLE, m_markerStyle);
    DDX_Control(dx, IDC_FORMAT_LINE_PICKER, m_linePicker);
    DDX_Control(dx, IDC_FORMAT_MARKER_PICKER, m_markerPicker);
}

BOOL CGraphFormatLines::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    SetDlgItemText(IDC_FORMAT_SELECT_LABEL, "Select plot :");
    SetDlgItemText(IDC_FORMAT_LINE_GROUP, "Line :");
    SetDlgItemText(IDC_FORMAT_LINE_VISIBLE, "Visible");
    SetDlgItemText(IDC_FORMAT_LINE_COLOR_LABEL, "Color :");
    SetDlgItemText(IDC_FORMAT_LINE_STYLE_LABEL, "Style :");
    SetDlgItemText(IDC_FORMAT_WEIGHT_LABEL, "Weight :");
    SetDlgItemText(IDC_FORMAT_MARKER_GROUP, "Markers :");
    SetDlgItemText(IDC_FORMAT_MARKER_VISIBLE, "Visible");
    SetDlgItemText(IDC_FORMAT_MARKER_COLOR_LABEL, "Color :");
    SetDlgItemText(IDC_FORMAT_MARKER_STYLE_LABEL, "Style :");
    SetDlgItemText(IDC_FORMAT_RESTORE, "Restore defaults");
    RegisterPlotStyleBitmaps();
    // The item counts given here (2 line styles, 3 weights, 8 markers) match the indexes that
    // ShowEntry, OnLineStyle, OnWeight and OnMarkerStyle use.
    CSensorPropertiesDialog::BuildPictureCombo(m_lineStyle, m_lineStyleImages, IDB_LINE_STYLES, 83,
                                               2);
    CSensorPropertiesDialog::BuildPictureCombo(m_weight, m_weightImages, IDB_LINE_WEIGHTS, 80, 3);
    CSensorPropertiesDialog::BuildPictureCombo(m_markerStyle, m_markerImages, IDB_MARKER_STYLES, 60,
                                               8);
    // Clicking a picker button opens a colour dialog for the line colour or for the marker colour
    // of the shown entry.
    GetEventSinks().On(IDC_FORMAT_LINE_PICKER, DISPID_CLICK, [this] { OnPickColor(true); });
    GetEventSinks().On(IDC_FORMAT_MARKER_PICKER, DISPID_CLICK, [this] { OnPickColor(false); });
    // Entries are loaded last, after the picture combos exist, because ShowEntry selects items in
    // them.
    LoadEntries();
    return TRUE;
}

void CGraphFormatLines::LoadEntries() {
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_FORMAT_ENTRIES));
    if (!combo || !m_view) return;
    combo->ResetContent();
    m_records.clear();
    const CGraphView& v = *m_view;
    combo->AddString(EntryText(v, 0));
    GraphLinesInfoStruct x;
    const CDispatchDriver labels = v.GetGraph().GetAxes().Item(1).GetObject(10);
    // The X entry takes its colour from the labels object of axis item 1. Its style fields hold
    // sentinels that nothing reads, since the X entry hides those controls.
    x.lineColor = x.markerColor = static_cast<COLORREF>(labels.GetLong(19));
    x.lineStyle = -1;
    x.lineWidth = 0xFFFF;
    x.lineVisible = TRUE;
    x.markerStyle = -1;
    m_records.push_back(x);
    for (int p = 0; p < v.m_plotCount; ++p) {
        const PlotRecordStruct& r = v.m_plots[p];
        combo->AddString(EntryText(v, p + 1));
        // A stored line style of 0 means a hidden line. It becomes visible = false with style 1,
        // so showing the line again gives a solid style.
        m_records.push_back({r.colour, r.lineStyle == 0 ? 1 : r.lineStyle, r.lineWidth,
                             r.lineStyle != 0, r.markerColour, r.pointStyle,
                             r.pointsSwitch ? TRUE : FALSE});
    }
    // This page always opens on the X entry, unlike the Scale page, which can open on the entry it
    // was given.
    combo->SetCurSel(0);
    ShowEntry(0);
}

// Handlers use this record pointer and treat null as "nothing to edit".
GraphLinesInfoStruct* CGraphFormatLines::Shown() {
    return m_shown >= 0 && m_shown < static_cast<int>(m_records.size())
               ? &m_records[static_cast<size_t>(m_shown)]
               : nullptr;
}

// The colour combo holds a single blank item drawn in the given colour. It is skipped until the
// control has a window.
void CGraphFormatLines::ShowColor(CColorComboEx& combo, COLORREF colour) {
    if (!combo.GetSafeHwnd()) return;
    combo.ResetContent();
    combo.m_arColors.assign(1, colour);
    combo.AddString("");
    combo.SetCurSel(0);
    combo.Invalidate();
}

void CGraphFormatLines::EnableLine(bool on) {
    for (UINT id : {IDC_FORMAT_LINE_COLOR, IDC_FORMAT_LINE_PICKER, IDC_FORMAT_LINE_STYLE})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
    const GraphLinesInfoStruct* r = Shown();
    // The weight stays disabled while the line uses kSecondStyle, even with the line visible.
    if (CWnd* w = GetDlgItem(IDC_FORMAT_WEIGHT))
        w->EnableWindow(on && !(r && r->lineStyle == kSecondStyle));
}

void CGraphFormatLines::EnableMarkers(bool on) {
    for (UINT id : {IDC_FORMAT_MARKER_COLOR, IDC_FORMAT_MARKER_PICKER, IDC_FORMAT_MARKER_STYLE})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

void CGraphFormatLines::ShowEntry(int entry) {
    if (entry < 0 || entry >= static_cast<int>(m_records.size())) return;
    m_shown = entry;
    const GraphLinesInfoStruct& r = m_records[static_cast<size_t>(entry)];
    ShowColor(m_lineColor, r.lineColor);
    ShowColor(m_markerColor, r.markerColor);
    const bool plot = entry > 0;
    SetDlgItemText(IDC_FORMAT_LINE_GROUP, plot ? "Line" : "X Axis");
    for (UINT id : {IDC_FORMAT_LINE_VISIBLE, IDC_FORMAT_LINE_STYLE_LABEL, IDC_FORMAT_LINE_STYLE,
                    IDC_FORMAT_WEIGHT_LABEL, IDC_FORMAT_WEIGHT})
        if (CWnd* w = GetDlgItem(id)) w->ShowWindow(plot ? SW_SHOW : SW_HIDE);
    // The X entry offers only the line colour. Its visibility boxes are fixed, with the line
    // checked and markers unchecked and disabled.
    if (!plot) {
        CheckDlgButton(IDC_FORMAT_LINE_VISIBLE, BST_CHECKED);
        CheckDlgButton(IDC_FORMAT_MARKER_VISIBLE, BST_UNCHECKED);
        for (UINT id : {IDC_FORMAT_LINE_COLOR, IDC_FORMAT_LINE_PICKER})
            if (CWnd* w = GetDlgItem(id)) w->EnableWindow(TRUE);
        EnableMarkers(false);
        if (CWnd* w = GetDlgItem(IDC_FORMAT_MARKER_VISIBLE)) w->EnableWindow(FALSE);
        return;
    }
    if (CWnd* w = GetDlgItem(IDC_FORMAT_MARKER_VISIBLE)) w->EnableWindow(TRUE);
    CheckDlgButton(IDC_FORMAT_LINE_VISIBLE, r.lineVisible ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_FORMAT_MARKER_VISIBLE, r.markerVisible ? BST_CHECKED : BST_UNCHECKED);
    // The weight item comes from the width: (width-1)/2 clamped to 0..2, so width 1 gives item 0,
    // 3 gives 1, and 5 or more give 2. OnWeight maps back with item*2+1.
    m_weight.SetCurSel(std::clamp((static_cast<int>(r.lineWidth) - 1) / 2, 0, 2));
    if (r.lineStyle == kSecondStyle) {
        m_lineStyle.SetCurSel(1);
        m_weight.SetCurSel(0);
    } else {
        m_lineStyle.SetCurSel(0);
    }
    // An unknown marker code leaves the marker combo on its previous item.
    if (const int item = MarkerItem(r.markerStyle); item >= 0) m_markerStyle.SetCurSel(item);
    EnableLine(r.lineVisible != 0);
    EnableMarkers(r.markerVisible != 0);
}

void CGraphFormatLines::OnSelectEntry() {
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_FORMAT_ENTRIES));
    if (combo) ShowEntry(combo->GetCurSel());
}

void CGraphFormatLines::OnLineStyle() {
    GraphLinesInfoStruct* r = Shown();
    // Entry 0 never changes its line style here, since its controls are hidden.
    if (!r || m_shown == 0) return;
    if (m_lineStyle.GetCurSel() == 1) {
        r->lineStyle = kSecondStyle;
        m_weight.SetCurSel(0);
    } else {
        r->lineStyle = 1;
    }
    if (CWnd* w = GetDlgItem(IDC_FORMAT_WEIGHT)) w->EnableWindow(r->lineStyle != kSecondStyle);
    // Calling OnWeight makes the width follow the combo; under kSecondStyle that is item 0, so
    // width 1.
    OnWeight();
}

void CGraphFormatLines::OnWeight() {
    if (GraphLinesInfoStruct* r = Shown(); r && m_shown > 0)
        r->lineWidth = static_cast<WORD>(std::max(m_weight.GetCurSel(), 0) * 2 + 1);
}

void CGraphFormatLines::OnMarkerStyle() {
    const int item = m_markerStyle.GetCurSel();
    if (GraphLinesInfoStruct* r = Shown(); r && m_shown > 0 && item >= 0 && item < 8)
        r->markerStyle = kMarkerCodes[item];
}

void CGraphFormatLines::OnLineVisible() {
    GraphLinesInfoStruct* r = Shown();
    if (!r || m_shown == 0) return;
    const bool line = IsDlgButtonChecked(IDC_FORMAT_LINE_VISIBLE) != 0;
    r->lineVisible = line;
    EnableLine(line);
    // A plot always keeps its line or its markers.
    if (!line && !IsDlgButtonChecked(IDC_FORMAT_MARKER_VISIBLE)) {
        CheckDlgButton(IDC_FORMAT_MARKER_VISIBLE, BST_CHECKED);
        OnMarkerVisible();
    }
}

void CGraphFormatLines::OnMarkerVisible() {
    GraphLinesInfoStruct* r = Shown();
    if (!r || m_shown == 0) return;
    const bool markers = IsDlgButtonChecked(IDC_FORMAT_MARKER_VISIBLE) != 0;
    r->markerVisible = markers;
    EnableMarkers(markers);
    // Showing markers applies the style now chosen in the combo. Hiding them stores style 0, and
    // if the line is hidden too, the line box is checked again.
    if (markers) {
        OnMarkerStyle();
        return;
    }
    r->markerStyle = 0;
    if (!IsDlgButtonChecked(IDC_FORMAT_LINE_VISIBLE)) {
        CheckDlgButton(IDC_FORMAT_LINE_VISIBLE, BST_CHECKED);
        OnLineVisible();
    }
}

void CGraphFormatLines::OnPickColor(bool line) {
    GraphLinesInfoStruct* r = Shown();
    // This also serves the X entry, which has only a line colour. Cancelling the colour dialog
    // leaves the record as it was.
    if (!r) return;
    CColorDialog picker(line ? r->lineColor : r->markerColor, 0, this);
    if (picker.DoModal() != IDOK) return;
    (line ? r->lineColor : r->markerColor) = picker.GetColor();
    ShowColor(line ? m_lineColor : m_markerColor, picker.GetColor());
}

void CGraphFormatLines::OnRestoreDefaults() {
    // On the sheet's copies only: a Cancel afterwards must leave the graph and settings alone.
    if (!m_settings || m_records.empty()) return;
    const int keep = m_shown;
    m_records[0] = GraphLinesInfoStruct();
    for (size_t i = 1; i < m_records.size(); ++i) {
        const int p = static_cast<int>(i) - 1;
        GraphLinesInfoStruct r;
        // Plot p gets the settings colour for p, or 0 past the settings' colour count. After that
        // the view may replace it with a colour for the plot's data set.
        r.lineColor = p < CSettings::kPlotColors ? m_settings->m_plotColors[p] : 0;
        r.lineStyle = 1;
        r.lineWidth = 1;
        r.lineVisible = TRUE;
        if (const CDataTreeBrench* d = m_view ? m_view->m_plots[p].dataSet : nullptr)
            r.lineColor = m_view->PlotColour(d, r.lineColor);
        m_records[i] = r;
    }
    // m_restored makes OnOK reset the settings' line records before writing these records.
    m_restored = true;
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_FORMAT_ENTRIES)))
        combo->SetCurSel(keep);
    ShowEntry(keep);
}

void CGraphFormatLines::OnOK() {
    if (!m_view || m_records.empty()) return;
    CGraphView& v = *m_view;
    if (CVarnelDoc* doc = v.GetDoc()) doc->m_modified = 1;
    v.m_graphState = std::max<BYTE>(v.m_graphState, 2);
    // The reset comes first, so the records written below are not undone by it.
    if (m_restored && m_settings) m_settings->ResetLineRecords(true);
    const COLORREF xColour = m_records[0].lineColor;
    v.SetupYAxis(1, xColour);
    v.m_xAxis.colour = v.m_savedXAxis.colour = xColour;
    // The last line-record slot of the settings holds the X colour; plots fill only the slots
    // before it.
    if (m_settings) m_settings->m_lineRecords[CSettings::kLineRecords - 1].lineColor = xColour;
    CDispatchDriver plots = v.GetGraph().GetPlots();
    for (int i = 1; i < static_cast<int>(m_records.size()) && i <= v.m_plotCount; ++i) {
        GraphLinesInfoStruct& r = m_records[static_cast<size_t>(i)];
        PlotRecordStruct& plot = v.m_plots[i - 1];
        PlotRecordStruct& format = v.m_format[i - 1];
        CDispatchDriver item = plots.Item(i);
        item.SetLong(14, static_cast<LONG>(r.lineColor));
        if (v.m_barGraph) item.SetLong(16, static_cast<LONG>(r.lineColor));
        plot.colour = format.colour = r.lineColor;
        v.SetupYAxis(i + 1, r.lineColor);
        // If both line and markers are hidden, the line is shown, so each plot stays visible.
        if (!r.lineVisible && !r.markerVisible) r.lineVisible = TRUE;
        // Bar graphs take only the colour. Style, width and marker values are left unchanged on
        // them.
        if (!v.m_barGraph) {
            item.SetLong(1, r.lineVisible ? r.lineStyle : 0);
            item.SetShort(4, static_cast<SHORT>(r.lineWidth));
            item.SetLong(15, static_cast<LONG>(r.markerColor));
            item.SetLong(2, r.markerVisible ? r.markerStyle : 0);
            for (PlotRecordStruct* rec : {&plot, &format}) {
                // The record keeps no visibility of its line: a hidden line is style 0.
                rec->lineStyle = r.lineVisible ? r.lineStyle : 0;
                rec->lineWidth = r.lineWidth;
                rec->markerColour = r.markerColor;
                rec->pointStyle = r.markerStyle;
            }
        }
        plot.pointsSwitch = format.pointsSwitch = r.markerVisible ? 1 : 0;
        // Only plots below kLineRecords - 1 are stored in the settings, so the X slot is never
        // overwritten.
        if (m_settings && i - 1 < CSettings::kLineRecords - 1) m_settings->m_lineRecords[i - 1] = r;
    }
    if (CVarnelDoc* doc = v.GetDoc()) doc->m_formatLineSettings = TRUE;
    // A failed save is only logged, and the graph keeps its changes.
    if (m_settings && !m_settings->Save()) qCWarning(lcGraph, "the settings could not be saved");
}

// ---- the sheet ----

CGraphFormatProperty::CGraphFormatProperty(LPCTSTR caption, CWnd* parent)
    : CPropertySheet(caption, parent) {
    // Pages are added as Scale then Lines, the order of the tab indexes in OnInitDialog.
    AddPage(&m_scales);
    AddPage(&m_lines);
}

BOOL CGraphFormatProperty::OnInitDialog() {
    CPropertySheet::OnInitDialog();
    SetTabText(0, "Scale");
    SetTabText(1, "Lines");
    SetDlgItemText(IDCANCEL, "Cancel");
    SetDlgItemText(IDOK, "OK");
    return TRUE;
}

// ---- the view's right click on a strip, and the Properties command ----

void CGraphView::OpenFormatSheet(int entry) {
    // A graph with no plots opens no sheet.
    if (m_plotCount < 1) return;
    CGraphFormatProperty sheet("Format graph", this);
    // Without an Apply button, the pages' OnOK runs only when the sheet is closed with OK.
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    // entry is given to the Scale page for its initial selection; LoadEntries falls back to the X
    // entry if it is out of range.
    sheet.m_scales.SetGraphView(this, entry);
    sheet.m_lines.SetGraphView(this);
    sheet.m_lines.SetSettings(Settings());
    // The flag is set only while the modal sheet runs and is cleared when it returns.
    m_formatSheetOpen = 1;
    sheet.DoModal();
    m_formatSheetOpen = 0;
}

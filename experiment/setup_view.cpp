/*
 * Turns the user's choices on seven sensor switches, a rate list and a recording-time list into a
 * sensor mask, rate code and run length for the logger the document holds, and shows the logger's
 * state on those controls again. Controls are subclassed in OnCreate and filled once on the first
 * OnUpdate; after that, UpdateControls re-reads the logger whenever it is called. On the QK model,
 * rate and run length are set on the logger directly. For the other model the view sets its
 * members and asks the document for a live-readings command, and the logger's report then updates
 * the switches. In meter mode the switches pick the sensor of one meter or of all four. The basic
 * logger's earlier set-up is kept in the application profile so that it can be given back later.
 */
#include "experiment/setup_view.h"

#include <QWidget>
#include <algorithm>

#include "RES/dialogs/setup_view.h"
#include "app/varnel_doc.h"
#include "displays/meter/meter_view.h"
#include "experiment/external_sensor_selection_dialog.h"
#include "logger/dorvik.h"
#include "logger/helpers.h"
#include "logger/settings.h"
#include "models/setup_tables.h"
#include "platform/base/log.h"

namespace st = setup_tables;

IMPLEMENT_DYNCREATE(CSetupView, CFormView)

const BYTE CSetupView::kCodes[kSensors] = {0, 1, 2, 4, 5, 6, 7};
// Each slot's bit in the basic logger's mask. ApplySensorSelection ORs together the bits of the
// switches that are on: light and temperature give 4 | 16 = 20.
const BYTE CSetupView::kBasicBits[kSensors] = {1, 2, 4, 16, 32, 64, 128};
// Each slot's channel on the QK model. A switch that is on enables that channel and sets bit 1 <<
// channel, so external 1 (channel 5) adds 32 to the mask.
const BYTE CSetupView::kQkChannels[kSensors] = {5, 6, 2, 0, 3, 4, 1};
const UINT CSetupView::kSwitchIds[kSensors] = {
    IDC_SWITCH_EXTERNAL1, IDC_SWITCH_EXTERNAL2, IDC_SWITCH_LIGHT, IDC_SWITCH_TEMPERATURE,
    IDC_SWITCH_HUMIDITY,  IDC_SWITCH_PRESSURE,  IDC_SWITCH_SOUND};
const UINT CSetupView::kPictureIds[kSensors] = {
    IDC_PICTURE_EXTERNAL1, IDC_PICTURE_EXTERNAL2, IDC_PICTURE_LIGHT, IDC_PICTURE_TEMPERATURE,
    IDC_PICTURE_HUMIDITY,  IDC_PICTURE_PRESSURE,  IDC_PICTURE_SOUND};
// The index into the settings' plot colours that gives each slot its "on" colour.
const BYTE CSetupView::kColorIndexes[kSensors] = {5, 6, 1, 0, 2, 3, 4};

namespace {
// The default tooltip of each slot. For a logger that is not a QK, OnUpdate replaces the two
// external tips with the names of the configured sensors.
constexpr const char* kFixedTips[CSetupView::kSensors] = {
    "External 1", "External 2", "Light", "Temperature", "Humidity", "Pressure", "Sound"};
}

CSetupView::CSetupView() : CFormView(SetupViewTemplate()) {}

BOOL CSetupView::Create(CWnd* parent, const RECT& rect, UINT id) {
    return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

// If any control fails to subclass, creation fails with -1, so the handlers below are never
// attached to controls that are missing.
int CSetupView::OnCreate(LPCREATESTRUCT cs) {
    if (CFormView::OnCreate(cs) == -1) return -1;
    if (!m_rateLabel.SubclassDlgItem(IDC_SETUP_RATE_LABEL, this) ||
        !m_timeLabel.SubclassDlgItem(IDC_SETUP_TIME_LABEL, this) ||
        !m_rateCombo.SubclassDlgItem(IDC_SETUP_RATE, this) ||
        !m_timeCombo.SubclassDlgItem(IDC_SETUP_TIME, this))
        return -1;
    for (int k = 0; k < kSensors; ++k)
        if (!m_switches[k].SubclassDlgItem(kSwitchIds[k], this) ||
            !m_pictures[k].SubclassDlgItem(kPictureIds[k], this))
            return -1;
    auto& sinks = GetEventSinks();
    for (int k = 0; k < kSensors; ++k) {
        // The lambdas capture k by value, so each switch reports its own slot.
        sinks.On(kSwitchIds[k], DISPID_CLICK, [this, k] { OnSwitchClick(k); });
        sinks.On(kSwitchIds[k], DISPID_DBLCLICK, [this, k] { OnSwitchDblClick(k); });
    }
    // Only the two external pictures react to a double click, and that opens the choice of
    // external sensor.
    sinks.On(IDC_PICTURE_EXTERNAL1, DISPID_DBLCLICK, [this] { OnPictureDblClick(0); });
    sinks.On(IDC_PICTURE_EXTERNAL2, DISPID_DBLCLICK, [this] { OnPictureDblClick(1); });
    return 0;
}

// Only a selection change in the rate or time combo is handled here; every other command goes on
// to the form view.
BOOL CSetupView::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == CBN_SELCHANGE) {
        if (LOWORD(wParam) == IDC_SETUP_RATE) {
            OnRateChange();
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_SETUP_TIME) {
            OnRecordingTimeChange();
            return TRUE;
        }
    }
    return CFormView::OnCommand(wParam, lParam);
}

void CSetupView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    // Calls OnUpdate directly, so the one-time set-up runs even when the document sends no update.
    OnUpdate(nullptr, 0, nullptr);
}

void CSetupView::OnUpdate(CView*, LPARAM, CObject*) {
    // Because m_ready is set below, the body runs once. Later updates from the document do
    // nothing, and refreshing the controls is left to UpdateControls.
    if (m_ready) return;
    m_doc = dynamic_cast<CVarnelDoc*>(GetDocument());
    m_rateLabel.SetWindowText("Rate :");
    m_timeLabel.SetWindowText("Recording time :");
    m_ready = 1;
    // The controls stay disabled until UpdateControls finds a logger.
    EnableControls(FALSE);
    m_lastQK = false;
    FillRateList();
    // Filled for rate code 0 before any logger has answered. Setting m_tablesBuilt lets
    // UpdateControls refill the lists only when the model differs from m_lastQK.
    FillRecordingTimes(0);
    m_tablesBuilt = true;
    m_toolTip.Create(this);
    for (int k = 0; k < kSensors; ++k) {
        CString tip = kFixedTips[k];
        // The external tips take the names set in the settings only when the logger is not a QK.
        // On a QK, ShowExternalSlots takes the names from the sensor slots instead.
        if (k <= kExternal2 && !IsQK() && m_doc) {
            const CSettings* s = m_doc->GetSettings();
            CVarnelDoc::GetExternalSensorName(tip,
                                              k == 0 ? s->m_externalSensor1 : s->m_externalSensor2);
        }
        m_toolTip.AddTool(&m_pictures[k], tip);
        m_toolTips[k] = tip;
    }
    // Without a logger, the mask, rate and length keep their earlier values.
    if (CDorvik* logger = Logger()) {
        m_sensorMask = logger->GetMask();
        m_rateCode = logger->GetRegimeRateCode();
        m_runLength = logger->GetRunLength();
    }
    ApplySensorColors();
    // Counted are the applications after a change of the colours.
    m_sensorColorsApplied = 0;
    CRect client;
    GetClientRect(&client);
    LayOut(client.Width(), client.Height());
}

CDorvik* CSetupView::Logger() const {
    return m_doc ? m_doc->GetLogger() : nullptr;
}

bool CSetupView::IsQK() const {
    const CDorvik* logger = Logger();
    return logger && logger->IsQKModel();
}

bool CSetupView::MetersShown() const {
    return m_doc && m_doc->GetSettings() && m_doc->GetSettings()->m_meterMode != 0;
}

// Returns -1 when there is no meter view, no selected panel, or a panel outside 0..3, so callers
// can treat -1 as "every meter".
int CSetupView::SelectedMeter() const {
    CMeterView* meters = m_doc ? m_doc->GetMeterView() : nullptr;
    const int selected = meters ? meters->GetSelectedPanel() : -1;
    return selected >= 0 && selected < 4 ? selected : -1;
}

// The meters read the document's codes; without a document the view keeps its own.
int CSetupView::MeterCode(int meter) const {
    return m_doc ? m_doc->m_meterChannels[meter] : m_meterSensorCodes[meter];
}

void CSetupView::SetMeterCode(int meter, int code) {
    if (m_doc) m_doc->m_meterChannels[meter] = code;
    // Both copies are written, so MeterCode gives the same answer with or without a document; the
    // view's own copy is cut to a byte.
    m_meterSensorCodes[meter] = static_cast<BYTE>(code);
}

// A code that no slot has maps to the light slot. For example, code 3 gives kLight.
int CSetupView::SensorOfCode(int code) {
    for (int k = 0; k < kSensors; ++k)
        if (kCodes[k] == code) return k;
    return kLight;
}

// Returns -1 for a bit that no slot owns, and each caller picks its own fallback.
int CSetupView::SensorOfBit(int bit) {
    for (int k = 0; k < kSensors; ++k)
        if (kBasicBits[k] == bit) return k;
    return -1;
}

void CSetupView::SetToolTip(int sensor, const CString& text) {
    // The text is kept beside the tooltip so that the view's own copy matches what is shown.
    m_toolTips[sensor] = text;
    m_toolTip.UpdateTipText(text, &m_pictures[sensor]);
}

// ---- lists

void CSetupView::FillRateList() {
    m_rateCombo.ResetContent();
    const bool qk = IsQK();
    // Entries are added in table order, so a combo index is the rate index that RateCodeToIndex
    // and RateIndexToCode work with.
    for (int i = 0; i < st::RateCount(qk); ++i)
        m_rateCombo.AddString(st::RateLabel(qk, i));
}

void CSetupView::FillRecordingTimes(WORD rateCode, DWORD runLength) {
    m_timeCombo.ResetContent();
    // m_runLengths runs parallel to the combo entries, so entry i's sample count is
    // m_runLengths[i]. m_runLengthsRate records the rate the list was built for.
    m_runLengths.clear();
    m_runLengthsRate = rateCode;
    const bool qk = IsQK();
    const int rateIndex = st::RateCodeToIndex(qk, rateCode);
    st::Range range;
    // On a QK the range is taken with a channel count of 0 and bounds 0..16. Otherwise it uses the
    // logger's channel count (0 without a logger) and bounds 0..8.
    if (qk) {
        range = st::RecordingTimeRange(true, rateIndex, 0, {0, 16});
    } else {
        const CDorvik* logger = Logger();
        range = st::RecordingTimeRange(false, rateIndex,
                                       logger ? logger->GetRegimeChannelCount() : 0, {0, 8});
    }
    const st::RecordingTimeList list = st::RecordingTimes(qk, range, rateIndex, runLength);
    for (size_t i = 0; i < list.labels.size(); ++i) {
        m_timeCombo.AddString(list.labels[i]);
        m_runLengths.push_back(static_cast<DWORD>(list.lengths[i]));
    }
    // The index of the entry made for the logger's own length; it is negative when there is none,
    // and SetRunLength retires that entry.
    m_ownTimeEntry = list.own;
    m_timeCombo.SetCurSel(list.selected);
    m_savedTimeIndex = static_cast<short>(list.selected);
}

// ---- showing the logger's state

void CSetupView::ShowExternalSlots() {
    if (!m_doc) return;
    const CSettings* s = m_doc->GetSettings();
    // Each of the two external inputs shows its slot's name. A slot that is absent, a photogate,
    // or a gate input disables that input's switch and picture.
    for (int input = 0; input < 2; ++input) {
        const SensorInfoStruct& slot = s->m_sensorSlots[input];
        SetToolTip(input, slot.name);
        const bool off = slot.absent || slot.photogate || slot.gateInput;
        m_switches[input].EnableWindow(!off);
        m_pictures[input].EnableWindow(!off);
    }
}

void CSetupView::UpdateControls() {
    CDorvik* logger = Logger();
    if (!logger) return;
    const bool qk = logger->IsQKModel();
    // The lists are rebuilt only when the logger's model differs from the one they were built for.
    if (qk != m_lastQK || !m_tablesBuilt) {
        m_lastQK = qk;
        m_tablesBuilt = true;
        FillRateList();
        FillRecordingTimes(0);
    }
    EnableControls(TRUE);
    // Humidity and pressure are enabled only when the logger has their channel, and a missing one
    // is also switched off.
    const std::pair<int, bool> present[] = {{kHumidity, logger->HasChannel3()},
                                            {kPressure, logger->HasChannel4()}};
    for (const auto& [k, on] : present) {
        if (!on) m_switches[k].SetValue(false);
        m_switches[k].EnableWindow(on);
        m_pictures[k].EnableWindow(on);
    }
    // The first update after entering meter mode only starts the live timer and keeps the meter
    // switches as SetMeterMode set them. Clearing the flag lets the next update refresh
    // everything.
    if (m_meterEntry) {
        if (m_doc) m_doc->StartLiveTimer();
        m_meterEntry = 0;
        if (qk) ShowExternalSlots();
        return;
    }
    // All switches are cleared and then set again from the logger, and m_selectedCount is
    // recounted from there.
    for (auto& s : m_switches)
        s.SetValue(false);
    m_selectedCount = 0;
    // A sensor the logger lacks stays off, whatever its channel flag says.
    auto lacking = [&](int k) {
        return (k == kHumidity && !logger->HasChannel3()) ||
               (k == kPressure && !logger->HasChannel4());
    };
    // The channel list is read for the basic logger, and for a QK when meters are shown. At most 8
    // entries are read, and codes of 3 or above 7 are skipped.
    if (!qk || MetersShown()) {
        m_selectedCount = logger->GetRegimeChannelCount();
        const BYTE* codes = logger->GetChannelList();
        for (int i = 0; i < m_selectedCount && i < 8; ++i)
            if (codes[i] != 3 && codes[i] <= 7 && !lacking(SensorOfCode(codes[i])))
                m_switches[SensorOfCode(codes[i])].SetValue(true);
    } else {
        // Otherwise each QK channel is matched to the slot whose kQkChannels entry equals it.
        // Every enabled channel turns its switch on and adds to the count.
        for (int ch = 0; ch < CDorvik::kChannels; ++ch)
            for (int k = 0; k < kSensors; ++k)
                if (kQkChannels[k] == ch && logger->GetLiveChannel(ch).enabled && !lacking(k)) {
                    m_switches[k].SetValue(true);
                    ++m_selectedCount;
                }
    }
    const WORD rate = logger->GetRegimeRateCode();
    FillRateList();
    // The logger's own length shows, as an entry of its own when no standard one holds it.
    FillRecordingTimes(rate, logger->GetRunLength());
    const int rateIndex = st::RateCodeToIndex(qk, rate);
    // The rate is shown only when its index falls within the list. Only then does it become the
    // index that OnRateChange returns the combo to.
    if (rateIndex < m_rateCombo.GetCount()) {
        m_rateCombo.SetCurSel(rateIndex);
        m_savedRateIndex = static_cast<short>(rateIndex);
    }
    if (!qk) return;
    ShowExternalSlots();
    if (!m_meterMode) return;
    // Meter mode on the QK: the externals take the meters when they are plugged in.
    const bool slot0 = m_switches[kExternal1].IsWindowEnabled();
    const bool slot1 = m_switches[kExternal2].IsWindowEnabled();
    // The meters get external 1 when its switch is enabled and temperature otherwise; external 2
    // is added when its switch is enabled.
    ClickSwitchOn(slot0 ? kExternal1 : kTemperature);
    if (slot1)
        ClickSwitchOn(kExternal2);
    else if (!slot0)
        ClickSwitchOn(kTemperature);
}

void CSetupView::EnableControls(BOOL on) {
    // The combos are enabled only when meters are not shown. Humidity and pressure are only ever
    // disabled here, because UpdateControls decides whether they are present.
    const bool combos = on && !MetersShown();
    m_rateCombo.EnableWindow(combos);
    m_timeCombo.EnableWindow(combos);
    for (int k : {kLight, kTemperature, kSound, kExternal1, kExternal2}) {
        m_switches[k].EnableWindow(on);
        m_pictures[k].EnableWindow(on);
    }
    if (!on)
        for (int k : {kHumidity, kPressure}) {
            m_switches[k].EnableWindow(FALSE);
            m_pictures[k].EnableWindow(FALSE);
        }
    // m_controlsEnabled is set once controls are enabled, and is never cleared here.
    if (on) m_controlsEnabled = 1;
}

// ---- the switches

void CSetupView::ClickSwitchOn(int sensor) {
    m_switches[sensor].SetValue(true);
    OnSwitchClick(sensor);
}

void CSetupView::OnSwitchClick(int sensor) {
    CCWButton& sw = m_switches[sensor];
    // When the handler runs the switch already holds its new state, so on is the state the user
    // asked for.
    const bool on = sw.GetValue();
    // The last selected sensor stays on.
    if (m_selectedCount == 1 && !on) {
        sw.SetValue(true);
        return;
    }
    // In meter mode, with nothing counted, a switch cannot be turned off either.
    if (m_selectedCount == 0 && !on && m_meterMode) {
        sw.SetValue(true);
        return;
    }
    ApplySensorSelection(kBasicBits[sensor], on);
    // The basic logger's report shows the new state.
    if (!IsQK() && !m_meterMode) sw.SetValue(!on);
}

// Inverts the switch without applying any selection to the logger.
void CSetupView::OnSwitchDblClick(int sensor) {
    m_switches[sensor].SetValue(!m_switches[sensor].GetValue());
}

void CSetupView::OnPictureDblClick(int input) {
    // Only for a logger that is not a QK. After the dialog, the tooltip shows the name now held in
    // the settings.
    if (IsQK() || !m_doc) return;
    SelectExternalSensor(input);
    const CSettings* s = m_doc->GetSettings();
    CString name;
    CVarnelDoc::GetExternalSensorName(name,
                                      input == 0 ? s->m_externalSensor1 : s->m_externalSensor2);
    SetToolTip(input, name);
}

void CSetupView::ApplySensorSelection(BYTE bit, BOOL on) {
    CDorvik* logger = Logger();
    if (!logger) return;
    // In meter mode: the switch of the selected meter's sensor (meter 0's when none is selected)
    // goes off and the clicked one goes on, with an unknown bit falling back to light. The new
    // code goes to the selected meter, or to all four when none is selected.
    if (m_meterMode && on) {
        const int selected = SelectedMeter();
        m_switches[SensorOfCode(MeterCode(selected < 0 ? 0 : selected))].SetValue(false);
        int k = SensorOfBit(bit);
        if (k < 0 || k == kLight) k = kLight;
        m_switches[k].SetValue(true);
        const int code = kCodes[k];
        CMeterView* meters = m_doc ? m_doc->GetMeterView() : nullptr;
        for (int m = 0; m < 4; ++m) {
            if (selected >= 0 && m != selected) continue;
            SetMeterCode(m, code);
            if (meters) meters->SetMeterSensor(m, code);
        }
        return;
    }
    const bool qk = logger->IsQKModel();
    BYTE mask = 0;
    // The mask is built from every switch, not only the clicked one. On a QK each live channel is
    // also enabled or disabled, and m_selectedCount becomes the new count. The basic logger's
    // count is left for UpdateControls to set.
    if (qk) {
        short count = 0;
        for (int k = 0; k < kSensors; ++k) {
            const bool value = m_switches[k].GetValue();
            logger->SetLiveChannelEnabled(kQkChannels[k], value);
            if (value) {
                mask = static_cast<BYTE>(mask | (1u << kQkChannels[k]));
                ++count;
            }
        }
        // The combos come back when the selection grows from none.
        if (m_selectedCount == 0) {
            m_rateCombo.EnableWindow(TRUE);
            m_timeCombo.EnableWindow(TRUE);
        }
        m_selectedCount = count;
    } else {
        for (int k = 0; k < kSensors; ++k)
            if (m_switches[k].GetValue()) mask = static_cast<BYTE>(mask | kBasicBits[k]);
    }
    WORD rate = logger->GetRegimeRateCode();
    if (rate == 255 && m_selectedCount == 1) rate = 128;
    DWORD length = logger->GetRunLength();
    // Switching a sensor on caps the run length. If the chosen list entry is longer than the
    // longest length the range allows, with one more channel counted on the basic logger, the
    // length becomes that longest one.
    if (on) {
        const int rateIndex = st::RateCodeToIndex(qk, m_rateCode);
        const st::Range range =
            qk ? st::RecordingTimeRange(true, rateIndex, 0, {0, 16})
               : st::RecordingTimeRange(false, rateIndex, m_selectedCount + 1, {0, 8});
        const int sel = m_timeCombo.GetCurSel();
        const DWORD longest = st::RunLengthFor(qk, range.last, rateIndex);
        if (sel >= 0 && sel < static_cast<int>(m_runLengths.size()) && m_runLengths[sel] > longest)
            length = longest;
    }
    // The members hold what the next live-readings command sends. The basic logger gets that
    // command right away.
    m_sensorMask = mask;
    m_rateCode = rate;
    m_runLength = length;
    logger->SetMask(mask);
    if (!qk && m_doc) m_doc->IssueLoggerCommand(CVarnelDoc::kCommandLiveReadings);
}

void CSetupView::SelectSensorByBit(BYTE bit) {
    int k = SensorOfBit(bit);
    // An unknown bit, like the temperature bit, selects temperature.
    if (k < 0 || k == kTemperature) k = kTemperature;
    ClickSwitchOn(k);
}

// ---- rate and recording time

void CSetupView::OnRateChange() {
    const int sel = m_rateCombo.GetCurSel();
    if (sel < 0) return;
    WORD code;
    // The QK looks its code up in the table. For the basic logger the code is 1 << index, so index
    // 6 gives 64, and the combo goes back to the saved index until UpdateControls shows the
    // logger's rate.
    if (IsQK()) {
        code = static_cast<WORD>(st::RateIndexToCode(true, sel));
    } else {
        code = static_cast<WORD>(1u << sel);
        m_rateCombo.SetCurSel(m_savedRateIndex);
    }
    SetRate(code);
}

void CSetupView::OnRecordingTimeChange() {
    const int sel = m_timeCombo.GetCurSel();
    // The index has to fall within m_runLengths, because the list and the combo are filled
    // together.
    if (sel < 0 || sel >= static_cast<int>(m_runLengths.size())) return;
    // The entry's sample count holds at the rate the list was filled for: the logger's when it
    // showed the logger, not what the view held before the logger answered.
    if (!m_meterMode) m_rateCode = m_runLengthsRate;
    SetRunLength(m_runLengths[sel]);
}

void CSetupView::SetRate(WORD code) {
    // Does nothing in meter mode. The time list is refilled for the new rate, and its first entry
    // becomes the run length.
    if (m_meterMode) return;
    CDorvik* logger = Logger();
    if (!logger) return;
    m_sensorMask = logger->GetMask();
    m_rateCode = code;
    FillRecordingTimes(code);
    if (logger->IsQKModel()) logger->SetRegimeRateCode(code);
    if (!m_runLengths.empty()) SetRunLength(m_runLengths.front());
}

void CSetupView::SetRunLength(DWORD n) {
    // Does nothing in meter mode or without a logger. On the basic logger only m_runLength
    // changes, and the command sends it.
    if (m_meterMode) return;
    CDorvik* logger = Logger();
    if (!logger) return;
    m_sensorMask = logger->GetMask();
    m_runLength = n;
    if (logger->IsQKModel()) {
        const auto at = std::find(m_runLengths.begin(), m_runLengths.end(), n);
        // A length the list lacks gets its own entry; a standard one chosen retires it.
        if (at == m_runLengths.end() ||
            (m_ownTimeEntry >= 0 && at != m_runLengths.begin() + m_ownTimeEntry))
            FillRecordingTimes(m_runLengthsRate, n);
        else
            m_timeCombo.SetCurSel(static_cast<int>(at - m_runLengths.begin()));
        // The QK gets the length only after the list has been brought in line with it.
        logger->SetRunLength(n);
    } else if (m_doc) {
        m_doc->IssueLoggerCommand(CVarnelDoc::kCommandLiveReadings);
    }
}

// ---- meter mode

namespace {
// A set-up the meters replaced outlives the program, so that meters still shown at its close
// give it back after the next start; a mask of 0 keeps none.
constexpr const char* kMetersSection = "Meters";
constexpr const char* kMaskEntry = "SetupBeforeMask";
constexpr const char* kRateEntry = "SetupBeforeRate";
constexpr const char* kLengthEntry = "SetupBeforeLength";
}  // namespace

// Without an application object nothing is written. Passing nullopt writes zeros, which
// KeptSetupBeforeMeters reads as no set-up.
void CSetupView::KeepSetupBeforeMeters(const std::optional<BasicSetup>& setup) {
    CWinApp* app = AfxGetApp();
    if (!app) return;
    app->WriteProfileInt(kMetersSection, kMaskEntry, setup ? setup->mask : 0);
    app->WriteProfileInt(kMetersSection, kRateEntry, setup ? setup->rateCode : 0);
    app->WriteProfileInt(kMetersSection, kLengthEntry, setup ? int(setup->runLength) : 0);
}

std::optional<CSetupView::BasicSetup> CSetupView::KeptSetupBeforeMeters() {
    CWinApp* app = AfxGetApp();
    const UINT mask = app ? app->GetProfileInt(kMetersSection, kMaskEntry, 0) : 0;
    // A mask of 0, or one above a byte, means no set-up is kept. Missing rate and length entries
    // default to 64 and 600.
    if (mask == 0 || mask > 0xFF) return std::nullopt;
    return BasicSetup{static_cast<BYTE>(mask),
                      static_cast<WORD>(app->GetProfileInt(kMetersSection, kRateEntry, 64)),
                      app->GetProfileInt(kMetersSection, kLengthEntry, 600)};
}

void CSetupView::SetMeterMode(BOOL on) {
    CDorvik* logger = Logger();
    // Entering meter mode turns on only temperature and gives all four meters its code, 4 (kCodes
    // of the temperature slot). When no basic set-up was issued, the controls are refreshed right
    // away.
    if (on) {
        m_rateCombo.EnableWindow(FALSE);
        m_timeCombo.EnableWindow(FALSE);
        for (auto& s : m_switches)
            s.SetValue(false);
        m_meterEntry = 1;
        m_meterMode = 1;
        m_selectedCount = 0;
        m_switches[kTemperature].SetValue(true);
        CMeterView* meters = m_doc ? m_doc->GetMeterView() : nullptr;
        for (int m = 0; m < 4; ++m) {
            SetMeterCode(m, 4);
            if (meters) meters->SetMeterSensor(m, 4);
        }
        if (!StartMeterReadings()) UpdateControls();
        // Disabled again because the UpdateControls call above enables controls, and that can
        // enable the combos.
        m_rateCombo.EnableWindow(FALSE);
        m_timeCombo.EnableWindow(FALSE);
        return;
    }
    m_rateCombo.EnableWindow(TRUE);
    m_timeCombo.EnableWindow(TRUE);
    if (m_doc) m_doc->StopLiveTimer();
    if (logger) {
        // Leaving meter mode: a QK re-reads its live sensor information. A basic logger with a
        // set-up held gets it back through the members and a command; otherwise its status is
        // queried.
        if (logger->IsQKModel()) {
            logger->QueueReadLiveSensorInfo();
            logger->StartCommandTimer(50);
        } else if (m_setupBeforeMeters && m_doc) {
            // The logger's echo of the set-up shows it on the switches and lists.
            m_sensorMask = m_setupBeforeMeters->mask;
            m_rateCode = m_setupBeforeMeters->rateCode;
            m_runLength = m_setupBeforeMeters->runLength;
            m_doc->IssueLoggerCommand(CVarnelDoc::kCommandLiveReadings);
        } else {
            logger->QueueStatusQuery();
            logger->StartCommandTimer(100);
        }
    }
    // Only a set-up held was kept: hiding meters that replaced none writes nothing.
    if (m_setupBeforeMeters) KeepSetupBeforeMeters(std::nullopt);
    m_setupBeforeMeters.reset();
    m_meterMode = 0;
    // The controls stay disabled until the logger's answer brings UpdateControls.
    EnableControls(FALSE);
}

bool CSetupView::StartMeterReadings() {
    CDorvik* logger = Logger();
    // Until the logger has answered its model is not known: a QK takes no basic set-up, and
    // what a logger had before the meters is only known once it has said so.
    if (!m_meterMode || !logger || !logger->IsConnected() || logger->IsQKModel()) return false;
    // The next update of the controls (now, or at the set-up's echo) starts the live readings.
    m_meterEntry = 1;
    if (logger->GetRegimeRateCode() == 64) {
        // Already read once a second (as meters shown at the program's last close left it): it
        // is read live as it stands, and gets back what it had before those meters.
        if (!m_setupBeforeMeters) m_setupBeforeMeters = KeptSetupBeforeMeters();
        return false;
    }
    // The set-up is taken only once per meter session, and it is written to the profile straight
    // away so it outlasts the program.
    if (!m_setupBeforeMeters) {
        m_setupBeforeMeters =
            BasicSetup{logger->GetMask(), logger->GetRegimeRateCode(), logger->GetRunLength()};
        KeepSetupBeforeMeters(m_setupBeforeMeters);
    }
    // The meter set-up is temperature only (basic bit 16) at rate code 64 with a length of 600.
    // Returning true tells SetMeterMode that the echo will update the controls.
    m_sensorMask = 16;
    m_rateCode = 64;
    m_runLength = 600;
    if (m_doc) m_doc->IssueLoggerCommand(CVarnelDoc::kCommandLiveReadings);
    return true;
}

void CSetupView::ShowMeterSensor(int meter) {
    m_shownMeterSensor = meter;
    for (auto& s : m_switches)
        s.SetValue(false);
    // A meter outside 0..3 shows code 2, which is the light slot.
    const int code = meter >= 0 && meter < 4 ? MeterCode(meter) : 2;
    m_switches[SensorOfCode(code)].SetValue(true);
}

void CSetupView::ShowMeterSensors(BOOL single) {
    m_meterSensorsSingle = single ? 1 : 0;
    if (!single) m_shownMeterSensor = -1;
    // With one meter, each switch is enabled when its sensor is available, and only meter 0's
    // sensor shows on. With all meters, every meter's sensor shows on and all switches are
    // disabled, so they only display.
    if (single) {
        const CDorvik* logger = Logger();
        for (int k = 0; k < kSensors; ++k) {
            bool enabled = true;
            if (k == kHumidity) enabled = logger && logger->HasChannel3();
            if (k == kPressure) enabled = logger && logger->HasChannel4();
            if (k <= kExternal2 && IsQK() && m_doc) {
                const SensorInfoStruct& slot = m_doc->GetSettings()->m_sensorSlots[k];
                enabled = !(slot.absent || slot.photogate || slot.gateInput);
            }
            m_switches[k].EnableWindow(enabled);
            m_switches[k].SetValue(false);
        }
        m_switches[SensorOfCode(MeterCode(0))].SetValue(true);
        return;
    }
    for (int m = 0; m < 4; ++m)
        m_switches[SensorOfCode(MeterCode(m))].SetValue(true);
    for (auto& s : m_switches)
        s.EnableWindow(FALSE);
}

// ---- external sensors and colours

void CSetupView::SelectExternalSensor(int input) {
    if (!m_doc || input < 0 || input > 1) return;
    CSettings* s = m_doc->GetSettings();
    // chosen refers into the settings, so an accepted choice is written there directly. A cancel,
    // or a selection beyond kSensorTypes, leaves it unchanged.
    BYTE& chosen = input == 0 ? s->m_externalSensor1 : s->m_externalSensor2;
    CExternalSensorSelectionDialog dialog(this);
    dialog.SetSensorTable(s->m_sensorTypes, chosen);
    if (dialog.DoModal() == IDOK && dialog.GetSelection() < CSettings::kSensorTypes) {
        chosen = dialog.GetSelection();
        s->SetExternalSensor(input, chosen);
    }
    // The settings are saved even when the dialog was cancelled.
    if (!s->Save()) qCWarning(lcExperiment, "the settings could not be saved");
    CMeterView* meters = m_doc->GetMeterView();
    if (!meters) return;
    // With no meter selected, every meter on that input is refreshed.
    const int selected = SelectedMeter();
    for (int m = 0; m < 4; ++m)
        if ((selected < 0 || m == selected) && MeterCode(m) == input)
            meters->SetMeterSensor(m, input);
}

void CSetupView::ApplySensorColors() {
    // Counted on every call, even when there is no document to take colours from.
    ++m_sensorColorsApplied;
    if (!m_doc) return;
    const CSettings* s = m_doc->GetSettings();
    for (int k = 0; k < kSensors; ++k)
        m_switches[k].SetOnColor(s->m_plotColors[kColorIndexes[k]]);
}

// ---- layout

void CSetupView::OnSize(UINT type, int cx, int cy) {
    CFormView::OnSize(type, cx, cy);
    // Before the first OnUpdate no layout is done; OnUpdate then lays the view out itself.
    if (m_ready) LayOut(cx, cy);
}

void CSetupView::LayOut(int w, int h) {
    // Laid out for the pane it has, however small: nothing falls outside it. The pixels are the
    // dialog font's: a larger font leaves its texts the room they need.
    const auto x = platform::FontPixelsX, y = platform::FontPixelsY;
    m_rateLabel.MoveWindow(x(7), y(9), x(78), y(13));
    m_timeLabel.MoveWindow(x(7), y(37), x(78), y(13));
    // A drop list keeps the height of its selection field, as its font gives it.
    const QWidget* field = m_rateCombo.GetWidget();
    const int box = field ? std::max(y(13), field->sizeHint().height()) : y(13);
    // In a narrow pane the combos give up width rather than cover the labels.
    const int comboLeft = std::max(w - x(130), x(90));
    const int comboWidth = std::max(w - x(10) - comboLeft, 0);
    m_rateCombo.MoveWindow(comboLeft, y(9), comboWidth, box);
    m_timeCombo.MoveWindow(comboLeft, y(37), comboWidth, box);
    // Four rows share the height below the top y(60). With unit scaling and h = 260, each row is
    // 50 and each picture side is clamp(48, 0, 33) = 33.
    const int row = std::max(h - y(60), 0) / 4;
    // The pictures are square: as tall as a row allows, never wider than their column.
    const int side = std::clamp(row - 2, 0, 33);
    // Four sensors on the left and three on the right. Their horizontal positions are unscaled
    // pixels, and the right column is measured from the pane's width.
    const int left[4] = {kTemperature, kLight, kHumidity, kPressure};
    const int right[3] = {kSound, kExternal1, kExternal2};
    // The switches keep the height they were drawn for, less only where a row is lower, beside
    // the middle of their picture.
    const int switchHeight = std::clamp(row - 4, 0, platform::DluToPixelY(12));
    for (int r = 0; r < 4; ++r) {
        const int top = y(60) + r * row;
        const int pictureTop = top + (row - side) / 2;
        const int switchTop = top + (row - switchHeight) / 2;
        m_pictures[left[r]].MoveWindow(10, pictureTop, side, side);
        m_switches[left[r]].MoveWindow(57, switchTop, 23, switchHeight);
        // The right column has only three sensors, so it fills only the first three rows.
        if (r < 3) {
            m_pictures[right[r]].MoveWindow(w - 10 - side, pictureTop, side, side);
            m_switches[right[r]].MoveWindow(w - 80, switchTop, 23, switchHeight);
        }
    }
}

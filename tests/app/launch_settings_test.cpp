// Workbook > Launch settings: the dialog's modes, switches, lists and sub-dialogs through the modal
// script, the launch file it reads and writes, and the document's two commands.

#include <QFile>

#include "RES/dialogs/launch_settings.h"
#include "RES/dialogs/meter_setting.h"
#include "RES/dialogs/meter_settings.h"
#include "RES/dialogs/sensor_properties.h"
#include "RES/dialogs/timing_wizard.h"
#include "RES/dialogs/x_axis_setup.h"
#include "displays/graph/x_axis_setup_dialog.h"
#include "displays/meter/meter_setting_dialog.h"
#include "displays/sensor_properties_dialog.h"
#include "experiment/html_doc_view.h"
#include "experiment/launch_settings_dialog.h"
#include "experiment/timing_wizard.h"
#include "platform/ui/controls.h"
#include "tests/app/doc_fixture.h"

namespace {

using testing_support::ChooseComboEntry;
using namespace doc_test;
using Dialog = CLaunchSettingsDialog;

// A logger whose model the test sets; it never connects.
class ModelDorvik : public CDorvik {
public:
    // Hands the base a recording port in place of a real one, so this logger never connects; the
    // settings pointer comes from the fixture's factory below.
    explicit ModelDorvik(CSettings* settings)
        : CDorvik(settings, std::make_unique<dorvik_test::RecordingPort>()) {}
    // Stores 1 or 0 in the base's model field, so code that reads m_qkModel sees the QK model only
    // after this call; the command test makes it before it creates the workbook.
    void SetQk(bool qk) { m_qkModel = qk ? 1 : 0; }
};

// Positions of the switches, channel records and picture tips that the tests use; index 3 is not
// named here, so these are positions and not a count of sensors.
constexpr int kTemperature = 0, kLight = 1, kHumidity = 2, kSound = 4, kExternal1 = 5,
              kExternal2 = 6;

// Builds each test on DocTest with a ModelDorvik as the logger, so the document, settings, modal
// script and environment files come from the base; the cast of logger to ModelDorvik in the
// command test relies on this factory.
class LaunchSettings : public DocTest {
protected:
    LaunchSettings() : DocTest([](CSettings* s) { return std::make_unique<ModelDorvik>(s); }) {}

    // The launch file that Run gives the dialog and that FileBytes and ReadBack read; the failure
    // test moves it beneath an ordinary file so that no folder can hold it.
    CString path = env.File("Lesson.qdr");

    // Runs the dialog for `qk` on `path`; `action` acts in it and ends it.
    INT_PTR Run(bool qk, const std::function<void(Dialog&)>& action) {
        // The expectation is queued before DoModal, because the modal script runs the action when
        // a dialog with this id opens; the action has to press a button that ends the dialog.
        modals.ExpectDialog(IDD_LAUNCH_SETTINGS,
                            [&](CDialog& d) { action(static_cast<Dialog&>(d)); });
        // Document, sensor table, path and model are all set before DoModal, since the tests check
        // what the dialog shows as it opens; a test that changes settings.m_externalSensor1 before
        // Run reaches the dialog through this sensor table.
        Dialog dialog;
        dialog.SetDocument(&doc);
        dialog.SetSensorTable(settings.m_sensorTypes, settings.m_externalSensor1,
                              settings.m_externalSensor2);
        dialog.SetLaunchPath(path);
        dialog.SetModel(qk);
        const INT_PTR result = dialog.DoModal();
        // Every expectation queued during the run must have been used, so an expected sub-dialog
        // or message that never appeared fails the test here.
        EXPECT_EQ(modals.Pending(), 0u);
        return result;
    }
    // Clicks through the inner button's key path rather than setting the value, so the dialog's
    // own click handling runs, such as counting sensors and keeping the last one on.
    static void Click(CCWButton& button) {
        static_cast<CWButton*>(button.GetControl())->ClickByKey();
    }
    // dynamic_cast yields null when the item is not a combo box; Shown copes with that.
    static CComboBox* Combo(CDialog& d, UINT id) {
        return dynamic_cast<CComboBox*>(d.GetDlgItem(int(id)));
    }
    // Returns an empty string when there is no combo box or no selection (GetCurSel gives -1), so
    // an empty list compares as "".
    static CString Shown(CDialog& d, UINT id) {
        CComboBox* c = Combo(d, id);
        CString text;
        if (c && c->GetCurSel() >= 0) c->GetLBText(c->GetCurSel(), text);
        return text;
    }
    // Both expect the id to name an existing control of the dialog.
    static bool Enabled(CDialog& d, UINT id) { return d.GetDlgItem(int(id))->IsWindowEnabled(); }
    static bool Visible(CDialog& d, UINT id) { return d.GetDlgItem(int(id))->IsWindowVisible(); }
    // Indices of switches that are on, in ascending order, so they compare directly with vectors
    // built from the constants above.
    static std::vector<int> SwitchesOn(Dialog& d) {
        std::vector<int> on;
        for (int k = 0; k < Dialog::kSensors; ++k)
            if (d.m_switches[k].GetValue()) on.push_back(k);
        return on;
    }
    // An empty vector when the file cannot be opened, so a missing file compares equal to {}.
    std::vector<BYTE> FileBytes() const {
        QFile f(path.ToQString());
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QByteArray all = f.readAll();
        return {all.begin(), all.end()};
    }
    // A failed load is recorded as a failed expectation, but the header is still returned, so the
    // caller's checks run on whatever it holds.
    CLaunchHeader ReadBack() const {
        CLaunchHeader h;
        EXPECT_TRUE(h.LoadFromFile(path));
        return h;
    }
};

}  // namespace

// With no launch file each model shows its graph presets: QK rate code 41 and 100 seconds, the
// basic model 64 and 60 seconds, which shows as "1 Minute"; both show "Every second", Temperature
// alone and Replace.
TEST_F(LaunchSettings, WithoutAFileTheGraphPresetsOfTheModelShow) {
    struct Case {
        bool qk;
        WORD rate;
        LONG runLength;
        const char* rateText;
        const char* timeText;
    } cases[] = {{true, 41, 100, "Every second", "100 Seconds"},
                 {false, 64, 60, "Every second", "1 Minute"}};
    for (const Case& c : cases) {
        Run(c.qk, [&](Dialog& d) {
            EXPECT_EQ(d.m_mode, Dialog::kGraphMode);
            EXPECT_EQ(d.IsDlgButtonChecked(IDC_LAUNCH_GRAPH), BST_CHECKED);
            EXPECT_EQ(d.m_rateCode, c.rate);
            EXPECT_EQ(d.m_runLength, c.runLength);
            EXPECT_EQ(Shown(d, IDC_LAUNCH_RATE), c.rateText);
            EXPECT_EQ(Shown(d, IDC_LAUNCH_TIME), c.timeText);
            EXPECT_EQ(SwitchesOn(d), std::vector<int>{kTemperature});
            EXPECT_EQ(d.m_sensorCount, 1);
            EXPECT_EQ(Shown(d, IDC_LAUNCH_RECORDING_MODE), "Replace");
            EXPECT_EQ(Visible(d, IDC_LAUNCH_TIMING), c.qk);
            EXPECT_EQ(d.GetDlgItemText(IDC_LAUNCH_TIME_LABEL), "Recording time :");
            // The external pictures name the chosen types on the basic model only.
            EXPECT_EQ(d.m_pictureTips[kTemperature], "Temperature");
            EXPECT_EQ(d.m_pictureTips[kExternal1], c.qk ? "External 1" : "Conductivity");
            Click(d.m_switches[kExternal1]);
            CComboBox* types = Combo(d, IDC_LAUNCH_EXTERNAL1);
            // Finds "pH" by its text rather than its position, so the check does not depend on the
            // list's order; the dialog stores that type as 6.
            ChooseComboEntry(d, IDC_LAUNCH_EXTERNAL1, types->FindStringExact(-1, "pH"));
            EXPECT_EQ(d.m_externalType1, 6);
            EXPECT_EQ(d.m_pictureTips[kExternal1], c.qk ? "External 1" : "pH");
            testing_support::Press(d, IDCANCEL);
        });
        // Both cases share one path, so this also makes sure the second case starts without a
        // file.
        EXPECT_FALSE(QFile::exists(path.ToQString())) << "Cancel writes nothing";
    }
}

TEST_F(LaunchSettings, GraphSwitchesCountTheSensorsAndKeepTheLastOne) {
    Run(true, [&](Dialog& d) {
        // Temperature is the only sensor on, so clicking it leaves it on and the count at 1.
        Click(d.m_switches[kTemperature]);
        EXPECT_TRUE(d.m_switches[kTemperature].GetValue()) << "the last sensor stays on";
        EXPECT_EQ(d.m_sensorCount, 1);

        // A copy taken before Sound is switched on, to show that switching it off again puts its
        // record back as it was.
        const LaunchChannelStruct soundDefaults = d.m_channels[kSound];
        Click(d.m_switches[kSound]);
        EXPECT_EQ(d.m_sensorCount, 2);
        EXPECT_TRUE(Enabled(d, IDC_LAUNCH_PROPERTIES_FIRST + kSound));
        // Switching on marks the record as selected and enables its properties button; switching
        // off disables the button again.
        EXPECT_EQ(d.m_channels[kSound].selected, 1u);
        Click(d.m_switches[kSound]);
        EXPECT_EQ(d.m_sensorCount, 1);
        EXPECT_FALSE(Enabled(d, IDC_LAUNCH_PROPERTIES_FIRST + kSound));
        EXPECT_EQ(d.m_channels[kSound], soundDefaults);

        // Entry 2 is "Add"; turning on the bar graph afterwards puts the recording mode back to
        // Replace (value 1) and disables the list.
        ChooseComboEntry(d, IDC_LAUNCH_RECORDING_MODE, 2);
        testing_support::SetChecked(d, IDC_LAUNCH_BAR_GRAPH, true);
        EXPECT_EQ(Shown(d, IDC_LAUNCH_RECORDING_MODE), "Replace");
        EXPECT_FALSE(Enabled(d, IDC_LAUNCH_RECORDING_MODE));
        EXPECT_EQ(d.m_recordingMode, 1);
        testing_support::Press(d, IDCANCEL);
    });
}

// The same three switches stand for different channel numbers on each model: Temperature, Sound
// and External 1 are 0, 1, 5 on QK and 3, 6, 0 on the basic model.
TEST_F(LaunchSettings, TheSingleGraphListStandsForChannelsOfTheModel) {
    struct Case {
        bool qk;
        std::vector<int> channels;  // Temperature, Sound, External 1
    } cases[] = {{true, {0, 1, 5}}, {false, {3, 6, 0}}};
    for (const Case& c : cases) {
        Run(c.qk, [&](Dialog& d) {
            Click(d.m_switches[kSound]);
            Click(d.m_switches[kExternal1]);
            testing_support::SetChecked(d, IDC_LAUNCH_SINGLE_GRAPH, true);
            EXPECT_EQ(d.m_singleGraphChannels, c.channels);
            // The list holds only the switched-on sensors, three here; entry 1 is Sound, so the
            // chosen channel is the model's Sound channel.
            EXPECT_EQ(Combo(d, IDC_LAUNCH_SINGLE_GRAPH_LIST)->GetCount(), 3);
            ChooseComboEntry(d, IDC_LAUNCH_SINGLE_GRAPH_LIST, 1);
            EXPECT_EQ(d.m_singleGraphChannel, c.channels[1]);
            // Light comes before Sound in the list; Sound stays the choice.
            Click(d.m_switches[kLight]);
            // The list becomes Temperature, Light, Sound, External 1, so Sound moves from
            // selection 1 to 2 while its channel stays the same.
            EXPECT_EQ(d.m_singleGraphSelection, 2);
            EXPECT_EQ(d.m_singleGraphChannel, c.channels[1]);
            EXPECT_EQ(Shown(d, IDC_LAUNCH_SINGLE_GRAPH_LIST), "Sound");
            // Unchecking the box sets the mode to 0 and disables the list.
            testing_support::SetChecked(d, IDC_LAUNCH_SINGLE_GRAPH, false);
            EXPECT_EQ(d.m_singleGraphMode, 0u);
            EXPECT_FALSE(Enabled(d, IDC_LAUNCH_SINGLE_GRAPH_LIST));
            testing_support::Press(d, IDCANCEL);
        });
    }
}

TEST_F(LaunchSettings, MeterModeChoosesOneSensorAndItsInput) {
    Run(true, [&](Dialog& d) {
        // Meter mode leaves only Temperature on, shows the meter type, hides Advanced and disables
        // the rate.
        testing_support::Press(d, IDC_LAUNCH_METER);
        EXPECT_EQ(SwitchesOn(d), std::vector<int>{kTemperature});
        EXPECT_TRUE(Visible(d, IDC_LAUNCH_METER_TYPE));
        EXPECT_FALSE(Visible(d, IDC_LAUNCH_ADVANCED));
        EXPECT_FALSE(Enabled(d, IDC_LAUNCH_RATE));
        // Clicking another switch moves the single choice to it; the stored sensor is not the
        // switch index: Light gives 4 and External 2 gives 2.
        Click(d.m_switches[kLight]);
        EXPECT_EQ(SwitchesOn(d), std::vector<int>{kLight});
        EXPECT_EQ(d.m_meterSensor, 4);
        Click(d.m_switches[kExternal2]);
        EXPECT_EQ(SwitchesOn(d), std::vector<int>{kExternal2});
        EXPECT_EQ(d.m_meterSensor, 2);
        // Only the chosen external sensor's type list is enabled.
        EXPECT_TRUE(Enabled(d, IDC_LAUNCH_EXTERNAL2));
        EXPECT_FALSE(Enabled(d, IDC_LAUNCH_EXTERNAL1));
        // Clicking the chosen switch again does not turn it off.
        Click(d.m_switches[kExternal2]);
        EXPECT_EQ(SwitchesOn(d), std::vector<int>{kExternal2}) << "a click keeps the choice";
        testing_support::Press(d, IDCANCEL);
    });
}

TEST_F(LaunchSettings, ThePropertiesButtonsOpenTheSensorsRecord) {
    // Set before Run, so the sensor table carries type 9 for External 1 and its properties dialog
    // reports 9.
    settings.m_externalSensor1 = 9;
    struct Seen {
        LaunchChannelStruct* record;
        WORD type;
        BOOL external;
    };
    std::vector<Seen> seen;
    Dialog* dialog = nullptr;
    Run(true, [&](Dialog& d) {
        dialog = &d;
        Click(d.m_switches[kHumidity]);
        Click(d.m_switches[kExternal1]);
        // Each expectation is queued before the click, because the click opens the properties
        // dialog modally.
        modals.ExpectDialog(IDD_SENSOR_PROPERTIES, [&](CDialog& p) {
            auto& props = static_cast<CSensorPropertiesDialog&>(p);
            seen.push_back({props.GetChannelRecord(), static_cast<WORD>(props.GetSensorId()),
                            props.IsExternal()});
            testing_support::Press(p, IDOK);
        });
        Click(d.m_propertyButtons[kHumidity]);
        // OK with no change leaves the count at 0; toggling the marker's visibility before OK
        // below makes it 1.
        EXPECT_EQ(d.m_propertiesChanged, 0u) << "OK without a change";
        modals.ExpectDialog(IDD_SENSOR_PROPERTIES, [&](CDialog& p) {
            auto& props = static_cast<CSensorPropertiesDialog&>(p);
            seen.push_back({props.GetChannelRecord(), static_cast<WORD>(props.GetSensorId()),
                            props.IsExternal()});
            testing_support::Press(p, IDC_PROP_MARKER_VISIBLE);
            testing_support::Press(p, IDOK);
        });
        Click(d.m_propertyButtons[kExternal1]);
        EXPECT_EQ(d.m_propertiesChanged, 1u);
        testing_support::Press(d, IDCANCEL);
    });
    // The properties dialog is handed the address of the dialog's own channel record: Humidity
    // shows type 5 and is internal, External 1 shows the 9 set above and is external.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].record, &dialog->m_channels[kHumidity]);
    EXPECT_EQ(seen[0].type, 5);
    EXPECT_FALSE(seen[0].external);
    EXPECT_EQ(seen[1].record, &dialog->m_channels[kExternal1]);
    EXPECT_EQ(seen[1].type, 9);
    EXPECT_TRUE(seen[1].external);
}

TEST_F(LaunchSettings, TheXAxisSensorLosesItsPlaceWhenSwitchedOff) {
    std::vector<BYTE> given;
    Run(true, [&](Dialog& d) {
        // With Sound on, the x-axis dialog lists Time, Temperature and Sound.
        Click(d.m_switches[kSound]);
        modals.ExpectDialog(IDD_X_AXIS_SETUP, [&](CDialog& p) {
            auto& x = static_cast<CXAxisSetupDisplayProperties&>(p);
            // Copies the sensor bits handed to the x-axis dialog, for the order check after Run.
            given.assign(x.m_sensorBits, x.m_sensorBits + x.m_count);
            auto* list = dynamic_cast<CComboBox*>(p.GetDlgItem(IDC_XAXIS_MEASUREMENT));
            ASSERT_EQ(list->GetCount(), 3);
            CString name;
            list->GetLBText(2, name);
            EXPECT_EQ(name, "Sound");
            ChooseComboEntry(*list, 2);  // after "Time", temperature, then sound
            testing_support::Press(p, IDOK);
        });
        testing_support::Press(d, IDC_LAUNCH_X_AXIS);
        // Sound is switched off after it became the X axis and before OK writes the file.
        Click(d.m_switches[kSound]);
        testing_support::Press(d, IDOK);
    });
    // Temperature's bit 16 comes before Sound's 128.
    EXPECT_EQ(given, (std::vector<BYTE>{16, 128})) << "in the QK order";
    const CLaunchHeader h = ReadBack();
    // The last channel record keeps Sound's bit 128 but its index is -1, the place lost with the
    // switch.
    EXPECT_EQ(h.m_channels[7].sensorBit, 128);
    EXPECT_EQ(h.m_channels[7].index, -1);
}

TEST_F(LaunchSettings, TheTimingWizardsValuesAreTakenOnFinishOnly) {
    // The settings bytes before the run, to show that the wizard, opened with m_writeBack 0,
    // leaves them unchanged.
    const std::vector<BYTE> before = settings.GetFileBytes();
    Run(true, [&](Dialog& d) {
        // Timing mode disables the switches and the single-graph box but leaves the bar graph
        // enabled.
        testing_support::Press(d, IDC_LAUNCH_TIMING);
        EXPECT_FALSE(Enabled(d, kLaunchSwitchIds[0]));
        EXPECT_FALSE(Enabled(d, IDC_LAUNCH_SINGLE_GRAPH));
        EXPECT_TRUE(Enabled(d, IDC_LAUNCH_BAR_GRAPH));
        modals.ExpectDialog(IDD_PROPERTY_SHEET, [&](CDialog& p) {
            auto& w = static_cast<CTimingWizard&>(p);
            EXPECT_EQ(w.m_writeBack, 0);
            // The wizard opens with distance 2 preset to 20.0, which the file keeps because no
            // page changes it.
            EXPECT_EQ(w.m_parametersPage.m_distance2, 20.0);
            w.m_typePage.m_measurement = 1;
            w.m_typePage.UpdateData(FALSE);  // as if chosen on the shown page
            w.m_parametersPage.m_method = 2;
            w.m_parametersPage.m_distance1 = 4.5;
            // Finish hands the pages' values back to the dialog; the second run changes distance 1
            // to 9 and then cancels.
            testing_support::Press(p, CTimingWizard::kFinishId);
        });
        testing_support::Press(d, IDC_LAUNCH_TIMING_WIZARD);
        modals.ExpectDialog(IDD_PROPERTY_SHEET, [&](CDialog& p) {
            static_cast<CTimingWizard&>(p).m_parametersPage.m_distance1 = 9;
            testing_support::Press(p, IDCANCEL);
        });
        testing_support::Press(d, IDC_LAUNCH_TIMING_WIZARD);
        // The values are those of the finished wizard, not of the cancelled one.
        EXPECT_EQ(d.m_timingMeasurement, 1);
        EXPECT_EQ(d.m_timingMethod, 2);
        EXPECT_EQ(d.m_distance1, 4.5);
        testing_support::Press(d, IDOK);
    });
    EXPECT_EQ(settings.GetFileBytes(), before) << "the settings stay as they were";
    const CLaunchHeader h = ReadBack();
    EXPECT_EQ(h.m_kind, CLaunchHeader::kTiming);
    EXPECT_EQ(h.m_timingMeasurement, 1);
    EXPECT_EQ(h.m_distance1, 4.5);
    EXPECT_EQ(h.m_distance2, 20.0);
}

TEST_F(LaunchSettings, EachModesFileComesBackWhenOpenedAgain) {
    struct Case {
        const char* name;
        std::function<void(Dialog&)> edit;
        std::function<void(Dialog&)> check;
        WORD kind;
    } cases[] = {
        {"graph",
         [&](Dialog& d) {
             Click(d.m_switches[kHumidity]);
             ChooseComboEntry(d, IDC_LAUNCH_RATE, 10);  // "10/s"
             // Entry 2 shows as "50 Seconds"; in the single-graph list of Temperature and
             // Humidity, entry 1 is Humidity; recording-mode entry 2 is "Add".
             ChooseComboEntry(d, IDC_LAUNCH_TIME, 2);
             testing_support::SetChecked(d, IDC_LAUNCH_SCROLL_RUN, true);
             testing_support::SetChecked(d, IDC_LAUNCH_SINGLE_GRAPH, true);
             ChooseComboEntry(d, IDC_LAUNCH_SINGLE_GRAPH_LIST, 1);
             ChooseComboEntry(d, IDC_LAUNCH_RECORDING_MODE, 2);
         },
         [&](Dialog& d) {
             EXPECT_EQ(d.m_mode, Dialog::kGraphMode);
             EXPECT_EQ(SwitchesOn(d), (std::vector<int>{kTemperature, kHumidity}));
             EXPECT_EQ(Shown(d, IDC_LAUNCH_RATE), "10/s");
             EXPECT_EQ(Shown(d, IDC_LAUNCH_TIME), "50 Seconds");
             EXPECT_EQ(d.IsDlgButtonChecked(IDC_LAUNCH_SCROLL_RUN), BST_CHECKED);
             EXPECT_EQ(d.IsDlgButtonChecked(IDC_LAUNCH_SINGLE_GRAPH), BST_CHECKED);
             EXPECT_EQ(Shown(d, IDC_LAUNCH_SINGLE_GRAPH_LIST), "Humidity");
             EXPECT_EQ(Shown(d, IDC_LAUNCH_RECORDING_MODE), "Add");
         },
         CLaunchHeader::kGraph},
        {"meter",
         [&](Dialog& d) {
             testing_support::Press(d, IDC_LAUNCH_METER);
             Click(d.m_switches[kSound]);
             // Entry 2 of the meter type list shows as "Change meter".
             ChooseComboEntry(d, IDC_LAUNCH_METER_TYPE, 2);
             // Checked before Advanced is pressed, and the reopened dialog shows Advanced in meter
             // mode, which the meter-mode test found hidden without this box.
             testing_support::SetChecked(d, IDC_LAUNCH_LAYOUT, true);
             modals.ExpectDialog(IDD_METER_SETTINGS, [](CDialog& p) {
                 ChooseComboEntry(p, IDC_METER_SENSOR_FIRST + 3, 4);  // the sensor of mask 128
                 testing_support::Press(p, IDOK);
             });
             testing_support::Press(d, IDC_LAUNCH_ADVANCED);
         },
         [&](Dialog& d) {
             EXPECT_EQ(d.m_mode, Dialog::kMeterMode);
             EXPECT_EQ(SwitchesOn(d), std::vector<int>{kSound});
             EXPECT_EQ(Shown(d, IDC_LAUNCH_METER_TYPE), "Change meter");
             EXPECT_TRUE(Visible(d, IDC_LAUNCH_ADVANCED));
             // The meter settings dialog's choice comes back as mask 128 in the fourth place.
             EXPECT_EQ(d.m_meterSensors[3], 128);
         },
         CLaunchHeader::kSnapshot},
        {"timing", [&](Dialog& d) { testing_support::Press(d, IDC_LAUNCH_TIMING); },
         [&](Dialog& d) {
             EXPECT_EQ(d.m_mode, Dialog::kTimingMode);
             EXPECT_TRUE(Visible(d, IDC_LAUNCH_TIMING_WIZARD));
         },
         CLaunchHeader::kTiming},
    };
    // All cases share one path, so each case's first run opens the previous case's file and its
    // edit starts from there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLaunchHeader written;
        Run(true, [&](Dialog& d) {
            c.edit(d);
            testing_support::Press(d, IDOK);
        });
        const std::vector<BYTE> bytes = FileBytes();
        CLaunchHeader h = ReadBack();
        EXPECT_EQ(h.m_kind, c.kind);
        // Writing the loaded header again gives the same bytes, so reader and writer agree for
        // this kind.
        EXPECT_EQ(h.GetFileBytes(c.kind), bytes) << "as the writer writes it";
        Run(true, [&](Dialog& d) {
            c.check(d);
            testing_support::Press(d, IDCANCEL);
        });
        EXPECT_EQ(FileBytes(), bytes) << "Cancel leaves the file";
        // OK without any change must reproduce the file byte for byte.
        Run(true, [&](Dialog& d) { testing_support::Press(d, IDOK); });
        EXPECT_EQ(FileBytes(), bytes) << "OK writes back what was read";
    }
}

// A file's recording time that no entry holds (written elsewhere, or by another version) shows
// as an entry of its own, and OK writes it back as it was.
TEST_F(LaunchSettings, ALengthNoEntryHoldsShowsAsItsOwnAndOkKeepsIt) {
    const struct {
        bool qk;
        LONG length;
        const char* own;
        int standard;  // an entry of the list with the own one in it
        const char* standardText;
        LONG standardLength;
    } cases[] = {{true, 90, "90 Seconds", 4, "100 Seconds", 100},
                 {false, 10, "10 Seconds", 1, "1 Minute", 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qk ? "QK" : "basic");
        // Removed so the first run writes the model's presets, which are then edited.
        QFile::remove(path.ToQString());
        Run(c.qk, [&](Dialog& d) { testing_support::Press(d, IDOK); });
        CLaunchHeader h = ReadBack();
        // A length no entry holds: 90 on QK, where the nearby entry is 100 seconds, or 10 on the
        // basic model, where it is 1 minute.
        h.m_runLength = c.length;
        ASSERT_TRUE(h.SaveToFile(path, CLaunchHeader::kGraph));
        const std::vector<BYTE> bytes = FileBytes();

        Run(c.qk, [&](Dialog& d) {
            // The file's length appears as an entry of its own, such as "90 Seconds".
            EXPECT_EQ(Shown(d, IDC_LAUNCH_TIME), c.own);
            testing_support::Press(d, IDOK);
        });
        EXPECT_EQ(ReadBack().m_runLength, c.length);
        EXPECT_EQ(FileBytes(), bytes) << "OK writes back what was read";

        Run(c.qk, [&](Dialog& d) {
            // The index counts the list with the own entry in it; choosing a standard entry
            // replaces the length with that entry's, 100 or 60.
            ChooseComboEntry(d, IDC_LAUNCH_TIME, c.standard);
            EXPECT_EQ(Shown(d, IDC_LAUNCH_TIME), c.standardText);
            testing_support::Press(d, IDOK);
        });
        EXPECT_EQ(ReadBack().m_runLength, c.standardLength);
    }
}

TEST_F(LaunchSettings, FilesThatCannotBeReadOrWrittenAreReported) {
    // A corrupt file: reported, graph presets, the file as it was until OK.
    const std::vector<BYTE> corrupt = {5, 'J', 'u', 'n', 'k', '!', 1, 2};
    {
        QFile f(path.ToQString());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(corrupt.data()), qint64(corrupt.size()));
    }
    // The message names the file by its name only and is answered with OK; the dialog then falls
    // back to graph presets, rate code 41 on QK.
    modals.ExpectMessage("The launch file \"Lesson.qdr\" cannot be read: it is not a launch file.",
                         IDOK);
    Run(true, [&](Dialog& d) {
        EXPECT_EQ(d.m_mode, Dialog::kGraphMode);
        EXPECT_EQ(d.m_rateCode, 41);
        // The file stays as it was while the dialog is open, and Cancel leaves it so.
        EXPECT_EQ(FileBytes(), corrupt);
        testing_support::Press(d, IDCANCEL);
    });
    EXPECT_EQ(FileBytes(), corrupt);

    // A count that the switches do not match: bit 8 has no switch.
    CLaunchHeader odd;
    {
        LaunchChannelStruct channels[8];
        channels[7].index = -1;
        // Two bits, 16 and 8, with a count of 2; no switch stands for bit 8, so the file reads but
        // cannot be written back.
        const BYTE bits[7] = {16, 8};
        odd = CLaunchHeader(channels, 41, 100, 2, bits, 0, 0, 0, 0, 1, 1, 0, -1, 0);
        ASSERT_TRUE(odd.SaveToFile(path, 2));
    }
    const std::vector<BYTE> oddBytes = FileBytes();
    bool stayedOpen = false;
    Run(true, [&](Dialog& d) {
        // Queued inside the action, because the error appears when OK tries to write.
        modals.ExpectMessage(Dialog::kErrorCreatingText, IDOK);
        testing_support::Press(d, IDOK);
        // The dialog stays open after the failed write, and only Cancel ends it.
        stayedOpen = !d.IsEnded();
        testing_support::Press(d, IDCANCEL);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(FileBytes(), oddBytes);

    // A folder that cannot hold the file.
    QFile blocker(env.File("blocker").ToQString());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Run passes the new path; with no file there, no read message appears and only the write
    // error at OK does.
    path = env.File("blocker/Lesson.qdr");
    stayedOpen = false;
    Run(true, [&](Dialog& d) {
        modals.ExpectMessage(Dialog::kErrorCreatingText, IDOK);
        testing_support::Press(d, IDOK);
        stayedOpen = !d.IsEnded();
        testing_support::Press(d, IDCANCEL);
    });
    EXPECT_TRUE(stayedOpen);
}

TEST_F(LaunchSettings, TheCommandsWriteBesideTheWorksheetAndLaunchFollowsTheLogger) {
    // The logger is set to QK before the workbook exists.
    static_cast<ModelDorvik&>(logger).SetQk(true);
    CHtmlDocView workbook;
    ASSERT_TRUE(workbook.Create(&host, &doc));
    // Without a worksheet both are greyed.
    for (UINT id : {ID_LAUNCH_SETTINGS, ID_LAUNCH_SETTINGS_QK})
        EXPECT_FALSE(testing_support::MenuCommandState(mainFrame, id).enabled) << id;

    // Workbook > Open Worksheet, as a user opens one.
    const CString lesson = env.File("Lesson.htm");
    QFile page(lesson.ToQString());
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    // The file dialog is answered with the empty page made just above, and the command opens it as
    // the worksheet.
    modals.ExpectFileDialog(lesson);
    Command(ID_OPEN_WORKSHEET);
    ASSERT_EQ(workbook.m_worksheetPath, lesson);
    struct Case {
        UINT command;
        const char* file;
        BOOL launch;
    } cases[] = {{ID_LAUNCH_SETTINGS, "Lesson.hdr", FALSE},
                 {ID_LAUNCH_SETTINGS_QK, "Lesson.qdr", TRUE}};
    for (const Case& c : cases) {
        CString launchPath;
        BOOL qk = FALSE;
        modals.ExpectDialog(IDD_LAUNCH_SETTINGS, [&](CDialog& d) {
            launchPath = static_cast<Dialog&>(d).GetLaunchPath();
            qk = static_cast<Dialog&>(d).IsQKModel();
            testing_support::Press(d, IDOK);
        });
        Command(c.command);
        EXPECT_EQ(launchPath, env.File(c.file)) << c.file;
        EXPECT_EQ(qk, c.command == ID_LAUNCH_SETTINGS_QK);
        // OK in the dialog creates the file at the path the command chose.
        EXPECT_TRUE(QFile::exists(launchPath.ToQString()));
        EXPECT_EQ(mainFrame.m_launchAvailable, c.launch) << c.file;
        EXPECT_EQ(workbook.m_launchPath, c.launch ? env.File("Lesson.qdr") : CString());
    }
    workbook.DestroyWindow();
}

// Only the suffix after the file name's last dot changes: "a.b.mht" becomes "a.b.hdr", a dot in a
// folder name is left alone, and a name without a suffix gets one added.
TEST(LaunchFilePath, OnlyTheNamesOwnSuffixIsReplaced) {
    EXPECT_EQ(CHtmlDocView::LaunchFilePath("/w/Lesson.htm", FALSE), "/w/Lesson.hdr");
    EXPECT_EQ(CHtmlDocView::LaunchFilePath("/w/Lesson.htm", TRUE), "/w/Lesson.qdr");
    EXPECT_EQ(CHtmlDocView::LaunchFilePath("/w.x/Lesson", TRUE), "/w.x/Lesson.qdr");
    EXPECT_EQ(CHtmlDocView::LaunchFilePath("/w/a.b.mht", FALSE), "/w/a.b.hdr");
}

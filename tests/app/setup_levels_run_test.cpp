// The QK set-up a user chose, through what a lesson does in between: a stored timing set
// downloaded, CSV files imported, Basic with its meters, the graph button, Advanced again. The
// set-up window shows the choice and Run sends it.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>

#include "RES/commands.h"
#include "RES/dialogs/option_dialogs.h"
#include "RES/dialogs/selective_download.h"
#include "app/varnel_app.h"
#include "app/varnel_doc.h"
#include "experiment/setup_view.h"
#include "logger/dorvik.h"
#include "logger/settings.h"
#include "tests/support/core/logger_link.h"
#include "tests/support/core/sim_port.h"
#include "tests/support/harness.h"
#include "tests/support/user_commands.h"
#include "tools/dorvik-sim/qk_model.h"

namespace {

using dorvik_sim::QkModel;

// Three rows 0.1 s apart, ten per second, a rate that is not the downloaded timing set's rate.
constexpr const char* kTenths = "Time (s),Light (%)\r\n0,40\r\n0.1,41\r\n0.2,42\r\n";

std::unique_ptr<QkModel> QkWithATimingSet() {
    auto model = std::make_unique<QkModel>();
    // A photogate sensor is placed at live-sensor index 5; in the stored set below, gate 1 at
    // 500000 ticks and gate 2 at 900000 are 400000 ticks apart, and at 2 µs per tick that is the
    // 0.8 s pass.
    model->liveSensors[5] = dorvik_sim::QkSensor{"Photogate", "V", 0, 5, 0, 1023};
    // A pass from gate 1 to gate 2 in 0.8 s, in 2-microsecond ticks.
    model->storedSets[0] =
        dorvik_sim::MakeTimingSet({{1, 500000}, {0, 525000}, {2, 900000}, {0, 925000}});
    return model;
}

// The simulated QK is a member, so it is already on port 3 when the test body builds the
// application; Wait allows up to 60 s of harness time.
class SetupThroughALesson : public testing_support::HarnessTest {
protected:
    bool Wait(const std::function<bool()>& done) {
        return testing_support::RunUntil(clock, done, std::chrono::seconds(60));
    }
    // Gives an empty string when the combo's widget is not a QComboBox, so a comparison with an
    // expected text fails.
    static std::string Shown(CComboBox& combo) {
        auto* box = qobject_cast<QComboBox*>(combo.GetWidget());
        return box ? box->currentText().toStdString() : std::string();
    }
    // level is a dialog button ID; Pending must be 0 afterwards, which shows the dialog opened and
    // was handled.
    void ChooseLevel(CMainFrame& frame, UINT level) {
        modals.ExpectDialog(IDD_USER_INTERFACE, [level](CDialog& d) {
            testing_support::Press(d, static_cast<int>(level));
            testing_support::Press(d, IDOK);
        });
        ASSERT_TRUE(testing_support::UseCommand(frame, ID_USER_INTERFACE_SETTINGS));
        ASSERT_EQ(modals.Pending(), 0u);
    }
    // A copy of every regime the model has received so far, read through the line.
    std::vector<dorvik_sim::QkRegime> Regimes() {
        return qk.line.WithModelAs<QkModel>([](QkModel& m) { return m.regimes; });
    }

    testing_support::NoComPorts noPorts;
    testing_support::SimulatedComPort qk{3, QkWithATimingSet()};
};

TEST_F(SetupThroughALesson, TheRateAndLengthChosenStayOnScreenAndOnTheWire) {
    CVarnelApp app;
    ASSERT_TRUE(app.InitInstance());
    CMainFrame& frame = *app.GetMainFrame();
    CVarnelDoc& doc = *app.GetDocument();
    CDorvik& logger = *doc.GetLogger();
    CSettings& settings = *doc.GetSettings();
    // Start-up detection is finished and its commands have been sent before anything is chosen.
    ASSERT_TRUE(Wait([&] { return frame.GetMessageText() == "Dorvik QK was detected"; }));
    ASSERT_TRUE(Wait([&] { return logger.IsCommandQueueEmpty(); }));
    CSetupView* setup = doc.GetSetupView();
    ASSERT_NE(setup, nullptr);
    settings.m_recordingMode = 2;
    // A stored set of gate times between two gates: the time between them, with no wizard.
    settings.m_timingMethod = 1;
    settings.m_timingMeasurement = 0;

    // The user's choice: every 5 seconds for 3 minutes.
    ASSERT_TRUE(testing_support::ChooseComboEntry(setup->GetRateCombo(), 7));
    // Every 5 seconds for 3 minutes is 180 / 5 = 36 samples, the run length expectTheChoice
    // checks; 40 is the rate code the logger object holds for that choice.
    ASSERT_TRUE(testing_support::ChooseComboEntry(setup->GetTimeCombo(), 2));
    ASSERT_EQ(Shown(setup->GetRateCombo()), "Every 5 seconds");
    ASSERT_EQ(Shown(setup->GetTimeCombo()), "3 Minutes");
    const auto expectTheChoice = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Shown(setup->GetRateCombo()), "Every 5 seconds");
        EXPECT_EQ(Shown(setup->GetTimeCombo()), "3 Minutes");
        EXPECT_EQ(logger.GetRegimeRateCode(), 40);
        EXPECT_EQ(logger.GetRunLength(), 36u);
    };

    // OK alone accepts the dialog's default selection.
    modals.ExpectDialog(IDD_SELECTIVE_DOWNLOAD,
                        [](CDialog& d) { testing_support::Press(d, IDOK); });
    // Read before the download: the downloaded experiment is named "Exp. %d" with this counter,
    // which is how the wait below finds it.
    const int downloaded = CVarnelDoc::GetExperimentCounter();
    ASSERT_TRUE(testing_support::UseCommand(frame, ID_LOGGER_DOWNLOAD));
    ASSERT_TRUE(Wait([&] {
        return doc.m_dataList.FindByName(CString::Formatted("Exp. %d", downloaded)) &&
               logger.IsCommandQueueEmpty() && !doc.m_runInProgress;
    }));
    expectTheChoice("after the timing download");

    const CString csv = env.File("tenths.csv");
    {
        QFile out(csv.ToQString());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(kTenths);
    }
    // The first file's rate is not the download's: its data goes, unsaved.
    modals.ExpectFileDialog(csv).ExpectMessage(CVarnelDoc::kRateChangedText, IDNO);
    // Only the first import asks about the rate, and No lets the download's data go; the two later
    // imports have that same rate and come without a prompt.
    ASSERT_TRUE(testing_support::UseCommand(frame, ID_IMPORT_CSV));
    for (int i = 0; i < 2; ++i) {
        modals.ExpectFileDialog(csv);
        ASSERT_TRUE(testing_support::UseCommand(frame, ID_IMPORT_CSV));
    }
    // Every expected file dialog and message has been used.
    ASSERT_EQ(modals.Pending(), 0u);
    expectTheChoice("after the imports");

    ChooseLevel(frame, IDC_LEVEL_BASIC);
    ASSERT_TRUE(Wait([&] { return setup->m_meterMode && logger.IsCommandQueueEmpty(); }));
    EXPECT_FALSE(setup->GetRateCombo().IsWindowEnabled()) << "greyed beside the meters";
    ASSERT_TRUE(testing_support::UseCommand(frame, ID_GRAPH_TB));
    ASSERT_TRUE(Wait([&] { return logger.IsCommandQueueEmpty() && !setup->m_meterMode; }));
    // Half a second of harness time lets any later update of the lists land before the choice is
    // checked.
    testing_support::LetPass(clock, std::chrono::milliseconds(500));
    expectTheChoice("after the graph button");
    ChooseLevel(frame, IDC_LEVEL_ADVANCED);
    testing_support::LetPass(clock, std::chrono::milliseconds(500));
    expectTheChoice("back at Advanced");

    // The data are kept: the rate of the run is the user's, not the imports'.
    modals.ExpectMessage(CVarnelDoc::kRateChangedText, IDNO);
    // A single regime that starts the run is expected: its 5000 ms period is the 5 s rate, and 36
    // is the length from the choice.
    ASSERT_TRUE(testing_support::UseCommand(frame, ID_LOGGER_RUN));
    ASSERT_TRUE(Wait([&] { return Regimes().size() == 1 && doc.m_runInProgress; }));
    const dorvik_sim::QkRegime regime = Regimes()[0];
    EXPECT_TRUE(regime.startsRun);
    EXPECT_DOUBLE_EQ(QkModel::PeriodMs(regime.timer), 5000);
    EXPECT_EQ(regime.runLength, 36);
    ASSERT_TRUE(testing_support::UseCommand(frame, ID_LOGGER_STOP));
    ASSERT_TRUE(Wait([&] { return !doc.m_runInProgress && logger.IsCommandQueueEmpty(); }));
    app.ExitInstance();
}

}  // namespace

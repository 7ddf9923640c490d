// What a user can reach, step by step through a session of the real program: start-up without a
// logger and with a simulated QK, a run, a video recording with a download made during it, and a
// level switch and back. Every state is read from the menus and toolbars after their update pass,
// and every step is taken through them.

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <QUrl>
#include <optional>
#include <vector>

#include "RES/commands.h"
#include "RES/dialogs/option_dialogs.h"
#include "RES/dialogs/selective_download.h"
#include "RES/graph_bars.h"
#include "app/data_tree_view.h"
#include "app/varnel_app.h"
#include "app/varnel_doc.h"
#include "displays/graph/graph_view.h"
#include "experiment/setup_view.h"
#include "logger/dorvik.h"
#include "platform/ui/shell.h"
#include "tests/support/core/logger_link.h"
#include "tests/support/core/sim_port.h"
#include "tests/support/harness.h"
#include "tests/support/user_commands.h"
#include "tools/dorvik-sim/basic_model.h"
#include "tools/dorvik-sim/qk_model.h"
#include "video/video_view.h"

namespace {

using testing_support::ChooseMenuCommand;
using testing_support::CommandState;

// The QK holds one stored run: Temperature and Sound, 20 samples.
std::unique_ptr<dorvik_sim::QkModel> QkWithAStoredRun() {
    auto qk = std::make_unique<dorvik_sim::QkModel>();
    // Each stored sample comes from the lambda as channel × 100 + sample index × 7, so channel 1's
    // third sample (index 2) reads 114; 0x03 and 20 give the two channels and the 20 samples named
    // above.
    qk->storedSets[0] =
        dorvik_sim::MakeStoredSet(0x03, 20, [](int ch, DWORD s) { return WORD(ch * 100 + s * 7); });
    qk->storedSets[0]->kind = 1;
    return qk;
}

// Runs a whole session against the real application: Start builds it, the helpers read command
// states the way a user sees them, and Step with Check pairs an action with the states expected
// after it. A simulated port assigned to qk before Start is what start-up detection finds; without
// one, start-up finds no logger, as the first step of the first test expects.
class Session : public testing_support::HarnessTest {
protected:
    // Set before any application exists, so that InitInstance, called later from Start, already
    // sees it.
    Session() { qputenv("VARNEL_MEDIA_TEST_SOURCES", "1"); }
    // A still-running application exits before the variable is removed, so its shutdown sees the
    // same environment as its start-up and the next test begins without it.
    ~Session() override {
        if (app) app->ExitInstance();
        qunsetenv("VARNEL_MEDIA_TEST_SOURCES");
    }

    // Must run before any helper that reads frame or doc; a failed InitInstance returns from here
    // only and leaves frame and doc as they were.
    void Start() {
        app = std::make_unique<CVarnelApp>();
        ASSERT_TRUE(app->InitInstance());
        frame = app->GetMainFrame();
        doc = app->GetDocument();
    }
    // Drives the harness clock until done returns true; false means RunUntil gave up before the
    // condition held.
    bool Wait(const std::function<bool()>& done) { return testing_support::RunUntil(clock, done); }
    // Idle means three things at once: no queued command, no command timer and no detection timer;
    // tests wait for it before reading states that the logger's replies could still change.
    bool LoggerIdle() {
        CDorvik& logger = *doc->GetLogger();
        return Wait([&] {
            return logger.IsCommandQueueEmpty() && !logger.IsCommandTimerOn() &&
                   !logger.IsDetectionTimerOn();
        });
    }
    // Where a user finds the command: its menu item, else its button on the frame's toolbar.
    CommandState Seen(UINT id) {
        // A menu item wins whenever it is present, even when greyed; only a command with no menu
        // item is looked up on the toolbar, so an enabled button never hides a greyed menu item.
        const CommandState menu = testing_support::MenuCommandState(*frame, id);
        return menu.present ? menu : testing_support::ToolbarButtonState(*frame, id);
    }
    // The set-up window's switches and lists as a user can use them.
    bool SetupUsable() {
        // False when there is no set-up window; otherwise all four controls must be enabled: both
        // lists and the Temperature and Light switches.
        CSetupView* setup = doc->GetSetupView();
        return setup && setup->GetRateCombo().IsWindowEnabled() &&
               setup->GetTimeCombo().IsWindowEnabled() &&
               setup->GetSwitch(CSetupView::kTemperature).IsWindowEnabled() &&
               setup->GetSwitch(CSetupView::kLight).IsWindowEnabled();
    }
    // Chooses the QK's stored run in Logger > Download and waits for its experiment.
    CDataTreeBrench* Download() {
        // Registered before the menu command because the dialog is modal; the handler picks the
        // first row and confirms, and Pending() drops to 0 once the handler has been used.
        modals.ExpectDialog(IDD_SELECTIVE_DOWNLOAD, [](CDialog& d) {
            testing_support::Press(d, IDC_DOWNLOAD_ROW_FIRST);
            testing_support::Press(d, IDOK);
        });
        // Compared with m_currentDownload afterwards: a different pointer is what marks the new
        // download.
        const CDataTreeBrench* before = doc->m_currentDownload;
        if (!ChooseMenuCommand(*frame, ID_LOGGER_DOWNLOAD)) return nullptr;
        const bool done = Wait([&] {
            return doc->m_currentDownload != before && !doc->m_runInProgress &&
                   modals.Pending() == 0;
        });
        // LoggerIdle is only tried once done is true, by short-circuit; either failure is reported
        // here, but only a failed wait makes the result null.
        EXPECT_TRUE(done && LoggerIdle()) << "the download did not end";
        return done ? doc->m_currentDownload : nullptr;
    }
    // button is one of the level buttons of the user-interface dialog; a nonzero Pending
    // afterwards means the dialog never opened.
    void ChooseLevel(int button) {
        modals.ExpectDialog(IDD_USER_INTERFACE, [button](CDialog& d) {
            testing_support::Press(d, button);
            testing_support::Press(d, IDOK);
        });
        ChooseMenuCommand(*frame, ID_USER_INTERFACE_SETTINGS);
        EXPECT_EQ(modals.Pending(), 0u);
    }

    // One step of a session: take performs it, and the other fields state what Check must find
    // afterwards. Empty lists, a nullopt setup and a null status mean no check of that kind.
    struct Step {
        const char* name;
        std::function<void()> take;
        std::vector<UINT> usable, greyed, absent;
        std::vector<std::pair<UINT, bool>> checks;
        std::optional<bool> setup;     // the set-up window usable
        const char* status = nullptr;  // the status bar's message
        // Unlike the other fields, this one is checked whenever Video > Enable video is present,
        // as a substring of where that item was found; steps taken after enabling video set
        // "Disable video".
        const char* videoToggle = "Enable video";
    };
    // Each assertion names the command id and where it was found, and SCOPED_TRACE adds the step's
    // name, so a failure points at one command in one step. Greyed means visible but disabled;
    // absent only requires that it not be visible.
    void Check(const Step& s) {
        SCOPED_TRACE(s.name);
        for (UINT id : s.usable) {
            const CommandState c = Seen(id);
            EXPECT_TRUE(c.Usable()) << id << " " << c.where << ": " << c.problem;
        }
        for (UINT id : s.greyed) {
            const CommandState c = Seen(id);
            EXPECT_TRUE(c.visible && !c.enabled) << id << " " << c.where << " should be greyed";
        }
        for (UINT id : s.absent)
            EXPECT_FALSE(Seen(id).visible) << id << " " << Seen(id).where << " should be gone";
        for (auto [id, on] : s.checks) {
            const CommandState c = Seen(id);
            EXPECT_EQ(c.checked, on) << id << " " << c.where;
        }
        if (s.setup) {
            EXPECT_EQ(SetupUsable(), *s.setup) << "the set-up window's switches and lists";
        }
        if (s.status) {
            EXPECT_EQ(frame->GetMessageText(), CString(s.status));
        }
        if (const CommandState toggle = Seen(ID_VIDEO_ENABLE); toggle.present) {
            EXPECT_NE(toggle.where.find(s.videoToggle), std::string::npos) << toggle.where;
        }
    }

    testing_support::NoComPorts noPorts;
    std::unique_ptr<testing_support::SimulatedComPort> qk;
    std::unique_ptr<CVarnelApp> app;
    CMainFrame* frame = nullptr;
    CVarnelDoc* doc = nullptr;
};

// Run and Download, Stop: each on the Logger menu and the main toolbar.
const std::vector<UINT> kRun = {ID_RUN_TB, ID_LOGGER_RUN, ID_DOWNLOAD_TB, ID_LOGGER_DOWNLOAD};
const std::vector<UINT> kStop = {ID_STOP_TB, ID_LOGGER_STOP};

// Flattens the groups in order and keeps duplicates, so shared groups such as kRun and kStop can
// be joined with ids that belong to a single step.
std::vector<UINT> Ids(std::initializer_list<std::vector<UINT>> groups) {
    std::vector<UINT> out;
    for (const auto& g : groups)
        out.insert(out.end(), g.begin(), g.end());
    return out;
}

TEST_F(Session, EachStepLeavesTheCommandsAUserExpects) {
    // Aggregate initialisation in Step's field order: name, take, usable, greyed, absent, checks,
    // setup; status stays null and the video text keeps its default.
    const Step noLogger{
        "start-up, no logger",
        [&] {
            // No port to try.
            modals.ExpectMessage(CDorvik::kConnectFailedText, IDOK);
            // The connect-failure message is expected and answered with OK; the wait passes once
            // the application has shown it and it has been dismissed.
            ASSERT_TRUE(Wait([&] { return modals.Pending() == 0; }));
        },
        Ids({kRun,
             {ID_CONNECT, ID_SEND_SETUP, ID_LOGGER_SETUP, ID_EXTERNAL_SENSOR_1,
              ID_EXTERNAL_SENSOR_2, ID_VIDEO_ENABLE, ID_VIDEO_PROPERTIES}}),
        Ids({kStop,
             {ID_SEND_SETUP_TB, ID_TIMING_TB, ID_TIMING_WIZARD, ID_VIDEO_RECORD, ID_VIDEO_PLAY,
              ID_VIDEO_STOP, ID_VIDEO_PAUSE, ID_PLAYBACK_RECORD, ID_PLAYBACK_PLAY, ID_PLAYBACK_STOP,
              ID_PLAYBACK_PAUSE, ID_LINEAR_FIT, ID_AREA_TB, ID_GRAPH_EXPORT}}),
        {},
        {{ID_VIEW_GRAPH, true}, {ID_VIEW_DATA_MAP, true}, {ID_VIEW_METERS, false}},
        false};
    // This first application starts with no simulated port; it is then closed and dropped, so the
    // second Start builds a fresh one with the QK attached.
    Start();
    noLogger.take();
    Check(noLogger);
    app->ExitInstance();
    app.reset();

    // Attached before the second Start, so detection at start-up finds the QK with its stored run.
    qk = std::make_unique<testing_support::SimulatedComPort>(3, QkWithAStoredRun());
    Start();
    CDorvik& logger = *doc->GetLogger();
    // Steps run in array order and each starts from the state the previous one left, so inserting
    // or reordering steps changes what the later ones must expect.
    const Step steps[] = {
        {"start-up, a QK found",
         [&] { ASSERT_TRUE(LoggerIdle()); },
         Ids({kRun,
              {ID_SEND_SETUP_TB, ID_SEND_SETUP, ID_TIMING_TB, ID_TIMING_WIZARD, ID_CONNECT,
               ID_VIDEO_ENABLE}}),
         Ids({kStop, {ID_VIDEO_RECORD, ID_VIDEO_PLAY, ID_PLAYBACK_PLAY}}),
         // The QK finds its external sensors itself.
         {ID_EXTERNAL_SENSOR_1, ID_EXTERNAL_SENSOR_2},
         {},
         true,
         "Dorvik QK was detected"},
        {"Video > Enable video",
         [&] { ChooseMenuCommand(*frame, ID_VIDEO_ENABLE); },
         {ID_VIDEO_RECORD, ID_PLAYBACK_RECORD, ID_VIDEO_ENABLE, ID_VIDEO_PROPERTIES},
         {ID_VIDEO_PLAY, ID_VIDEO_STOP, ID_VIDEO_PAUSE, ID_PLAYBACK_STOP},
         {},
         {},
         true,
         nullptr,
         "Disable video"},
        {"Logger > Run, during the run",
         [&] {
             // Temperature at 10/s for a minute, as the set-up window would send them.
             logger.SetRegimeRateCode(49);
             // 600 samples at 10/s make the minute named above; both values are set on the logger
             // object directly, as the set-up window would set them.
             logger.SetRunLength(600);
             ChooseMenuCommand(*frame, ID_LOGGER_RUN);
             // Four or more samples in the first channel show the run is streaming before its
             // states are checked.
             ASSERT_TRUE(Wait([&] {
                 return doc->m_runInProgress && doc->m_currentRun[0] &&
                        doc->m_currentRun[0]->GetYCount() > 3;
             }));
         },
         Ids({kStop, {ID_VIDEO_RECORD, ID_PLAYBACK_RECORD}}),
         {ID_VIDEO_PLAY, ID_PLAYBACK_PLAY, ID_VIDEO_PAUSE, ID_VIDEO_STOP, ID_PLAYBACK_STOP},
         {},
         {},
         std::nullopt,
         "Run",
         "Disable video"},
        {"Logger > Stop, after the run",
         [&] {
             ChooseMenuCommand(*frame, ID_LOGGER_STOP);
             // Stop counts as done once m_runInProgress clears; the idle status text is then
             // checked by Check.
             ASSERT_TRUE(Wait([&] { return !doc->m_runInProgress; }));
         },
         Ids({kRun,
              {ID_VIDEO_PLAY, ID_PLAYBACK_PLAY, ID_VIDEO_RECORD, ID_LINEAR_FIT, ID_AREA_TB,
               ID_GRAPH_EXPORT}}),
         Ids({kStop, {ID_VIDEO_PAUSE, ID_VIDEO_STOP}}),
         {},
         {},
         true,
         CMainFrame::kIdleText,
         "Disable video"},
        {"Video > Record, during the recording",
         [&] { ChooseMenuCommand(*frame, ID_VIDEO_RECORD); },
         Ids({kRun, {ID_VIDEO_STOP, ID_PLAYBACK_STOP}}),
         {ID_VIDEO_RECORD, ID_PLAYBACK_RECORD, ID_VIDEO_PLAY, ID_PLAYBACK_PLAY, ID_VIDEO_PAUSE},
         {},
         {},
         std::nullopt,
         nullptr,
         "Disable video"},
        {"Logger > Download, during the recording",
         [&] { ASSERT_NE(Download(), nullptr); },
         Ids({kRun, {ID_VIDEO_STOP, ID_PLAYBACK_STOP}}),
         Ids({kStop, {ID_VIDEO_RECORD, ID_VIDEO_PLAY, ID_PLAYBACK_PLAY}}),
         {},
         {},
         true,
         nullptr,
         "Disable video"},
        {"Video > Stop, after the recording",
         [&] { ChooseMenuCommand(*frame, ID_VIDEO_STOP); },
         {ID_VIDEO_RECORD, ID_PLAYBACK_RECORD, ID_VIDEO_PLAY, ID_PLAYBACK_PLAY},
         {ID_VIDEO_STOP, ID_PLAYBACK_STOP, ID_VIDEO_PAUSE, ID_PLAYBACK_PAUSE},
         {},
         {},
         true,
         nullptr,
         "Disable video"},
        {"the data map: one of the graph's two plots unticked",
         [&] {
             // Two plots are expected, one for each of the download's channels. The second plot's
             // data set is found in the data map by its id, and DisplayPlot on that item removes
             // its plot, leaving the first plot at index 0.
             CGraphView* graph = doc->GetGraphView();
             ASSERT_EQ(graph->m_plotCount, 2) << "the download's Temperature and Sound";
             CDataTreeBrench* kept = graph->m_plots[0].dataSet;
             const DWORD gone = graph->m_plots[1].dataSet->m_id;
             doc->m_dataTreeView->DisplayPlot(doc->m_dataTreeView->FindDataSetItem(gone));
             ASSERT_EQ(graph->m_plotCount, 1);
             EXPECT_EQ(graph->m_plots[0].dataSet, kept);
             EXPECT_EQ(kept->m_shown, 1) << "the plot left stays ticked";
             // The graph's own Export to Excel button, and the menu's, export what is left.
             CFrameWnd& graphFrame = *graph->GetParentFrame();
             std::vector<QString> opened;
             // The shell opener is replaced so that each export's file is recorded here instead of
             // going to the platform shell; it is reset to empty afterwards for the later steps.
             platform::SetShellOpener([&](const QUrl& url) {
                 opened.push_back(url.toLocalFile());
                 return true;
             });
             EXPECT_TRUE(testing_support::PressToolbarButton(graphFrame, ID_GV_EXPORT));
             EXPECT_TRUE(ChooseMenuCommand(*frame, ID_GRAPH_EXPORT));
             platform::SetShellOpener({});
             // Two files: one from the graph window's own toolbar button and one from the main
             // menu.
             EXPECT_EQ(opened.size(), 2u);
         },
         {ID_LINEAR_FIT, ID_GRAPH_EXPORT, ID_AREA_TB, ID_SLOPE, ID_GRAPH_PROPERTIES, ID_GRAPH_COPY,
          ID_VIDEO_PLAY},
         {},
         {},
         {},
         true,
         nullptr,
         "Disable video"},
        {"File > User interface settings > Simple",
         [&] { ChooseLevel(IDC_LEVEL_SIMPLE); },
         // The meters take the main area; a QK sends them nothing, so it still records.
         Ids({kRun, {ID_METERS_TB, ID_VIEW_GRAPH, ID_VIDEO_ENABLE}}),
         {ID_CONNECT, ID_VIDEO_RECORD, ID_VIDEO_PLAY},
         {ID_LINEAR_FIT, ID_SEND_SETUP, ID_LOGGER_SETUP, ID_NEW_PROJECT, ID_SEND_SETUP_TB},
         {{ID_VIEW_METERS, true}, {ID_METERS_TB, true}, {ID_VIEW_GRAPH, false}},
         std::nullopt,
         nullptr,
         "Disable video"},
        {"Advanced again, then View > Display graph",
         [&] {
             // Advanced again, then the graph back in the main area; LoggerIdle lets the logger
             // settle before the start-up states are checked again.
             ChooseLevel(IDC_LEVEL_ADVANCED);
             ChooseMenuCommand(*frame, ID_VIEW_GRAPH);
             ASSERT_TRUE(LoggerIdle());
         },
         // Advanced after a switch has what it has at start-up, Logger > Setup too.
         Ids({kRun,
              {ID_SEND_SETUP_TB, ID_SEND_SETUP, ID_LOGGER_SETUP, ID_CONNECT, ID_LINEAR_FIT,
               ID_VIDEO_RECORD, ID_VIDEO_PLAY, ID_NEW_PROJECT}}),
         Ids({kStop, {ID_VIDEO_STOP}}),
         {ID_EXTERNAL_SENSOR_1, ID_EXTERNAL_SENSOR_2},
         {{ID_VIEW_GRAPH, true}, {ID_VIEW_METERS, false}},
         true,
         "Dorvik QK was detected",
         "Disable video"},
    };
    // An ASSERT inside a take ends only that lambda, so Check still runs for a failed step and the
    // loop goes on.
    for (const Step& s : steps) {
        s.take();
        Check(s);
    }
}

TEST_F(Session, ADownloadDuringARecordingKeepsNoVideoAndTheNextRunTakesIt) {
    // Video is enabled and recording starts before the download, so the stored run was recorded
    // before the video began.
    qk = std::make_unique<testing_support::SimulatedComPort>(3, QkWithAStoredRun());
    Start();
    ASSERT_TRUE(LoggerIdle());
    ASSERT_TRUE(ChooseMenuCommand(*frame, ID_VIDEO_ENABLE));
    ASSERT_TRUE(ChooseMenuCommand(*frame, ID_VIDEO_RECORD));
    // The recording's file name is known as soon as recording starts; each data set's file is
    // compared with it below.
    const CString recording = doc->GetVideoView()->GetRecordedFileName();
    ASSERT_FALSE(recording.IsEmpty());

    // Collects m_videoFile for each data set listed after the experiment, following GetNextDataSet
    // by id until it returns null.
    const auto videosOf = [&](const CDataTreeBrench* experiment) {
        std::vector<CString> files;
        for (const CDataTreeBrench* d = doc->m_dataList.GetNextDataSet(experiment->m_id); d;
             d = doc->m_dataList.GetNextDataSet(d->m_id))
            files.push_back(d->m_videoFile);
        return files;
    };
    const CDataTreeBrench* stored = Download();
    ASSERT_NE(stored, nullptr);
    // Two empty names, one for each channel of the stored run.
    EXPECT_EQ(videosOf(stored), (std::vector<CString>{"", ""})) << "recorded before the video";

    // At the stored run's rate, which keeps the project as it is.
    CDorvik& logger = *doc->GetLogger();
    // Using the rate code the QK reported keeps the run at the stored run's rate, so no
    // rate-change prompt comes up; a run length of 3 keeps the run short.
    logger.SetRegimeRateCode(logger.GetReportedRateCode());
    logger.SetRunLength(3);
    ASSERT_TRUE(ChooseMenuCommand(*frame, ID_LOGGER_RUN));
    ASSERT_TRUE(Wait([&] { return doc->m_runInProgress && doc->m_currentRunCount > 0; }));
    // Looked up while the run is in progress: the experiment of the first current data set is the
    // one this run made.
    const CDataTreeBrench* live = doc->m_dataList.GetExperimentOf(doc->m_currentRun[0]->m_id);
    ASSERT_TRUE(Wait([&] { return !doc->m_runInProgress; }));
    // The video stops only after the run has ended, so the recording spans the whole run.
    ASSERT_TRUE(ChooseMenuCommand(*frame, ID_VIDEO_STOP));
    ASSERT_NE(live, nullptr);
    for (const CString& file : videosOf(live))
        EXPECT_EQ(file, recording) << "the run recorded with the video takes it";
    EXPECT_EQ(videosOf(stored), (std::vector<CString>{"", ""}));
    EXPECT_TRUE(QFile::exists(recording.ToQString())) << "tied to the run, the recording stays";
}

// The meters of a QK: it is not asked for live readings, so nothing holds the logger while they
// are shown, and the set-up chosen before them is there again after them.
TEST_F(Session, AQkRecordsFromTheMetersAndGetsItsSetupBackAfterThem) {
    qk = std::make_unique<testing_support::SimulatedComPort>(3, QkWithAStoredRun());
    Start();
    ASSERT_TRUE(LoggerIdle());
    CSetupView& setup = *doc->GetSetupView();
    // Clicks the centre of the switch's widget with the mouse, so the change takes the same path a
    // user's click does.
    const auto click = [&](int sensor) {
        QWidget* w = setup.GetSwitch(sensor).GetControl()->GetWidget();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    };
    // Light and External 1 alone, at "5/s" for "20 Seconds".
    for (int k : {CSetupView::kTemperature, CSetupView::kSound, CSetupView::kHumidity,
                  CSetupView::kPressure})
        if (setup.GetSwitch(k).GetValue()) click(k);
    // Indices 9 and 1 are the "5/s" and "20 Seconds" entries named above.
    ASSERT_TRUE(testing_support::ChooseComboEntry(setup.GetRateCombo(), 9));
    ASSERT_TRUE(testing_support::ChooseComboEntry(setup.GetTimeCombo(), 1));
    const auto switches = [&] {
        std::vector<bool> on;
        for (int k = 0; k < CSetupView::kSensors; ++k)
            on.push_back(setup.GetSwitch(k).GetValue());
        return on;
    };
    // A snapshot of everything the meters could change: the switches, both list positions, and the
    // logger object's rate code and run length.
    const std::vector<bool> chosen = switches();
    const int rate = setup.GetRateCombo().GetCurSel(), time = setup.GetTimeCombo().GetCurSel();
    const WORD rateCode = doc->GetLogger()->GetRegimeRateCode();
    const DWORD runLength = doc->GetLogger()->GetRunLength();

    ASSERT_TRUE(ChooseMenuCommand(*frame, ID_VIEW_METERS));
    ASSERT_TRUE(LoggerIdle());
    // With the meters shown, Run and Download stay usable on the menu and on the toolbar.
    for (UINT id : kRun) {
        const CommandState c = Seen(id);
        EXPECT_TRUE(c.Usable()) << id << " " << c.where << ": " << c.problem;
    }
    // A run from there records the set-up, not the meters' sensor.
    ASSERT_TRUE(ChooseMenuCommand(*frame, ID_LOGGER_RUN));
    ASSERT_TRUE(Wait([&] { return doc->m_runInProgress && doc->m_currentRunCount > 0; }));
    std::vector<CString> names;
    for (int i = 0; i < doc->m_currentRunCount; ++i)
        names.push_back(doc->m_currentRun[i]->m_name);
    // Exactly two channels are expected, Light first and then the External 1 channel whose name
    // starts with "Input A", each checked by name prefix.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(names[0].Find("Light") == 0 && names[1].Find("Input A") == 0)
        << names[0].GetString() << ", " << names[1].GetString();
    ASSERT_TRUE(ChooseMenuCommand(*frame, ID_LOGGER_STOP));
    ASSERT_TRUE(Wait([&] { return !doc->m_runInProgress; }));
    ASSERT_TRUE(LoggerIdle());

    // The graph comes back to the main area, and the meters are hidden if that did not already
    // hide them; each command is used only when its tick shows it is needed.
    if (!Seen(ID_VIEW_GRAPH).checked) {
        ASSERT_TRUE(ChooseMenuCommand(*frame, ID_VIEW_GRAPH));
    }
    if (Seen(ID_VIEW_METERS).checked) {
        ASSERT_TRUE(ChooseMenuCommand(*frame, ID_VIEW_METERS));
    }
    ASSERT_TRUE(LoggerIdle());
    EXPECT_EQ(switches(), chosen);
    EXPECT_EQ(setup.GetRateCombo().GetCurSel(), rate);
    EXPECT_EQ(setup.GetTimeCombo().GetCurSel(), time);
    EXPECT_EQ(doc->GetLogger()->GetRegimeRateCode(), rateCode);
    EXPECT_EQ(doc->GetLogger()->GetRunLength(), runLength);
}

// The meters put a basic logger on live readings of Temperature; hiding them sends back the
// set-up it had, so the switches and lists show it again.
TEST_F(Session, ABasicLoggerGetsItsSetupBackAfterTheMeters) {
    // The logger starts with mask 0x07, rate code 8 and a run length of 480, the values expected
    // on it again after the meters.
    auto model = std::make_unique<dorvik_sim::BasicModel>();
    model->mask = 0x07;
    model->rateCode = 8;
    model->runLength = 480;
    qk = std::make_unique<testing_support::SimulatedComPort>(3, std::move(model));
    Start();
    ASSERT_TRUE(LoggerIdle());
    CSetupView& setup = *doc->GetSetupView();
    const auto seen = [&] {
        std::vector<int> state;
        for (int k = 0; k < CSetupView::kSensors; ++k)
            state.push_back(setup.GetSwitch(k).GetValue());
        state.push_back(setup.GetRateCombo().GetCurSel());
        state.push_back(setup.GetTimeCombo().GetCurSel());
        return state;
    };
    const auto onTheLogger = [&] {
        // Reads the model's current set-up through the line as mask, rate code and run length.
        return qk->line.WithModelAs<dorvik_sim::BasicModel>([](dorvik_sim::BasicModel& m) {
            return std::vector<int>{m.mask, m.rateCode, int(m.runLength)};
        });
    };
    const std::vector<int> before = seen();
    ASSERT_EQ(onTheLogger(), (std::vector<int>{0x07, 8, 480}));

    ASSERT_TRUE(ChooseMenuCommand(*frame, ID_VIEW_METERS));
    // The meters' Temperature set-up reaching the model as 0x10, 64 and 600.
    ASSERT_TRUE(Wait([&] { return onTheLogger() == std::vector<int>{0x10, 64, 600}; }));
    ASSERT_TRUE(LoggerIdle());
    // Back to the graph, as the meters leave the main area.
    ASSERT_TRUE(ChooseMenuCommand(*frame, ID_VIEW_GRAPH));
    // Meter mode is already off when the graph command returns, before the logger has its old
    // set-up back; the wait below covers that.
    ASSERT_FALSE(setup.m_meterMode);
    ASSERT_TRUE(Wait([&] { return onTheLogger() == std::vector<int>{0x07, 8, 480}; }));
    ASSERT_TRUE(LoggerIdle());
    EXPECT_EQ(seen(), before);
}

}  // namespace

/*
 * Starts the whole application for a test and keeps its main frame, document and views. SetUp
 * starts it, expects the box that reports the failed logger search, and runs the clock until that
 * box has come and gone.
 */
#include "tests/support/program.h"

#include <QTest>

#include "experiment/setup_view.h"
#include "logger/dorvik.h"
#include "tests/support/core/logger_link.h"

namespace testing_support {

void ProgramTest::SetUp() {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The expectation is queued before the clock runs, because the box only appears once pending
    // timers fire.
    modals.ExpectMessage(CDorvik::kConnectFailedText, IDOK);
    clock.RunPending();
    // An empty queue shows the connect-failed box was shown and answered.
    ASSERT_EQ(modals.Pending(), 0u) << "the search at start did not end in vain";
}

void ProgramTest::StartProgram() {
    ASSERT_TRUE(app.InitInstance());
    frame = app.GetMainFrame();
    doc = app.GetDocument();
    ASSERT_TRUE(frame && doc);
    graph = doc->GetGraphView();
    table = doc->GetTableView();
    tree = doc->GetDataTreeView();
    ASSERT_TRUE(graph && table && tree);
}

void ProgramTest::SwitchSensors(const std::function<bool(int)>& wanted) {
    CSetupView& setup = *doc->GetSetupView();
    for (int k = 0; k < CSetupView::kSensors; ++k) {
        // Only sensors whose switch differs from `wanted` are clicked, at the switch's centre, as
        // a user clicks.
        if (setup.GetSwitch(k).GetValue() == wanted(k)) continue;
        QWidget* w = setup.GetSwitch(k).GetControl()->GetWidget();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
}

bool ProgramTest::LoggerConnectedAndIdle() {
    CDorvik& logger = *doc->GetLogger();
    // All four must hold at once: connected, no queued command, and neither timer running.
    return RunUntil(clock, [&] {
        return logger.IsConnected() && logger.IsCommandQueueEmpty() && !logger.IsCommandTimerOn() &&
               !logger.IsDetectionTimerOn();
    });
}

void ProgramTest::ExitProgram() {
    // The flag makes a test's own call and TearDown's call exit only once.
    if (m_exited) return;
    m_exited = true;
    app.ExitInstance();
}

}  // namespace testing_support

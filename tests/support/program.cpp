#include "tests/support/program.h"

#include "logger/dorvik.h"

namespace testing_support {

void ProgramTest::SetUp() {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    modals.ExpectMessage(CDorvik::kConnectFailedText, IDOK);
    clock.RunPending();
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

void ProgramTest::ExitProgram() {
    if (m_exited) return;
    m_exited = true;
    app.ExitInstance();
}

}  // namespace testing_support

#pragma once
// The whole program, started as a user starts it, for the tests of what a user does in it: the
// application with its main frame and its views, on the harness's clock and folders.

#include <functional>

#include "app/data_tree_view.h"
#include "app/main_frame.h"
#include "app/varnel_app.h"
#include "app/varnel_doc.h"
#include "displays/graph/graph_view.h"
#include "displays/table/table_view.h"
#include "tests/support/core/sim_port.h"
#include "tests/support/harness.h"

namespace testing_support {

// With no port to search, the program's search for a logger at start ends in vain, and the box
// that says so is answered before the test begins. A test that makes a port of its own starts
// the program in its SetUp with StartProgram alone.
class ProgramTest : public HarnessTest {
protected:
    void SetUp() override;
    void TearDown() override { ExitProgram(); }

    // InitInstance, and the main frame, the document and its views; a fatal failure when one is
    // missing.
    void StartProgram();
    // Ends the program as closing it does; once, however often it is called.
    void ExitProgram();
    // Switches the set-up's sensors as a user clicks them: on where `wanted` says, off elsewhere.
    void SwitchSensors(const std::function<bool(int sensor)>& wanted);
    // Runs the clock until the logger is connected and has nothing in hand; false when it never is.
    bool LoggerConnectedAndIdle();

    NoComPorts noPorts;
    CVarnelApp app;
    CMainFrame* frame = nullptr;
    CVarnelDoc* doc = nullptr;
    CGraphView* graph = nullptr;
    CTableView* table = nullptr;
    CDataTreeView* tree = nullptr;

private:
    bool m_exited = false;
};

}  // namespace testing_support

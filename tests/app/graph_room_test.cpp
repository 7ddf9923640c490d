// The graph holds 8 curves. Whatever command asks for more, the user is told once, when the
// command is done, which data sets stayed in the data map; a command that leaves nothing off
// says nothing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "RES/commands.h"
#include "RES/dialogs/msg_dialog.h"
#include "RES/dialogs/option_dialogs.h"
#include "RES/dialogs/selective_download.h"
#include "RES/dialogs/xy_setting.h"
#include "RES/graph_bars.h"
#include "app/data_tree_view.h"
#include "app/main_frame.h"
#include "app/varnel_doc.h"
#include "displays/graph/graph_frame.h"
#include "displays/graph/graph_view.h"
#include "experiment/setup_view.h"
#include "logger/dorvik.h"
#include "logger/settings.h"
#include "platform/activex/graph_model.h"
#include "tests/support/core/logger_link.h"
#include "tests/support/core/sim_port.h"
#include "tests/support/harness.h"
#include "tests/support/program.h"
#include "tests/support/user_commands.h"
#include "tools/dorvik-sim/qk_model.h"

namespace {

using testing_support::ChooseMenuCommand;
using testing_support::UseCommand;

constexpr int kRunSamples = 50;  // a second at 50/s: the run is still recording when told

// A QK whose memory holds a run of Temperature and Pressure, 10 samples at 50 a second.
std::unique_ptr<dorvik_sim::QkModel> QkWithARun() {
    auto qk = std::make_unique<dorvik_sim::QkModel>();
    dorvik_sim::QkStoredSet set = dorvik_sim::MakeStoredSet(
        0x11, 10, [](int channel, DWORD sample) { return WORD(400 + 10 * channel + sample); });
    set.kind = 1;
    set.period[0] = 16;
    set.period[1] = 20;
    qk->storedSets[0] = set;
    return qk;
}

// A file of value columns `prefix`1, `prefix`2... at 50 samples a second, as the runs record.
std::string Columns(const char* prefix, int columns) {
    std::string text = "Time (s)";
    for (int c = 1; c <= columns; ++c)
        text += std::string(",") + prefix + std::to_string(c) + " (V)";
    text += "\r\n";
    for (int r = 0; r < 4; ++r) {
        text += std::to_string(r * 0.02);
        for (int c = 1; c <= columns; ++c)
            text += "," + std::to_string(r + 10 * c);
        text += "\r\n";
    }
    return text;
}

// The whole program with a simulated QK set up for Temperature and Pressure at 50/s.
class FullGraph : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_TRUE(LoggerIdle());
        SwitchSensors(
            [](int k) { return k == CSetupView::kTemperature || k == CSetupView::kPressure; });
        ASSERT_TRUE(testing_support::ChooseComboEntry(doc->GetSetupView()->GetRateCombo(),
                                                      CString("50/s")));
        doc->GetLogger()->SetRunLength(kRunSamples);
    }
    bool Wait(const std::function<bool()>& done) { return testing_support::RunUntil(clock, done); }
    bool LoggerIdle() { return LoggerConnectedAndIdle(); }

    // ---- what the user does
    // The Run button's drop-down: Single, Replace or Add.
    void ChooseMode(UINT drop) {
        modals.ExpectMenu([drop](CMenu&) { return drop; });
        ASSERT_TRUE(testing_support::PressDropDownArrow(*frame, ID_RUN_TB));
        ASSERT_EQ(modals.Pending(), 0u);
    }
    void Import(const char* name, const std::string& bytes) {
        const CString path = env.Write(name, bytes);
        modals.ExpectFileDialog(path);
        // The single-measurement mode asks before it clears; nothing here is kept.
        if (doc->GetSettings()->m_recordingMode == 0 && doc->m_modified)
            modals.ExpectMessage(CVarnelDoc::kDataChangedText, IDNO);
        ScriptTold();
        ASSERT_TRUE(ChooseMenuCommand(*frame, ID_IMPORT_CSV));
    }
    void Run() {
        ScriptTold();
        ASSERT_TRUE(ChooseMenuCommand(*frame, ID_LOGGER_RUN));
        ASSERT_TRUE(Wait([&] { return doc->m_runInProgress != 0; }));
        ASSERT_TRUE(Wait([&] { return !doc->m_runInProgress; }));
        ASSERT_TRUE(LoggerIdle());
    }
    void Download() {
        modals.ExpectDialog(IDD_SELECTIVE_DOWNLOAD, [](CDialog& d) {
            testing_support::Press(d, IDC_DOWNLOAD_ROW_FIRST);
            testing_support::Press(d, IDOK);
        });
        ScriptTold();
        const CDataTreeBrench* last = doc->m_currentDownload;
        ASSERT_TRUE(ChooseMenuCommand(*frame, ID_LOGGER_DOWNLOAD));
        ASSERT_TRUE(Wait([&] { return doc->m_currentDownload != last && !doc->m_runInProgress; }));
        ASSERT_TRUE(LoggerIdle());
    }
    // Y versus X from the graph's toolbar; on, with `x` the X set.
    void YvsX(const char* x = nullptr) {
        if (x) {
            modals.ExpectDialog(IDD_XY_SETTING, [x](CDialog& d) {
                ASSERT_TRUE(testing_support::ChooseComboEntry(d, IDC_XY_PLOTS, CString(x)));
                testing_support::Press(d, IDOK);
            });
        }
        ScriptTold();
        ASSERT_TRUE(UseCommand(*graph->GetFrame(), ID_GV_Y_VS_X));
    }
    void LinearFitOfFirstCurve() {
        ASSERT_TRUE(UseCommand(*graph->GetFrame(), ID_GV_DISPLAY_CURSOR));
        ScriptTold();
        ASSERT_TRUE(UseCommand(*frame, ID_LINEAR_FIT));
    }
    // File > Save, then New project.
    void SaveAndNew() {
        modals.ExpectFileDialog(ProjectPath());
        ASSERT_TRUE(ChooseMenuCommand(*frame, ID_FILE_SAVE));
        ASSERT_TRUE(ChooseMenuCommand(*frame, ID_NEW_PROJECT));
    }
    // The user-interface level at which an opened project without a saved graph shows its last
    // experiment.
    void ChooseSimpleLevel() {
        modals.ExpectDialog(IDD_USER_INTERFACE, [](CDialog& d) {
            testing_support::Press(d, IDC_LEVEL_SIMPLE);
            testing_support::Press(d, IDOK);
        });
        ASSERT_TRUE(UseCommand(*frame, ID_USER_INTERFACE_SETTINGS));
    }
    void Open() {
        modals.ExpectFileDialog(ProjectPath());
        ScriptTold();
        ASSERT_TRUE(ChooseMenuCommand(*frame, ID_FILE_OPEN));
    }
    static CString ProjectPath() { return CVarnelDoc::GetProjectFolder() + "Many.vnp"; }

    // ---- the data map under the mouse
    void Click(HTREEITEM item, QEvent::Type type, Qt::MouseButton button, bool onBox = false) {
        for (HTREEITEM p = item; p; p = tree->GetTreeCtrl().GetParentItem(p))
            tree->Expand(p);
        auto* w = qobject_cast<QTreeWidget*>(tree->GetTreeCtrl().GetWidget());
        ASSERT_NE(w, nullptr);
        const QRect r = w->visualItemRect(reinterpret_cast<QTreeWidgetItem*>(item));
        ASSERT_TRUE(r.isValid());
        const QPoint at(onBox ? r.left() + 6 : r.left() + 60, r.center().y());
        ScriptTold();
        QMouseEvent press(type, at, w->viewport()->mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(w->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->viewport()->mapToGlobal(at), button,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w->viewport(), &release);
        // What the loop runs once the click is handled.
        clock.RunPending();
    }
    HTREEITEM ItemOf(const CDataTreeBrench* set) const { return tree->FindDataSetItem(set->m_id); }
    void Tick(const CDataTreeBrench* set) {
        Click(ItemOf(set), QEvent::MouseButtonPress, Qt::LeftButton, true);
    }
    void DoubleClick(const CDataTreeBrench* set) {
        Click(ItemOf(set), QEvent::MouseButtonDblClick, Qt::LeftButton);
    }
    void MenuDisplay(const CDataTreeBrench* set) {
        modals.ExpectMenu([](CMenu&) { return CDataTreeView::ID_DATAMAP_DISPLAY_PLOT; });
        Click(ItemOf(set), QEvent::MouseButtonPress, Qt::RightButton);
    }

    // ---- the project
    // Data sets `name`1... of an experiment made as a recording adds them, not shown.
    void AddSpare(const char* experiment, const char* name, int count) {
        CDataTreeBrench* e = doc->AddDataGroup(experiment);
        ASSERT_NE(e, nullptr);
        for (int i = 1; i <= count; ++i) {
            auto x = std::make_shared<CDataArray>(CDataArray{0, 1, 2, 3});
            auto y = std::make_shared<CDataArray>(CDataArray{1.0 * i, 2, 3, 1});
            ASSERT_NE(doc->AddDataBranch(e, std::move(x), std::move(y),
                                         CString::Formatted("%s%d", name, i), 49, "V",
                                         CPreciseDateTime(2024, 5, 6, 7, 8, 9), 0, -1, 0, "", 255,
                                         9999999.0, -9999999.0),
                      nullptr);
        }
    }
    // The data set the data map shows as "<experiment> : <name>".
    CDataTreeBrench* Set(const CString& shown) const {
        for (int i = 0; i < doc->m_dataList.GetCount(); ++i) {
            CDataTreeBrench* d = doc->m_dataList.GetAt(i);
            if (!d->IsExperiment() &&
                doc->m_dataList.GetExperimentName(d->m_id) + " : " + d->m_name == shown)
                return d;
        }
        ADD_FAILURE() << "no data set " << shown.str();
        return nullptr;
    }
    // The name with its "#" read as the number of the next recording's experiment.
    static CString Numbered(const char* name, int number) {
        CString text(name);
        const std::string::size_type at = text.str().find('#');
        if (at != std::string::npos) text.str().replace(at, 1, std::to_string(number));
        return text;
    }

    // The next command's box that names what it left off is kept in `told`, the run's state
    // at that moment in `recording`, and answered.
    void ExpectTold() { toldNext = true; }
    void ScriptTold() {
        if (!toldNext) return;
        toldNext = false;
        modals.ExpectDialog(IDD_MSG_DIALOG, [this](CDialog& d) {
            told.push_back(d.GetDlgItemText(IDC_MSG_TEXT));
            recording = doc->m_runInProgress != 0;
            testing_support::Press(d, IDOK);
        });
    }
    bool toldNext = false;
    std::vector<CString> told;
    bool recording = false;

    testing_support::SimulatedComPort qk{3, QkWithARun()};
};

class NoRoom;

struct RoomCase {
    const char* name;
    UINT mode;                                  // the Run button's drop-down entry
    int shown;                                  // columns of "shown.csv" on the graph before
    std::function<void(NoRoom&)> before = {};   // what else the user did before
    std::function<void(NoRoom&)> command = {};  // the command that left data sets off
    // "<experiment> : <name>" of each data set left off, in order; "#" the number the next
    // recording takes.
    std::vector<const char*> leftOff = {};
    bool duringRun = false;
    int samples = 0;  // what each set left off holds once the command is over; 0 not checked
};

class NoRoom : public FullGraph, public testing::WithParamInterface<RoomCase> {
public:
    // The fixture's steps, for the table below.
    using FullGraph::AddSpare;
    using FullGraph::ChooseSimpleLevel;
    using FullGraph::Download;
    using FullGraph::Import;
    using FullGraph::LinearFitOfFirstCurve;
    using FullGraph::Open;
    using FullGraph::Run;
    using FullGraph::SaveAndNew;
    using FullGraph::YvsX;
    void TickSet(const char* shown) { Tick(Set(shown)); }
    void DoubleClickSet(const char* shown) { DoubleClick(Set(shown)); }
    void MenuDisplaySet(const char* shown) { MenuDisplay(Set(shown)); }
};

void PrintTo(const RoomCase& c, std::ostream* out) {
    *out << c.name;
}

TEST_P(NoRoom, TheCommandNamesWhatItLeftInTheDataMapOnce) {
    const RoomCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(ChooseMode(c.mode));
    if (c.shown > 0) {
        ASSERT_NO_FATAL_FAILURE(Import("shown.csv", Columns("S", c.shown)));
        ASSERT_EQ(graph->m_plotCount, c.shown);
    }
    ASSERT_EQ(modals.Pending(), 0u);
    if (c.before) {
        ASSERT_NO_FATAL_FAILURE(c.before(*this));
    }
    ASSERT_EQ(modals.Pending(), 0u);
    const int number = CVarnelDoc::GetExperimentCounter();

    ExpectTold();
    ASSERT_NO_FATAL_FAILURE(c.command(*this));
    ASSERT_FALSE(toldNext);
    ASSERT_EQ(modals.Pending(), 0u) << "nothing was said";

    std::vector<CString> names;
    std::vector<CDataTreeBrench*> leftOff;
    for (const char* name : c.leftOff) {
        const CString shown = Numbered(name, number);
        names.push_back("\"" + shown + "\"");
        leftOff.push_back(Set(shown));
        ASSERT_NE(leftOff.back(), nullptr);
    }
    EXPECT_EQ(told, std::vector<CString>{CGraphView::NoRoomText(names)});
    EXPECT_EQ(recording, c.duringRun);
    EXPECT_EQ(graph->m_plotCount, CGraphView::kMaxPlots);
    for (const CDataTreeBrench* d : leftOff) {
        SCOPED_TRACE(d->m_name.str());
        EXPECT_EQ(graph->FindPlotByDataSet(d->m_id), -1);
        EXPECT_EQ(tree->GetCheckState(d->m_id), 1) << "ticked in the data map";
    }
    for (const CDataTreeBrench* d : leftOff) {
        if (c.samples > 0) {
            EXPECT_EQ(d->GetYCount(), c.samples) << "recorded on after the box";
        }
    }

    // Told once: a curve hidden and the first set left off shown in its place say nothing more.
    const CDataTreeBrench* first = graph->m_plots[0].dataSet;
    Tick(first);
    EXPECT_EQ(graph->m_plotCount, CGraphView::kMaxPlots - 1);
    Tick(leftOff[0]);
    EXPECT_GE(graph->FindPlotByDataSet(leftOff[0]->m_id), 0);
    EXPECT_EQ(tree->GetCheckState(leftOff[0]->m_id), 2);
    EXPECT_EQ(told.size(), 1u);
}

const auto kSpare = [](NoRoom& t) { t.AddSpare("Spare", "P", 1); };

const RoomCase kRoomCases[] = {
    {.name = "import adding to curves shown",
     .mode = ID_DROP_ADD,
     .shown = 6,
     .command = [](NoRoom& t) { t.Import("four.csv", Columns("F", 4)); },
     .leftOff = {"four.csv : F3", "four.csv : F4"}},
    {.name = "import replacing the curves, too many columns",
     .mode = ID_DROP_REPLACE,
     .shown = 3,
     .command = [](NoRoom& t) { t.Import("ten.csv", Columns("T", 10)); },
     .leftOff = {"ten.csv : T9", "ten.csv : T10"}},
    {.name = "import in a new project, three named and the rest counted",
     .mode = ID_DROP_SINGLE,
     .shown = 2,
     .command = [](NoRoom& t) { t.Import("twelve.csv", Columns("W", 12)); },
     .leftOff = {"twelve.csv : W9", "twelve.csv : W10", "twelve.csv : W11", "twelve.csv : W12"}},
    {.name = "the data map's tick",
     .mode = ID_DROP_ADD,
     .shown = 8,
     .before = kSpare,
     .command = [](NoRoom& t) { t.TickSet("Spare : P1"); },
     .leftOff = {"Spare : P1"}},
    {.name = "the data map's double-click",
     .mode = ID_DROP_ADD,
     .shown = 8,
     .before = kSpare,
     .command = [](NoRoom& t) { t.DoubleClickSet("Spare : P1"); },
     .leftOff = {"Spare : P1"}},
    {.name = "the data map's Display",
     .mode = ID_DROP_ADD,
     .shown = 8,
     .before = kSpare,
     .command = [](NoRoom& t) { t.MenuDisplaySet("Spare : P1"); },
     .leftOff = {"Spare : P1"}},
    {.name = "a linear fit",
     .mode = ID_DROP_ADD,
     .shown = 8,
     .command = [](NoRoom& t) { t.LinearFitOfFirstCurve(); },
     .leftOff = {"Linear fit : Linear(shown.csv - S1)"}},
    {.name = "back from Y versus X to time, with a ninth curve shown against X",
     .mode = ID_DROP_ADD,
     .shown = 8,
     .before =
         [](NoRoom& t) {
             t.AddSpare("Spare", "P", 1);
             t.YvsX("shown.csv : S1");
             t.TickSet("Spare : P1");
         },
     .command = [](NoRoom& t) { t.YvsX(); },
     .leftOff = {"Spare : P1"}},
    {.name = "a live run adding its channels",
     .mode = ID_DROP_ADD,
     .shown = 7,
     .command = [](NoRoom& t) { t.Run(); },
     .leftOff = {"Exp. # : Pressure"},
     .duringRun = true,
     .samples = kRunSamples},
    {.name = "a download adding its channels",
     .mode = ID_DROP_ADD,
     .shown = 7,
     .command = [](NoRoom& t) { t.Download(); },
     .leftOff = {"Exp. # : Pressure"},
     .duringRun = true,
     .samples = 10},
    {.name = "a project opened",
     .mode = ID_DROP_ADD,
     .shown = 0,
     .before =
         [](NoRoom& t) {
             t.AddSpare("Many", "M", 10);
             t.SaveAndNew();
             t.ChooseSimpleLevel();
         },
     .command = [](NoRoom& t) { t.Open(); },
     .leftOff = {"Many : M9", "Many : M10"}},
};

INSTANTIATE_TEST_SUITE_P(Commands, NoRoom, testing::ValuesIn(kRoomCases),
                         [](const testing::TestParamInfo<RoomCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// Shown again in place, or after a clear: nothing is left off, and nothing said (the script
// fails on a box it does not expect).
TEST_F(FullGraph, CommandsThatLeaveNothingOffSayNothing) {
    ASSERT_NO_FATAL_FAILURE(ChooseMode(ID_DROP_ADD));
    ASSERT_NO_FATAL_FAILURE(Import("shown.csv", Columns("S", 8)));
    ASSERT_TRUE(ChooseMenuCommand(*frame, ID_GRAPH_ADD_TO_PROJECT));
    const DWORD saved = doc->m_graphList.GetAt(0)->m_item;

    // Eight columns in place of eight curves.
    ASSERT_NO_FATAL_FAILURE(ChooseMode(ID_DROP_REPLACE));
    ASSERT_NO_FATAL_FAILURE(Import("other.csv", Columns("O", 8)));
    EXPECT_EQ(graph->m_plotCount, CGraphView::kMaxPlots);
    EXPECT_EQ(graph->m_plots[0].dataSet, Set("other.csv : O1"));

    // The saved graph's eight in place of those.
    Click(tree->FindGraphItem(saved), QEvent::MouseButtonDblClick, Qt::LeftButton);
    EXPECT_EQ(graph->m_plotCount, CGraphView::kMaxPlots);
    EXPECT_EQ(graph->m_plots[0].dataSet, Set("shown.csv : S1"));

    // Their cropped copies in their places.
    ASSERT_TRUE(UseCommand(*graph->GetFrame(), ID_GV_DISPLAY_CURSOR));
    ASSERT_TRUE(ChooseMenuCommand(*frame, ID_GRAPH_CROP));
    EXPECT_EQ(graph->m_plotCount, CGraphView::kMaxPlots);
    EXPECT_EQ(doc->m_dataList.GetExperimentName(graph->m_plots[7].dataSet->m_id), "Cropped data");

    // A run that replaces them.
    ASSERT_NO_FATAL_FAILURE(ChooseMode(ID_DROP_REPLACE));
    ASSERT_NO_FATAL_FAILURE(Run());
    EXPECT_EQ(graph->m_plotCount, 2);
}

// A curve ticked in the data map is no channel of the run that follows: each curve keeps the
// colour it was drawn in while the run fills the last place and the graph has no room for more.
TEST_F(FullGraph, CurvesTickedInTheDataMapKeepTheirColoursThroughARun) {
    ASSERT_NO_FATAL_FAILURE(ChooseMode(ID_DROP_ADD));
    ASSERT_NO_FATAL_FAILURE(Import("shown.csv", Columns("S", 7)));
    // S1 and S2 hidden and ticked again, as a user brings them to the end.
    for (const char* name : {"shown.csv : S1", "shown.csv : S2"}) {
        Tick(Set(name));
        Tick(Set(name));
    }
    ASSERT_EQ(graph->m_plotCount, 7);
    const auto model = std::dynamic_pointer_cast<platform::graph::GraphModel>(
        graph->GetGraph().GetGraph().GetHandle().Target());
    ASSERT_NE(model, nullptr);
    std::vector<COLORREF> before;
    for (int p = 0; p < 7; ++p)
        before.push_back(model->State().plots.at(size_t(p)).lineColor);

    ExpectTold();
    ASSERT_NO_FATAL_FAILURE(Run());
    ASSERT_EQ(told.size(), 1u) << "the run's Pressure has no room";
    ASSERT_EQ(graph->m_plotCount, CGraphView::kMaxPlots);
    for (int p = 0; p < 7; ++p) {
        SCOPED_TRACE(graph->m_plots[p].dataSet->m_name.str());
        EXPECT_EQ(model->State().plots.at(size_t(p)).lineColor, before[size_t(p)]);
        EXPECT_EQ(model->State().YAxisOf(model->State().plots.at(size_t(p))).color,
                  before[size_t(p)]);
    }
}

}  // namespace

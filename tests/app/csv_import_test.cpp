// File > Import CSV File in the whole program: the file dialog and the questions answered by the
// script, the result seen in the data map, the graph and the table.

#include <gtest/gtest.h>

#include <set>

#include <QFile>
#include <QLocale>
#include <QUrl>

#include "RES/commands.h"
#include "app/data_tree_view.h"
#include "app/main_frame.h"
#include "app/varnel_app.h"
#include "app/varnel_doc.h"
#include "displays/graph/graph_view.h"
#include "displays/table/table_view.h"
#include "logger/dorvik.h"
#include "logger/helpers.h"
#include "logger/settings.h"
#include "platform/activex/graph_model.h"
#include "platform/activex/graph_render.h"
#include "platform/ui/shell.h"
#include "tests/support/core/sim_port.h"
#include "tests/support/harness.h"
#include "tests/support/program.h"
#include "tests/support/user_commands.h"

namespace {

// UTF-8 text as UTF-16 of either byte order, with its byte-order mark.
std::string Utf16(const std::string& utf8, bool little) {
    // The two bytes written first are the byte-order mark: FF FE marks little-endian text and FE
    // FF big-endian, so the reader can tell which order the units that follow are in.
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    // The text goes through QString so that every character becomes UTF-16 code units; a character
    // outside the basic plane becomes two units, and each unit is written on its own.
    for (const char16_t unit :
         QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toStdU16String()) {
        // Each 16-bit unit is split into its low and high byte; for the unit 0x0041, low is 0x41
        // and high is 0x00, so little-endian writes 41 00 and big-endian writes 00 41.
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        out += little ? low : high;
        out += little ? high : low;
    }
    return out;
}

// Three columns at steps of 0.1 s, with CRLF line ends and a blank line at the end. Pressure is
// empty at 0.1 and Light is #N/A at 0.2, so each column loses a different row; the tests below
// expect Pressure at samples {0, 2} and Light at samples {0, 1}.
constexpr const char* kTenthSeconds =
    "Time (s),Pressure (kPa),Light (%)\r\n0,101.5,40\r\n0.1,,41\r\n0.2,102,#N/A\r\n\r\n";

// Adds to ProgramTest's running program the steps a user takes to import a file, and a way to read
// back what the project shows afterwards.
class CsvImportProgram : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        // Mode 2 is the Add mode, so a second import joins the first unless a test sets another
        // mode; the Replace (1) and Single (0) cases set their mode themselves.
        doc->GetSettings()->m_recordingMode = 2;
    }

    // Returns the path of the written file, ready to be given as the answer to the file dialog.
    CString Write(const char* name, const std::string& bytes) { return env.Write(name, bytes); }
    // File > Import CSV File, as a user chooses it.
    void ChooseImport() { testing_support::ChooseMenuCommand(*frame, ID_IMPORT_CSV); }
    // The file dialog's answer is queued before the command is chosen, because choosing the
    // command is what opens the dialog.
    void Import(const CString& path) {
        modals.ExpectFileDialog(path);
        ChooseImport();
    }
    // Only nodes that have samples in m_x are kept, so experiment nodes are left out; the result
    // is every data set of every experiment, in data list order.
    std::vector<CDataTreeBrench*> DataSets() const {
        std::vector<CDataTreeBrench*> out;
        for (int i = 0; i < doc->m_dataList.GetCount(); ++i) {
            CDataTreeBrench* node = doc->m_dataList.GetAt(i);
            if (node->m_x) out.push_back(node);
        }
        return out;
    }
    // Gives nullptr when no node has that name, which the tests use to check that an experiment
    // was or was not made.
    CDataTreeBrench* Experiment(const char* name) const { return doc->m_dataList.FindByName(name); }
    // The project as the user sees it: data sets, plots, table columns.
    struct Seen {
        size_t dataSets;
        int plots;
        int columns;
        bool operator==(const Seen&) const = default;
    };
    Seen Now() const { return {DataSets().size(), graph->m_plotCount, table->GetColumnCount()}; }
};

TEST_F(CsvImportProgram, ImportAddsAnExperimentWithOnePlottedDataSetPerColumn) {
    // The table can already have columns before anything is imported, so the test checks for
    // growth rather than a fixed count.
    const int columnsBefore = table->GetColumnCount();
    Import(Write("tenths.csv", kTenthSeconds));
    // Nothing queued is left unused: importing into an empty project in Add mode asks nothing
    // beyond the file dialog.
    EXPECT_EQ(modals.Pending(), 0u);

    // The experiment takes the file's name.
    CDataTreeBrench* experiment = Experiment("tenths.csv");
    ASSERT_NE(experiment, nullptr);
    const std::vector<CDataTreeBrench*> sets = DataSets();
    // Three columns give two data sets, because the time column becomes the x axis and not a data
    // set of its own.
    ASSERT_EQ(sets.size(), 2u);
    // A heading such as "Pressure (kPa)" is split into the name before the brackets and the unit
    // inside them.
    EXPECT_EQ(sets[0]->m_name, CString("Pressure"));
    EXPECT_EQ(sets[0]->m_unit, CString("kPa"));
    EXPECT_EQ(sets[1]->m_name, CString("Light"));
    EXPECT_EQ(sets[1]->m_unit, CString("%"));
    // Gaps hold no sample.
    EXPECT_EQ(*sets[0]->m_x, (CDataArray{0, 2}));
    // The x values are sample numbers counted from the first row, not the times in the file;
    // Pressure's second sample sits at row 2 because row 1 is empty.
    EXPECT_EQ(*sets[0]->m_y, (CDataArray{101.5, 102}));
    EXPECT_EQ(*sets[1]->m_x, (CDataArray{0, 1}));
    for (CDataTreeBrench* set : sets) {
        // A step of 0.1 s between rows gives rate code 49 on every data set.
        EXPECT_EQ(set->m_rateCode, 49);
        // The file has times only and no date, and a data set from it is expected to start at this
        // fixed moment.
        EXPECT_EQ(set->m_startTime, CPreciseDateTime(2002, 7, 18, 0, 0, 0));
        EXPECT_EQ(set->m_modelCode, 100);
        // Every data set is filed under the experiment that the import made.
        EXPECT_EQ(doc->m_dataList.GetExperimentId(set->m_id), experiment->m_id);
    }
    // The logger's reported rate follows the import, and later imports compare their own rate to
    // it.
    EXPECT_EQ(doc->GetLogger()->GetReportedRateCode(), 49);
    EXPECT_EQ(graph->m_plotCount, 2);
    EXPECT_GT(table->GetColumnCount(), columnsBefore);
    // An import marks the project as modified.
    EXPECT_EQ(doc->m_modified, 1);

    // Add mode and the same rate: the second file joins the first.
    Import(Write("again.csv", kTenthSeconds));
    // Both experiments stay in the data map, and the second one doubles the data sets and the
    // plots.
    EXPECT_NE(Experiment("tenths.csv"), nullptr);
    EXPECT_NE(Experiment("again.csv"), nullptr);
    EXPECT_EQ(DataSets().size(), 4u);
    EXPECT_EQ(graph->m_plotCount, 4);
}

TEST_F(CsvImportProgram, EqualRateByRecordingMode) {
    const CString path = Write("tenths.csv", kTenthSeconds);
    Import(path);
    // Taken after one import into an empty project: two data sets, two plots and the table's
    // columns.
    const Seen one = Now();

    // Replace: the graph starts again, the data map keeps the first import.
    doc->GetSettings()->m_recordingMode = 1;
    // In Replace mode the data map grows to four data sets, but the graph keeps only the two plots
    // of the newest import.
    Import(path);
    EXPECT_EQ(DataSets().size(), 4u);
    EXPECT_EQ(graph->m_plotCount, 2);

    // Single: the project is cleared first; Cancel on its question changes nothing.
    doc->GetSettings()->m_recordingMode = 0;
    const Seen before = Now();
    // Single mode asks about the data already in the project before it does anything; Cancel
    // abandons the whole import.
    modals.ExpectFileDialog(path).ExpectMessage(CVarnelDoc::kDataChangedText, IDCANCEL);
    ChooseImport();
    EXPECT_EQ(Now(), before);
    // No clears the project without saving and then imports, so the project ends just as it was
    // after the first import into an empty one.
    modals.ExpectFileDialog(path).ExpectMessage(CVarnelDoc::kDataChangedText, IDNO);
    ChooseImport();
    EXPECT_EQ(DataSets().size(), 2u);
    EXPECT_EQ(Now(), one);
    EXPECT_EQ(modals.Pending(), 0u);
}

TEST_F(CsvImportProgram, DifferentRateAsksToSaveFirst) {
    const CString path = Write("tenths.csv", kTenthSeconds);
    // Whole seconds and LF line ends: a rate unlike the 0.1 s of the first file.
    const CString seconds = Write("seconds.csv", "Time (s),Force (N)\n0,1\n1,2\n2,3\n");
    Import(path);
    const Seen before = Now();

    // Cancel, and Yes with the save cancelled: nothing changes.
    modals.ExpectFileDialog(seconds).ExpectMessage(CVarnelDoc::kRateChangedText, IDCANCEL);
    ChooseImport();
    EXPECT_EQ(Now(), before);
    // Yes asks where to save, and an empty answer to that dialog cancels the save; the import is
    // then dropped as well.
    modals.ExpectFileDialog(seconds)
        .ExpectMessage(CVarnelDoc::kRateChangedText, IDYES)
        .ExpectFileDialog("");
    ChooseImport();
    EXPECT_EQ(Now(), before);
    // The logger keeps the first file's rate code because nothing was imported.
    EXPECT_EQ(doc->GetLogger()->GetReportedRateCode(), 49);

    // Yes, saved: cleared, then imported.
    const CString saved = env.File("kept.vnp");
    modals.ExpectFileDialog(seconds)
        .ExpectMessage(CVarnelDoc::kRateChangedText, IDYES)
        .ExpectFileDialog(saved);
    ChooseImport();
    // The order is save, then clear, then import: the old experiment is gone and only the
    // one-second file's data set is left.
    EXPECT_TRUE(QFile::exists(saved.ToQString()));
    EXPECT_EQ(Experiment("tenths.csv"), nullptr);
    ASSERT_EQ(DataSets().size(), 1u);
    // The one-second step gives code 41, and the logger now reports that code.
    EXPECT_EQ(DataSets()[0]->m_rateCode, 41);
    EXPECT_EQ(doc->GetLogger()->GetReportedRateCode(), 41);

    // No: cleared without saving.
    modals.ExpectFileDialog(path).ExpectMessage(CVarnelDoc::kRateChangedText, IDNO);
    ChooseImport();
    EXPECT_EQ(Experiment("seconds.csv"), nullptr);
    // Afterwards the project is the first file alone in an empty project again, as it was before
    // this test changed anything.
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(modals.Pending(), 0u);
}

TEST_F(CsvImportProgram, PredictModeQuestion) {
    const CString path = Write("tenths.csv", kTenthSeconds);
    // Predict mode is turned on before the import, so the command's first question is whether to
    // end it.
    graph->TogglePredictMode();
    ASSERT_TRUE(graph->m_predictMode);
    // No file dialog is queued: answering No must stop the command before it asks for a file, and
    // Pending() would show a dialog that was queued but never opened.
    modals.ExpectMessage(CVarnelDoc::kEndPredictText, IDNO);
    ChooseImport();
    EXPECT_TRUE(graph->m_predictMode);
    EXPECT_TRUE(DataSets().empty());

    // Yes ends predict mode and then goes on to the file dialog, in that order.
    modals.ExpectMessage(CVarnelDoc::kEndPredictText, IDYES).ExpectFileDialog(path);
    ChooseImport();
    EXPECT_FALSE(graph->m_predictMode);
    EXPECT_EQ(DataSets().size(), 2u);
    EXPECT_EQ(modals.Pending(), 0u);
}

TEST_F(CsvImportProgram, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        std::string bytes;
        CString message;
    } cases[] = {
        // No line of two or more fields above the numbers: the line they start on is named.
        {"time.csv", "Time\n0\n1\n", CString::Formatted(CVarnelDoc::kCsvNoHeadingsAboveText, 2)},
        {"declared.csv", "sep=,\r\nTime\r\n\r\n7\r\n",
         CString::Formatted(CVarnelDoc::kCsvNoHeadingsAboveText, 4)},
        {"words.csv", "Results\nnone yet\n", CVarnelDoc::kNoDataColumnsText},
        {"header.csv", "Time (s),A (V)\r\n", CVarnelDoc::kNoDataRowsText},
    };
    // Each refused file shows its message once, answered with OK, and no data set is added.
    for (const Case& c : cases) {
        modals.ExpectFileDialog(Write(c.name, c.bytes)).ExpectMessage(c.message, IDOK);
        ChooseImport();
    }
    // Too many columns for the project.
    std::string wide = "Time (s)", values = "\n0";
    // The heading gets one data column for each allowed branch, besides the time column, so it has
    // kMaxProjectBranches + 1 fields.
    for (int i = 0; i < CVarnelDoc::kMaxProjectBranches; ++i) {
        wide += ",A (V)";
        values += ",1";
    }
    // values starts with "\n0", so appending it ends the heading and adds a single row of values
    // under it.
    wide += values + "\n";
    modals.ExpectFileDialog(Write("wide.csv", wide)).ExpectMessage(CVarnelDoc::kNoRoomText, IDOK);
    ChooseImport();

    // The file is never written, so opening it fails, and the message names its full path.
    const CString missing = env.File("missing.csv");
    modals.ExpectFileDialog(missing).ExpectMessage(CString("Cannot open the file ") + missing + ".",
                                                   IDOK);
    ChooseImport();
    // A cancelled file dialog.
    modals.ExpectFileDialog("");
    ChooseImport();

    // After every refusal and cancel the project is still empty and is not marked as modified.
    EXPECT_TRUE(DataSets().empty());
    EXPECT_EQ(graph->m_plotCount, 0);
    EXPECT_EQ(doc->m_modified, 0);
    EXPECT_EQ(modals.Pending(), 0u);

    // One data row: no step, rate code 0.
    Import(Write("one.csv", "Time (s),A (V)\n5,1\n"));
    ASSERT_EQ(DataSets().size(), 1u);
    // With a single row there is no step between two times, so no rate can be matched and the code
    // stays 0.
    EXPECT_EQ(DataSets()[0]->m_rateCode, 0);
}

// Times that step at none of the logger's rates are numbered as samples, and the user is told
// once; a step within the tolerance of a rate takes it.
TEST_F(CsvImportProgram, AStepOfNoRateGivesTheSamplesAxisAndSaysSo) {
    struct Case {
        const char* name;
        std::string bytes;
        bool told;
        WORD rate;
        const char* xCaption;
    } cases[] = {
        {"half.csv", "Time (s),Force (N),Mass (g)\n0,1,9\n0.5,2,9\n1,#N/A,9\n1.5,4,9\n", true, 0,
         "Samples"},
        {"half ms.csv", "Time (ms),Force (N)\n0,1\n500,2\n1000,3\n", true, 0, "Samples"},
        {"unreadable.csv", "Time (s),Force (N)\n0,1\nlater,2\n0.2,3\n", true, 0, "Samples"},
        {"seven digits.csv", "Time (s),Force (N)\n0,1\n0.1000001,2\n0.2000002,3\n", false, 49,
         "Time(s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The graph is reset before each case so that the axis caption and the table belong to
        // this file alone.
        graph->RefreshGraph(TRUE);
        modals.ExpectFileDialog(Write(c.name, c.bytes));
        // Only a time step that matches no rate is expected to produce the step message.
        if (c.told) modals.ExpectMessage(CVarnelDoc::kCsvStepText, IDOK);
        // A rate unlike the last import's asks first; No clears without saving.
        if (doc->GetLogger()->GetReportedRateCode() != 255 &&
            doc->GetLogger()->GetReportedRateCode() != c.rate)
            modals.ExpectMessage(CVarnelDoc::kRateChangedText, IDNO);
        ChooseImport();
        EXPECT_EQ(modals.Pending(), 0u);
        CDataTreeBrench* experiment = Experiment(c.name);
        ASSERT_NE(experiment, nullptr);
        // The first data set after the experiment node is the Force column, the first data column
        // in every case.
        CDataTreeBrench* force = doc->m_dataList.GetNextDataSet(experiment->m_id);
        ASSERT_NE(force, nullptr);
        EXPECT_EQ(force->m_rateCode, c.rate);
        EXPECT_EQ(doc->GetLogger()->GetReportedRateCode(), c.rate);
        // The caption read here is compared to the case's x caption: "Time(s)" when a rate was
        // matched, "Samples" when none was.
        EXPECT_EQ(graph->GetGraph().GetAxes().Item(1).GetString(-518), c.xCaption);
        // The table's heading cell follows the same choice as the graph.
        EXPECT_EQ(table->GetGrid()->GetItemText(1, 1), c.rate ? "Time (s)" : "Samples");
        // The table's samples are numbered as the graph's axis numbers them: from 0.
        if (!c.rate) {
            // Rows 2 and 3 of the grid are the first two samples, so they must read 0 and 1.
            for (int r = 0; r < 2; ++r)
                EXPECT_EQ(table->GetGrid()->GetItemText(2 + r, 1), CString::Formatted("%d", r));
        }
    }
}

// A missing value is a gap in the imported data set, and the graph's line leaves it open.
TEST_F(CsvImportProgram, AMissingValueLeavesAGapInTheLine) {
    // Row 2 holds #N/A and row 4 an empty field, so the samples left are 0, 1, 3, 5 and 6.
    Import(Write("gap.csv", "Time (s),Force (N)\n0,1\n1,2\n2,#N/A\n3,4\n4,\n5,6\n6,7\n"));
    const std::vector<CDataTreeBrench*> sets = DataSets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(*sets[0]->m_x, (CDataArray{0, 1, 3, 5, 6}));
    ASSERT_EQ(graph->m_plotCount, 1);

    // The model is reached through the graph widget's handle; the cast gives null if the handle's
    // target is of another type, and the ASSERT then stops the test.
    const auto model = std::dynamic_pointer_cast<platform::graph::GraphModel>(
        graph->GetGraph().GetGraph().GetHandle().Target());
    ASSERT_TRUE(model);
    const platform::graph::GraphState& state = model->State();
    ASSERT_EQ(state.plots.size(), 1u);
    const platform::graph::Plot& plot = state.plots[0];
    // A fixed 600 by 400 size makes the layout, and so the trace, independent of the widget's size
    // on screen.
    const platform::graph::GraphLayout layout =
        platform::graph::ComputeLayout(state, QSizeF(600, 400));
    // TracePlot splits the plot into runs of joined points; runIndexes lists the point indexes of
    // all runs one after another, so k carries on from one run into the next.
    const platform::graph::Trace trace = platform::graph::TracePlot(
        plot, layout.X(state), layout.Y(state.YAxisOf(plot)), layout.plot, 1);
    // Samples 0-1, 3 alone and 5-6: the lone sample draws no line, only the two runs do.
    std::vector<std::vector<double>> runs;
    size_t k = 0;
    for (const auto& run : trace.runs) {
        runs.emplace_back();
        for (size_t i = 0; i < run.size(); ++i)
            runs.back().push_back(plot.points->X()[trace.runIndexes[k++]]);
    }
    EXPECT_EQ(runs, (std::vector<std::vector<double>>{{0, 1}, {3}, {5, 6}}));
    // The rendered graph is saved as an image so the gap can also be looked at by eye.
    testing_support::SaveTestImage(testing_support::RenderWidget(graph->GetWidget()),
                                   "csv_import_gap");
}

TEST_F(CsvImportProgram, ImportedCurvesAreDrawnInTheColoursOfTheirPlaces) {
    // The columns come from no sensor of ours; in the same colour they could not be told apart.
    Import(Write("three.csv", "Time (s),A (V),B (V),C (V)\n0,1,2,3\n1,2,3,4\n"));
    ASSERT_EQ(graph->m_plotCount, 3);
    const auto model = std::dynamic_pointer_cast<platform::graph::GraphModel>(
        graph->GetGraph().GetGraph().GetHandle().Target());
    ASSERT_TRUE(model);
    const platform::graph::GraphState& state = model->State();
    ASSERT_EQ(state.plots.size(), 3u);
    const CSettings& settings = *doc->GetSettings();
    std::set<COLORREF> drawn;
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        // The colour of plot p is read from line record p of the settings, not from any sensor.
        const COLORREF place = settings.m_lineRecords[p].lineColor;
        EXPECT_EQ(graph->m_plots[p].colour, place);
        EXPECT_EQ(state.plots[size_t(p)].lineColor, place);
        drawn.insert(state.plots[size_t(p)].lineColor);
    }
    // Three different colours in the set show that no two plots share a colour.
    EXPECT_EQ(drawn.size(), 3u);

    // Removing the first moves the others up into the colours of their new places.
    graph->RemovePlot(graph->m_plots[0].dataSet->m_id, 0);
    ASSERT_EQ(graph->m_plotCount, 2);
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(graph->m_plots[p].colour, settings.m_lineRecords[p].lineColor) << p;
}

// Dates day first as the program writes them, and year first as ISO 8601 writes them.
TEST_F(CsvImportProgram, DateTimesGiveTheStartAndTheRate) {
    struct Case {
        const char* name;
        const char* bytes;
        CPreciseDateTime start;
    } cases[] = {
        {"dated.csv", "Time (Date);T (C)\n25/12/08 10:00:00;1\n25/12/08 10:00:01;2\n",
         CPreciseDateTime(2008, 12, 25, 10, 0, 0)},
        {"iso.csv", "Time (Date),T (C)\n2026-12-13 10:00:00,1\n2026-12-13 10:00:01,2\n",
         CPreciseDateTime(2026, 12, 13, 10, 0, 0)},
        {"iso t.csv", "Time (Date),T (C)\n2026-12-13T23:59:59,1\n2026-12-14T00:00:00,2\n",
         CPreciseDateTime(2026, 12, 13, 23, 59, 59)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each file makes its own experiment; the date-time files all step by one second, so their
        // rates agree and Add mode asks nothing.
        Import(Write(c.name, c.bytes));
        EXPECT_EQ(modals.Pending(), 0u);
        CDataTreeBrench* experiment = Experiment(c.name);
        ASSERT_NE(experiment, nullptr);
        CDataTreeBrench* set = doc->m_dataList.GetNextDataSet(experiment->m_id);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->m_startTime, c.start);
        // One second between rows gives code 41, whichever way the dates are written.
        EXPECT_EQ(set->m_rateCode, 41);
        EXPECT_EQ(set->m_name, CString("T"));
        // The samples are numbered from 0 and do not carry the clock times.
        EXPECT_EQ(*set->m_x, (CDataArray{0, 1}));
    }
}

}  // namespace

namespace {

TEST_F(CsvImportProgram, TheDataMapShowsTheImportExpanded) {
    CTreeCtrl& t = tree->GetTreeCtrl();
    // The root is collapsed first, so its expanded state afterwards can only come from the import.
    t.Expand(tree->GetDataRoot(), TVE_COLLAPSE);
    ASSERT_FALSE(t.GetItemState(tree->GetDataRoot(), TVIS_EXPANDED) & TVIS_EXPANDED);
    Import(Write("tenths.csv", kTenthSeconds));
    EXPECT_TRUE(t.GetItemState(tree->GetDataRoot(), TVIS_EXPANDED) & TVIS_EXPANDED);
}

// A run exported to the spreadsheet file and imported back is the same run: names, units,
// values, gaps and sample times, with the separators of either kind of locale.
TEST_F(CsvImportProgram, OurOwnExportReadsBackAsTheSameData) {
    std::vector<QString> opened;
    // The opener records the path that would be opened and returns true instead of starting a
    // program, so the test can find the exported file.
    platform::SetShellOpener([&](const QUrl& url) {
        opened.push_back(url.toLocalFile());
        return true;
    });
    // Two runs side by side, the second longer: the first's columns end in empty fields.
    CDataTreeBrench* runs[] = {doc->m_dataList.AddExperiment("Run 1"),
                               doc->m_dataList.AddExperiment("Run 2")};
    std::vector<CDataTreeBrench*> recorded;
    // The names have a comma and quotation marks so that field quoting is exercised; run picks the
    // experiment by index into runs, and defaults to Run 1.
    struct SetStruct {
        const char* name;
        const char* unit;
        CDataArray x, y;
        int run = 0;
    } sets[] = {
        {"Force, left", "N", {0, 1, 2, 3, 4}, {1.5, -2.25, 3.125, 0, 12.5}},
        {"Light", "%", {0, 2, 4}, {40, 41.5, 42}},
        {"Note \"A\"", "V", {1, 3}, {0.001, -7}},
        {"Pressure", "kPa", {0, 1, 2, 3, 4, 5, 6, 7}, {101, 102, 103, 104, 105, 106, 107, 108}, 1},
    };
    for (const SetStruct& s : sets) {
        // Every data set is recorded at code 49 with the same start time, so the file read back
        // should show the same rate on every data set.
        CDataTreeBrench* d = doc->m_dataList.InsertDataSet(
            runs[s.run]->m_id, std::make_shared<CDataArray>(s.x), std::make_shared<CDataArray>(s.y),
            s.name, 49, s.unit, CPreciseDateTime(2010, 3, 4, 5, 6, 7), 1, 0, 0, "", 9999999,
            -9999999, 1);
        // The data sets are also added to the data tree, as recorded data sets would be.
        tree->AddDataSetItem(d->m_id, d->m_name);
        recorded.push_back(d);
    }

    // The same recorded data is exported and read back once with a decimal point and once with a
    // decimal comma.
    for (bool decimalComma : {false, true}) {
        SCOPED_TRACE(decimalComma ? "decimal comma" : "decimal point");
        // The graph shows the run alone, not what an earlier pass imported.
        graph->RefreshGraph(TRUE);
        for (CDataTreeBrench* d : recorded)
            graph->ShowDataSet(d);
        ASSERT_EQ(graph->m_plotCount, 4);
        // A decimal comma goes with ";" between fields, so a comma inside a number never splits a
        // field.
        doc->m_listSeparator = decimalComma ? ";" : ",";
        doc->m_decimalSymbol = decimalComma ? "," : ".";
        opened.clear();
        // Exporting opens the file it wrote through the shell opener, and the opener above records
        // its path.
        graph->OnExportToExcel();
        ASSERT_EQ(opened.size(), 1u);
        const CString exported = CString(opened[0].toUtf8().constData());
        const CString copy = env.File(decimalComma ? "comma.csv" : "point.csv");
        // The copy gets a name of the test's own, because the experiment made by the import is
        // named after the file.
        ASSERT_TRUE(QFile::copy(exported.ToQString(), copy.ToQString()));
        Import(copy);
        EXPECT_EQ(modals.Pending(), 0u);
        CDataTreeBrench* back = Experiment(decimalComma ? "comma.csv" : "point.csv");
        ASSERT_NE(back, nullptr);
        // All four data sets are expected back under the single imported experiment, in the order
        // they were exported, Run 1's three followed by Pressure.
        size_t k = 0;
        for (CDataTreeBrench* d = doc->m_dataList.GetNextDataSet(back->m_id); d;
             d = doc->m_dataList.GetNextDataSet(d->m_id), ++k) {
            // Stops the walk before it reads past the end of sets if the import made more data
            // sets than were exported.
            ASSERT_LT(k, std::size(sets));
            EXPECT_EQ(d->m_name, CString(sets[k].name));
            EXPECT_EQ(d->m_unit, CString(sets[k].unit));
            // Light's x values {0, 2, 4} come back only if the empty fields at samples 1 and 3 are
            // read as gaps.
            EXPECT_EQ(*d->m_x, sets[k].x) << sets[k].name;
            EXPECT_EQ(*d->m_y, sets[k].y) << sets[k].name;
            EXPECT_EQ(d->m_rateCode, 49);  // a sample every 0.1 s, as recorded
        }
        EXPECT_EQ(k, std::size(sets));
    }
    // An empty opener is set back so that later tests do not write into this test's local vector.
    platform::SetShellOpener({});
}

// Files from other programs and desktops, each as the user finds it: the data sets with their
// samples and values, the times their rate gives them, and what the user is told. A refused file
// is refused before anything is asked, and the project stays as it was.
TEST_F(CsvImportProgram, FilesFromOtherProgramsReadRightOrSayWhy) {
    struct SetStruct {
        const char* name;
        const char* unit;
        CDataArray samples;
        CDataArray values;
    };
    // One file, the message expected after reading it, the time step that picks its rate, and the
    // data sets expected back; an empty sets list means the file is refused.
    struct Case {
        const char* name;
        std::string bytes;
        CString message;  // empty: nothing is said
        double step;      // seconds from one sample to the next; 0: numbered
        std::vector<SetStruct> sets;
        const char* list = ",";  // the desktop's list separator and decimal symbol
        const char* decimal = ".";
    };
    // Windows-1252, ";" between fields and decimal commas, as a decimal-comma desktop exports.
    const std::string europe =
        "Zeit (s);Temperatur (\xB0"
        "C);Spannung (V)\r\n0;20,0;3,3\r\n1;20,5;3,4\r\n";
    const std::vector<SetStruct> europeSets = {{"Temperatur",
                                                "\xC2\xB0"
                                                "C",
                                                {0, 1},
                                                {20, 20.5}},
                                               {"Spannung", "V", {0, 1}, {3.3, 3.4}}};
    // A spreadsheet's "Unicode text": UTF-16 with its byte-order mark, tabs, CRLF.
    const std::string logged =
        "Time (s)\tTemperature (\xC2\xB0"
        "C)\tLight (lx)\r\n0\t20.5\t100\r\n1\t20.25\t98\r\n";
    const std::vector<SetStruct> loggedSets = {{"Temperature",
                                                "\xC2\xB0"
                                                "C",
                                                {0, 1},
                                                {20.5, 20.25}},
                                               {"Light", "lx", {0, 1}, {100, 98}}};
    // A device's log without headings: fifty rows of a time and a reading.
    std::string bare;
    // With no heading line, a data set is named after its column's position, counting the time
    // column as column 1, and gets an empty unit.
    SetStruct bareSet = {"Column 2", "", {}, {}};
    for (int i = 0; i < 50; ++i) {
        // The times run 1000, 1100, 1200, ... with no unit, a step of 100 that matches no rate;
        // the readings repeat every seven rows, so row 8 reads 513.
        bare += std::to_string(1000 + 100 * i) + "," + std::to_string(512 + i % 7) + "\n";
        bareSet.samples.push_back(i);
        bareSet.values.push_back(512 + i % 7);
    }
    // Temperatures falling below zero with U+2212 for the minus, as word processors write it.
    const std::string minus =
        "Time (s),Temperature (\xC2\xB0"
        "C)\r\n0,5.0\r\n1,0.5\r\n2,\xE2\x88\x92"
        "1.5\r\n3,\xE2\x88\x92"
        "4.5\r\n";
    const std::vector<SetStruct> minusSets = {{"Temperature",
                                               "\xC2\xB0"
                                               "C",
                                               {0, 1, 2, 3},
                                               {5, 0.5, -1.5, -4.5}}};
    // Tabs and decimal commas, as a decimal-comma desktop's spreadsheet saves "Unicode text".
    const std::string tabCommas =
        "Zeit (s)\tTemperatur (\xC2\xB0"
        "C)\tDruck (kPa)\r\n0\t20,5\t101,3\r\n1\t21,25\t101,4\r\n2\t\t101,5\r\n";
    const std::vector<SetStruct> tabCommaSets = {
        {"Temperatur",
         "\xC2\xB0"
         "C",
         {0, 1},
         {20.5, 21.25}},
        {"Druck", "kPa", {0, 1, 2}, {101.3, 101.4, 101.5}}};
    // Several refusal messages end with this text, added after a space.
    const CString forms = CVarnelDoc::kCsvNumberFormsText;
    const CString micro = CString::Formatted(CVarnelDoc::kCsvUnitNumberedText, "\xC2\xB5s");
    const CString minutes = CString::Formatted(CVarnelDoc::kCsvUnitAsSecondsText, "min");
    // Twenty rows whose last fifteen are negative, their minus written as a word processor's
    // dash: U+2013 in UTF-8, 0x96 in Windows-1252.
    std::string dashes = "Time (s),Temperature (C)\r\n", dashes1252 = dashes;
    SetStruct dashSet = {"Temperature", "C", {}, {}};
    for (int i = 0; i < 20; ++i) {
        // The first five rows, i from 0 to 4, are positive; from i = 5 onward each value has the
        // dash before it, so row 5 must read -0.5.
        dashes += std::to_string(i) + "," + (i < 5 ? "" : "\xE2\x80\x93") + "0.5\r\n";
        dashes1252 += std::to_string(i) + "," + (i < 5 ? "" : "\x96") + "0.5\r\n";
        dashSet.samples.push_back(i);
        dashSet.values.push_back(i < 5 ? 0.5 : -0.5);
    }
    // Twenty rows, then a summary under them.
    std::string summary = "Time (s),Temperature (C),Pressure (kPa)\r\n";
    std::vector<SetStruct> summarySets = {{"Temperature", "C", {}, {}},
                                          {"Pressure", "kPa", {}, {}}};
    // The last row, i = 19, holds 40 and 119, the same values as the Max line of the summary.
    for (int i = 0; i < 20; ++i) {
        summary += std::to_string(i) + "," + std::to_string(21 + i) + "," +
                   std::to_string(100 + i) + "\r\n";
        for (SetStruct& set : summarySets)
            set.samples.push_back(i);
        summarySets[0].values.push_back(21 + i);
        summarySets[1].values.push_back(100 + i);
    }
    summary += "\r\nSummary,,\r\nMean,30.5,109.5\r\nMin,21,100\r\nMax,40,119\r\nSamples,20,20\r\n";
    // A hundred lines of an instrument's channels above the headings.
    std::string channels;
    for (int k = 1; k <= 100; ++k)
        channels += "Channel " + std::to_string(k) + " name,Probe " + char('A' + k % 26) + "\r\n";
    channels += "Time (s),Temperature (C),Humidity (%)\r\n0,21.5,40\r\n1,22,41\r\n";
    // jump.csv jumps from 3 s to 10 s but keeps its one-second rate, and its samples follow the
    // times, 3 then 10; two and a half.csv ends with a 2.5 s step, so no rate is found and its
    // samples are numbered 0 to 3.
    const Case cases[] = {
        {"jump.csv",
         "Time (s),Temp (C)\n0,20\n1,21\n2,22\n3,23\n10,30\n11,31\n12,32\n",
         "",
         1,
         {{"Temp", "C", {0, 1, 2, 3, 10, 11, 12}, {20, 21, 22, 23, 30, 31, 32}}}},
        {"two and a half.csv",
         "Time (s),Temp (C)\n0,20\n1,21\n2,22\n4.5,23\n",
         CVarnelDoc::kCsvStepText,
         0,
         {{"Temp", "C", {0, 1, 2, 3}, {20, 21, 22, 23}}}},
        {"no unit.csv",
         "Time,Force (N)\n0,1\n0.5,2\n",
         CVarnelDoc::kCsvStepText,
         0,
         {{"Force", "N", {0, 1}, {1, 2}}}},
        {"europe.csv", europe, "", 1, europeSets},
        {"europe at home.csv", europe, "", 1, europeSets, ";", ","},
        {"tenths.csv",
         "Zeit (s);Druck (kPa)\r\n0;101,5\r\n0,1;101,6\r\n0,2;101,7\r\n",
         "",
         0.1,
         {{"Druck", "kPa", {0, 1, 2}, {101.5, 101.6, 101.7}}}},
        {"points.csv",
         "Time (s);Force (N)\n0.0;1.5\n0.1;2.5\n",
         "",
         0.1,
         {{"Force", "N", {0, 1}, {1.5, 2.5}}}},
        {"text only.csv",
         "Time (s);Note\n0;start\n1;stop\n",
         CString::Formatted(CVarnelDoc::kCsvFileNoValueText, "Note", size_t(2), "start") + " " +
             CVarnelDoc::kCsvNumberFormsText,
         0,
         {}},
        {"trailing.csv",
         "Time (s),Temp (C),Volt (V),\r\n0,1,2,\r\n1,2,3,\r\n",
         "",
         1,
         {{"Temp", "C", {0, 1}, {1, 2}}, {"Volt", "V", {0, 1}, {2, 3}}}},
        {"micro.csv",
         "Time (\xC2\xB5s),Force (N)\n0,1\n20000,2\n40000,3\n",
         micro,
         0,
         {{"Force", "N", {0, 1, 2}, {1, 2, 3}}}},
        {"minutes.csv",
         "Time (min),Force (N)\n0,1\n1,2\n2,3\n",
         minutes,
         1,
         {{"Force", "N", {0, 1, 2}, {1, 2, 3}}}},
        {"excel.csv",
         "Time (s),\"Force, left (N)\",Light (%)\r\n0,1.5,40\r\n0.1,2,41\r\n0.2,,42\r\n",
         "",
         0.1,
         {{"Force, left", "N", {0, 1}, {1.5, 2}}, {"Light", "%", {0, 1, 2}, {40, 41, 42}}}},
        {"bom.csv",
         "\xEF\xBB\xBFTime (s),Temperature (\xC2\xB0"
         "C)\r\n0,21.5\r\n1,22\r\n",
         "",
         1,
         {{"Temperature",
           "\xC2\xB0"
           "C",
           {0, 1},
           {21.5, 22}}}},
        {"units.csv",
         "Time (s),Winkel (\xC2\xB0),L\xC3\xA4nge (\xC2\xB5m)\n0,90,5\n1,45,6\n",
         "",
         1,
         {{"Winkel", "\xC2\xB0", {0, 1}, {90, 45}}, {"L\xC3\xA4nge", "\xC2\xB5m", {0, 1}, {5, 6}}}},
        {"midnight.csv",
         "Time (hh:mm:ss),T (C)\n23:59:58,1\n23:59:59,2\n00:00:00,3\n00:00:01,4\n",
         "",
         1,
         {{"T", "C", {0, 1, 2, 3}, {1, 2, 3, 4}}}},
        {"unicode text.txt", Utf16(logged, true), "", 1, loggedSets},
        {"unicode big-endian.txt", Utf16(logged, false), "", 1, loggedSets},
        // Lines above the headings are skipped, and the user is told which.
        {"titled.txt", "Run 1 - Cooling of water\r\n" + logged, CVarnelDoc::CsvSkippedText(1, 2), 1,
         loggedSets},
        {"titled unicode.txt", Utf16("Run 1 - Cooling of water\r\n" + logged, true),
         CVarnelDoc::CsvSkippedText(1, 2), 1, loggedSets},
        {"meter.csv",
         "Instrument,Handheld meter HM-2\r\nSerial,000123\r\nInterval (s),1\r\n\r\n"
         "Time (s),Temperature (\xC2\xB0"
         "C),Humidity (%)\r\n0,21.5,40\r\n1,22,41\r\n2,22.5,43\r\n",
         CVarnelDoc::CsvSkippedText(1, 5),
         1,
         {{"Temperature",
           "\xC2\xB0"
           "C",
           {0, 1, 2},
           {21.5, 22, 22.5}},
          {"Humidity", "%", {0, 1, 2}, {40, 41, 43}}}},
        // A spreadsheet's declared separator, and units in a line of their own: nothing to tell.
        {"declared.csv",
         "sep=;\r\nTime (s);Force (N)\r\n0;1,5\r\n1;2\r\n",
         "",
         1,
         {{"Force", "N", {0, 1}, {1.5, 2}}}},
        {"two rows.csv",
         "Time,Temperature,Humidity\r\ns,\xC2\xB0"
         "C,%\r\n0,21.5,40\r\n1,22,41\r\n",
         "",
         1,
         {{"Temperature",
           "\xC2\xB0"
           "C",
           {0, 1},
           {21.5, 22}},
          {"Humidity", "%", {0, 1}, {40, 41}}}},
        {"no heading.csv",
         bare,
         CString(CVarnelDoc::kCsvNoHeadingText) + " " + CVarnelDoc::kCsvStepText,
         0,
         {bareSet}},
        {"no heading, seconds.csv",
         "0;1,5;7\n1;2,5;8\n",
         CVarnelDoc::kCsvNoHeadingText,
         1,
         {{"Column 2", "", {0, 1}, {1.5, 2.5}}, {"Column 3", "", {0, 1}, {7, 8}}},
         ";",
         ","},
        {"dotted dates.csv",
         "Time (Date),T (C)\n13.12.2026 10:00:00,1\n13.12.2026 10:00:01,2\n",
         CVarnelDoc::CsvTimesUnreadText(6),
         0,
         {{"T", "C", {0, 1}, {1, 2}}}},
        {"clock.csv",
         "Time (hh:mm:ss),T (C)\n10h00,1\n10h01,2\n",
         CVarnelDoc::CsvTimesUnreadText(5),
         0,
         {{"T", "C", {0, 1}, {1, 2}}}},
        {"minus.csv", minus, "", 1, minusSets},
        {"minus utf-16.txt", Utf16(minus, true), "", 1, minusSets},
        {"minus utf-16 big-endian.txt", Utf16(minus, false), "", 1, minusSets},
        {"minus times.csv",
         "Time (s),A (V)\n\xE2\x88\x92"
         "2,1\n\xE2\x88\x92"
         "1,2\n0,3\n",
         "",
         1,
         {{"A", "V", {0, 1, 2}, {1, 2, 3}}}},
        {"minus without heading.csv",
         "0,\xE2\x88\x92"
         "1.5\n1,\xE2\x88\x92"
         "2.5\n",
         CVarnelDoc::kCsvNoHeadingText,
         1,
         {{"Column 2", "", {0, 1}, {-1.5, -2.5}}}},
        // Words and empty fields are gaps; what looks like a number and does not read is named.
        {"unread.csv",
         "Time (s),A (V),B (V)\n0,1,#N/A\n1,1e400,\n2,2.5.1,NaN\n3,4,-\n4,1e-400,x\n5,"
         "\xE2\x88\x92,\n",
         CString::Formatted(CVarnelDoc::kCsvColumnNoValueText, "B (V)", size_t(2), "#N/A") + " " +
             CString::Formatted(CVarnelDoc::kCsvUnreadNumbersText, size_t(2), size_t(3), "1e400") +
             " " + forms,
         1,
         {{"A", "V", {0, 3, 4}, {1, 4, 0}}}},
        {"two lines.csv",
         "Time (s),\"Two\nlines (m)\"\n0,1\n1,\"note\non two lines\"\n2,3\n3,1.2.3\n",
         CString::Formatted(CVarnelDoc::kCsvUnreadNumberText, "1.2.3", size_t(7)),
         1,
         {{"Two\nlines", "m", {0, 2}, {1, 3}}}},
        {"empty column.csv",
         "Time (s),A (V),B (V),C (V)\n0,1,,\n1,2,,\n",
         CString::Formatted(CVarnelDoc::kCsvColumnsEmptyText, "\"B (V)\", \"C (V)\""),
         1,
         {{"A", "V", {0, 1}, {1, 2}}}},
        {"thousands.csv",
         "Time (s),Weight (g)\n0,\"99,800.0\"\n1,\"100,200.5\"\n2,\"1,234\"\n",
         "",
         1,
         {{"Weight", "g", {0, 1, 2}, {99800, 100200.5, 1234}}}},
        {"tausend.csv",
         "Zeit (s);Gewicht (g)\n0;99.800,0\n1;100.200,5\n",
         "",
         1,
         {{"Gewicht", "g", {0, 1}, {99800, 100200.5}}}},
        {"percent.csv",
         "Time (s),Humidity (%)\n0,40%\n1,41.5 %\n",
         "",
         1,
         {{"Humidity", "%", {0, 1}, {40, 41.5}}}},
        {"decimal commas.txt", Utf16(tabCommas, true), "", 1, tabCommaSets},
        {"decimal commas at home.txt", Utf16(tabCommas, true), "", 1, tabCommaSets, ";", ","},
        {"counts.txt",
         "Time (s)\tCount\tForce (N)\n0\t1,234\t2.5\n1\t12,500.5\t3\n",
         "",
         1,
         {{"Count", "", {0, 1}, {1234, 12500.5}}, {"Force", "N", {0, 1}, {2.5, 3}}}},
        {"ambiguous.txt",
         "Time (s)\tA (V)\tB (V)\n0\t1,234\t1\n1\t2,500\t2\n",
         CString::Formatted(CVarnelDoc::kCsvAmbiguousCommaText, "A (V)", "1,234", size_t(2)),
         1,
         {{"B", "V", {0, 1}, {1, 2}}}},
        {"all ambiguous.txt",
         "Time (s)\tA (V)\n0\t1,234\n1\t2,500\n",
         CString::Formatted(CVarnelDoc::kCsvAmbiguousCommaText, "A (V)", "1,234", size_t(2)),
         0,
         {}},
        {"timestamp.csv",
         "timestamp,value\n2026-12-13 10:00:00,5\n2026-12-13 10:00:01,6\n2026-12-13 10:00:02,7\n",
         CString::Formatted(CVarnelDoc::kCsvTimesNotNumbersText, "timestamp", "2026-12-13 10:00:00",
                            size_t(2)),
         0,
         {{"value", "", {0, 1, 2}, {5, 6, 7}}}},
        {"dashes.csv", dashes, "", 1, {dashSet}},
        {"dashes 1252.csv", dashes1252, "", 1, {dashSet}},
        // Where "," is the decimal mark a "." may group thousands: the column tells, else the
        // file, else the user is told.
        {"points and commas.csv",
         "Time (s);P (Pa)\n0;1.234\n1;2.345\n2;1.234,5\n3;1.234.567\n4;999,5\n",
         "",
         1,
         {{"P", "Pa", {0, 1, 2, 3, 4}, {1234, 2345, 1234.5, 1234567, 999.5}}}},
        {"masse.csv",
         "Zeit (s);Masse (g);Temp (C)\n0;1.234;20,5\n1;2.345;20,6\n2;3.609;20,7\n",
         "",
         1,
         {{"Masse", "g", {0, 1, 2}, {1234, 2345, 3609}},
          {"Temp", "C", {0, 1, 2}, {20.5, 20.6, 20.7}}}},
        {"points untold.csv",
         "Zeit (s);T (C)\n0;21.345\n1;21.350\n",
         CString::Formatted(CVarnelDoc::kCsvPointUntoldText, "T (C)", "21.345", size_t(2)),
         1,
         {{"T", "C", {0, 1}, {21.345, 21.35}}}},
        // Lines that are no rows: named, not read.
        {"summary.csv", summary, CVarnelDoc::CsvNotRowsText(23, 27, true), 1, summarySets},
        {"settings.csv",
         "Title: My run\r\nDate,2024-01-01\r\nOperator,Ann\r\nInterval (s),1\r\n",
         CVarnelDoc::kCsvNoRowsText,
         0,
         {}},
        {"channels.csv",
         channels,
         CVarnelDoc::CsvSkippedText(1, 101),
         1,
         {{"Temperature", "C", {0, 1}, {21.5, 22}}, {"Humidity", "%", {0, 1}, {40, 41}}}},
        {"scope.csv",
         "Record Length,2500\r\nSample Interval,4e-06\r\nTrigger Point,0\r\n"
         "Vertical Units,V\r\nTIME,CH1\r\n-0.005,0.04\r\n-0.004996,0.08\r\n",
         CVarnelDoc::CsvSkippedText(1, 5) + " " + CVarnelDoc::kCsvStepText,
         0,
         {{"CH1", "", {0, 1}, {0.04, 0.08}}}},
        {"logger table.dat",
         "\"TOA5\",\"CR1000\",\"1234\",\"Table1\"\r\n\"TIMESTAMP\",\"RECORD\",\"Temp_C\"\r\n"
         "\"TS\",\"RN\",\"Deg C\"\r\n\"\",\"\",\"Avg\"\r\n"
         "\"2024-01-01 00:00:00\",0,21.5\r\n\"2024-01-01 00:00:10\",1,21.6\r\n",
         CVarnelDoc::CsvSkippedText(1, 2) + " " + CVarnelDoc::CsvNotRowsText(4, 4, false) + " " +
             CString::Formatted(CVarnelDoc::kCsvUnitNumberedText, "TS"),
         0,
         {{"RECORD", "RN", {0, 1}, {0, 1}}, {"Temp_C", "Deg C", {0, 1}, {21.5, 21.6}}}},
        {"wide rows.csv",
         "Time (s),A (V)\n0,1,9\n1,2,\n",
         CString::Formatted(CVarnelDoc::kCsvUnheadedText, size_t(3), size_t(2), "9"),
         1,
         {{"A", "V", {0, 1}, {1, 2}}}},
    };
    // Each case runs against the project left by the cases before it; only the graph is reset
    // here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The desktop's list separator and decimal symbol are set per case, so the same bytes can
        // be read as either locale's file.
        doc->m_listSeparator = c.list;
        doc->m_decimalSymbol = c.decimal;
        // The graph is reset so that the plot count checked at the end belongs to this file alone.
        graph->RefreshGraph(TRUE);
        const Seen before = Now();
        // Rate code 0 when step is 0; otherwise the first code from 1 to 255 whose interval is
        // exactly step, with no tolerance, so a step has to equal a table entry to match.
        const WORD rate = [&]() -> WORD {
            for (WORD code = 1; code <= 255; ++code)
                if (c.step && RateInfo(code).intervalSeconds == c.step) return code;
            return 0;
        }();
        modals.ExpectFileDialog(Write(c.name, c.bytes));
        // The file's own message comes before any rate question, which is why it is queued first.
        if (!c.message.IsEmpty()) modals.ExpectMessage(c.message, IDOK);
        const WORD reported = doc->GetLogger()->GetReportedRateCode();
        // A rate unlike the last import's asks first; No clears without saving.
        if (!c.sets.empty() && reported != 255 && reported != rate)
            modals.ExpectMessage(CVarnelDoc::kRateChangedText, IDNO);
        ChooseImport();
        EXPECT_EQ(modals.Pending(), 0u);
        CDataTreeBrench* experiment = Experiment(c.name);
        // A refused file makes no experiment and leaves the data map, the graph and the table as
        // they were before the case.
        if (c.sets.empty()) {
            EXPECT_EQ(experiment, nullptr);
            EXPECT_EQ(Now(), before);
            continue;
        }
        ASSERT_NE(experiment, nullptr);
        size_t k = 0;
        // The walk starts at the experiment's id and moves from each data set to the next,
        // comparing each with c.sets in order.
        for (CDataTreeBrench* d = doc->m_dataList.GetNextDataSet(experiment->m_id); d;
             d = doc->m_dataList.GetNextDataSet(d->m_id), ++k) {
            ASSERT_LT(k, c.sets.size());
            const SetStruct& e = c.sets[k];
            EXPECT_EQ(d->m_name, CString(e.name));
            EXPECT_EQ(d->m_unit, CString(e.unit));
            EXPECT_EQ(*d->m_x, e.samples) << e.name;
            // The sizes are checked first, so a short m_y stops the case before it is read past
            // its end.
            ASSERT_EQ(d->m_y->size(), e.values.size());
            for (size_t i = 0; i < e.values.size(); ++i)
                EXPECT_DOUBLE_EQ((*d->m_y)[i], e.values[i]) << e.name << " " << i;
            EXPECT_EQ(d->m_rateCode, rate);
        }
        EXPECT_EQ(k, c.sets.size());
        // The graph was reset before this case, so it shows exactly one plot for each imported
        // data set.
        EXPECT_EQ(graph->m_plotCount, static_cast<int>(c.sets.size()));
    }
}

}  // namespace

// The look a user gives the graph's lines, in the whole program with a simulated QK: what Format
// graph keeps in the settings reaches every graph made afterwards, Restore defaults paints no
// curve black, and each prediction is drawn in a colour of its own.

#include <gtest/gtest.h>

#include <QPainter>
#include <functional>
#include <memory>

#include "RES/commands.h"
#include "RES/dialogs/graph_format.h"
#include "RES/dialogs/selective_download.h"
#include "RES/dialogs/xy_setting.h"
#include "RES/graph_bars.h"
#include "app/data_tree_view.h"
#include "app/main_frame.h"
#include "app/varnel_app.h"
#include "app/varnel_doc.h"
#include "displays/graph/graph_format.h"
#include "displays/graph/graph_view.h"
#include "logger/dorvik.h"
#include "logger/settings.h"
#include "platform/activex/graph_model.h"
#include "platform/activex/graph_render.h"
#include "platform/ui/controls.h"
#include "platform/ui/property_sheet.h"
#include "tests/support/core/logger_link.h"
#include "tests/support/core/sim_port.h"
#include "tests/support/harness.h"
#include "tests/support/user_commands.h"
#include "tools/dorvik-sim/qk_model.h"

namespace {

using platform::graph::GraphState;
using platform::graph::Plot;
using testing_support::ChooseComboEntry;

// Choosing combo index 1 stores style value 2, which the tests compare in the settings, the view's
// plots and the graph model.
constexpr LONG kSquare = 2;  // the second picture of the marker combo
// Size of every rendered picture and of the layout TraceOf computes, so traced points land on the
// matching image pixels.
constexpr QSize kPicture(600, 400);

// Raw value the simulated logger stores: channel 1, sample 7 gives 300 + 150 + 2*60 = 570; values
// repeat every five samples, so curves are not flat.
WORD StoredRaw(int channel, DWORD sample) {
    return WORD(300 + channel * 150 + (sample % 5) * 60);
}

class GraphLooksProgram : public testing_support::HarnessTest {
protected:
    // The simulated QK on port 3 is built before Start, so the app finds it at startup with one
    // stored set in slot 0.
    void SetUp() override {
        auto model = std::make_unique<dorvik_sim::QkModel>();
        dorvik_sim::QkStoredSet set = dorvik_sim::MakeStoredSet(0x03, 12, StoredRaw);
        set.kind = 1;  // Easy Log
        model->storedSets[0] = set;
        qk = std::make_unique<testing_support::SimulatedComPort>(3, std::move(model));
        Start();
    }
    void TearDown() override {
        if (app) app->ExitInstance();
    }
    void Start() {
        app = std::make_unique<CVarnelApp>();
        ASSERT_TRUE(app->InitInstance());
        frame = app->GetMainFrame();
        doc = app->GetDocument();
        graph = doc->GetGraphView();
        tree = doc->GetDataTreeView();
        ASSERT_TRUE(frame && graph && tree);
        // Start returns only after the detection message and an empty command queue, so each test
        // begins with the logger idle.
        ASSERT_TRUE(Wait([&] { return frame->GetMessageText() == "Dorvik QK was detected"; }));
        ASSERT_TRUE(Wait([&] { return doc->GetLogger()->IsCommandQueueEmpty(); }));
    }
    void Restart() {
        // A new CVarnelApp is made from scratch, so the checks that follow see what a new instance
        // starts with.
        app->ExitInstance();
        app.reset();
        Start();
    }
    bool Wait(const std::function<bool()>& done) { return testing_support::RunUntil(clock, done); }
    void Use(UINT id) { ASSERT_TRUE(testing_support::UseCommand(*frame, id)); }
    void PressGraphButton(UINT id) {
        ASSERT_TRUE(testing_support::PressToolbarButton(*graph->GetParentFrame(), id));
    }
    CSettings& Settings() { return *doc->GetSettings(); }

    // Logger > Download of the one stored set: a new experiment, plotted.
    void Download() {
        // The counter is read first; the wait needs it to rise, fetching to end, the queue to
        // drain and a plot to exist, so a download still running is not taken as done.
        const int number = CVarnelDoc::GetExperimentCounter();
        modals.ExpectDialog(IDD_SELECTIVE_DOWNLOAD,
                            [](CDialog& d) { testing_support::Press(d, IDOK); });
        Use(ID_LOGGER_DOWNLOAD);
        ASSERT_TRUE(Wait([&] {
            return CVarnelDoc::GetExperimentCounter() > number && !doc->GetFetchProgress() &&
                   doc->GetLogger()->IsCommandQueueEmpty() && graph->m_plotCount >= 1;
        }));
        clock.Advance(300);
        EXPECT_EQ(modals.Pending(), 0u);
    }
    void Import(const char* name, const std::string& bytes) {
        // The CSV is written into the test environment and its path answers the import's file
        // dialog.
        const CString path = env.Write(name, bytes);
        modals.ExpectFileDialog(path);
        ASSERT_TRUE(testing_support::ChooseMenuCommand(*frame, ID_IMPORT_CSV));
        EXPECT_EQ(modals.Pending(), 0u);
    }

    // Graph > Properties, the Lines page, `act` on it, then OK.
    void OnLinesPage(const std::function<void(CGraphFormatLines&)>& act) {
        // Page 1 of the sheet is the Lines page; act runs before OK, so its choices are applied
        // through the dialog as a user's would be.
        modals.ExpectDialog(IDD_PROPERTY_SHEET, [&](CDialog& d) {
            auto& sheet = dynamic_cast<CGraphFormatProperty&>(d);
            sheet.SetActivePage(1);
            act(sheet.m_lines);
            testing_support::Press(d, IDOK);
        });
        Use(ID_GRAPH_PROPERTIES);
        EXPECT_EQ(modals.Pending(), 0u);
    }

    // Each call reaches the model through the control's handle, so State always reflects the graph
    // as it is now.
    std::shared_ptr<platform::graph::GraphModel> Model() const {
        return std::dynamic_pointer_cast<platform::graph::GraphModel>(
            graph->GetGraph().GetGraph().GetHandle().Target());
    }
    const GraphState& State() const { return Model()->State(); }
    // The painter is scoped so painting ends before the image is saved and returned.
    QImage Picture(const char* name) const {
        QImage image(kPicture, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            graph->GetGraph().GetGraphControl()->Render(painter, QRectF(QPointF(), kPicture),
                                                        QSizeF(kPicture));
        }
        testing_support::SaveTestImage(image, name);
        return image;
    }
    // Uses the same layout as a render at kPicture and the plot's own Y axis, so the trace gives
    // the pixels the picture holds.
    platform::graph::Trace TraceOf(size_t p) const {
        const GraphState& s = State();
        const Plot& plot = s.plots.at(p);
        const platform::graph::GraphLayout layout =
            platform::graph::ComputeLayout(s, QSizeF(kPicture));
        return platform::graph::TracePlot(plot, layout.X(s), layout.Y(s.YAxisOf(plot)), layout.plot,
                                          1);
    }
    // A marker is drawn in its colour all round the middle sample of plot p; a bare line
    // passes through at most two of the four corners.
    ::testing::AssertionResult MarkersDrawn(size_t p, const char* name) const {
        const QImage image = Picture(name);
        const platform::graph::Trace t = TraceOf(p);
        if (t.markers.empty()) return ::testing::AssertionFailure() << "no markers to draw";
        const QPoint c = t.markers[t.markers.size() / 2].toPoint();
        const COLORREF want = State().plots.at(p).markerColor;
        // Diagonal offsets of two pixels: a marker covers all four, a line through the centre at
        // most two, so only drawn markers pass.
        for (QPoint d : {QPoint(-2, -2), QPoint(2, -2), QPoint(-2, 2), QPoint(2, 2)})
            if (testing_support::Px(image, c.x() + d.x(), c.y() + d.y()) != want)
                return ::testing::AssertionFailure() << "no marker at " << c.x() << "," << c.y();
        return ::testing::AssertionSuccess();
    }
    // Plot p's line is drawn in `want` next to the middle of its first segment.
    static bool ColourNear(const QImage& image, QPointF at, COLORREF want) {
        // A 3x3 neighbourhood absorbs the rounding of a traced point to a pixel.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (testing_support::Px(image, int(at.x()) + dx, int(at.y()) + dy) == want)
                    return true;
        return false;
    }
    ::testing::AssertionResult LineDrawnIn(const QImage& image, size_t p, COLORREF want) const {
        const platform::graph::Trace t = TraceOf(p);
        if (t.runs.empty() || t.runs[0].size() < 2)
            return ::testing::AssertionFailure() << "plot " << p << " draws no line";
        const QPointF mid = (t.runs[0][0] + t.runs[0][1]) / 2;
        if (!ColourNear(image, mid, want))
            return ::testing::AssertionFailure()
                   << "plot " << p << " is not drawn in " << std::hex << want;
        return ::testing::AssertionSuccess();
    }

    testing_support::NoComPorts noPorts;
    std::unique_ptr<testing_support::SimulatedComPort> qk;
    std::unique_ptr<CVarnelApp> app;
    CMainFrame* frame = nullptr;
    CVarnelDoc* doc = nullptr;
    CGraphView* graph = nullptr;
    CDataTreeView* tree = nullptr;
};

// The project is saved first so File > Open can reopen it; each path then builds a new graph, and
// each must still carry the square markers.
TEST_F(GraphLooksProgram, TheMarkersChosenWithOkAreOnEveryNewGraph) {
    Download();
    const CString project = CVarnelDoc::GetProjectFolder() + "Looks.vnp";
    modals.ExpectFileDialog(project);
    Use(ID_FILE_SAVE);
    ASSERT_EQ(modals.Pending(), 0u);

    OnLinesPage([](CGraphFormatLines& page) {
        ChooseComboEntry(page, IDC_FORMAT_ENTRIES, 1);
        testing_support::SetChecked(page, IDC_FORMAT_MARKER_VISIBLE, true);
        ChooseComboEntry(page, IDC_FORMAT_MARKER_STYLE, 1);
    });
    ASSERT_EQ(Settings().m_lineRecords[0].markerStyle, kSquare);
    ASSERT_TRUE(Settings().m_lineRecords[0].markerVisible);
    EXPECT_TRUE(MarkersDrawn(0, "line_looks_formatted"));

    struct Path {
        const char* name;
        std::function<void()> makeGraph;
    };
    // The paths run in order on one app, each on the graph the previous left: the Y vs X and bar
    // graph paths act on the graph from the restart's download.
    const Path paths[] = {
        {"File > Open, then the experiment ticked in the data map",
         [&] {
             // The look just chosen marked the project changed.
             modals.ExpectMessage(CVarnelDoc::kSaveBeforeOpenText, IDNO).ExpectFileDialog(project);
             Use(ID_FILE_OPEN);
             const CDataTreeBrench* experiment = tree->GetLastExperiment(doc->m_dataList);
             ASSERT_NE(experiment, nullptr);
             // Each data set after the last experiment is displayed again, so the reopened
             // project's curves are plotted.
             for (const CDataTreeBrench* d = doc->m_dataList.GetNextDataSet(experiment->m_id); d;
                  d = doc->m_dataList.GetNextDataSet(d->m_id))
                 tree->DisplayPlot(tree->FindDataSetItem(d->m_id));
         }},
        {"a download after a restart",
         [&] {
             Restart();
             Download();
         }},
        {"leaving Y vs X",
         [&] {
             modals.ExpectDialog(IDD_XY_SETTING, [](CDialog& d) {
                 auto* combo = dynamic_cast<CComboBox*>(d.GetDlgItem(IDC_XY_PLOTS));
                 ChooseComboEntry(*combo, combo->GetCount() - 1);  // a plotted data set
                 testing_support::Press(d, IDOK);
             });
             PressGraphButton(ID_GV_Y_VS_X);
             // Pressing twice enters the mode and leaves it; the graph rebuilt on leaving is the
             // one checked.
             ASSERT_EQ(graph->m_yVsX, 1);
             PressGraphButton(ID_GV_Y_VS_X);
             ASSERT_EQ(graph->m_yVsX, 0);
         }},
        {"leaving the bar graph",
         [&] {
             PressGraphButton(ID_GV_BAR_GRAPH);
             ASSERT_EQ(graph->m_barGraph, 1);
             PressGraphButton(ID_GV_BAR_GRAPH);
             ASSERT_EQ(graph->m_barGraph, 0);
         }},
    };
    // Every path checks four places: settings record 0, the view's plot 0, the model's plot 0 and
    // the drawn markers.
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        path.makeGraph();
        EXPECT_EQ(modals.Pending(), 0u);
        ASSERT_GE(graph->m_plotCount, 1);
        EXPECT_EQ(Settings().m_lineRecords[0].markerStyle, kSquare);
        EXPECT_EQ(graph->m_plots[0].pointStyle, kSquare);
        EXPECT_EQ(State().plots.at(0).marker, kSquare);
        EXPECT_TRUE(MarkersDrawn(0, "line_looks_new_graph"));
    }
}

TEST_F(GraphLooksProgram, RestoreDefaultsGivesImportedCurvesTheColoursOfTheirPlaces) {
    Settings().m_recordingMode = 2;  // each import joins the project
    Import("two.csv", "Time (s),A (V),B (V)\n0,1,5\n1,3,4\n2,2,6\n3,4,5\n");
    ASSERT_EQ(graph->m_plotCount, 2);
    // Something the defaults undo.
    Settings().m_lineRecords[0].lineColor = RGB(1, 2, 3);
    // Restore defaults, then OK, which saves the settings.
    OnLinesPage([](CGraphFormatLines& page) { testing_support::Press(page, IDC_FORMAT_RESTORE); });
    const COLORREF* defaults = Settings().m_plotColors;
    // After restoring, each line record must hold the plot colour of its own index.
    for (int i = 0; i < CSettings::kPlotColors; ++i)
        EXPECT_EQ(Settings().m_lineRecords[i].lineColor, defaults[i]) << "line record " << i;
    // A freshly made CSettings must hold the default too, so the restore was saved as well as
    // applied.
    EXPECT_EQ(CSettings().m_lineRecords[0].lineColor, defaults[0]) << "saved";
    const QImage restored = Picture("line_looks_restored");
    for (size_t p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(graph->m_plots[p].colour, defaults[p]);
        EXPECT_EQ(State().plots.at(p).lineColor, defaults[p]);
        // The Y axis of each curve takes the curve's colour as well.
        EXPECT_EQ(State().YAxisOf(State().plots.at(p)).color, defaults[p]);
        EXPECT_TRUE(LineDrawnIn(restored, p, defaults[p]));
    }

    // A later import takes its places' colours from the settings.
    Import("later.csv", "Time (s),C (V),D (V)\n0,2,3\n1,1,4\n2,3,2\n");
    ASSERT_GE(graph->m_plotCount, 2);
    const QImage later = Picture("line_looks_later_import");
    // Plot p is checked against default colour p for every plot, the earlier import's and the
    // later one's alike.
    for (int p = 0; p < graph->m_plotCount; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(State().plots.at(size_t(p)).lineColor, defaults[p]);
        EXPECT_TRUE(LineDrawnIn(later, size_t(p), defaults[p]));
    }
}

TEST_F(GraphLooksProgram, EachPredictionIsDrawnInAColourOfItsOwn) {
    Download();
    const int measured = graph->m_plotCount;
    const COLORREF* colours = Settings().m_plotColors;
    // Predictions take plot colours from the end of the table going back: the first gets 7, the
    // second 6, the third 5.
    const COLORREF want[] = {colours[7], colours[6], colours[5]};
    const auto& xAxis = State().axes.at(0);
    const auto& yAxis = State().YAxisOf(State().plots.at(0));
    Use(ID_GRAPH_PAUSE);  // predict mode, with the first prediction
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // The first prediction comes with pause; each later one is added explicitly.
        if (k > 0) Use(ID_GRAPH_PREDICTION);
        ASSERT_EQ(graph->m_predictionCount, k + 1);
        EXPECT_EQ(State().plots.at(size_t(measured + k)).lineColor, want[k]);
        // Two points of each prediction, each in a band of its own.
        for (double f : {0.2, 0.8})
            graph->AddPredictionPoint(xAxis.min + f * (xAxis.max - xAxis.min),
                                      yAxis.min + (0.2 + 0.25 * k) * (yAxis.max - yAxis.min),
                                      platform::graph::kLeftButton);
    }
    const QImage image = Picture("line_looks_predictions");
    // Predictions follow the measured plots, so prediction k is plot measured + k.
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(LineDrawnIn(image, size_t(measured + k), want[k])) << k;
}

}  // namespace

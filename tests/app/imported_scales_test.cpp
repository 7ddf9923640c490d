// Imported columns in the whole program, seen on the graph control's picture: each quantity is
// drawn on a scale of its own unit, a fit on its source's, and a Y-versus-X graph pairs points by
// sample number and leaves a missing sample open.

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <numeric>

#include "RES/commands.h"
#include "RES/dialogs/graph_format.h"
#include "RES/dialogs/option_dialogs.h"
#include "RES/dialogs/selective_download.h"
#include "RES/dialogs/xy_setting.h"
#include "RES/graph_bars.h"
#include "app/data_tree_view.h"
#include "app/main_frame.h"
#include "app/varnel_app.h"
#include "app/varnel_doc.h"
#include "displays/graph/graph_format.h"
#include "displays/graph/graph_frame.h"
#include "displays/graph/graph_view.h"
#include "displays/table/table_view.h"
#include "experiment/setup_view.h"
#include "logger/dorvik.h"
#include "logger/helpers.h"
#include "logger/settings.h"
#include "models/graph_axis.h"
#include "models/graph_tree.h"
#include "models/sensor_units.h"
#include "platform/activex/graph_control.h"
#include "platform/activex/graph_layout.h"
#include "platform/activex/graph_model.h"
#include "platform/ui/controls.h"
#include "platform/ui/property_sheet.h"
#include "tests/support/core/logger_link.h"
#include "tests/support/core/sim_port.h"
#include "tests/support/harness.h"
#include "tests/support/program.h"
#include "tests/support/user_commands.h"
#include "tools/dorvik-sim/qk_model.h"

namespace {

namespace pg = platform::graph;

// What the control drew and where its parts went.
struct Picture {
    QImage image;
    const pg::GraphState* state = nullptr;
    pg::GraphLayout layout;

    // The Y scale drawn on the left strip (`far` false) or the right one; null when none is.
    const pg::Axis* Scale(bool far) const {
        for (const pg::AxisPlace& a : pg::DrawnAxes(*state, layout))
            if (a.vertical && a.far == far) return a.axis;
        return nullptr;
    }
    int ScaleCount() const {
        int n = 0;
        for (const pg::AxisPlace& a : pg::DrawnAxes(*state, layout))
            n += a.vertical ? 1 : 0;
        return n;
    }
    // Whether a pixel within `r` of the point has about the colour.
    bool ColourNear(QPointF at, COLORREF c, int r = 2) const {
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const QPoint p = at.toPoint() + QPoint(dx, dy);
                if (!image.rect().contains(p)) continue;
                const QRgb px = image.pixel(p);
                if (std::abs(qRed(px) - int(GetRValue(c))) < 48 &&
                    std::abs(qGreen(px) - int(GetGValue(c))) < 48 &&
                    std::abs(qBlue(px) - int(GetBValue(c))) < 48)
                    return true;
            }
        return false;
    }
};

class ImportedScales : public testing_support::ProgramTest {
protected:
    void Import(const char* name, const std::string& bytes, const CString& notice = CString()) {
        const CString path = env.Write(name, bytes);
        modals.ExpectFileDialog(path);
        if (!notice.IsEmpty()) modals.ExpectMessage(notice, IDOK);
        // The single-measurement mode asks before it clears; none of these projects is kept.
        if (doc->GetSettings()->m_recordingMode == 0 && doc->m_modified)
            modals.ExpectMessage(CVarnelDoc::kDataChangedText, IDNO);
        ASSERT_TRUE(testing_support::ChooseMenuCommand(*frame, ID_IMPORT_CSV));
        ASSERT_EQ(modals.Pending(), 0u);
    }
    // Keeps the graph in the project, saves it as `name`, and opens it again after New, as a
    // user does: the graph is shown from the file alone.
    void SaveNewAndOpen(const char* name) {
        ASSERT_TRUE(testing_support::ChooseMenuCommand(*frame, ID_GRAPH_ADD_TO_PROJECT));
        const CString path = CVarnelDoc::GetProjectFolder() + name;
        modals.ExpectFileDialog(path);
        ASSERT_TRUE(testing_support::ChooseMenuCommand(*frame, ID_FILE_SAVE));
        ASSERT_TRUE(testing_support::ChooseMenuCommand(*frame, ID_NEW_PROJECT));
        ASSERT_EQ(doc->GetGraphView()->m_plotCount, 0);
        modals.ExpectFileDialog(path);
        ASSERT_TRUE(testing_support::ChooseMenuCommand(*frame, ID_FILE_OPEN));
        ASSERT_EQ(modals.Pending(), 0u);
    }
    const pg::GraphState& State() const {
        const auto model = std::dynamic_pointer_cast<pg::GraphModel>(
            doc->GetGraphView()->GetGraph().GetGraph().GetHandle().Target());
        EXPECT_TRUE(model);
        return model->State();
    }
    Picture Take(const std::string& name) const {
        Picture p;
        const CCWPicture picture(doc->GetGraphView()->GetGraph().GetPicture());
        const QSize size(static_cast<int>(picture.GetWidth()),
                         static_cast<int>(picture.GetHeight()));
        p.image = QImage(size, QImage::Format_RGB32);
        p.image.fill(Qt::white);
        QPainter painter(&p.image);
        picture.Render(painter, QRectF(QPointF(0, 0), QSizeF(size)));
        painter.end();
        testing_support::SaveTestImage(p.image, name.c_str());
        p.state = &State();
        p.layout = pg::ComputeLayout(*p.state, QSizeF(size));
        return p;
    }
    // A logger's temperature is kept in °C and its pressure in kPa; units in any letter case.
    static CString HeldUnit(const CDataTreeBrench* d) {
        CString unit = d->m_unit;
        if (d->m_inputKind != 255 && IsTemperatureSensor(d)) unit = "°C";
        if (d->m_inputKind != 255 && IsPressureSensor(d)) unit = "kPa";
        return unit.MakeLower();
    }
    // The data set drawn by control plot `k` (0-based).
    const CDataTreeBrench* SetOf(size_t k) const { return doc->GetGraphView()->m_plots[k].dataSet; }

    // Every point of plot `k` lies on the picture at its X and at its value read on `scale`,
    // in the plot's colour.
    void ExpectOnScale(const Picture& p, size_t k, const pg::Axis& scale) const {
        const pg::Plot& plot = p.state->plots.at(k);
        const pg::AxisMap xm = p.layout.X(*p.state);
        const pg::AxisMap ym = p.layout.Y(scale);
        const double* xs = plot.points->X();
        const double* ys = plot.points->Y();
        ASSERT_GT(plot.points->Size(), 0u);
        for (size_t i = 0; i < plot.points->Size(); ++i) {
            if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) continue;
            const QPointF at(xm.ToPixel(xs[i]), ym.ToPixel(ys[i]));
            EXPECT_TRUE(p.layout.plot.adjusted(-1, -1, 1, 1).contains(at))
                << "point " << i << " of " << SetOf(k)->m_name << " is off the scale";
            auto drawnAt = [&](QPointF q) {
                return p.ColourNear(q, plot.lineColor) ||
                       (plot.marker != 0 && p.ColourNear(q, plot.markerColor));
            };
            // A point on the frame's side may sit under an axis tick: a little way along its
            // line towards the next point is as telling.
            const size_t next = i + 1 < plot.points->Size() ? i + 1 : i - 1;
            const QPointF along =
                at + (QPointF(xm.ToPixel(xs[next]), ym.ToPixel(ys[next])) - at) / 4;
            const bool onSide = std::min(std::fabs(at.x() - p.layout.plot.left()),
                                         std::fabs(at.x() - p.layout.plot.right())) < 6;
            EXPECT_TRUE(drawnAt(at) || (onSide && std::isfinite(along.x()) && drawnAt(along)))
                << "point " << i << " of " << SetOf(k)->m_name << " is not drawn at " << ys[i]
                << " on " << scale.caption;
        }
    }

    // In the graph's plot order, the first unit's plots lie on the left scale, under the first
    // plot's caption; the second unit's on the right one, under the caption of its first plot;
    // a later unit's plots on a scale not shown, whose range is theirs alone. Every curve's
    // points are where the scale it lies on puts their values.
    // `covered` plots lie under others drawn on them (a fit over its points): only their scale
    // is checked.
    // `heldUnits` groups a sensor's plots by the unit its values are held in, whatever unit
    // the settings show them in, and a caption then gives the shown unit.
    void ExpectEachOnItsScale(const std::string& file, const std::string& when,
                              CString* left = nullptr, CString* right = nullptr,
                              const std::vector<size_t>& covered = {}, bool exactRange = true,
                              bool heldUnits = false) {
        SCOPED_TRACE(when);
        const CGraphView* view = doc->GetGraphView();
        const auto n = static_cast<size_t>(view->m_plotCount);
        std::vector<CString> units;
        std::vector<size_t> group(n);
        for (size_t k = 0; k < n; ++k) {
            // No unit says nothing of a quantity: such a column is a group of its own.
            const CString u = SetOf(k)->m_unit.IsEmpty()
                                  ? CString::Formatted("\x01%d", static_cast<int>(k))
                              : heldUnits ? HeldUnit(SetOf(k))
                                          : SetOf(k)->m_unit;
            const auto it = std::find(units.begin(), units.end(), u);
            group[k] = static_cast<size_t>(it - units.begin());
            if (it == units.end()) units.push_back(u);
        }
        const Picture p = Take("imported scales " + file + ", " + when);
        ASSERT_EQ(p.ScaleCount(), static_cast<int>(std::min<size_t>(units.size(), 2)));
        if (left) *left = p.Scale(false) ? p.Scale(false)->caption : CString();
        if (right) *right = p.Scale(true) ? p.Scale(true)->caption : CString();
        for (size_t g = 0; g < units.size(); ++g) {
            SCOPED_TRACE(units[g].GetString());
            std::vector<size_t> members;
            for (size_t k = 0; k < n; ++k)
                if (group[k] == g) members.push_back(k);
            const pg::Axis* scale = g < 2 ? p.Scale(g == 1) : nullptr;
            if (g < 2) {
                ASSERT_NE(scale, nullptr);
                const CDataTreeBrench* head = SetOf(members[0]);
                if (heldUnits)
                    EXPECT_EQ(scale->caption.Find(head->m_name + "("), 0) << scale->caption;
                else
                    EXPECT_EQ(scale->caption, head->m_name + "(" + head->m_unit + ")");
            } else {
                scale = &p.state->YAxisOf(p.state->plots.at(members[0]));
                for (bool far : {false, true})
                    EXPECT_NE(p.Scale(far), scale) << "a third quantity's scale is not shown";
            }
            double lo = HUGE_VAL, hi = -HUGE_VAL;
            for (size_t k : members) {
                SCOPED_TRACE(SetOf(k)->m_name.GetString());
                const pg::Axis& own = p.state->YAxisOf(p.state->plots.at(k));
                EXPECT_EQ(own.min, scale->min);
                EXPECT_EQ(own.max, scale->max);
                if (std::find(covered.begin(), covered.end(), k) == covered.end())
                    ExpectOnScale(p, k, *scale);
                for (double v : *SetOf(k)->m_y)
                    lo = std::min(lo, v), hi = std::max(hi, v);
            }
            // The scale reaches over its own plots, with the usual margin, and no further (a
            // set keeps the range it was last drawn over, so a plot taken off leaves its own).
            EXPECT_LE(scale->min, lo);
            EXPECT_GE(scale->max, hi);
            graph_axis::AddMargin(lo, hi);
            if (exactRange) {
                EXPECT_DOUBLE_EQ(scale->min, lo);
                EXPECT_DOUBLE_EQ(scale->max, hi);
            }
        }
    }
};

// A file of `columns` ("Name (unit)") whose column c holds base[c] + step[c] * row, 6 rows.
std::string Columns(const std::vector<std::string>& columns, const std::vector<double>& base,
                    const std::vector<double>& step) {
    std::string out = "Time (s)";
    for (const std::string& c : columns)
        out += "," + c;
    out += "\r\n";
    for (int row = 0; row < 6; ++row) {
        out += std::to_string(row);
        for (size_t c = 0; c < columns.size(); ++c)
            out += "," + std::string(CString::Formatted("%g", base[c] + step[c] * row).GetString());
        out += "\r\n";
    }
    return out;
}

struct ScaleCase {
    const char* name;
    std::vector<std::string> columns;
    std::vector<double> base, step;
    CString left, right;  // the captions of the scales shown after the import
};

void PrintTo(const ScaleCase& c, std::ostream* out) {
    *out << c.name;
}

const ScaleCase kScaleCases[] = {
    {"one unit", {"Ch1 (V)", "Ch2 (V)", "Ch3 (V)"}, {1, 4, 7}, {0.2, 0.2, 0.38}, "Ch1(V)", ""},
    {"two units", {"Temp (C)", "Volt (V)"}, {20, 1}, {1.5, 0.4}, "Temp(C)", "Volt(V)"},
    {"two units taking turns",
     {"Volt (V)", "Temp (C)", "Supply (V)"},
     {1, 20, 6},
     {0.4, 1.5, 0.2},
     "Volt(V)",
     "Temp(C)"},
    {"a third quantity",
     {"Temp (C)", "Volt (V)", "Light (%)", "Supply (V)"},
     {20, 1, 40, 6},
     {1.5, 0.4, 5, 0.2},
     "Temp(C)",
     "Volt(V)"},
    {"a phone's sensors in one unit",
     {"Acceleration x (m/s^2)", "Absolute acceleration (m/s^2)"},
     {-0.5, 9.6},
     {0.2, 0.08},
     "Acceleration x(m/s^2)",
     ""},
};

class ScalesOfImports : public ImportedScales, public testing::WithParamInterface<ScaleCase> {};

TEST_P(ScalesOfImports, EachCurveLiesAtItsValuesOnTheScaleShownForIt) {
    const ScaleCase& c = GetParam();
    Import("columns.csv", Columns(c.columns, c.base, c.step));
    ASSERT_EQ(graph->m_plotCount, static_cast<int>(c.columns.size()));
    CString left, right;
    ExpectEachOnItsScale(c.name, "imported", &left, &right);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);

    // Unticked in the data map and ticked again: the first column comes back last.
    const CDataTreeBrench* first = SetOf(0);
    tree->DisplayPlot(tree->FindDataSetItem(first->m_id));
    ASSERT_EQ(graph->m_plotCount, static_cast<int>(c.columns.size()) - 1);
    ExpectEachOnItsScale(c.name, "unticked", nullptr, nullptr, {}, false);
    tree->DisplayPlot(tree->FindDataSetItem(first->m_id));
    ASSERT_EQ(graph->m_plots[graph->m_plotCount - 1].dataSet, first);
    ExpectEachOnItsScale(c.name, "ticked again");

    // Kept as a graph of the project, saved, and shown again after New and Open.
    ASSERT_NO_FATAL_FAILURE(SaveNewAndOpen("Scales.vnp"));
    ASSERT_EQ(doc->GetGraphView()->m_plotCount, static_cast<int>(c.columns.size()));
    ExpectEachOnItsScale(c.name, "opened");
}

INSTANTIATE_TEST_SUITE_P(Files, ScalesOfImports, testing::ValuesIn(kScaleCases),
                         [](const testing::TestParamInfo<ScaleCase>& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// A fitted line lies on the scale of the curve it fits, the left one's and the right one's, and
// stays there when the project is opened again.
TEST_F(ImportedScales, AFitLiesOnTheScaleOfTheCurveItFits) {
    Import("fit.csv", Columns({"Temp (C)", "Volt (V)"}, {20, 1}, {0.5, 0.4}));
    ASSERT_EQ(graph->m_plotCount, 2);
    for (LONG plot : {1, 2}) {
        // Both cursors on the curve, as Display cursor and a drag leave them.
        const CDispatchDriver cursors = graph->GetGraph().GetCursors();
        for (auto [cursor, index] : {std::pair{2L, 0L}, std::pair{3L, 5L}}) {
            ASSERT_EQ(cursors.Item(cursor).SetProperty(8, VarI4(plot)), S_OK);
            ASSERT_EQ(cursors.Item(cursor).SetLong(6, index), S_OK);
        }
        graph->m_cursorCount = 2;
        graph->m_cursorAPlot = static_cast<SHORT>(plot - 1);
        ASSERT_TRUE(testing_support::UseCommand(*frame, ID_LINEAR_FIT));
    }
    ASSERT_EQ(graph->m_plotCount, 4);
    EXPECT_EQ(SetOf(2)->m_comment, "f(x) = 0.5X+20");
    EXPECT_EQ(SetOf(3)->m_comment, "f(x) = 0.4X+1");
    graph->HideCursors();
    CString left, right;
    ExpectEachOnItsScale("fit", "fitted", &left, &right, {0, 1});
    EXPECT_EQ(left, "Temp(C)");
    EXPECT_EQ(right, "Volt(V)");
    for (size_t fit : {2u, 3u}) {
        const size_t source = fit - 2;
        const pg::GraphState& state = State();
        EXPECT_EQ(state.YAxisOf(state.plots[fit]).min, state.YAxisOf(state.plots[source]).min);
        EXPECT_EQ(state.YAxisOf(state.plots[fit]).max, state.YAxisOf(state.plots[source]).max);
    }

    ASSERT_NO_FATAL_FAILURE(SaveNewAndOpen("Fit scales.vnp"));
    ASSERT_EQ(doc->GetGraphView()->m_plotCount, 4);
    ExpectEachOnItsScale("fit", "opened", nullptr, nullptr, {0, 1});
}

// A file without headings says nothing of its columns' quantities: each gets a scale shown for
// it, and a small range is not drawn flat on a large one's.
TEST_F(ImportedScales, ColumnsWithNoUnitGetAScaleEach) {
    Import("bare.csv",
           "0,0,2.9\r\n1,130,2.98\r\n2,260,3.06\r\n3,390,3.14\r\n4,520,3.22\r\n"
           "5,650,3.3\r\n",
           CVarnelDoc::kCsvNoHeadingText);
    ASSERT_EQ(graph->m_plotCount, 2);
    ASSERT_TRUE(SetOf(0)->m_unit.IsEmpty()) << SetOf(0)->m_unit;
    ASSERT_TRUE(SetOf(1)->m_unit.IsEmpty()) << SetOf(1)->m_unit;
    CString left, right;
    ExpectEachOnItsScale("bare", "imported", &left, &right);
    EXPECT_EQ(left, SetOf(0)->m_name + "()");
    EXPECT_EQ(right, SetOf(1)->m_name + "()");
}

// A graph kept by an earlier version links every imported plot to one scale; shown from the
// project it is drawn by today's rule, and what is saved keeps its layout.
TEST_F(ImportedScales, AGraphSavedWithAllImportsLinkedShowsEachUnitOnItsScale) {
    Import("old.csv", Columns({"Temp (C)", "Volt (V)", "Supply (V)"}, {20, 1, 6}, {1.5, 0.4, 0.2}));
    ASSERT_TRUE(testing_support::ChooseMenuCommand(*frame, ID_GRAPH_ADD_TO_PROJECT));
    CGraphTreeBrench* saved = graph->m_currentGraph;
    ASSERT_NE(saved, nullptr);
    for (int p = 0; p < 3; ++p) {
        PlotRecordStruct& r = saved->m_plots[p];
        r.ClearLinks();
        for (int q = 0; q < 3; ++q)
            if (q != p) r.AddLink(q, p);
    }
    const DWORD item = saved->m_item;
    graph->RefreshGraph(TRUE);
    tree->DisplayGraph(tree->FindGraphItem(item));
    ASSERT_EQ(graph->m_plotCount, 3);
    CString left, right;
    ExpectEachOnItsScale("old", "shown", &left, &right);
    EXPECT_EQ(left, "Temp(C)");
    EXPECT_EQ(right, "Volt(V)");
}

// Y versus X pairs each point with the X set's value of its own sample number; a sample either
// set lacks leaves the line open there, as on the time axis.
TEST_F(ImportedScales, YVersusXPairsBySampleAndLeavesAMissingSampleOpen) {
    const double nan = std::nan("");
    struct Case {
        const char* name;
        const char* file;
        std::vector<double> x;  // of the Temp curve's points, against Volt
        std::vector<std::pair<double, double>> drawn, open;  // midpoints (Volt, Temp)
    } cases[] = {
        {"Temp lacks sample 2",
         "Time (s),Temp (C),Volt (V)\n0,20,1\n1,22,2\n2,#N/A,4\n3,26,7\n4,28,11\n5,30,16\n",
         {1, 2, 7, 11, 16},
         {{1.5, 21}, {9, 27}, {13.5, 29}},
         {{4.5, 24}}},
        {"Volt lacks sample 2",
         "Time (s),Temp (C),Volt (V)\n0,20,1\n1,22,2\n2,24,#N/A\n3,26,7\n4,28,11\n5,30,16\n",
         {1, 2, nan, 7, 11, 16},
         {{1.5, 21}, {9, 27}, {13.5, 29}},
         {{4.5, 24}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graph->RefreshGraph(TRUE);
        Import("pairs.csv", c.file);
        ASSERT_EQ(graph->m_plotCount, 2);
        modals.ExpectDialog(IDD_XY_SETTING, [](CDialog& dlg) {
            auto* combo = dynamic_cast<CComboBox*>(dlg.GetDlgItem(IDC_XY_PLOTS));
            ASSERT_NE(combo, nullptr);
            CString text;
            combo->GetLBText(1, text);
            EXPECT_EQ(text, "pairs.csv : Volt");
            testing_support::ChooseComboEntry(*combo, 1);
            testing_support::Press(dlg, IDOK);
        });
        ASSERT_TRUE(testing_support::UseCommand(*graph->GetFrame(), ID_GV_Y_VS_X));
        ASSERT_EQ(modals.Pending(), 0u);
        ASSERT_EQ(graph->m_yVsX, 1);
        ASSERT_EQ(graph->m_plotCount, 1);
        ASSERT_EQ(SetOf(0)->m_name, "Temp");

        const Picture p = Take(std::string("imported y vs x, ") + c.name);
        const pg::Plot& plot = p.state->plots.at(0);
        std::vector<double> x(plot.points->X(), plot.points->X() + plot.points->Size());
        ASSERT_EQ(x.size(), c.x.size());
        for (size_t i = 0; i < x.size(); ++i)
            EXPECT_TRUE(x[i] == c.x[i] || (std::isnan(x[i]) && std::isnan(c.x[i]))) << i;
        const pg::Axis* scale = p.Scale(false);
        ASSERT_NE(scale, nullptr);
        ExpectOnScale(p, 0, *scale);
        const pg::AxisMap xm = p.layout.X(*p.state), ym = p.layout.Y(*scale);
        for (auto [vx, vy] : c.drawn)
            EXPECT_TRUE(p.ColourNear({xm.ToPixel(vx), ym.ToPixel(vy)}, plot.lineColor))
                << "no line at " << vx << ", " << vy;
        for (auto [vx, vy] : c.open)
            EXPECT_FALSE(p.ColourNear({xm.ToPixel(vx), ym.ToPixel(vy)}, plot.lineColor))
                << "a line across the missing sample at " << vx << ", " << vy;

        // Back to time, for the next file.
        ASSERT_TRUE(testing_support::UseCommand(*graph->GetFrame(), ID_GV_Y_VS_X));
        ASSERT_EQ(graph->m_yVsX, 0);
    }
}

// ---- a run's curves beside a file's

// The QK's raw readings, live and stored: Temperature about 39-45 °C, Pressure 101.7-105 kPa.
WORD RunRaw(int channel, DWORD sample) {
    return static_cast<WORD>(channel == 0 ? 420 + 6 * sample : 520 + 2 * sample);
}

// A QK whose memory holds a run of Temperature and Pressure, 10 samples at 50 a second.
std::unique_ptr<dorvik_sim::QkModel> QkWithARun() {
    auto qk = std::make_unique<dorvik_sim::QkModel>();
    qk->rawValue = RunRaw;
    dorvik_sim::QkStoredSet set = dorvik_sim::MakeStoredSet(0x11, 10, RunRaw);
    set.kind = 1;
    set.period[0] = 16;
    set.period[1] = 20;
    qk->storedSets[0] = set;
    return qk;
}

// A teacher's file at the run's rate: Temperature 20-30 °C, Pressure 101.3-104.7 kPa.
const std::string kTeachersFile =
    "Time (s),Temperature (\xC2\xB0"
    "C),Pressure (kPa)\r\n"
    "0,20,101.3\r\n0.02,22,102\r\n0.04,24,102.7\r\n"
    "0.06,26,103.3\r\n0.08,28,104\r\n0.1,30,104.7\r\n";

// The whole program with a simulated QK, set up for Temperature and Pressure at 50/s, adding
// each run, download and import to what the graph shows.
class RunBesideFile : public ImportedScales {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_TRUE(LoggerIdle());
        SwitchSensors([this](int k) {
            return k == CSetupView::kTemperature || (k == CSetupView::kPressure && withPressure);
        });
        ASSERT_TRUE(testing_support::ChooseComboEntry(doc->GetSetupView()->GetRateCombo(),
                                                      CString("50/s")));
        // Shorter than any recording time the list offers: the simulator keeps real time.
        doc->GetLogger()->SetRunLength(10);
        modals.ExpectMenu([](CMenu&) { return ID_DROP_ADD; });
        ASSERT_TRUE(testing_support::PressDropDownArrow(*frame, ID_RUN_TB));
        ASSERT_EQ(doc->GetSettings()->m_recordingMode, 2);
    }
    bool Wait(const std::function<bool()>& done) { return testing_support::RunUntil(clock, done); }
    bool LoggerIdle() { return LoggerConnectedAndIdle(); }
    void Run() {
        const int before = graph->m_plotCount;
        ASSERT_TRUE(testing_support::ChooseMenuCommand(*frame, ID_LOGGER_RUN));
        const int channels = withPressure ? 2 : 1;
        ASSERT_TRUE(
            Wait([&] { return doc->m_runInProgress && doc->m_currentRunCount == channels; }));
        ASSERT_TRUE(Wait([&] { return !doc->m_runInProgress; }));
        ASSERT_TRUE(LoggerIdle());
        ASSERT_EQ(graph->m_plotCount, before + channels);
    }
    void Download() {
        modals.ExpectDialog(IDD_SELECTIVE_DOWNLOAD, [](CDialog& d) {
            testing_support::Press(d, IDC_DOWNLOAD_ROW_FIRST);
            testing_support::Press(d, IDOK);
        });
        const int before = graph->m_plotCount;
        const CDataTreeBrench* last = doc->m_currentDownload;
        ASSERT_TRUE(testing_support::ChooseMenuCommand(*frame, ID_LOGGER_DOWNLOAD));
        ASSERT_TRUE(Wait([&] {
            return doc->m_currentDownload != last && !doc->m_runInProgress && modals.Pending() == 0;
        }));
        ASSERT_TRUE(LoggerIdle());
        ASSERT_EQ(graph->m_plotCount, before + 2);
    }
    void ChooseTemperatureUnit(int unit) { ChooseUnit(SensorQuantity::Temperature, unit); }
    // File > Unit settings, the unit of `q` chosen and OK.
    void ChooseUnit(SensorQuantity q, int unit) {
        const bool temperature = q == SensorQuantity::Temperature;
        modals.ExpectDialog(IDD_UNIT_SETTINGS, [unit, temperature](CDialog& d) {
            testing_support::ChooseComboEntry(
                d, temperature ? IDC_TEMPERATURE_UNIT : IDC_PRESSURE_UNIT, unit);
            testing_support::Press(d, IDOK);
        });
        ASSERT_TRUE(testing_support::ChooseMenuCommand(*frame, ID_UNIT_SETTINGS));
        ASSERT_EQ(modals.Pending(), 0u);
        ASSERT_EQ(temperature ? doc->GetSettings()->m_temperatureUnit
                              : doc->GetSettings()->m_pressureUnit,
                  unit);
    }
    // The Run button's drop-down: Add, so that a run joins what the graph shows.
    void ChooseAdd() {
        modals.ExpectMenu([](CMenu&) { return ID_DROP_ADD; });
        ASSERT_TRUE(testing_support::PressDropDownArrow(*frame, ID_RUN_TB));
        ASSERT_EQ(doc->GetSettings()->m_recordingMode, 2);
    }
    // File > New project, the project's changes not saved.
    void NewProject() {
        if (doc->m_modified) modals.ExpectMessage(CVarnelDoc::kDataChangedText, IDNO);
        ASSERT_TRUE(testing_support::ChooseMenuCommand(*frame, ID_NEW_PROJECT));
        ASSERT_EQ(modals.Pending(), 0u);
        ASSERT_EQ(graph->m_plotCount, 0);
    }
    // Format graph from its menu item: on the Scale page, entry `entry` (1 the first curve) with
    // auto scale off and the limits typed, then OK.
    void FixScale(int entry, const char* minimum, const char* maximum) {
        modals.ExpectDialog(IDD_PROPERTY_SHEET, [&](CDialog& d) {
            CGraphFormatScales& page = dynamic_cast<CGraphFormatProperty&>(d).m_scales;
            ASSERT_TRUE(testing_support::ChooseComboEntry(page, IDC_FORMAT_ENTRIES, entry));
            testing_support::SetChecked(page, IDC_FORMAT_AUTOSCALE, false);
            testing_support::TypeText(page, IDC_FORMAT_MIN, minimum);
            testing_support::TypeText(page, IDC_FORMAT_MAX, maximum);
            testing_support::Press(d, IDOK);
        });
        ASSERT_TRUE(testing_support::ChooseMenuCommand(*frame, ID_GRAPH_PROPERTIES));
        ASSERT_EQ(modals.Pending(), 0u);
    }
    // The quantity of a curve's values and the unit they are held in: a sensor's in °C or kPa,
    // a file's in the unit its heading names exactly.
    static SensorQuantity HeldIn(const CDataTreeBrench* d, int& unit) {
        unit = 0;
        if (d->m_inputKind != 255)
            return IsTemperatureSensor(d) ? SensorQuantity::Temperature
                   : IsPressureSensor(d)  ? SensorQuantity::Pressure
                                          : SensorQuantity::Other;
        for (SensorQuantity q : {SensorQuantity::Temperature, SensorQuantity::Pressure})
            for (unit = 0; unit < 6; ++unit)
                if (!UnitText(q, unit).IsEmpty() && d->m_unit == UnitText(q, unit)) return q;
        unit = 2;
        return d->m_unit == "K" ? SensorQuantity::Temperature : SensorQuantity::Other;
    }
    // The scale on the left strip (or the right one) reads `caption`, and every curve of `q`,
    // read against its labels where it is drawn, gives its values in `unit`: `curves` of them.
    void ExpectReadIn(const Picture& p, bool right, SensorQuantity q, int unit,
                      const CString& caption, int curves) const {
        const pg::Axis* scale = p.Scale(right);
        ASSERT_NE(scale, nullptr);
        EXPECT_EQ(scale->caption, caption);
        const double span =
            std::fabs(scale->format.Apply(scale->max) - scale->format.Apply(scale->min));
        const pg::AxisMap xm = p.layout.X(*p.state);
        int found = 0;
        for (size_t k = 0; k < static_cast<size_t>(graph->m_plotCount); ++k) {
            int held = 0;
            if (HeldIn(SetOf(k), held) != q) continue;
            ++found;
            SCOPED_TRACE(SetOf(k)->m_name + " (" + SetOf(k)->m_unit + ")");
            const pg::Plot& plot = p.state->plots.at(k);
            const pg::AxisMap own = p.layout.Y(p.state->YAxisOf(plot));
            ASSERT_GT(plot.points->Size(), 0u);
            for (size_t i = 0; i < plot.points->Size(); ++i) {
                const double x = plot.points->X()[i], y = plot.points->Y()[i];
                if (!std::isfinite(y)) continue;
                EXPECT_NEAR(LeftLabelAt(p, k, i, right), ConvertBetweenUnits(q, y, held, unit),
                            span / 400)
                    << "point " << i;
                // Drawn there too, where the plot area shows it away from its sides.
                const QPointF at(xm.ToPixel(x), own.ToPixel(y));
                if (p.layout.plot.adjusted(6, 3, -6, -3).contains(at)) {
                    EXPECT_TRUE(p.ColourNear(at, plot.lineColor) ||
                                (plot.marker != 0 && p.ColourNear(at, plot.markerColor)))
                        << "point " << i << " is not drawn";
                }
            }
        }
        EXPECT_EQ(found, curves);
    }
    // The labels at the ends of the scale on the left strip (or the right one).
    static std::pair<double, double> Reads(const Picture& p, bool right = false) {
        const pg::Axis* scale = p.Scale(right);
        if (!scale) return {NAN, NAN};
        return {scale->format.Apply(scale->min), scale->format.Apply(scale->max)};
    }
    // The value the left scale's labels give at the pixel where the imported Temperature's
    // point `i` is drawn.
    double LeftLabelAtImportedPoint(const Picture& p, size_t i) const {
        const pg::Axis* left = p.Scale(false);
        size_t k = 0;
        while (k < p.state->plots.size() && SetOf(k)->m_inputKind != 255)
            ++k;
        if (!left || k == p.state->plots.size()) return NAN;
        return LeftLabelAt(p, k, i);
    }
    // The value the left scale's labels give at the pixel where plot k's point i is drawn, on
    // the axis of its own.
    double LeftLabelAt(const Picture& p, size_t k, size_t i, bool right = false) const {
        const pg::Axis* left = p.Scale(right);
        if (!left) return NAN;
        const pg::Plot& plot = p.state->plots.at(k);
        const double pixel = p.layout.Y(p.state->YAxisOf(plot)).ToPixel(plot.points->Y()[i]);
        return left->format.Apply(p.layout.Y(*left).FromPixel(pixel));
    }

    testing_support::SimulatedComPort qk{3, QkWithARun()};
    bool withPressure = true;
};

struct Order {
    const char* name;
    bool download;  // the run comes from the logger's memory, not live
    bool runFirst;
};

void PrintTo(const Order& o, std::ostream* out) {
    *out << o.name;
}

class RunAndFile : public RunBesideFile, public testing::WithParamInterface<Order> {};

// Temperature beside Temperature, Pressure ("KPa" from the logger) beside Pressure ("kPa" from
// the file): two scales, each curve read at its values on its own, in every order, in °F, and
// after the project is saved and opened again.
TEST_P(RunAndFile, ACurveOfTheFileAndOneOfTheRunShareTheScaleOfTheirUnit) {
    const Order& o = GetParam();
    const auto logged = [&] {
        if (o.download)
            Download();
        else
            Run();
    };
    if (o.runFirst) {
        ASSERT_NO_FATAL_FAILURE(logged());
    }
    ASSERT_NO_FATAL_FAILURE(Import("teacher.csv", kTeachersFile));
    if (!o.runFirst) {
        ASSERT_NO_FATAL_FAILURE(logged());
    }
    ASSERT_EQ(graph->m_plotCount, 4);
    CString left, right;
    ExpectEachOnItsScale(o.name, "both shown", &left, &right, {}, false, true);
    EXPECT_EQ(left.Find("Temperature("), 0) << left;
    EXPECT_EQ(right.Find("Pressure("), 0) << right;
    Picture p = Take("imported scales " + std::string(o.name) + ", both shown");
    EXPECT_NEAR(LeftLabelAtImportedPoint(p, 0), 20, 0.05);

    // The run's axis in °F reads the file's 20 °C as 68 °F.
    ChooseTemperatureUnit(1);
    ExpectEachOnItsScale(o.name, "in F", &left, nullptr, {}, false, true);
    p = Take("imported scales " + std::string(o.name) + ", in F");
    // Whichever came first, the scale the run shares reads in the unit the settings choose.
    EXPECT_EQ(left,
              "Temperature(\xC2\xB0"
              "F)");
    EXPECT_NEAR(LeftLabelAtImportedPoint(p, 0), 68, 0.05);

    ASSERT_NO_FATAL_FAILURE(SaveNewAndOpen("Beside.vnp"));
    ASSERT_EQ(doc->GetGraphView()->m_plotCount, 4);
    ExpectEachOnItsScale(o.name, "opened", &left, &right, {}, false, true);
    p = Take("imported scales " + std::string(o.name) + ", opened");
    EXPECT_NEAR(LeftLabelAtImportedPoint(p, 0), 68, 0.05);

    // The run's curves unticked in the data map, and its Temperature ticked again: it finds no
    // curve of its sensor and lies on the file's Temperature scale, which now reads in °F.
    std::vector<const CDataTreeBrench*> run;
    for (size_t k = 0; k < 4; ++k)
        if (SetOf(k)->m_inputKind != 255) run.push_back(SetOf(k));
    ASSERT_EQ(run.size(), 2u);
    for (const CDataTreeBrench* d : run)
        tree->DisplayPlot(tree->FindDataSetItem(d->m_id));
    ASSERT_EQ(graph->m_plotCount, 2);
    tree->DisplayPlot(tree->FindDataSetItem(run[0]->m_id));
    ASSERT_EQ(graph->m_plotCount, 3);
    ExpectEachOnItsScale(o.name, "ticked again", &left, &right, {}, false, true);
    EXPECT_EQ(left,
              "Temperature(\xC2\xB0"
              "F)");
    p = Take("imported scales " + std::string(o.name) + ", ticked again");
    EXPECT_NEAR(LeftLabelAtImportedPoint(p, 0), 68, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Orders, RunAndFile,
                         testing::Values(Order{"live run then file", false, true},
                                         Order{"file then live run", false, false},
                                         Order{"download then file", true, true},
                                         Order{"file then download", true, false}),
                         [](const testing::TestParamInfo<Order>& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// A file's pressure in psi ("PSI" in its heading) shares the run's Pressure scale on the right and
// lies at its true value in kPa.
TEST_F(RunBesideFile, AFilesPressureInPsiLiesAtItsTrueValueOnTheRunsScale) {
    ASSERT_NO_FATAL_FAILURE(Run());
    const std::vector<double> psi = {14.7, 15, 15.2, 15.4, 15.5, 15.6};
    std::string file = "Time (s),Pressure (PSI)\r\n";
    for (size_t i = 0; i < psi.size(); ++i)
        file += CString::Formatted("%g,%g\r\n", 0.02 * static_cast<double>(i), psi[i]).GetString();
    ASSERT_NO_FATAL_FAILURE(Import("psi.csv", file));
    ASSERT_EQ(graph->m_plotCount, 3);
    const Picture p = Take("units psi beside the run");
    ASSERT_EQ(p.ScaleCount(), 2);
    const pg::Axis* right = p.Scale(true);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->caption, "Pressure(kPa)");
    const double span =
        std::fabs(right->format.Apply(right->max) - right->format.Apply(right->min));
    const size_t k = 2;
    ASSERT_EQ(SetOf(k)->m_inputKind, 255);
    ExpectOnScale(p, k, p.state->YAxisOf(p.state->plots.at(k)));
    for (size_t i = 0; i < psi.size(); ++i)
        EXPECT_NEAR(LeftLabelAt(p, k, i, true), psi[i] / 0.1450377, span / 400) << "point " << i;
}

struct UnitCase {
    const char* name;
    const char* file;  // a column of Temperature in the file's unit
    bool runFirst;
    int settingsUnit;  // 0 °C, 1 °F
    bool withPressure;
};

void PrintTo(const UnitCase& c, std::ostream* out) {
    *out << c.name;
}

// 90, 80, 70, 59, 43.5, 35.5 °C.
const char* const kFahrenheitFile =
    "Time (s),Temperature (\xC2\xB0"
    "F)\r\n0,194\r\n0.02,176\r\n0.04,158\r\n0.06,138.2\r\n0.08,110.3\r\n0.1,95.9\r\n";
const char* const kKelvinFile =
    "Time (s),Temperature (K)\r\n0,363.15\r\n0.02,353.15\r\n0.04,343.15\r\n"
    "0.06,332.15\r\n0.08,316.65\r\n0.1,308.65\r\n";
const std::vector<double> kFileCelsius = {90, 80, 70, 59, 43.5, 35.5};

class RunBesideAFileInAnotherUnit : public RunBesideFile,
                                    public testing::WithParamInterface<UnitCase> {
protected:
    void SetUp() override {
        withPressure = GetParam().withPressure;
        RunBesideFile::SetUp();
    }
    // The Temperature scale is the left one, under the unit the settings choose; the file's curve
    // and the run's are read against its labels at their true values, and drawn there.
    void ExpectAtTrueValues(const std::string& when) {
        SCOPED_TRACE(when);
        const UnitCase& c = GetParam();
        const Picture p = Take("units " + std::string(c.name) + ", " + when);
        EXPECT_EQ(p.ScaleCount(), c.withPressure ? 2 : 1);
        const pg::Axis* left = p.Scale(false);
        ASSERT_NE(left, nullptr);
        EXPECT_EQ(left->caption,
                  "Temperature(" + UnitText(SensorQuantity::Temperature, c.settingsUnit) + ")");
        const double span =
            std::fabs(left->format.Apply(left->max) - left->format.Apply(left->min));
        int files = 0, runs = 0;
        for (size_t k = 0; k < static_cast<size_t>(graph->m_plotCount); ++k) {
            const CDataTreeBrench* d = SetOf(k);
            if (d->m_name != "Temperature") continue;
            SCOPED_TRACE(d->m_unit.GetString());
            const bool file = d->m_inputKind == 255;
            (file ? files : runs) += 1;
            const pg::Plot& plot = p.state->plots.at(k);
            ExpectOnScale(p, k, p.state->YAxisOf(plot));
            for (size_t i = 0; i < plot.points->Size(); ++i) {
                const double celsius = file ? kFileCelsius.at(i) : plot.points->Y()[i];
                const double expected = ConvertTemperatureValue(celsius, c.settingsUnit);
                EXPECT_NEAR(LeftLabelAt(p, k, i), expected, span / 400) << "point " << i;
            }
        }
        EXPECT_EQ(files, 1);
        EXPECT_EQ(runs, 1);
    }
    // Every Temperature column of the table gives its values in the unit its heading names: the
    // file's in its own, the run's in the one the settings choose.
    void ExpectTableValuesUnderTheirUnits() {
        const UnitCase& c = GetParam();
        const CTableView* table = doc->GetTableView();
        ASSERT_NE(table, nullptr);
        CGridCtrl& grid = *table->GetGrid();
        std::vector<double> run;
        for (size_t k = 0; k < static_cast<size_t>(graph->m_plotCount); ++k)
            if (SetOf(k)->m_name == "Temperature" && SetOf(k)->m_inputKind != 255)
                run = *SetOf(k)->m_y;
        const auto among = [](const std::vector<double>& values, double v) {
            return std::any_of(values.begin(), values.end(),
                               [v](double w) { return std::fabs(v - w) < 0.01; });
        };
        int files = 0, runs = 0;
        for (int col = 0; col < grid.GetColumnCount(); ++col) {
            const CString heading = grid.GetItemText(1, col);
            if (heading.Find("Temperature (") != 0) continue;
            SCOPED_TRACE(heading.GetString());
            const CString unit = heading.Mid(13, heading.GetLength() - 14);
            SensorQuantity q = SensorQuantity::Other;
            int u = 0;
            ASSERT_TRUE(UnitOfText(unit, q, u));
            bool file = true, logged = true;
            for (int row = 2; row < grid.GetRowCount(); ++row) {
                const CString text = grid.GetItemText(row, col);
                if (text.IsEmpty()) continue;
                const double celsius = ConvertTemperatureToCelsius(std::atof(text.GetString()), u);
                file = file && among(kFileCelsius, celsius);
                logged = logged && among(run, celsius);
            }
            EXPECT_TRUE(file != logged) << "values of neither curve, or of both";
            if (logged) {
                EXPECT_EQ(u, c.settingsUnit);
            }
            (file ? files : runs) += 1;
        }
        EXPECT_EQ(files, 1);
        EXPECT_EQ(runs, 1);
    }
    // The statistics and the area of the file's curve, in the scale's unit.
    void ExpectReadersInTheScalesUnit() {
        const UnitCase& c = GetParam();
        size_t k = 0;
        while (k < static_cast<size_t>(graph->m_plotCount) && SetOf(k)->m_inputKind != 255)
            ++k;
        ASSERT_LT(k, static_cast<size_t>(graph->m_plotCount));
        const CDispatchDriver cursors = graph->GetGraph().GetCursors();
        for (auto [cursor, index] : {std::pair{2L, 0L}, std::pair{3L, 5L}}) {
            ASSERT_EQ(cursors.Item(cursor).SetProperty(8, VarI4(static_cast<LONG>(k + 1))), S_OK);
            ASSERT_EQ(cursors.Item(cursor).SetLong(6, index), S_OK);
        }
        graph->m_cursorCount = 2;
        graph->m_cursorAPlot = static_cast<SHORT>(k);
        ASSERT_TRUE(testing_support::UseCommand(*frame, ID_STATISTICS));
        const CString text = graph->GetFrame()->m_readoutText;
        const int at = text.Find("Max. = ");
        ASSERT_GE(at, 0) << text;
        EXPECT_NEAR(std::atof(text.GetString() + at + 7),
                    ConvertTemperatureValue(kFileCelsius.front(), c.settingsUnit), 0.01)
            << text;

        // The area between the cursors, 0.02 s a sample, the first one's value not counted.
        ASSERT_TRUE(testing_support::UseCommand(*frame, ID_AREA));
        const CString area = graph->GetFrame()->m_readoutText;
        double expected = 0;
        for (size_t i = 1; i < kFileCelsius.size(); ++i)
            expected += ConvertTemperatureValue(kFileCelsius[i], c.settingsUnit) * 0.02;
        ASSERT_EQ(area.Find("Area = "), 0) << area;
        EXPECT_NEAR(std::atof(area.GetString() + 7), expected, 0.01) << area;
        EXPECT_GE(
            area.Find("(" + UnitText(SensorQuantity::Temperature, c.settingsUnit) + "\xC2\xB7s)"),
            0)
            << area;
        ASSERT_TRUE(testing_support::UseCommand(*frame, ID_AREA));
        graph->HideCursors();
    }
};

// A file's temperature in °F or K shares the scale of the run's Temperature and lies at its true
// value read in the unit the settings choose, whichever was shown first, with or without the
// run's Pressure beside it, and so again after the project is saved and opened, and when a graph
// kept by an earlier version, which gave the file's curve a scale of its own, is shown.
TEST_P(RunBesideAFileInAnotherUnit, TheFilesCurveLiesAtItsTrueValueOnTheRunsScale) {
    const UnitCase& c = GetParam();
    ChooseTemperatureUnit(c.settingsUnit);
    if (c.runFirst) {
        ASSERT_NO_FATAL_FAILURE(Run());
    }
    ASSERT_NO_FATAL_FAILURE(Import("other unit.csv", c.file));
    if (!c.runFirst) {
        ASSERT_NO_FATAL_FAILURE(Run());
    }
    ASSERT_EQ(graph->m_plotCount, c.withPressure ? 3 : 2);
    ExpectAtTrueValues("shown");
    ASSERT_NO_FATAL_FAILURE(ExpectReadersInTheScalesUnit());
    ASSERT_NO_FATAL_FAILURE(ExpectTableValuesUnderTheirUnits());

    ASSERT_NO_FATAL_FAILURE(SaveNewAndOpen("Units.vnp"));
    const CString path = CVarnelDoc::GetProjectFolder() + "Units.vnp";
    ASSERT_EQ(graph->m_plotCount, c.withPressure ? 3 : 2);
    ExpectAtTrueValues("opened");
    ASSERT_NO_FATAL_FAILURE(ExpectReadersInTheScalesUnit());
    // Shown on today's scales, the graph is kept as it was saved.
    const CString again = CVarnelDoc::GetProjectFolder() + "Units again.vnp";
    modals.ExpectFileDialog(again);
    ASSERT_TRUE(testing_support::ChooseMenuCommand(*frame, ID_FILE_SAVE_AS));
    ASSERT_EQ(modals.Pending(), 0u);
    const auto bytes = [](const CString& file) {
        QFile in(file.ToQString());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    const QByteArray written = bytes(path), resaved = bytes(again);
    EXPECT_FALSE(written.isEmpty());
    size_t differs = 0;
    while (differs < static_cast<size_t>(std::min(written.size(), resaved.size())) &&
           written[differs] == resaved[differs])
        ++differs;
    EXPECT_TRUE(written == resaved)
        << "sizes " << written.size() << " and " << resaved.size() << ", first difference at byte "
        << differs << ": " << written.mid(differs, 40).toHex().toStdString() << " / "
        << resaved.mid(differs, 40).toHex().toStdString();

    // As an earlier version kept it: no plot linked to the file's.
    CGraphTreeBrench* saved = graph->m_currentGraph;
    ASSERT_NE(saved, nullptr);
    for (int q = 0; q < graph->m_plotCount; ++q)
        if (saved->m_plots[q].dataSet && saved->m_plots[q].dataSet->m_inputKind == 255)
            for (int o = 0; o < graph->m_plotCount; ++o) {
                saved->m_plots[q].RemoveLink(o);
                saved->m_plots[o].RemoveLink(q);
            }
    const DWORD item = saved->m_item;
    graph->RefreshGraph(TRUE);
    tree->DisplayGraph(tree->FindGraphItem(item));
    ASSERT_EQ(graph->m_plotCount, c.withPressure ? 3 : 2);
    ExpectAtTrueValues("kept by an earlier version");
}

std::vector<UnitCase> UnitCases() {
    std::vector<UnitCase> out;
    for (bool kelvin : {false, true})
        for (bool runFirst : {true, false})
            for (int unit : {0, 1})
                for (bool pressure : {false, true}) {
                    static std::deque<std::string> names;
                    names.push_back(std::string(kelvin ? "K" : "F") + " file " +
                                    (runFirst ? "after" : "before") + " the run in " +
                                    (unit ? "F" : "C") + (pressure ? " with Pressure" : " alone"));
                    out.push_back({names.back().c_str(), kelvin ? kKelvinFile : kFahrenheitFile,
                                   runFirst, unit, pressure});
                }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Orders, RunBesideAFileInAnotherUnit, testing::ValuesIn(UnitCases()),
                         [](const testing::TestParamInfo<UnitCase>& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// ---- one unit and one range for each scale

// 14.7-15.6 psi.
const char* const kPsiFile =
    "Time (s),Pressure (psi)\r\n0,14.7\r\n0.02,15\r\n0.04,15.2\r\n0.06,15.4\r\n0.08,15.5\r\n"
    "0.1,15.6\r\n";

class OneScale : public RunBesideFile {
protected:
    void SetUp() override {
        withPressure = false;
        RunBesideFile::SetUp();
    }
};

// A range fixed in Format graph is kept for its plot position in the unit of the curve it was
// fixed for: a later curve there reads it as the same temperatures, and one of another quantity
// does not take it. A curve joining a scale is drawn over the range the scale shows, whatever
// its position kept.
TEST_F(OneScale, AKeptRangeIsReadInTheUnitItWasFixedIn) {
    const SensorQuantity t = SensorQuantity::Temperature;
    ASSERT_NO_FATAL_FAILURE(Import("F.csv", kFahrenheitFile));
    ASSERT_NO_FATAL_FAILURE(Run());
    ASSERT_NO_FATAL_FAILURE(ChooseTemperatureUnit(1));
    ASSERT_NO_FATAL_FAILURE(FixScale(2, "90", "150"));
    Picture p = Take("kept ranges, fixed");
    ExpectReadIn(p, false, t, 1,
                 "Temperature(\xC2\xB0"
                 "F)",
                 2);
    EXPECT_NEAR(Reads(p).first, 90, 1e-9);
    EXPECT_NEAR(Reads(p).second, 150, 1e-9);

    // The first position kept the file's 90..150 °F.
    ASSERT_NO_FATAL_FAILURE(NewProject());
    ASSERT_NO_FATAL_FAILURE(Run());
    p = Take("kept ranges, a run where the file was");
    ExpectReadIn(p, false, t, 1,
                 "Temperature(\xC2\xB0"
                 "F)",
                 1);
    EXPECT_NEAR(Reads(p).first, 90, 1e-9);
    EXPECT_NEAR(Reads(p).second, 150, 1e-9);

    ASSERT_TRUE(testing_support::UseCommand(*frame, ID_GRAPH_AUTOSCALE));
    ASSERT_NO_FATAL_FAILURE(NewProject());
    ASSERT_NO_FATAL_FAILURE(Import("K.csv", kKelvinFile));
    p = Take("kept ranges, a file in K where the file was");
    ExpectReadIn(p, false, t, 2, "Temperature(K)", 1);
    EXPECT_NEAR(Reads(p).first, ConvertTemperatureToCelsius(90, 1) + 273.15, 1e-9);
    EXPECT_NEAR(Reads(p).second, ConvertTemperatureToCelsius(150, 1) + 273.15, 1e-9);

    // The second position kept the run's range; the run there joins the file's scale, now
    // autoscaled, and is drawn over it.
    ASSERT_TRUE(testing_support::UseCommand(*frame, ID_GRAPH_AUTOSCALE));
    ASSERT_NO_FATAL_FAILURE(ChooseAdd());
    ASSERT_NO_FATAL_FAILURE(Run());
    p = Take("kept ranges, a run beside the file in K");
    ExpectReadIn(p, false, t, 1,
                 "Temperature(\xC2\xB0"
                 "F)",
                 2);
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (double c : kFileCelsius)
        lo = std::min(lo, c), hi = std::max(hi, c);
    for (double c : *SetOf(1)->m_y)
        lo = std::min(lo, c), hi = std::max(hi, c);
    EXPECT_LE(Reads(p).first, ConvertTemperatureValue(lo, 1) + 1e-9);
    EXPECT_GE(Reads(p).second, ConvertTemperatureValue(hi, 1) - 1e-9);

    // A temperature is no pressure: a file in psi where the file was is scaled to its data, and
    // so it is kept in the project.
    ASSERT_NO_FATAL_FAILURE(NewProject());
    ASSERT_NO_FATAL_FAILURE(Import("psi.csv", kPsiFile));
    for (const char* when : {"shown", "opened"}) {
        SCOPED_TRACE(when);
        if (std::string(when) == "opened") {
            ASSERT_NO_FATAL_FAILURE(SaveNewAndOpen("Psi.vnp"));
        }
        p = Take(std::string("kept ranges, a file in psi, ") + when);
        ExpectReadIn(p, false, SensorQuantity::Pressure, 1, "Pressure(psi)", 1);
        double pLo = 14.7, pHi = 15.6;
        graph_axis::AddMargin(pLo, pHi);
        EXPECT_NEAR(Reads(p).first, pLo, 1e-9);
        EXPECT_NEAR(Reads(p).second, pHi, 1e-9);
    }
}

// Two temperature columns, in °F and in K (5 degrees apart, so that neither covers the other), each
// on a scale of its own, the first fixed at 0..300 °F and zoomed into; a run's Temperature joins
// both: one scale shows what the first did, in °C, and every curve is drawn over it, and so again
// over the fixed range after the project is saved and opened.
TEST_F(OneScale, CurvesJoiningAFixedScaleAreDrawnOverItsRange) {
    std::string file =
        "Time (s),TF (\xC2\xB0"
        "F),TK (K)\r\n";
    for (size_t i = 0; i < kFileCelsius.size(); ++i)
        file += CString::Formatted("%g,%.10g,%.10g\r\n", 0.02 * static_cast<double>(i),
                                   ConvertTemperatureValue(kFileCelsius[i], 1),
                                   kFileCelsius[i] + 5 + 273.15)
                    .GetString();
    ASSERT_NO_FATAL_FAILURE(Import("TF TK.csv", file));
    ASSERT_NO_FATAL_FAILURE(FixScale(1, "0", "300"));
    // Zoomed into a band of the plot area, the scales show less than they keep.
    ASSERT_TRUE(testing_support::ChooseMenuCommand(*frame, ID_GRAPH_ZOOM));
    QWidget* control = graph->GetGraph().GetWidget();
    const QPoint from(control->width() / 10, control->height() * 3 / 10);
    const QPoint to(control->width() * 9 / 10, control->height() * 7 / 10);
    QTest::mousePress(control, Qt::LeftButton, {}, from);
    QTest::mouseMove(control, to);
    QTest::mouseRelease(control, Qt::LeftButton, {}, to);
    const auto zoomed = Reads(Take("one fixed scale, zoomed"));
    ASSERT_GT(zoomed.first, 1);
    ASSERT_LT(zoomed.second, 299);
    ASSERT_NO_FATAL_FAILURE(Run());
    for (const char* when : {"shown", "opened"}) {
        SCOPED_TRACE(when);
        const bool opened = std::string(when) == "opened";
        if (opened) {
            ASSERT_NO_FATAL_FAILURE(SaveNewAndOpen("TF TK.vnp"));
        }
        const Picture p = Take(std::string("one fixed scale, ") + when);
        EXPECT_EQ(p.ScaleCount(), 1);
        ExpectReadIn(p, false, SensorQuantity::Temperature, 0,
                     "TF(\xC2\xB0"
                     "C)",
                     3);
        // Shown from the project, the scale has its range again.
        EXPECT_NEAR(Reads(p).first, ConvertTemperatureToCelsius(opened ? 0 : zoomed.first, 1),
                    1e-6);
        EXPECT_NEAR(Reads(p).second, ConvertTemperatureToCelsius(opened ? 300 : zoomed.second, 1),
                    1e-6);
    }
}

// Kelvin is "K" or "\xC2\xB0K": a column in "k" (kilo) is of no temperature, and has a scale of
// its own beside the run's, which it leaves as it was.
TEST_F(OneScale, AColumnInLowerCaseKIsNoTemperature) {
    ASSERT_NO_FATAL_FAILURE(Run());
    std::string file = "Time (s),Resistance (k),Temperature (K)\r\n";
    for (size_t i = 0; i < kFileCelsius.size(); ++i)
        file += CString::Formatted("%g,%g,%.10g\r\n", 0.02 * static_cast<double>(i),
                                   10 + static_cast<double>(i), kFileCelsius[i] + 273.15)
                    .GetString();
    ASSERT_NO_FATAL_FAILURE(Import("k.csv", file));
    ASSERT_EQ(graph->m_plotCount, 3);
    ASSERT_EQ(SetOf(1)->m_unit, "k");
    const Picture p = Take("a column in k");
    EXPECT_EQ(p.ScaleCount(), 2);
    ExpectReadIn(p, false, SensorQuantity::Temperature, 0,
                 "Temperature(\xC2\xB0"
                 "C)",
                 2);
    const pg::Axis* right = p.Scale(true);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->caption, "Resistance(k)");
    ExpectOnScale(p, 1, *right);
    EXPECT_GT(Reads(p).first, 0) << "the scale reaches down to the resistance read as kelvin";
}

// A fit of the file's curve in °F, made on the time graph, reads in the unit chosen; in Y
// versus X against that curve, where it is no line against the X shown, it reads as on the time
// graph, never in the file's unit.
TEST_F(OneScale, AFitOfAFileInAnotherUnitReadsInTheChosenUnitInYVersusX) {
    ASSERT_NO_FATAL_FAILURE(Import("F.csv", kFahrenheitFile));
    ASSERT_NO_FATAL_FAILURE(Run());
    const CDispatchDriver cursors = graph->GetGraph().GetCursors();
    for (auto [cursor, index] : {std::pair{2L, 0L}, std::pair{3L, 5L}}) {
        ASSERT_EQ(cursors.Item(cursor).SetProperty(8, VarI4(1)), S_OK);
        ASSERT_EQ(cursors.Item(cursor).SetLong(6, index), S_OK);
    }
    graph->m_cursorCount = 2;
    graph->m_cursorAPlot = 0;
    ASSERT_TRUE(testing_support::ChooseMenuCommand(*frame, ID_LINEAR_FIT));
    ASSERT_EQ(graph->m_plotCount, 3);
    // The least-squares line of the file's values in °C against seconds.
    double st = 0, sy = 0, stt = 0, sty = 0;
    const double n = static_cast<double>(kFileCelsius.size());
    for (size_t i = 0; i < kFileCelsius.size(); ++i) {
        const double t = 0.02 * static_cast<double>(i);
        st += t, sy += kFileCelsius[i], stt += t * t, sty += t * kFileCelsius[i];
    }
    const double slope = (n * sty - st * sy) / (n * stt - st * st);
    const double intercept = (sy - slope * st) / n;
    const auto expectLine = [](const CString& text, double a, double b) {
        double sa = NAN, sb = NAN;
        ASSERT_EQ(std::sscanf(text.GetString(), "f(x) = %lfX%lf", &sa, &sb), 2) << text;
        EXPECT_NEAR(sa, a, 0.001) << text;
        EXPECT_NEAR(sb, b, 0.001) << text;
    };
    expectLine(graph->GetFrame()->m_readoutText, slope, intercept);

    const auto yVersusFile = [&] {
        modals.ExpectDialog(IDD_XY_SETTING, [](CDialog& dlg) {
            ASSERT_TRUE(testing_support::ChooseComboEntry(dlg, IDC_XY_PLOTS,
                                                          CString("F.csv : Temperature")));
            testing_support::Press(dlg, IDOK);
        });
        ASSERT_TRUE(testing_support::UseCommand(*graph->GetFrame(), ID_GV_Y_VS_X));
        ASSERT_EQ(modals.Pending(), 0u);
        ASSERT_EQ(graph->m_yVsX, 1);
        ASSERT_EQ(graph->m_plotCount, 2);
    };
    ASSERT_NO_FATAL_FAILURE(yVersusFile());
    expectLine(graph->GetFrame()->m_readoutText, slope, intercept);

    ASSERT_TRUE(testing_support::UseCommand(*graph->GetFrame(), ID_GV_Y_VS_X));
    ASSERT_NO_FATAL_FAILURE(ChooseTemperatureUnit(1));
    ASSERT_NO_FATAL_FAILURE(yVersusFile());
    expectLine(graph->GetFrame()->m_readoutText, slope * 1.8, intercept * 1.8 + 32);
}

// ---- the read-out bar under a change of units

// What the read-out bar shows of a run's Temperature (or, the last, of a file beside it).
enum class Readout {
    kFit,  // a fit's equation, no cursor shown
    kStatistics,
    kStatisticsBetweenCursors,
    kArea,
    kAreaLeftByItsCursors,  // the cursors hidden since
    kSlope,
    kBar,                   // the bar under a cursor
    kFitOfAFileBesideARun,  // made of the file in °F alone, the run added since
};

struct ReadoutCase {
    const char* name;
    Readout shows;
};

void PrintTo(const ReadoutCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadoutUnits : public RunBesideFile, public testing::WithParamInterface<ReadoutCase> {
protected:
    void SetUp() override {
        withPressure = false;
        RunBesideFile::SetUp();
    }
    // The line of the read-out bar a user sees: the analysis line while it has a text, else the
    // main line.
    CString Seen() const {
        CGraphInfoBar& bar = graph->GetFrame()->GetInfoBar();
        return bar.m_readout.IsWindowVisible() ? bar.m_readout.GetWindowText()
                                               : bar.m_position.GetWindowText();
    }
    LONG CursorIndex(LONG cursor) const {
        return graph->GetGraph().GetCursors().Item(cursor).GetLong(6);
    }
    void UseGraphCommand(UINT id) {
        ASSERT_TRUE(testing_support::UseCommand(*graph->GetFrame(), id));
    }
    void Choose(UINT id) { ASSERT_TRUE(testing_support::ChooseMenuCommand(*frame, id)); }

    void Show(Readout shows) {
        if (shows == Readout::kFitOfAFileBesideARun) {
            celsius = kFileCelsius;
            for (size_t i = 0; i < celsius.size(); ++i)
                seconds.push_back(0.02 * static_cast<double>(i));
            ASSERT_NO_FATAL_FAILURE(Import("F.csv", kFahrenheitFile));
            ASSERT_NO_FATAL_FAILURE(Choose(ID_LINEAR_FIT));
            // Alone, the file's curve reads in its own unit; the run turns its scale to °C.
            ExpectReadIn(shows, 1);
            ASSERT_NO_FATAL_FAILURE(Run());
        } else {
            ASSERT_NO_FATAL_FAILURE(Run());
            celsius = *SetOf(0)->m_y;
            for (double x : *SetOf(0)->m_x)
                seconds.push_back(0.02 * x);
        }
        ASSERT_GE(celsius.size(), 3u);
        first = 0;
        last = static_cast<LONG>(celsius.size()) - 1;
        switch (shows) {
            case Readout::kFit:
                ASSERT_NO_FATAL_FAILURE(Choose(ID_LINEAR_FIT));
                break;
            case Readout::kStatistics:
                ASSERT_NO_FATAL_FAILURE(Choose(ID_STATISTICS));
                break;
            case Readout::kStatisticsBetweenCursors:
                ASSERT_NO_FATAL_FAILURE(UseGraphCommand(ID_GV_DISPLAY_CURSOR));
                ASSERT_NO_FATAL_FAILURE(UseGraphCommand(ID_GV_SECOND_CURSOR));
                ASSERT_NO_FATAL_FAILURE(Choose(ID_STATISTICS));
                first = CursorIndex(2), last = CursorIndex(3);
                break;
            case Readout::kArea:
            case Readout::kAreaLeftByItsCursors:
                ASSERT_NO_FATAL_FAILURE(Choose(ID_AREA));
                first = CursorIndex(2), last = CursorIndex(3);
                if (shows == Readout::kAreaLeftByItsCursors) {
                    ASSERT_NO_FATAL_FAILURE(UseGraphCommand(ID_GV_DISPLAY_CURSOR));
                    ASSERT_EQ(graph->m_cursorCount, 0);
                }
                break;
            case Readout::kSlope:
                ASSERT_NO_FATAL_FAILURE(Choose(ID_SLOPE));
                first = CursorIndex(2);
                break;
            case Readout::kBar:
                ASSERT_NO_FATAL_FAILURE(UseGraphCommand(ID_GV_BAR_GRAPH));
                ASSERT_NO_FATAL_FAILURE(UseGraphCommand(ID_GV_DISPLAY_CURSOR));
                first = CursorIndex(2);
                break;
            case Readout::kFitOfAFileBesideARun:
                break;
        }
        if (first > last) std::swap(first, last);
        ASSERT_LT(last, static_cast<LONG>(celsius.size()));
    }

    // The read-out tells of the curve in `unit`, as an independent computation gives it.
    void ExpectReadIn(Readout shows, int unit) const {
        const CString text = Seen();
        SCOPED_TRACE(text.GetString());
        const CString u = UnitText(SensorQuantity::Temperature, unit);
        const auto in = [unit](double c) { return ConvertTemperatureValue(c, unit); };
        const double factor = in(1) - in(0);
        const auto from = celsius.begin() + first, to = celsius.begin() + last + 1;
        switch (shows) {
            case Readout::kFit:
            case Readout::kFitOfAFileBesideARun: {
                double st = 0, sy = 0, stt = 0, sty = 0;
                const double n = static_cast<double>(celsius.size());
                for (size_t i = 0; i < celsius.size(); ++i) {
                    st += seconds[i], sy += celsius[i];
                    stt += seconds[i] * seconds[i], sty += seconds[i] * celsius[i];
                }
                const double slope = (n * sty - st * sy) / (n * stt - st * st);
                double a = NAN, b = NAN;
                ASSERT_EQ(std::sscanf(text.GetString(), "f(x) = %lfX%lf", &a, &b), 2);
                EXPECT_NEAR(a, slope * factor, 0.002);
                EXPECT_NEAR(b, in((sy - slope * st) / n), 0.002);
                break;
            }
            case Readout::kStatistics:
            case Readout::kStatisticsBetweenCursors: {
                double lo = NAN, hi = NAN, mean = NAN, deviation = NAN;
                ASSERT_EQ(std::sscanf(text.GetString(),
                                      "Min. = %lf, Max. = %lf, Average = %lf, Std. Dev. = %lf", &lo,
                                      &hi, &mean, &deviation),
                          4);
                const double n = static_cast<double>(to - from);
                const double m = std::accumulate(from, to, 0.0) / n;
                double squares = 0;
                for (auto c = from; c != to; ++c)
                    squares += (*c - m) * (*c - m);
                EXPECT_NEAR(lo, in(*std::min_element(from, to)), 0.01);
                EXPECT_NEAR(hi, in(*std::max_element(from, to)), 0.01);
                EXPECT_NEAR(mean, in(m), 0.01);
                EXPECT_NEAR(deviation, std::sqrt(squares / (n - 1)) * factor, 0.01);
                break;
            }
            case Readout::kArea:
            case Readout::kAreaLeftByItsCursors: {
                // 0.02 s a sample, the first one's value not counted.
                double area = 0;
                for (auto c = from + 1; c != to; ++c)
                    area += in(*c) * 0.02;
                ASSERT_EQ(text.Find("Area = "), 0);
                EXPECT_NEAR(std::atof(text.GetString() + 7), area, 0.01);
                EXPECT_GE(text.Find("(" + u + "\xC2\xB7s)"), 0);
                break;
            }
            case Readout::kSlope:
            case Readout::kBar: {
                const auto k = static_cast<size_t>(first);
                const int y = text.Find("Y = ");
                ASSERT_GE(y, 0);
                EXPECT_NEAR(std::atof(text.GetString() + y + 4), in(celsius[k]), 0.001);
                EXPECT_GE(text.Find("(" + u + ")"), y);
                if (shows == Readout::kBar) break;
                const int slope = text.Find("Slope = ");
                ASSERT_GT(slope, y);
                EXPECT_NEAR(
                    std::atof(text.GetString() + slope + 8),
                    (celsius[k + 1] - celsius[k - 1]) / (seconds[k + 1] - seconds[k - 1]) * factor,
                    0.01);
                EXPECT_GE(text.Find("(" + u + "/s)"), slope);
                break;
            }
        }
    }

    // The curve read out, in °C, and the stretch of it measured (from the cursors).
    std::vector<double> celsius, seconds;
    LONG first = 0, last = 0;
};

// Whatever the read-out bar shows, each change of the unit settings says it again in the unit
// chosen, with or without a cursor on the graph.
TEST_P(ReadoutUnits, TheReadOutFollowsTheUnitChosen) {
    const ReadoutCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Show(c.shows));
    ExpectReadIn(c.shows, 0);
    for (int unit : {1, 2, 0}) {
        SCOPED_TRACE(UnitText(SensorQuantity::Temperature, unit).GetString());
        ASSERT_NO_FATAL_FAILURE(ChooseTemperatureUnit(unit));
        ExpectReadIn(c.shows, unit);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shown, ReadoutUnits,
    testing::Values(ReadoutCase{"fit", Readout::kFit},
                    ReadoutCase{"statistics", Readout::kStatistics},
                    ReadoutCase{"statistics_between_cursors", Readout::kStatisticsBetweenCursors},
                    ReadoutCase{"area", Readout::kArea},
                    ReadoutCase{"area_left_by_its_cursors", Readout::kAreaLeftByItsCursors},
                    ReadoutCase{"slope", Readout::kSlope}, ReadoutCase{"bar", Readout::kBar},
                    ReadoutCase{"fit_of_a_file_beside_a_run", Readout::kFitOfAFileBesideARun}),
    [](const testing::TestParamInfo<ReadoutCase>& info) { return std::string(info.param.name); });

struct UnitChangeCase {
    SensorQuantity quantity;
    int unit;  // of the file's column, and then of the settings
    bool fileFirst;
};

void PrintTo(const UnitChangeCase& c, std::ostream* out) {
    *out << UnitText(c.quantity, c.unit).GetString()
         << (c.fileFirst ? " file first" : " run first");
}

class UnitChange : public RunBesideFile, public testing::WithParamInterface<UnitChangeCase> {
protected:
    void SetUp() override {
        withPressure = GetParam().quantity == SensorQuantity::Pressure;
        RunBesideFile::SetUp();
    }
};

// A file's column in a unit of the unit settings beside the run's curve of that quantity: the
// settings changed to that unit, and from it, turn the scale they share to the unit chosen.
TEST_P(UnitChange, TheScaleARunSharesFollowsTheUnitChosen) {
    const UnitChangeCase& c = GetParam();
    const bool temperature = c.quantity == SensorQuantity::Temperature;
    const CString name = temperature ? "Temperature" : "Pressure";
    const int other = c.unit == 0 ? 1 : 0;
    ASSERT_NO_FATAL_FAILURE(ChooseUnit(c.quantity, other));
    const std::vector<double> kPa = {101.3, 102, 102.7, 103.3, 104, 104.7};
    const std::vector<double>& held = temperature ? kFileCelsius : kPa;
    std::string file = "Time (s)," + std::string(name.GetString()) + " (" +
                       UnitText(c.quantity, c.unit).GetString() + ")\r\n";
    for (size_t i = 0; i < held.size(); ++i)
        file += CString::Formatted("%g,%.10g\r\n", 0.02 * static_cast<double>(i),
                                   ConvertBetweenUnits(c.quantity, held[i], 0, c.unit))
                    .GetString();
    if (!c.fileFirst) {
        ASSERT_NO_FATAL_FAILURE(Run());
    }
    ASSERT_NO_FATAL_FAILURE(Import("unit.csv", file));
    if (c.fileFirst) {
        ASSERT_NO_FATAL_FAILURE(Run());
    }
    const bool right = !temperature && !c.fileFirst;
    for (int chosen : {c.unit, other, c.unit}) {
        SCOPED_TRACE(UnitText(c.quantity, chosen).GetString());
        ASSERT_NO_FATAL_FAILURE(ChooseUnit(c.quantity, chosen));
        const Picture p = Take("unit change to " + std::to_string(chosen));
        ExpectReadIn(p, right, c.quantity, chosen, name + "(" + UnitText(c.quantity, chosen) + ")",
                     2);
    }
}

std::vector<UnitChangeCase> UnitChangeCases() {
    std::vector<UnitChangeCase> out;
    for (bool fileFirst : {true, false}) {
        for (int u = 0; u < 3; ++u)
            out.push_back({SensorQuantity::Temperature, u, fileFirst});
        for (int u = 0; u < 6; ++u)
            out.push_back({SensorQuantity::Pressure, u, fileFirst});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Units, UnitChange, testing::ValuesIn(UnitChangeCases()),
                         [](const testing::TestParamInfo<UnitChangeCase>& info) {
                             std::string name =
                                 (info.param.quantity == SensorQuantity::Temperature ? "T" : "P") +
                                 std::to_string(info.param.unit) +
                                 (info.param.fileFirst ? "_file_first" : "_run_first");
                             return name;
                         });

}  // namespace

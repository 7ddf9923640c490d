// The pointer over the graph in the whole program: it shows the graph's mode as soon as the mode
// changes, not only once the mouse next moves.

#include <gtest/gtest.h>

#include <QCursor>
#include <QFile>
#include <QTest>
#include <functional>

#include "RES/commands.h"
#include "RES/graph_bars.h"
#include "app/varnel_doc.h"
#include "displays/graph/graph_frame.h"
#include "displays/graph/graph_view.h"
#include "logger/settings.h"
#include "tests/support/program.h"
#include "tests/support/user_commands.h"

namespace {

using testing_support::ChooseMenuCommand;

// What the pointer over the control looks like.
struct Look {
    Qt::CursorShape shape;
    QPoint hotSpot;
    qint64 picture;
    bool operator==(const Look&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Look& l) {
    return out << "shape " << l.shape << ", hot spot " << l.hotSpot.x() << "," << l.hotSpot.y();
}

class GraphPointer : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        doc->GetSettings()->m_recordingMode = 2;
        path = env.File("curve.csv");
        QFile out(path.ToQString());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("Time (s),Volt (V)\n0,1\n1,2\n2,4\n3,3\n");
        out.close();
        ASSERT_NO_FATAL_FAILURE(Import());
        ASSERT_EQ(graph->m_plotCount, 1);
    }
    void Import() {
        modals.ExpectFileDialog(path);
        ASSERT_TRUE(ChooseMenuCommand(*frame, ID_IMPORT_CSV));
        ASSERT_EQ(modals.Pending(), 0u);
    }
    QWidget* Control() const { return graph->GetGraph().GetWidget(); }
    Look Pointer() const {
        const QCursor c = Control()->cursor();
        return {c.shape(), c.hotSpot(), c.pixmap().cacheKey()};
    }
    // The pointer the graph gives the middle of its plot area after a move of the mouse there.
    Look AfterAMove() {
        const QPoint middle = Control()->rect().center() + QPoint(++m_step % 2, 0);
        QTest::mouseMove(Control(), middle);
        return Pointer();
    }
    CString path;

private:
    int m_step = 0;
};

// Predict mode ends, by New project or by the question before an import: the arrow is back at
// once. A second Pause/Continue only lets the display run on: the pencil stays.
TEST_F(GraphPointer, TheArrowComesBackAsSoonAsPredictModeEnds) {
    const struct {
        const char* name;
        std::function<void()> end;
    } endings[] = {
        {"New project",
         [&] {
             modals.ExpectMessage(CVarnelDoc::kDataChangedText, IDNO);
             ASSERT_TRUE(ChooseMenuCommand(*frame, ID_NEW_PROJECT));
         }},
        {"the question before an import",
         [&] {
             modals.ExpectMessage(CVarnelDoc::kEndPredictText, IDYES);
             Import();
         }},
    };
    const Look arrow = AfterAMove();
    for (const auto& e : endings) {
        SCOPED_TRACE(e.name);
        if (graph->m_plotCount == 0) Import();
        ASSERT_TRUE(ChooseMenuCommand(*frame, ID_GRAPH_PAUSE));
        ASSERT_TRUE(graph->m_predictMode);
        const Look pencil = Pointer();
        EXPECT_NE(pencil, arrow) << "the pencil as soon as predict mode starts";
        EXPECT_EQ(AfterAMove(), pencil);
        ASSERT_TRUE(ChooseMenuCommand(*frame, ID_GRAPH_PAUSE));
        ASSERT_TRUE(graph->m_predictMode);
        EXPECT_EQ(Pointer(), pencil);
        ASSERT_NO_FATAL_FAILURE(e.end());
        ASSERT_EQ(modals.Pending(), 0u);
        ASSERT_FALSE(graph->m_predictMode);
        EXPECT_EQ(Pointer(), arrow) << "no mouse move";
    }
}

// Pan, zoom and erasing a prediction show their pointer when they come on, and the one before
// when they go off, without a move of the mouse. Erasing comes last: predict mode stays on.
TEST_F(GraphPointer, PanZoomAndErasingShowTheirPointerAtOnce) {
    CGraphFrame& graphFrame = *graph->GetFrame();
    const struct {
        const char* name;
        CFrameWnd* frame;
        UINT command;
        bool inPredictMode;
    } modes[] = {
        {"pan", frame, ID_GRAPH_PAN, false},
        {"zoom", frame, ID_GRAPH_ZOOM, false},
        {"erase", &graphFrame, ID_GV_ERASE_PREDICTION, true},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.name);
        if (m.inPredictMode) {
            ASSERT_TRUE(ChooseMenuCommand(*frame, ID_GRAPH_PAUSE));
        }
        const Look before = AfterAMove();
        ASSERT_TRUE(testing_support::UseCommand(*m.frame, m.command));
        const Look on = Pointer();
        EXPECT_NE(on, before);
        EXPECT_EQ(AfterAMove(), on);
        ASSERT_TRUE(testing_support::UseCommand(*m.frame, m.command));
        EXPECT_EQ(Pointer(), before);
    }
}

}  // namespace

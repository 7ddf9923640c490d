// File > Import CSV File short of memory at each of its allocations in turn, as a program meets a
// full memory: every try is taken back whole, the user is told, and the program goes on to import
// and save. A command that runs out of memory where nothing takes it back ends the program with a
// recovery copy of the project.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTreeWidget>
#include <chrono>
#include <map>
#include <string>

#include "RES/commands.h"
#include "logger/settings.h"
#include "models/varnel_file.h"
#include "platform/base/widget_call.h"
#include "platform/msg/message_loop.h"
#include "platform/msg/standard_ids.h"
#include "tests/app/failing_allocation.h"
#include "tests/support/program.h"
#include "tests/support/user_commands.h"

namespace {

using testing_support::FailingAllocation;

CPreciseDateTime RecoveryNow() {
    return CPreciseDateTime(2025, 6, 7, 8, 9, 10);
}

// `rows` rows of `columns` values a second apart.
std::string Columns(int rows, int columns) {
    std::string text = "Time (s)";
    for (int c = 0; c < columns; ++c)
        text += ",V" + std::to_string(c) + " (V)";
    text += "\n";
    for (int r = 0; r < rows; ++r) {
        text += std::to_string(r);
        for (int c = 0; c < columns; ++c)
            text += "," + std::to_string(r * 10 + c);
        text += "\n";
    }
    return text;
}

class ImportShortOfMemory : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        doc->GetSettings()->m_recordingMode = 2;  // an import adds to the project
        doc->m_now = &RecoveryNow;
    }

    CString Write(const char* name, const std::string& bytes) {
        const CString path = env.File(name);
        QFile out(path.ToQString());
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }
    void Choose(UINT id) { testing_support::ChooseMenuCommand(*frame, id); }
    void Import(const CString& path) {
        modals.ExpectFileDialog(path);
        Choose(ID_IMPORT_CSV);
    }
    // The file dialog answered with `path`; the hook armed from there to the end of the command
    // (a task posted now runs as soon as the command has returned).
    void ExpectArmingFileDialog(const CString& path, FailingAllocation& hook, long failAt,
                                bool insideWidgetCalls = false) {
        modals.ExpectQtDialog([&hook, path, failAt, insideWidgetCalls](QDialog& d) {
            auto* files = qobject_cast<QFileDialog*>(&d);
            EXPECT_TRUE(files) << "not a file dialog";
            if (!files) return int(QDialog::Rejected);
            files->selectFile(path.ToQString());
            platform::MessageLoop::Current().Post([&hook] { hook.Disarm(); });
            hook.Arm(failAt, insideWidgetCalls);
            return int(QDialog::Accepted);
        });
    }

    // A right-click on a data map's item, as a user's: its menu comes up.
    void RightClick(HTREEITEM item) {
        for (HTREEITEM p = item; p; p = tree->GetTreeCtrl().GetParentItem(p))
            tree->Expand(p);
        auto* w = qobject_cast<QTreeWidget*>(tree->GetTreeCtrl().GetWidget());
        ASSERT_NE(w, nullptr);
        const QRect r = w->visualItemRect(reinterpret_cast<QTreeWidgetItem*>(item));
        ASSERT_TRUE(r.isValid());
        const QPoint at(r.left() + 60, r.center().y());
        QMouseEvent press(QEvent::MouseButtonPress, at, w->viewport()->mapToGlobal(at),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(w->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->viewport()->mapToGlobal(at),
                            Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w->viewport(), &release);
        clock.RunPending();
    }

    // The project as a user sees it: the data map's items and texts, the graph's plots with their
    // axes, ranges and colours (the control's own account, less the addresses of its buffers),
    // and the table's headings, Comment column and cells.
    std::string Seen() const {
        std::string s;
        const CTreeCtrl& t = tree->GetTreeCtrl();
        const std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
            for (; item; item = t.GetNextSiblingItem(item)) {
                s += std::string(size_t(depth) * 2, ' ') + t.GetItemText(item).str() + "\n";
                walk(t.GetChildItem(item), depth + 1);
            }
        };
        walk(t.GetRootItem(), 0);
        QString dump = graph->GetGraph().GetGraphControl()->Dump().ToQString();
        dump.replace(QRegularExpression("@0x[0-9a-f]+|@\\(nil\\)"), "");
        // The control's objects are known by ids it hands out anew: each is named by the order
        // it first appears in, so that the plots' axes compare.
        std::map<QString, int> ids;
        QString named;
        qsizetype from = 0;
        const QRegularExpression id("(^plot |^axis |^cursor |axis=|plot=)(\\d+)",
                                    QRegularExpression::MultilineOption);
        for (auto it = id.globalMatch(dump); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const int n = ids.emplace(m.captured(2), int(ids.size())).first->second;
            named += dump.mid(from, m.capturedStart(2) - from) + "#" + QString::number(n);
            from = m.capturedEnd(2);
        }
        s += (named + dump.mid(from)).toStdString();
        const CGridCtrl* grid = table->GetGrid();
        s += "table " + std::to_string(grid->GetRowCount()) + "x" +
             std::to_string(grid->GetColumnCount()) + "\n";
        for (int row = 0; row < grid->GetRowCount(); ++row) {
            for (int col = 0; col < grid->GetColumnCount(); ++col)
                s += grid->GetItemText(row, col).str() + "|";
            s += "\n";
        }
        return s;
    }
};

// Each allocation the import makes after its file dialog fails in turn, once, until one import
// runs whole. Allocations inside a marked call into Qt's widgets (platform::WidgetCall: the file
// dialog, the data map's insertion and deletion of an item) are passed over: a failure there may
// leave Qt broken, and the next test shows what the program does then.
TEST_F(ImportShortOfMemory, EachFailedAllocationOfAnImportIsTakenBackWhole) {
    if (!testing_support::kAllocationsCanBeFailed)
        GTEST_SKIP() << "the sanitizers' allocators cannot be made to fail an allocation";
    // Two plots sharing their unit's axis and a Comment column; a third and fourth to come.
    const CString small = Write("small.csv", Columns(5, 2));
    Import(Write("base.csv", Columns(20, 2)));
    // Saved once under a name: a try's save asks for none, as the file dialog is the dearest part
    // of a try.
    const CString saved = env.File("saved.vnp");
    modals.ExpectFileDialog(saved);
    Choose(ID_FILE_SAVE);
    // Each import that goes in is taken out again through the data map.
    const auto deleteSmall = [&] {
        const CDataTreeBrench* experiment = doc->m_dataList.FindByName("small.csv");
        ASSERT_NE(experiment, nullptr);
        modals.ExpectMenu([](CMenu&) { return CDataTreeView::ID_DATAMAP_DELETE_EXPERIMENT; });
        RightClick(tree->FindExperimentItem(experiment->m_id));
        ASSERT_EQ(doc->m_dataList.FindByName("small.csv"), nullptr);
    };
    Import(small);
    const std::string imported = Seen();
    ASSERT_NE(imported.find("small.csv"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(deleteSmall());
    const std::string was = Seen();
    ASSERT_NE(was.find("base.csv"), std::string::npos);
    ASSERT_NE(was.find("Comment"), std::string::npos);
    Import(small);
    ASSERT_EQ(Seen(), imported);
    ASSERT_NO_FATAL_FAILURE(deleteSmall());
    ASSERT_EQ(Seen(), was) << "an import and its deletion leave the project as it was";

    const auto started = std::chrono::steady_clock::now();
    FailingAllocation hook;
    long failAt = 0;
    long refused = 0;
    int differed = 0;
    for (;; ++failAt) {
        SCOPED_TRACE("allocation " + std::to_string(failAt));
        ExpectArmingFileDialog(small, hook, failAt);
        modals.ExpectMessage(CVarnelDoc::kCsvNoMemoryText, IDOK);
        Choose(ID_IMPORT_CSV);
        ASSERT_NE(app.m_pMainWnd, nullptr) << "the program ended";
        if (!hook.Failed() || modals.Pending() == 1) {
            // Past the last allocation, or in the toolbars' pass once the import was whole (that
            // pass leaves its work to the next): the import is in, and nothing is told.
            modals.ForgetPending();
        } else {
            ++refused;
            EXPECT_EQ(modals.Pending(), 0u);
            const std::string seen = Seen();
            if (seen != was && ++differed <= 3) {
                EXPECT_EQ(seen, was);
            }
            // The program goes on: the next import goes in.
            Import(small);
        }
        EXPECT_EQ(Seen(), imported);
        // And the project saves.
        QFile::remove(saved.ToQString());
        Choose(ID_FILE_SAVE);
        CVarnelFile file;
        EXPECT_TRUE(file.Load(saved));
        // Two experiments of two data sets each.
        EXPECT_EQ(file.m_contents.branches.size(), 6u);
        ASSERT_NO_FATAL_FAILURE(deleteSmall());
        ASSERT_EQ(Seen(), was);
        if (!hook.Failed()) break;
    }
    EXPECT_EQ(differed, 0);
    // A sweep that covered nothing would prove nothing.
    EXPECT_GT(refused, 100);
    std::printf("%ld allocations failed in turn, %ld of them refused the import, in %.1f s\n",
                failAt, refused,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

// A replace clears the graph's plots before the file's data go in: a refused one draws the curves
// of before again. A refused try changes nothing, so the tries follow each other; every fifth
// allocation is failed, across all the import's steps.
TEST_F(ImportShortOfMemory, ARefusedReplaceDrawsTheCurvesOfBeforeAgain) {
    if (!testing_support::kAllocationsCanBeFailed)
        GTEST_SKIP() << "the sanitizers' allocators cannot be made to fail an allocation";
    Import(Write("base.csv", Columns(20, 2)));
    doc->GetSettings()->m_recordingMode = 1;
    const std::string was = Seen();
    const CString small = Write("small.csv", Columns(5, 2));
    FailingAllocation hook;
    long refused = 0;
    for (long failAt = 0;; failAt += 5) {
        SCOPED_TRACE("allocation " + std::to_string(failAt));
        ExpectArmingFileDialog(small, hook, failAt);
        modals.ExpectMessage(CVarnelDoc::kCsvNoMemoryText, IDOK);
        Choose(ID_IMPORT_CSV);
        ASSERT_NE(app.m_pMainWnd, nullptr) << "the program ended";
        if (!hook.Failed() || modals.Pending() == 1) {
            modals.ForgetPending();
            break;
        }
        ++refused;
        ASSERT_EQ(Seen(), was);
    }
    EXPECT_GT(refused, 50);
    // The import that went in replaced the curves.
    const std::string replaced = Seen();
    EXPECT_NE(replaced.find("small.csv"), std::string::npos);
    size_t plots = 0;
    for (size_t at = replaced.find("\nplot "); at != std::string::npos;
         at = replaced.find("\nplot ", at + 1))
        ++plots;
    EXPECT_EQ(plots, 2u);
}

// A command that runs out of memory where nothing takes it back, or whose failure came out of
// Qt's widgets, cannot leave the program trusted: the user is told, the project is saved as a
// recovery copy, and the program ends without a question.
struct EndCase {
    const char* what;
    bool import;  // File > Import CSV File failing inside the data map's widgets, or File > Save
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.what;
}

class CommandShortOfMemory : public ImportShortOfMemory,
                             public testing::WithParamInterface<EndCase> {};

TEST_P(CommandShortOfMemory, EndsTheProgramWithARecoveryCopy) {
    if (!testing_support::kAllocationsCanBeFailed)
        GTEST_SKIP() << "the sanitizers' allocators cannot be made to fail an allocation";
    const EndCase& c = GetParam();
    Import(Write("base.csv", Columns(20, 2)));
    const CString recovery = CVarnelDoc::GetProjectFolder() + "Recovered " +
                             RecoveryNow().FormatFileStamp(doc->m_dateStyle) + ".vnp";
    FailingAllocation hook;
    if (c.import) {
        ExpectArmingFileDialog(Write("small.csv", Columns(10, 3)), hook, 0, true);
    } else {
        // Posted before the command, so that it runs first; it posts the disarming after it.
        platform::MessageLoop::Current().Post([&hook] {
            platform::MessageLoop::Current().Post([&hook] { hook.Disarm(); });
            hook.Arm(0);
        });
    }
    modals.ExpectMessage(
        CString(CVarnelApp::kNoMemoryEndText) + " " +
            CString::Formatted(CVarnelApp::kRecoveryCopyText, recovery.GetString()),
        IDOK);
    Choose(c.import ? ID_IMPORT_CSV : ID_FILE_SAVE);
    EXPECT_TRUE(hook.Failed());
    EXPECT_EQ(modals.Pending(), 0u);
    EXPECT_EQ(app.m_pMainWnd, nullptr) << "the program goes on";
    EXPECT_FALSE(platform::WidgetCall::Broken());
    // The copy holds the project as it was before the command: the import is not in it.
    CVarnelFile file;
    ASSERT_TRUE(file.Load(recovery));
    ASSERT_EQ(file.m_contents.branches.size(), 3u);
    EXPECT_EQ(file.m_contents.branches[0].node->m_name, CString("base.csv"));
}

INSTANTIATE_TEST_SUITE_P(, CommandShortOfMemory,
                         testing::Values(EndCase{"File > Save at its first allocation", false},
                                         EndCase{"an import failing inside Qt's tree widget",
                                                 true}),
                         [](const testing::TestParamInfo<EndCase>& info) {
                             return info.param.import ? std::string("ImportInsideQt")
                                                      : std::string("Save");
                         });

}  // namespace

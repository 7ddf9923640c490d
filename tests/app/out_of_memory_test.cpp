// Commands short of memory at each of their allocations in turn, as a program meets a full
// memory. An import is taken back whole at every one, in each recording mode, and the program
// goes on to import and save. A command that nothing takes back, or whose failure came out of
// Qt's widgets, ends the program with a recovery copy of the project as it was before the command
// or as the command left it whole, never half of it; a lasting shortage still leaves room for the
// copies of the project and of the notes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "RES/commands.h"
#include "experiment/text_view.h"
#include "logger/dorvik.h"
#include "logger/notes_text.h"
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

CString WriteFile(const CString& path, const std::string& bytes) {
    QFile out(path.ToQString());
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
}

std::string ReadFile(const CString& path) {
    QFile in(path.ToQString());
    if (!in.open(QIODevice::ReadOnly)) return std::string();
    return in.readAll().toStdString();
}

// The project as a user sees it: the data map's items and texts, the graph's plots with their
// axes, ranges and colours (the control's own account, less the addresses of its buffers),
// and the table's headings, Comment column and cells.
std::string Seen(const CDataTreeView& tree, const CGraphView& graph, const CTableView& table) {
    std::string s;
    const CTreeCtrl& t = tree.GetTreeCtrl();
    const std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
        for (; item; item = t.GetNextSiblingItem(item)) {
            s += std::string(size_t(depth) * 2, ' ') + t.GetItemText(item).str() + "\n";
            walk(t.GetChildItem(item), depth + 1);
        }
    };
    walk(t.GetRootItem(), 0);
    QString dump = const_cast<CGraphView&>(graph).GetGraph().GetGraphControl()->Dump().ToQString();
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
    const CGridCtrl* grid = const_cast<CTableView&>(table).GetGrid();
    s += "table " + std::to_string(grid->GetRowCount()) + "x" +
         std::to_string(grid->GetColumnCount()) + "\n";
    for (int row = 0; row < grid->GetRowCount(); ++row) {
        for (int col = 0; col < grid->GetColumnCount(); ++col)
            s += grid->GetItemText(row, col).str() + "|";
        s += "\n";
    }
    return s;
}

// The user's work a project file holds: each branch with its values and comment, and the saved
// graphs' plots. The saved graphs' own names are left out: they are numbered for the whole test
// program, not for one project. Empty for a file that holds no project.
std::string Described(const CString& path) {
    CVarnelFile file;
    if (!file.Load(path)) return std::string();
    std::string s;
    for (const ProjectContents::Branch& b : file.m_contents.branches) {
        const CDataTreeBrench& n = *b.node;
        s += (n.IsExperiment() ? "experiment "
              : b.fittedLine   ? "fit "
                               : "data set ") +
             n.m_name.str();
        if (!n.IsExperiment()) {
            double sum = 0;
            for (double v : *n.m_y)
                sum += v;
            s += " " + std::to_string(n.GetXCount()) + " " + std::to_string(sum) + " " +
                 std::to_string(n.m_linkCount) + " " + n.m_comment.str();
        }
        s += "\n";
    }
    for (const CGraphTreeBrench& g : file.m_contents.graphs)
        s += "graph of " + std::to_string(g.m_plotCount) + "\n";
    return s;
}

// A mouse click on a data map's item as a user's, with the right button or twice with the left;
// `pressed` runs once the first press has been handled.
void ClickItem(CDataTreeView& tree, HTREEITEM item, bool right,
               const std::function<void()>& pressed = nullptr) {
    auto* w = qobject_cast<QTreeWidget*>(tree.GetTreeCtrl().GetWidget());
    ASSERT_NE(w, nullptr);
    const QRect r = w->visualItemRect(reinterpret_cast<QTreeWidgetItem*>(item));
    ASSERT_TRUE(r.isValid());
    const QPoint at(r.left() + 60, r.center().y());
    const QPoint global = w->viewport()->mapToGlobal(at);
    const Qt::MouseButton button = right ? Qt::RightButton : Qt::LeftButton;
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w->viewport(), &e);
    };
    send(QEvent::MouseButtonPress, button);
    if (pressed) pressed();
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    if (right) return;
    send(QEvent::MouseButtonDblClick, button);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
}

// The file dialog answered with `path`; the hook armed from there to the end of the command
// (a task posted now runs as soon as the command has returned).
void ExpectArmingFileDialog(testing_support::ModalScript& modals, const CString& path,
                            FailingAllocation& hook, long failAt, bool insideWidgetCalls) {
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

// The hook armed for the next command a user gives, and disarmed once it has returned.
void ArmForNextCommand(FailingAllocation& hook, long failAt, bool insideWidgetCalls) {
    platform::MessageLoop::Current().Post([&hook, failAt, insideWidgetCalls] {
        platform::MessageLoop::Current().Post([&hook] { hook.Disarm(); });
        hook.Arm(failAt, insideWidgetCalls);
    });
}

class ImportShortOfMemory : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        doc->GetSettings()->m_recordingMode = 2;  // an import adds to the project
        doc->m_now = &RecoveryNow;
    }

    CString Write(const char* name, const std::string& bytes) { return env.Write(name, bytes); }
    void Choose(UINT id) { testing_support::ChooseMenuCommand(*frame, id); }
    void Import(const CString& path) {
        modals.ExpectFileDialog(path);
        Choose(ID_IMPORT_CSV);
    }
    void ExpectArmingFileDialog(const CString& path, FailingAllocation& hook, long failAt,
                                bool insideWidgetCalls = false) {
        ::ExpectArmingFileDialog(modals, path, hook, failAt, insideWidgetCalls);
    }
    // A right-click on a data map's item, as a user's: its menu comes up.
    void RightClick(HTREEITEM item) {
        for (HTREEITEM p = item; p; p = tree->GetTreeCtrl().GetParentItem(p))
            tree->Expand(p);
        ClickItem(*tree, item, true);
        clock.RunPending();
    }
    // The experiment's Delete Experiment, from its menu in the data map.
    void DeleteExperiment(const char* name) {
        const CDataTreeBrench* experiment = doc->m_dataList.FindByName(name);
        ASSERT_NE(experiment, nullptr);
        modals.ExpectMenu([](CMenu&) { return CDataTreeView::ID_DATAMAP_DELETE_EXPERIMENT; });
        RightClick(tree->FindExperimentItem(experiment->m_id));
        ASSERT_EQ(doc->m_dataList.FindByName(name), nullptr);
    }
    bool Expanded(HTREEITEM item) const {
        return tree->GetTreeCtrl().GetItemState(item, TVIS_EXPANDED) != 0;
    }
    std::string Seen() const { return ::Seen(*tree, *graph, *table); }
};

// Each allocation an import makes after its file dialog fails in turn, once, until one import
// runs whole, in each recording mode, into a saved project whose graph shows a saved graph.
// Allocations inside a marked call into Qt's widgets (platform::WidgetCall: the file dialog, the
// data map's changes) are passed over: a failure there may leave Qt broken, and the end of the
// program that follows is tried below. A try that was refused leaves the project as it was, a
// replace's curves of before drawn again (or, for a single run, as the clear the user agreed to
// left it), and the program goes on to import and save.
struct ModeCase {
    const char* name;
    BYTE mode;
    size_t plots;     // on the graph after the import: a replace clears those of before
    size_t branches;  // in the file saved after the import
};

size_t PlotsIn(const std::string& seen) {
    size_t plots = 0;
    for (size_t at = seen.find("\nplot "); at != std::string::npos;
         at = seen.find("\nplot ", at + 1))
        ++plots;
    return plots;
}

void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << c.name;
}

class ImportSweep : public ImportShortOfMemory, public testing::WithParamInterface<ModeCase> {};

TEST_P(ImportSweep, EachFailedAllocationIsTakenBackWhole) {
    if (!testing_support::kAllocationsCanBeFailed)
        GTEST_SKIP() << "the sanitizers' allocators cannot be made to fail an allocation";
    const ModeCase& m = GetParam();
    // Two plots sharing their unit's axis, kept as a saved graph; a third and fourth to come.
    const CString small = Write("small.csv", Columns(5, 2));
    Import(Write("base.csv", Columns(20, 2)));
    Choose(ID_GRAPH_ADD_TO_PROJECT);
    const CString saved = env.File("saved.vnp");
    modals.ExpectFileDialog(saved);
    Choose(ID_FILE_SAVE);
    const std::string pristine = ReadFile(saved);
    ASSERT_FALSE(pristine.empty());
    doc->GetSettings()->m_recordingMode = m.mode;
    // Each try begins from the saved project, opened again.
    const auto reopen = [&] {
        WriteFile(saved, pristine);
        modals.ExpectFileDialog(saved);
        Choose(ID_FILE_OPEN);
    };
    reopen();
    const std::string was = Seen();
    ASSERT_NE(was.find("base.csv"), std::string::npos);
    ASSERT_EQ(PlotsIn(was), 2u);
    std::string cleared;
    if (m.mode == 0) {
        Choose(ID_NEW_PROJECT);
        cleared = Seen();
        doc->GetSettings()->m_recordingMode = m.mode;
        reopen();
        ASSERT_EQ(Seen(), was);
    }
    Import(small);
    const std::string imported = Seen();
    ASSERT_NE(imported.find("small.csv"), std::string::npos);
    EXPECT_EQ(PlotsIn(imported), m.plots);
    // A single run clears the project and so its name: its save asks for one.
    const auto saveAndReopen = [&] {
        QFile::remove(saved.ToQString());
        if (m.mode == 0) modals.ExpectFileDialog(saved);
        Choose(ID_FILE_SAVE);
        CVarnelFile file;
        EXPECT_TRUE(file.Load(saved));
        EXPECT_EQ(file.m_contents.branches.size(), m.branches);
        reopen();
    };
    saveAndReopen();
    ASSERT_EQ(Seen(), was);

    // A refused try leaves the project as it was, or for a single run as the clear the user
    // agreed to left it, and the next try begins there. Now and then the program is shown to
    // go on: the import goes in, and the project saves and opens again.
    const auto started = std::chrono::steady_clock::now();
    FailingAllocation hook;
    long failAt = 0;
    long refused = 0;
    int differed = 0;
    std::string from = was;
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
            EXPECT_EQ(Seen(), imported);
            saveAndReopen();
            ASSERT_EQ(Seen(), was);
            from = was;
            if (!hook.Failed()) break;
            continue;
        }
        ++refused;
        EXPECT_EQ(modals.Pending(), 0u);
        const std::string seen = Seen();
        if (m.mode == 0 && seen == cleared) {
            from = cleared;
        } else if (seen != from && ++differed <= 3) {
            EXPECT_EQ(seen, from);
        }
        if (refused % 32 == 0) {
            Import(small);
            EXPECT_EQ(Seen(), imported);
            saveAndReopen();
            ASSERT_EQ(Seen(), was);
            from = was;
        }
    }
    EXPECT_EQ(differed, 0);
    // A sweep that covered nothing would prove nothing.
    EXPECT_GT(refused, 100);
    std::printf("%ld allocations failed in turn, %ld of them refused the import, in %.1f s\n",
                failAt, refused,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

INSTANTIATE_TEST_SUITE_P(, ImportSweep,
                         testing::Values(ModeCase{"Add", 2, 4, 6}, ModeCase{"Replace", 1, 2, 6},
                                         ModeCase{"Single", 0, 2, 3}),
                         [](const testing::TestParamInfo<ModeCase>& info) {
                             return std::string(info.param.name);
                         });

// The first import of a program just started, whose "Data sets" is collapsed, as the user
// collapses it again before each try.
TEST_F(ImportShortOfMemory, TheFirstImportOfAJustStartedProgramIsTakenBackWhole) {
    if (!testing_support::kAllocationsCanBeFailed)
        GTEST_SKIP() << "the sanitizers' allocators cannot be made to fail an allocation";
    const HTREEITEM root = tree->GetDataRoot();
    const auto collapse = [&] {
        ClickItem(*tree, root, false);
        clock.RunPending();
        ASSERT_FALSE(Expanded(root));
    };
    ASSERT_FALSE(Expanded(root));
    const std::string was = Seen();
    const CString small = Write("small.csv", Columns(5, 2));
    Import(small);
    ASSERT_TRUE(Expanded(root));
    const std::string imported = Seen();
    ASSERT_NO_FATAL_FAILURE(DeleteExperiment("small.csv"));
    ASSERT_EQ(Seen(), was);
    ASSERT_NO_FATAL_FAILURE(collapse());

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
        const bool whole = !hook.Failed() || modals.Pending() == 1;
        if (whole) {
            modals.ForgetPending();
        } else {
            ++refused;
            EXPECT_EQ(modals.Pending(), 0u);
            if (Seen() != was && ++differed <= 3) {
                EXPECT_EQ(Seen(), was);
            }
        }
        // Now and then, and at the end, the program goes on: the next import goes in.
        if (whole || refused % 32 == 0) {
            if (!whole) Import(small);
            EXPECT_EQ(Seen(), imported);
            ASSERT_NO_FATAL_FAILURE(DeleteExperiment("small.csv"));
            ASSERT_EQ(Seen(), was);
        }
        if (!hook.Failed()) break;
        if (Expanded(root)) {
            ASSERT_NO_FATAL_FAILURE(collapse());
        }
    }
    EXPECT_EQ(differed, 0);
    EXPECT_GT(refused, 100);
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
    const CString recovery = doc->RecoveryName() + ".vnp";
    FailingAllocation hook;
    if (c.import)
        ExpectArmingFileDialog(Write("small.csv", Columns(10, 3)), hook, 0, true);
    else
        ArmForNextCommand(hook, 0, false);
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

// A memory that stays full: every allocation from File > Save's first on fails unless it fits in
// what has been given back since. The project's samples alone are twice what the program set
// aside at its start; the copy is written all the same, and so are the notes typed and not saved,
// in the notes' own form, and the message names both.
TEST_F(ImportShortOfMemory, ALastingShortageStillLeavesRoomForTheCopies) {
    if (!testing_support::kAllocationsCanBeFailed)
        GTEST_SKIP() << "the sanitizers' allocators cannot be made to fail an allocation";
    constexpr size_t kSamples = CVarnelApp::kRecoveryReserve / 8;
    CDataTreeBrench* experiment = doc->AddDataGroup("Exp. 1");
    ASSERT_TRUE(experiment);
    auto x = std::make_shared<CDataArray>(kSamples);
    for (size_t i = 0; i < kSamples; ++i)
        (*x)[i] = double(i);
    ASSERT_TRUE(doc->AddDataBranch(experiment, std::move(x),
                                   std::make_shared<CDataArray>(kSamples, 2.5), "Light", 41, "lux",
                                   CPreciseDateTime(2024, 3, 5, 14, 0, 0), 0, 0, 0, "", 255, 0, 0));
    const CString project = env.File("large.vnp");
    modals.ExpectFileDialog(project);
    Choose(ID_FILE_SAVE);
    const std::string described = Described(project);
    ASSERT_FALSE(described.empty());
    CTextView* notes = doc->m_textView;
    ASSERT_NE(notes, nullptr);
    QTest::keyClicks(notes->GetEdit().GetWidget(), QString::fromUtf8("Seen at 20 \xC2\xB0"
                                                                     "C"));
    QTest::keyClick(notes->GetEdit().GetWidget(), Qt::Key_Return);
    QTest::keyClicks(notes->GetEdit().GetWidget(), "then 21");
    ASSERT_TRUE(notes->IsModified());
    const std::string typed = notes_text::ToFileBytes(notes->GetEdit().GetWindowText());
    ASSERT_NE(typed.find("\r\r\n"), std::string::npos);

    const CString name = doc->RecoveryName();
    FailingAllocation hook;
    platform::MessageLoop::Current().Post([&hook] {
        platform::MessageLoop::Current().Post([&hook] { hook.Disarm(); });
        hook.ArmLasting(0);
    });
    modals.ExpectMessage(
        CString(CVarnelApp::kNoMemoryEndText) + " " +
            CString::Formatted(CVarnelApp::kRecoveryCopyText, (name + ".vnp").GetString()) + " " +
            CString::Formatted(CVarnelApp::kRecoveryNotesText, (name + ".txt").GetString()),
        IDOK);
    Choose(ID_FILE_SAVE);
    EXPECT_TRUE(hook.Failed());
    EXPECT_EQ(modals.Pending(), 0u);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(Described(name + ".vnp"), described);
    EXPECT_EQ(ReadFile(name + ".txt"), typed);
}

// The commands that change the data map and take nothing back, each short of memory at each of
// its allocations in turn in a program started for the try: the program ends, the message names
// the recovery copy, and the copy holds the project of before the command or the one the whole
// command made. Where the failure comes from inside Qt's tree, the tree that Qt may have left
// broken is never painted or destroyed again. The imports' own failures are taken back (above):
// here they fail inside Qt only.
class CommandEnds;

struct EndingCase {
    const char* name;
    bool insideWidgetCalls;
    bool clears;  // the command begins with a clear of the project
    // The project the command meets.
    void (*setUp)(CommandEnds&);
    // The command as a user gives it; with a hook, armed for it at `failAt`.
    void (*run)(CommandEnds&, FailingAllocation* hook, long failAt, bool insideWidgetCalls);
    // This case tries every `shards`th allocation from `shard` on, so that a long sweep runs as
    // several tests side by side.
    int shard = 0;
    int shards = 1;
};

void PrintTo(const EndingCase& c, std::ostream* out) {
    *out << c.name;
}

class CommandEnds : public testing_support::HarnessTest,
                    public testing::WithParamInterface<EndingCase> {
public:
    using HarnessTest::clock;
    using HarnessTest::env;
    using HarnessTest::modals;

    void TearDown() override { End(); }

    void Start() {
        app = std::make_unique<CVarnelApp>();
        ASSERT_TRUE(app->InitInstance());
        frame = app->GetMainFrame();
        doc = app->GetDocument();
        ASSERT_TRUE(frame && doc);
        tree = doc->GetDataTreeView();
        ASSERT_TRUE(tree);
        doc->m_now = &RecoveryNow;
        modals.ExpectMessage(CDorvik::kConnectFailedText, IDOK);
        clock.RunPending();
        ASSERT_EQ(modals.Pending(), 0u) << "the search at start did not end in vain";
        doc->GetSettings()->m_recordingMode = 2;
    }
    void End() {
        if (!app) return;
        app->ExitInstance();
        app.reset();
        testing_support::ProcessQtEvents();
    }
    CString Write(const char* name, const std::string& bytes) { return env.Write(name, bytes); }
    void Choose(UINT id) { testing_support::ChooseMenuCommand(*frame, id); }
    void Import(const CString& path) {
        modals.ExpectFileDialog(path);
        Choose(ID_IMPORT_CSV);
    }
    // After the command's own questions: the message at the end of the program, if it comes.
    void ExpectEnd(FailingAllocation* hook) {
        if (!hook) return;
        told.Empty();
        modals.ExpectMessage(
            [this](const CString& text) {
                told = text;
                return true;
            },
            IDOK);
    }
    // The command of `id` from its menu, armed when there is a hook.
    void Command(UINT id, FailingAllocation* hook, long failAt, bool inside) {
        if (hook) ArmForNextCommand(*hook, failAt, inside);
        ExpectEnd(hook);
        Choose(id);
    }
    // An import of `path`, armed from its file dialog when there is a hook.
    void ArmedImport(const CString& path, FailingAllocation* hook, long failAt, bool inside) {
        if (!hook) return Import(path);
        ExpectArmingFileDialog(modals, path, *hook, failAt, inside);
        ExpectEnd(hook);
        Choose(ID_IMPORT_CSV);
    }
    // The project as a file of it holds it; empty when there is nothing to save.
    std::string Project() {
        const CString path = env.File("described.vnp");
        QFile::remove(path.ToQString());
        CVarnelFile(doc).SaveWithVideo(path, CString(), false);
        return Described(path);
    }

    testing_support::NoComPorts noPorts;
    std::unique_ptr<CVarnelApp> app;
    CMainFrame* frame = nullptr;
    CVarnelDoc* doc = nullptr;
    CDataTreeView* tree = nullptr;
    CString told;  // the message at the end
};

TEST_P(CommandEnds, AtEachAllocationWithAWholeRecoveryCopy) {
    if (!testing_support::kAllocationsCanBeFailed)
        GTEST_SKIP() << "the sanitizers' allocators cannot be made to fail an allocation";
    const EndingCase& c = GetParam();
    // A whole run first, which counts the allocations.
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(c.setUp(*this));
    const std::string before = Project();
    const CString recovery = doc->RecoveryName() + ".vnp";
    FailingAllocation hook;
    c.run(*this, &hook, -1, c.insideWidgetCalls);
    modals.ForgetPending();
    const long count = hook.Counted();
    const std::string after = Project();
    ASSERT_NE(before, after);
    ASSERT_GT(count, 0);
    End();

    // Then the failures, each in a program started for it (the imports' own failures are each
    // tried above).
    const auto started = std::chrono::steady_clock::now();
    int tries = 0, ended = 0;
    for (long failAt = c.shard; failAt < count; failAt += c.shards) {
        SCOPED_TRACE("allocation " + std::to_string(failAt));
        ++tries;
        QFile::remove(recovery.ToQString());
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(c.setUp(*this));
        c.run(*this, &hook, failAt, c.insideWidgetCalls);
        if (!hook.Failed() || app->m_pMainWnd) {
            // Past the last allocation this time, or failed in the toolbars' pass after the
            // command, which leaves its work to the next.
            modals.ForgetPending();
            EXPECT_EQ(Project(), after);
        } else {
            ++ended;
            EXPECT_EQ(modals.Pending(), 0u);
            const CString end = CVarnelApp::kNoMemoryEndText;
            const CString named =
                end + " " + CString::Formatted(CVarnelApp::kRecoveryCopyText, recovery.GetString());
            const std::string copy = Described(recovery);
            if (told == named) {
                EXPECT_TRUE(copy == before || copy == after) << copy << "\nbefore:\n"
                                                             << before << "after:\n"
                                                             << after;
            } else {
                // Nothing to keep: the project was empty before the command, after it, or
                // after the clear that began it.
                EXPECT_EQ(told, end);
                EXPECT_TRUE(before.empty() || after.empty() || c.clears);
                EXPECT_EQ(copy, std::string());
            }
        }
        End();
    }
    EXPECT_GT(ended, 0);
    std::printf("%d of %ld allocations failed, %d of them ended the program, in %.1f s\n", tries,
                count, ended,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

// Two plots in a saved project: a command that asks to save first has nothing to ask. Few rows:
// each try starts a program, and the table's cells are most of what a command allocates.
void SavedProject(CommandEnds& t) {
    t.Import(t.Write("base.csv", Columns(4, 2)));
    t.modals.ExpectFileDialog(t.env.File("saved.vnp"));
    t.Choose(ID_FILE_SAVE);
}

// One plot, kept as a saved graph and fitted once: the graph now shows more than the saved graph,
// and Add to project replaces it without a question.
void FittedSavedGraph(CommandEnds& t) {
    t.Import(t.Write("one.csv", Columns(4, 1)));
    t.Choose(ID_GRAPH_ADD_TO_PROJECT);
    t.Choose(ID_LINEAR_FIT);
}

void OnePlot(CommandEnds& t) {
    t.Import(t.Write("one.csv", Columns(4, 1)));
}

void NothingYet(CommandEnds&) {}

void NewProject(CommandEnds& t, FailingAllocation* hook, long failAt, bool inside) {
    t.Command(ID_NEW_PROJECT, hook, failAt, inside);
}

void AddToProject(CommandEnds& t, FailingAllocation* hook, long failAt, bool inside) {
    t.Command(ID_GRAPH_ADD_TO_PROJECT, hook, failAt, inside);
}

void FitLine(CommandEnds& t, FailingAllocation* hook, long failAt, bool inside) {
    t.Command(ID_LINEAR_FIT, hook, failAt, inside);
}

// Delete Experiment from the experiment's menu in the data map; armed as the menu is answered.
void DeleteBase(CommandEnds& t, FailingAllocation* hook, long failAt, bool inside) {
    const CDataTreeBrench* experiment = t.doc->m_dataList.FindByName("base.csv");
    ASSERT_NE(experiment, nullptr);
    t.modals.ExpectMenu([hook, failAt, inside](CMenu&) {
        if (hook) hook->Arm(failAt, inside);
        return CDataTreeView::ID_DATAMAP_DELETE_EXPERIMENT;
    });
    t.ExpectEnd(hook);
    // The menu and its command run on the press.
    ClickItem(*t.tree, t.tree->FindExperimentItem(experiment->m_id), true, [hook] {
        if (hook) hook->Disarm();
    });
    t.clock.RunPending();
}

void ImportSmall(CommandEnds& t, FailingAllocation* hook, long failAt, bool inside) {
    t.ArmedImport(t.Write("small.csv", Columns(4, 2)), hook, failAt, inside);
}

void SingleImportOfSmall(CommandEnds& t, FailingAllocation* hook, long failAt, bool inside) {
    t.doc->GetSettings()->m_recordingMode = 0;
    ImportSmall(t, hook, failAt, inside);
}

INSTANTIATE_TEST_SUITE_P(
    , CommandEnds,
    testing::Values(
        EndingCase{"NewProject1", false, false, &SavedProject, &NewProject, 0, 2},
        EndingCase{"NewProject2", false, false, &SavedProject, &NewProject, 1, 2},
        EndingCase{"NewProjectInsideQt", true, false, &SavedProject, &NewProject},
        EndingCase{"AddToProject", false, false, &OnePlot, &AddToProject},
        EndingCase{"AddToProjectInsideQt", true, false, &OnePlot, &AddToProject},
        EndingCase{"UpdateSavedGraph", false, false, &FittedSavedGraph, &AddToProject},
        EndingCase{"UpdateSavedGraphInsideQt", true, false, &FittedSavedGraph, &AddToProject},
        EndingCase{"LinearFit", false, false, &OnePlot, &FitLine},
        EndingCase{"Delete1", false, false, &SavedProject, &DeleteBase, 0, 4},
        EndingCase{"Delete2", false, false, &SavedProject, &DeleteBase, 1, 4},
        EndingCase{"Delete3", false, false, &SavedProject, &DeleteBase, 2, 4},
        EndingCase{"Delete4", false, false, &SavedProject, &DeleteBase, 3, 4},
        EndingCase{"DeleteInsideQt", true, false, &SavedProject, &DeleteBase},
        EndingCase{"SingleImportInsideQt", true, true, &SavedProject, &SingleImportOfSmall},
        EndingCase{"FirstImportInsideQt", true, false, &NothingYet, &ImportSmall}),
    [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

}  // namespace

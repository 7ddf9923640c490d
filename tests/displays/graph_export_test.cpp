// Graph > Export to Excel through the document: the scratch file, its text, the opener, and the
// export file settings.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QMimeData>
#include <QSvgRenderer>
#include <QThread>
#include <QUrl>

#include "RES/commands.h"
#include "RES/dialogs/option_dialogs.h"
#include "logger/helpers.h"
#include "platform/ui/shell.h"
#include "tests/displays/graph_view_fixture.h"
#include "tests/support/harness.h"
#include "tests/support/user_commands.h"

namespace {

class GraphExport : public graph_test::GraphViewTest {
protected:
    GraphExport() : GraphViewTest(true) {}
    // Makes the data root, where the scratch files go. It also swaps the shell opener for one that
    // records each file's local path and reports success.
    void SetUp() override {
        root = GetDataRoot();
        QDir().mkpath(root.ToQString());
        platform::SetShellOpener([this](const QUrl& url) {
            opened.push_back(url.toLocalFile());
            return true;
        });
    }
    // An empty opener restores the default, and the C locale undoes the German locale that one
    // test sets.
    void TearDown() override {
        platform::SetShellOpener({});
        QLocale::setDefault(QLocale::c());
    }
    // Returns the bytes of scratch file tmp~n in the data root, or an empty array when the file
    // can't be opened.
    QByteArray Written(int n) const {
        QFile f(CString::Formatted("%stmp~%d.csv", root.GetString(), n).ToQString());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    CString root;
    std::vector<QString> opened;
};

TEST_F(GraphExport, WritesThePlottedSetsToTheFirstFreeScratchFileAndOpensIt) {
    CDataTreeBrench* a = AddSet(graph_test::SetFields{"A", 49, 100, 2, 0, 0, "V"}, {1.5, 2, 2.25});
    // B has two samples, and its second x is moved to 2. Its values therefore fill rows 0 and 2,
    // and row 1 leaves B's field empty.
    CDataTreeBrench* b = AddSet(graph_test::SetFields{"B", 49, 100, 2, 0, 0, "V"}, {10, 30});
    (*b->m_x)[1] = 2;
    Add(a);
    Add(b);
    EXPECT_TRUE(testing_support::ChooseMenuCommand(mainFrame, ID_GRAPH_EXPORT));
    ASSERT_EQ(opened, (std::vector<QString>{(root + "tmp~0.csv").ToQString()}));
    // Splitting on newline keeps each line's carriage return and leaves an empty piece after the
    // final newline, so four lines give five pieces.
    const QList<QByteArray> lines = Written(0).split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "\xEF\xBB\xBFTime(s),A(V),B(V)\r");
    EXPECT_EQ(lines[1], "0.000,1.5,10\r");  // rate 49: a sample every 0.1 s
    EXPECT_EQ(lines[2], "0.100,2,\r");
    EXPECT_EQ(lines[3], "0.200,2.25,30\r");

    // tmp~0 still shown by a spreadsheet program (its lock file beside it): tmp~1.
    QFile((root + ".~lock.tmp~0.csv#").ToQString()).open(QIODevice::WriteOnly);
    opened.clear();
    // The toolbar button exports the same way, and tmp~0 is passed over because of its lock file.
    EXPECT_TRUE(testing_support::PressToolbarButton(frame, 3898));
    EXPECT_EQ(opened, (std::vector<QString>{(root + "tmp~1.csv").ToQString()}));

    // During a run nothing is written.
    opened.clear();
    // Removing tmp~1 first means its absence after the call shows that nothing was written.
    QFile::remove((root + "tmp~1.csv").ToQString());
    doc.m_runInProgress = 1;
    view.OnExportToExcel();
    doc.m_runInProgress = 0;
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(QFile::exists((root + "tmp~1.csv").ToQString()));

    // Every name taken: the user is told once, nothing is opened.
    for (int n = 0; n < 100; ++n)
        QFile(CString::Formatted("%s.~lock.tmp~%d.csv#", root.GetString(), n).ToQString())
            .open(QIODevice::WriteOnly);
    // The error message must appear once after every one of the 100 names is locked.
    modals.ExpectMessage(CVarnelDoc::kExcelErrorText, IDOK);
    view.OnExportToExcel();
    EXPECT_TRUE(opened.empty());
    // The lock files are removed so that no name stays locked.
    for (int n = 0; n < 100; ++n)
        QFile::remove(CString::Formatted("%s.~lock.tmp~%d.csv#", root.GetString(), n).ToQString());
}

TEST_F(GraphExport, ANoProgramForCsvFilesIsReportedWithThePath) {
    Add(AddSet({1, 2}));
    // An opener that fails: the file is still written, and the message names its path.
    platform::SetShellOpener([](const QUrl&) { return false; });
    const CString name = root + "tmp~0.csv";
    modals.ExpectMessage(CString::Formatted(CVarnelDoc::kNoCsvProgramText, name.GetString()), IDOK);
    view.OnExportToExcel();
    EXPECT_FALSE(Written(0).isEmpty());
}

// The desktop as a new user's machine has it: the opener and the type query are the first
// programs of those names on PATH.
TEST_F(GraphExport, TheDesktopsOpenerReceivesTheFileOrItsAbsenceIsReported) {
    Add(AddSet({1, 2}));
    // An empty opener selects the default, which runs the desktop programs found on PATH.
    platform::SetShellOpener({});
    const QString bin = env.File("bin").ToQString(), empty = env.File("empty").ToQString();
    QDir().mkpath(bin);
    QDir().mkpath(empty);
    const QString log = env.File("opened.txt").ToQString();
    const auto script = [&](const char* name, const QString& body) {
        ASSERT_TRUE(testing_support::WriteScript(bin, name, body));
    };
    // The fake type query reports a handler, and the fake opener writes its first argument to the
    // log file.
    script("xdg-mime", "echo libreoffice-calc.desktop");
    script("xdg-open", "printf '%s' \"$1\" > '" + log + "'");
    const QByteArray path = qgetenv("PATH");

    // The script folder goes first on PATH, so these programs are found before any installed ones.
    qputenv("PATH", bin.toUtf8() + ":" + path);
    view.OnExportToExcel();
    const QString name = (root + "tmp~0.csv").ToQString();
    // The opener runs on its own: wait for what it wrote.
    QByteArray got;
    // Polls the log up to 200 times at 50 ms intervals, about ten seconds in all.
    for (int i = 0; i < 200 && got.isEmpty(); ++i) {
        QThread::msleep(50);
        QFile f(log);
        if (f.open(QIODevice::ReadOnly)) got = f.readAll();
    }
    EXPECT_EQ(got, name.toUtf8());

    // With only an empty folder on PATH no opener is found. The message names tmp~1 because tmp~0
    // is locked next.
    qputenv("PATH", empty.toUtf8());
    modals.ExpectMessage(
        CString::Formatted(CVarnelDoc::kNoCsvProgramText, (root + "tmp~1.csv").GetString()), IDOK);
    QFile((root + ".~lock.tmp~0.csv#").ToQString()).open(QIODevice::WriteOnly);
    view.OnExportToExcel();
    // PATH is restored before the check, so a failure doesn't leave it changed.
    qputenv("PATH", path);
    EXPECT_EQ(modals.Pending(), 0u);
}

TEST_F(GraphExport, ExportFileSettingsChooseFixedOrLocaleSeparatorsAndAreSavedAtOnce) {
    // The German locale uses a semicolon between fields and a comma as the decimal symbol.
    QLocale::setDefault(QLocale("de_DE"));
    CSettings& settings = *doc.GetSettings();
    settings.m_fixedSeparators = 0;
    doc.ReadLocaleSeparators();
    EXPECT_EQ(doc.m_listSeparator, ";");
    EXPECT_EQ(doc.m_decimalSymbol, ",");

    // Sets the ignore-regional box to tick, pressing it only when its state differs, then closes
    // the dialog with answer.
    auto run = [&](bool tick, int answer) {
        modals.ExpectDialog(IDD_CSV_SETTINGS, [tick, answer](CDialog& d) {
            if ((d.IsDlgButtonChecked(IDC_IGNORE_REGIONAL) != 0) != tick)
                testing_support::Press(d, IDC_IGNORE_REGIONAL);
            testing_support::Press(d, answer);
        });
        EXPECT_TRUE(testing_support::ChooseMenuCommand(mainFrame, ID_EXPORT_FILE_SETTINGS));
    };
    // Cancel leaves the setting and the separators as they were.
    run(true, IDCANCEL);
    EXPECT_EQ(settings.m_fixedSeparators, 0);
    EXPECT_EQ(doc.m_listSeparator, ";");

    run(true, IDOK);
    EXPECT_EQ(settings.m_fixedSeparators, 1);
    EXPECT_EQ(doc.m_listSeparator, ",");
    EXPECT_EQ(doc.m_decimalSymbol, ".");
    // A fresh settings object read from storage shows that the choice is saved as soon as OK is
    // pressed.
    CSettings reloaded;
    reloaded.Load();
    EXPECT_EQ(reloaded.m_fixedSeparators, 1);

    Add(AddSet(graph_test::SetFields{"A", 0, 100, 2, 0, 0, "V"}, {12.5}));
    view.OnExportToExcel();
    // Fixed separators give a comma between fields and a point in 12.5. With rate 0 the first
    // column is headed Samples.
    EXPECT_EQ(Written(0), "\xEF\xBB\xBFSamples,A(V)\r\n0,12.5\r\n");

    run(false, IDOK);
    EXPECT_EQ(settings.m_fixedSeparators, 0);
    EXPECT_EQ(doc.m_listSeparator, ";");
    EXPECT_EQ(doc.m_decimalSymbol, ",");
    view.OnExportToExcel();
    // Locale separators again: a semicolon between fields and 12,5 for the value.
    EXPECT_EQ(Written(0), "\xEF\xBB\xBFSamples;A(V)\r\n0;12,5\r\n");
    reloaded.Load();
    EXPECT_EQ(reloaded.m_fixedSeparators, 0);
}

}  // namespace

namespace {

class GraphCopy : public graph_test::GraphViewTest {
protected:
    GraphCopy() : GraphViewTest(true) {}
};

TEST_F(GraphCopy, PutsThePictureOnTheClipboardAsAnImageAndAsSvg) {
    Add(AddSet({1, 3, 2}));
    // Clearing first means any clipboard data must come from the copy command.
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(testing_support::ChooseMenuCommand(mainFrame, ID_GRAPH_COPY));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const CCWPicture picture(view.GetGraph().GetPicture());
    ASSERT_GT(picture.GetWidth(), 0);
    const QImage image = qvariant_cast<QImage>(data->imageData());
    // The bitmap has the graph picture's own size.
    EXPECT_EQ(image.size(), QSize(picture.GetWidth(), picture.GetHeight()));
    // The SVG form must parse and have a non-empty size.
    QSvgRenderer svg(data->data("image/svg+xml"));
    EXPECT_TRUE(svg.isValid());
    EXPECT_FALSE(svg.defaultSize().isEmpty());
}

}  // namespace

// The workbook window on real pages: worksheets and web archives shown by the browser, links,
// Back and Forward, Copy and Print, the engine checks, and the splitter over the notes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "RES/commands.h"
#include "app/main_frame.h"
#include "app/varnel_doc.h"
#include "experiment/html_doc_view.h"
#include "experiment/text_view.h"
#include "logger/dorvik.h"
#include "platform/activex/register.h"
#include "platform/activex/web_browser.h"
#include "platform/base/mht_archive.h"
#include "platform/ui/shell.h"
#include "tests/support/harness.h"
#include "tests/support/user_commands.h"
#include "tests/support/web_page.h"

namespace {

// Each WaitFor below polls through QTest::qWaitFor for at most this long, so a wait that never
// comes true costs the whole span before its assertion fails.
constexpr int kPatience = 30000;  // ms: the engine starts its processes on a loaded machine

// The parent folder is made first because names such as "b c.htm" land in the Lessons folder and
// may sit in folders not yet made. A failed ASSERT here returns only from this helper, not from
// the calling test.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A 4 x 4 PNG of one colour.
QByteArray Png(QColor colour) {
    // The image is encoded in memory through a QBuffer, so the tests can base64 the bytes into
    // archives and compare them with the decoded part.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The big box at the top left shows the page's colour; the link and the anchor lie below it.
QByteArray Page(const char* title, const char* colour, const char* links) {
    // With body margin 0 the 300 x 150 box starts at the view's origin, so a pixel such as (50,50)
    // shows the page's colour once painted. The 2000 px spacer pushes #part2 far below the first
    // screen, so following the anchor scrolls the page.
    return QByteArray("<html><head><title>") + title +
           "</title></head><body style='margin:0'><div style='width:300px;height:150px;"
           "background:" +
           colour + "'></div>" + links +
           "<div style='height:2000px'></div><p id='part2'>end</p>"
           "</body></html>";
}

// Each link is an absolutely placed block 150 x 40 at top 160: "next" spans x 0 to 150, "down" 200
// to 350 and "web" 400 to 550. The tests click at (60,180), (260,180) and (460,180), inside each
// one. "b%20c.htm" names the file "b c.htm".
const char* const kLinks =
    "<a href='b%20c.htm' style='position:absolute;left:0;top:160px;width:150px;height:40px;"
    "display:block;font-size:30px'>next</a>"
    "<a href='#part2' style='position:absolute;left:200px;top:160px;width:150px;height:40px;"
    "display:block;font-size:30px'>down</a>"
    "<a href='http://example.invalid/x' style='position:absolute;left:400px;top:160px;"
    "width:150px;height:40px;display:block;font-size:30px'>web</a>";

// Each test gets a fresh frame inside a shown main window, built over one document whose
// m_mainFrame points at mainFlags, so the flags the document sets can be read back directly.
class WorkbookTest : public testing_support::HarnessTest {
protected:
    CVarnelDoc doc;
    CMainFrame mainFlags;
    CMDIFrameWnd main;
    // Held by unique_ptr so MakeWindow can destroy the frame and build a new one over the same
    // document.
    std::unique_ptr<CHtmlDocFrame> frame;
    // view and form are read back from the document after each MakeWindow; they refer to the
    // current frame's windows and are not valid once that frame is reset.
    CHtmlDocView* view = nullptr;
    CHtmlFormView* form = nullptr;
    QString folder;

    // The ActiveX controls are registered before MakeWindow builds the form that holds the
    // browser.
    void SetUp() override {
        platform::RegisterActiveXControls();
        folder = env.File("Lessons").ToQString();
        QDir().mkpath(folder);
        ASSERT_TRUE(main.Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 700)));
        main.ShowWindow(SW_SHOW);
        doc.m_mainFrame = &mainFlags;
        MakeWindow();
    }
    void MakeWindow() {
        // The old frame is destroyed and the pending events are run before the new one is built,
        // so its teardown completes first.
        frame.reset();
        testing_support::ProcessQtEvents();
        CCreateContext context;
        // The context makes the frame create a CHtmlDocView on doc. InitialUpdateFrame leaves the
        // view and form in doc.m_htmlDocView and doc.m_htmlFormView, which the fixture reads back.
        context.m_pNewViewClass = RUNTIME_CLASS(CHtmlDocView);
        context.m_pCurrentDoc = &doc;
        frame = std::make_unique<CHtmlDocFrame>();
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_CHILD | WS_VISIBLE, &main, &context));
        frame->MoveWindow(0, 0, 800, 600);
        frame->InitialUpdateFrame(&doc, TRUE);
        view = doc.m_htmlDocView;
        form = doc.m_htmlFormView;
        ASSERT_TRUE(view && form);
        testing_support::ProcessQtEvents();
    }
    void TearDown() override {
        // Both test hooks are cleared so a fake engine check or shell opener set by one test never
        // reaches the next.
        platform::web::SetEngineFactsForTest(nullptr);
        platform::SetShellOpener(nullptr);
        frame.reset();
        testing_support::ProcessQtEvents();
    }

    // Web() may be null before the engine has made its view, which is why WaitShown tests it
    // before using it.
    QWebEngineView* Web() const { return form->m_browser.Browser()->View(); }
    QString Path(const char* name) const { return folder + "/" + name; }

    // The path is queued as the answer of the next file dialog, then the Open toolbar button shows
    // that dialog.
    void Open(const QString& path) {
        modals.ExpectFileDialog(CString(path));
        ASSERT_TRUE(testing_support::PressToolbarButton(*frame, ID_WORKBOOK_OPEN_TB));
    }
    bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, kPatience); }
    bool WaitShown(const QString& title) {
        // The title and the visible state are checked together, so a view that has a title but is
        // still hidden does not count as shown.
        return WaitFor([&] { return Web() && Web()->title() == title && !Web()->isHidden(); });
    }
    // The pixel once the page has been painted in that colour.
    bool WaitColour(QPoint at, QColor colour) {
        return WaitFor([&] {
            const QImage image = Web()->grab().toImage();
            return image.valid(at) && QColor(image.pixel(at)) == colour;
        });
    }
    void Click(QPoint at) {
        // A QWebEngineView takes mouse input through its focus proxy once it has one, so the click
        // goes there; before that it goes to the view itself.
        QWidget* target = Web()->focusProxy() ? Web()->focusProxy() : Web();
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
    }
};

// Per the table, the fragment is dropped, %20 and %23 are decoded into the file name, .mht is
// kept, and any other ending gets ".htm" added: "Page.HTM" becomes "Page.HTM.htm", so the match on
// ".htm" is case-sensitive, and "notes" becomes "notes.htm".
TEST(WorkbookUrl, NavigatedAddressesBecomeWorksheetPaths) {
    const struct {
        const char* url;
        const char* path;
    } rows[] = {
        {"file:///home/u/My%20Work/page.html#part2", "/home/u/My Work/page.html"},
        {"file:///w/caf%C3%A9%23one.htm", "/w/caf\xC3\xA9#one.htm"},
        {"file:///w/Page.HTM", "/w/Page.HTM.htm"},
        {"file:///w/notes", "/w/notes.htm"},
        {"file:///w/a.mht#x", "/w/a.mht"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CHtmlFormView::WorksheetPathOfUrl(row.url), CString(row.path)) << row.url;
}

// EngineProblem returns an empty text when the engine can start, else a reason. Root is refused
// only while the sandbox is on; a process path that names no file is refused too.
TEST(WorkbookEngine, TheChecksSayWhyTheEngineCannotStart) {
    const CString present = QCoreApplication::applicationFilePath();
    const struct {
        bool root, sandboxOff;
        CString process;
        const char* starts;
    } rows[] = {
        {false, false, present, ""},
        {true, true, present, ""},
        {true, false, present, "Varnel runs as root"},
        {false, false, "/nowhere/QtWebEngineProcess", "The web engine's program"},
    };
    for (const auto& row : rows) {
        const CString problem =
            platform::web::EngineProblem({row.root, row.sandboxOff, row.process});
        // starts_with("") holds for every text, so for the rows expected to pass only the IsEmpty
        // check carries meaning.
        EXPECT_TRUE(problem.str().starts_with(row.starts)) << problem;
        EXPECT_EQ(problem.IsEmpty(), *row.starts == 0);
    }
}

TEST(WebArchive, PartsAreDecodedAndLaidOutBesideTheArchive) {
    const QByteArray png = Png(Qt::blue);
    const QByteArray mht =
        "MIME-Version: 1.0\r\n"
        "Content-Type: multipart/related;\r\n\tboundary=\"----=_NextPart_01\";\r\n"
        "\ttype=\"text/html\"\r\n\r\n"
        "------=_NextPart_01\r\n"
        "Content-Location: file:///C:/Lessons/lesson.htm\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n"
        "Content-Type: text/html; charset=\"windows-1252\"\r\n\r\n"
        "<html><head><meta http-equiv=3DContent-Type content=3D\"text/html; "
        "charset=3Dwindows-12=\r\n"
        "52\"><title>Lesson</title></head><body><img src=3D\"lesson_files/image001.png\">=\r\n"
        "<img src=3D\"file:///C:/Lessons/lesson_files/image001.png\"> 25 =B0C <a "
        "href=3D\"a.htm\">a</a>"
        "</body></html>\r\n"
        "------=_NextPart_01\r\n"
        "Content-Location: file:///C:/Lessons/lesson_files/image001.png\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "Content-ID: <image001@01D0>\r\n"
        "Content-Type: image/png\r\n\r\n" +
        png.toBase64() +
        "\r\n"
        "------=_NextPart_01--\r\n";
    // The first archive uses CRLF lines, a quoted-printable HTML part with soft breaks ("=\r\n")
    // and a base64 PNG with a Content-ID in angle brackets.
    platform::mht::Archive archive;
    ASSERT_TRUE(platform::mht::Parse(mht, archive));
    ASSERT_EQ(archive.parts.size(), 2u);
    // The HTML part is the main one, at index 0; the stored content id has its angle brackets
    // removed.
    EXPECT_EQ(archive.mainIndex, 0);
    EXPECT_EQ(archive.parts[1].body, png);
    EXPECT_EQ(archive.parts[1].contentId, "image001@01D0");
    // Serve is given the archive's own path, where parts are laid out beside it, and a function
    // that turns a laid-out file path into the address the page uses, here "worksheet:" plus the
    // path.
    const auto served = platform::mht::Serve(archive, "/w/lesson.mht",
                                             [](const QString& p) { return "worksheet:" + p; });
    // Only the picture is a served part: the main page comes back as html, not as a file.
    ASSERT_EQ(served.parts.size(), 1u);
    EXPECT_EQ(served.parts[0].path, "/w/lesson_files/image001.png");
    const QString html = QString::fromUtf8(served.html);
    EXPECT_TRUE(html.contains("<title>Lesson</title>")) << html.toStdString();
    EXPECT_TRUE(html.contains("src=\"worksheet:/w/lesson_files/image001.png\""))
        << html.toStdString();
    // =B0 is decoded as windows-1252 and served as UTF-8, so the page's own charset declaration
    // has to go (next check), or it would be read with the wrong charset.
    EXPECT_TRUE(html.contains("25 \u00B0C")) << html.toStdString();
    EXPECT_FALSE(html.contains("charset=windows"));

    // Saved from the web: absolute addresses, a part from another site kept apart.
    const QByteArray web =
        "Content-Type: multipart/related; boundary=\"B\"\n\n--B\n"
        "Content-Type: text/html\nContent-Location: http://site.example/a/page.html\n\n"
        "<img src=\"http://site.example/a/img/p.png\"><img src=\"http://cdn.example/q.png\">"
        "<a href=\"http://site.example/other.html\">o</a>\n--B\n"
        "Content-Type: image/png\nContent-Location: http://site.example/a/img/p.png\n"
        "Content-Transfer-Encoding: base64\n\n" +
        png.toBase64() +
        "\n--B\nContent-Type: image/png\nContent-Location: http://cdn.example/q.png\n"
        "Content-Transfer-Encoding: base64\n\n" +
        png.toBase64() + "\n--B--\n";
    // The archive object is reused; the served count of 2 shows that the first archive's parts
    // were not kept.
    ASSERT_TRUE(platform::mht::Parse(web, archive));
    const auto fromWeb = platform::mht::Serve(archive, "/w/saved.mht",
                                              [](const QString& p) { return "worksheet:" + p; });
    ASSERT_EQ(fromWeb.parts.size(), 2u);
    EXPECT_EQ(fromWeb.parts[0].path, "/w/img/p.png");
    // q.png is the archive's third part (index 2), and its folder is saved.mht_files/2.
    EXPECT_EQ(fromWeb.parts[1].path, "/w/saved.mht_files/2/q.png");
    const QString webHtml = QString::fromUtf8(fromWeb.html);
    EXPECT_TRUE(webHtml.contains("worksheet:/w/img/p.png"));
    EXPECT_TRUE(webHtml.contains("worksheet:/w/saved.mht_files/2/q.png"));
    // A link to a page that is not in the archive keeps its web address.
    EXPECT_TRUE(webHtml.contains("http://site.example/other.html"));

    // Nothing else is an archive.
    for (const char* junk : {"", "<html></html>", "Content-Type: multipart/related\n\n--"})
        EXPECT_FALSE(platform::mht::Parse(junk, archive)) << junk;
}

// A stylesheet's addresses as a browser shows the saved page: relative ones against the sheet's
// own location when it has folders, else against the page's; absolute ones that name a part come
// from the archive, wherever that part was laid out.
TEST(WebArchive, AStylesheetsAddressesFindTheArchivesParts) {
    const auto archiveOf = [](const QByteArray& cssLocation, const QByteArray& css,
                              const std::vector<QByteArray>& pictures) {
        QByteArray mht =
            "Content-Type: multipart/related; boundary=\"B\"\n\n--B\n"
            "Content-Type: text/html\nContent-Location: http://site.example/a/page.html\n\n"
            "<link rel=stylesheet href=\"" +
            cssLocation + "\"><div class=box>box</div>\n--B\n" +
            "Content-Type: text/css\nContent-Location: " + cssLocation + "\n\n" + css + "\n";
        for (const QByteArray& at : pictures)
            mht += "--B\nContent-Type: image/png\nContent-Location: " + at + "\n\npng\n";
        return mht + "--B--\n";
    };
    struct Case {
        const char* what;
        QByteArray cssLocation, css;
        std::vector<QByteArray> pictures;
        QByteArray servedCss;
    };
    const Case cases[] = {
        {"a browser's cid: sheet: the page's folder",
         "cid:css-1@mhtml.blink",
         ".box { background: url(\"bg.png\") }",
         {"http://site.example/a/bg.png"},
         ".box { background: url(\"worksheet:/w/bg.png\") }"},
        {"a sheet in a folder of its own",
         "http://site.example/a/css/style.css",
         ".box { background: url(../img/x.png) }",
         {"http://site.example/a/img/x.png"},
         ".box { background: url(worksheet:/w/img/x.png) }"},
        {"a sheet of another folder, its picture laid out apart",
         "http://site.example/css/style.css",
         ".box{background:url('../img/x.png')}",
         {"http://site.example/img/x.png"},
         ".box{background:url('worksheet:/w/saved.mht_files/2/x.png')}"},
        {"absolute addresses and @import",
         "cid:css-2",
         "@import \"http://cdn.example/more.css\"; .b{background:url(http://cdn.example/q.png)}"
         " .c{background:url(data:image/png;base64,AAAA)} .d{background:url(#f)}",
         {"http://cdn.example/q.png"},
         "@import \"http://cdn.example/more.css\"; "
         ".b{background:url(worksheet:/w/saved.mht_files/2/q.png)}"
         " .c{background:url(data:image/png;base64,AAAA)} .d{background:url(#f)}"},
        {"a relative picture that is not in the archive",
         "cid:css-3",
         ".box { background: url(gone.png) }",
         {},
         ".box { background: url(worksheet:/w/gone.png) }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::mht::Archive archive;
        ASSERT_TRUE(platform::mht::Parse(archiveOf(c.cssLocation, c.css, c.pictures), archive));
        const auto served = platform::mht::Serve(archive, "/w/saved.mht",
                                                 [](const QString& p) { return "worksheet:" + p; });
        // The served parts are the stylesheet first, then each picture; the page itself is not
        // among them.
        ASSERT_EQ(served.parts.size(), 1 + c.pictures.size());
        EXPECT_EQ(served.parts[0].body, c.servedCss);
        // The page's link to the stylesheet is rewritten to the sheet's laid-out path.
        EXPECT_TRUE(served.html.contains("href=\"worksheet:" + served.parts[0].path.toUtf8()))
            << served.html.toStdString();
    }
}

TEST_F(WorkbookTest, AWorksheetShowsItsLinksAndBackWork) {
    WriteFile(Path("a.htm"), Page("Page A", "#ff0000", kLinks));
    WriteFile(Path("b c.htm"), Page("Page B", "#00ff00", ""));
    // A .hdr file beside "b c.htm" is what makes launch available on page B; a.htm has none, so
    // launch is off on page A.
    WriteFile(Path("b c.hdr"), "launch");
    Open(Path("a.htm"));
    ASSERT_TRUE(WaitShown("Page A"));
    ASSERT_TRUE(WaitColour({50, 50}, QColor(255, 0, 0)));
    EXPECT_EQ(view->m_worksheetPath, CString(Path("a.htm")));
    EXPECT_EQ(form->m_worksheetPath, CString(Path("a.htm")));
    EXPECT_TRUE(mainFlags.m_launchSettingsAvailable);
    EXPECT_TRUE(frame->m_worksheetPrintable);
    EXPECT_FALSE(frame->m_launchAvailable);
    EXPECT_FALSE(form->m_backEnabled);

    // (60,180) lies inside the "next" link.
    Click({60, 180});
    ASSERT_TRUE(WaitShown("Page B"));
    // The worksheet path is updated separately from the title, so it is awaited on its own.
    ASSERT_TRUE(WaitFor([&] { return view->m_worksheetPath == CString(Path("b c.htm")); }));
    EXPECT_TRUE(frame->m_launchAvailable);
    EXPECT_TRUE(mainFlags.m_launchAvailable);
    EXPECT_EQ(view->m_launchPath, CString(Path("b c.hdr")));
    // The history state is also updated asynchronously, hence the waits before reading it.
    ASSERT_TRUE(WaitFor([&] { return form->m_backEnabled != 0; }));
    EXPECT_FALSE(form->m_forwardEnabled);

    form->OnBack();
    ASSERT_TRUE(WaitShown("Page A"));
    ASSERT_TRUE(WaitFor([&] { return view->m_worksheetPath == CString(Path("a.htm")); }));
    EXPECT_FALSE(frame->m_launchAvailable);
    ASSERT_TRUE(WaitFor([&] { return form->m_forwardEnabled != 0; }));
    form->OnForward();
    ASSERT_TRUE(WaitShown("Page B"));
    form->OnBack();
    ASSERT_TRUE(WaitShown("Page A"));
    ASSERT_TRUE(WaitColour({50, 50}, QColor(255, 0, 0)));

    // The anchor: the same worksheet, the fragment in the location only.
    Click({260, 180});
    // (260,180) hit "down": only the location gains #part2, and since WorksheetPathOfUrl drops
    // fragments the worksheet stays a.htm.
    ASSERT_TRUE(
        WaitFor([&] { return form->m_browser.GetLocationURL().str().ends_with("#part2"); }));
    EXPECT_EQ(view->m_worksheetPath, CString(Path("a.htm")));

    // A link off the machine goes to the desktop; the pane stays.
    std::vector<QUrl> opened;
    // The fake opener records each URL instead of handing it to the desktop, and reports success.
    platform::SetShellOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    // The anchor scrolled the box and the links out of view, so the page is scrolled back and
    // repainted red before the "web" link is clicked.
    Web()->page()->runJavaScript("window.scrollTo(0, 0)");
    ASSERT_TRUE(WaitColour({50, 50}, QColor(255, 0, 0)));
    Click({460, 180});
    ASSERT_TRUE(WaitFor([&] { return !opened.empty(); }));
    EXPECT_EQ(opened[0].toString(), "http://example.invalid/x");
    EXPECT_EQ(Web()->title(), "Page A");
    EXPECT_EQ(view->m_worksheetPath, CString(Path("a.htm")));

    // With nothing on the desktop to open it, the user is told, and the pane stays.
    platform::SetShellOpener([](const QUrl&) { return false; });
    // kNoWebProgramText is formatted with the refused URL; the expected dialog is answered with
    // OK, and Pending() reaching 0 shows it was shown.
    modals.ExpectMessage(
        CString::Formatted(platform::web::kNoWebProgramText, "http://example.invalid/x"), IDOK);
    Click({460, 180});
    ASSERT_TRUE(WaitFor([&] { return modals.Pending() == 0; }));
    EXPECT_EQ(Web()->title(), "Page A");
    testing_support::SaveTestImage(frame->GetWidget()->grab().toImage(), "workbook_page");

    // For a person: the same with the notes shown.
    ASSERT_TRUE(testing_support::PressToolbarButton(*frame, ID_WORKBOOK_SPLIT_TB));
    view->GetNotesEdit()->SetWindowText("The red box is 300 pixels wide.\r\nNext: page B.");
    ASSERT_TRUE(WaitColour({50, 50}, QColor(255, 0, 0)));
    testing_support::SaveTestImage(frame->GetWidget()->grab().toImage(), "workbook_notes");
}

TEST_F(WorkbookTest, AMissingEngineProgramIsToldInTheProcessThatFindsIt) {
    // The engine reads the variable once, when it starts: a process of its own sees it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WriteFile(Path("a.htm"), Page("Page A", "#ff0000", ""));
    // std::_Exit ends the child with no destructors or atexit handlers. It exits 0 only if the
    // pane tells of the missing program and the worksheet path is still set.
    EXPECT_EXIT(
        {
            qputenv("QTWEBENGINEPROCESS_PATH", "/nowhere/QtWebEngineProcess");
            Open(Path("a.htm"));
            const bool told = form->m_browser.Browser()->PaneMessage().str().find(
                                  "QtWebEngineProcess is not installed") != std::string::npos;
            std::_Exit(told && view->m_worksheetPath == CString(Path("a.htm")) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(WorkbookTest, AWebArchiveShowsItsPictureAndItsLinkOpensTheFileBesideIt) {
    // In quoted-printable, =3D stands for "=" and =B0 for the degree sign. The first picture is
    // found by its relative location, the second only by cid:, since its part has a Content-ID and
    // no Content-Location.
    const QByteArray html =
        "<html><head><title>Archive 25 =B0C</title></head><body style=3D'margin:0'>"
        "<img src=3D\"lesson_files/image001.png\" style=3D'width:200px;height:100px'>"
        "<img src=3D\"cid:pic2@x\" style=3D'width:200px;height:100px'>=\r\n"
        "<a href=3D\"file:///C:/Lessons/a.htm\" style=3D'display:block;font-size:30px'>next</a>"
        "</body></html>";
    const QByteArray mht =
        "Content-Type: multipart/related; boundary=\"XX\"\r\n\r\n--XX\r\n"
        "Content-Location: file:///C:/Lessons/lesson.htm\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n"
        "Content-Type: text/html; charset=windows-1252\r\n\r\n" +
        html +
        "\r\n--XX\r\nContent-Location: file:///C:/Lessons/lesson_files/image001.png\r\n"
        "Content-Transfer-Encoding: base64\r\nContent-Type: image/png\r\n\r\n" +
        Png(Qt::blue).toBase64() +
        "\r\n--XX\r\nContent-ID: <pic2@x>\r\nContent-Transfer-Encoding: base64\r\n"
        "Content-Type: image/png\r\n\r\n" +
        Png(Qt::green).toBase64() + "\r\n--XX--\r\n";
    WriteFile(Path("lesson.mht"), mht);
    WriteFile(Path("a.htm"), Page("Page A", "#ff0000", ""));
    Open(Path("lesson.mht"));
    ASSERT_TRUE(WaitShown(QString::fromUtf8("Archive 25 \u00B0C")));
    // The two 200 x 100 pictures sit side by side, blue over x 0 to 200 and green from 200, so
    // (50,50) and (250,50) test one each.
    ASSERT_TRUE(WaitColour({50, 50}, QColor(0, 0, 255)));
    ASSERT_TRUE(WaitColour({250, 50}, QColor(0, 255, 0)));
    EXPECT_EQ(view->m_worksheetPath, CString(Path("lesson.mht")));
    Click({30, 120});
    ASSERT_TRUE(WaitShown("Page A"));
    ASSERT_TRUE(WaitFor([&] { return view->m_worksheetPath == CString(Path("a.htm")); }));
}

TEST_F(WorkbookTest, ABrowsersArchiveShowsItsStylesheetsBackground) {
    // A page a web browser saved: its style is a cid: part, its pictures lie beside the page.
    ASSERT_TRUE(QFile::copy(VARNEL_TEST_DATA "/browser-snapshot.mht", Path("pendel.mht")));
    Open(Path("pendel.mht"));
    ASSERT_TRUE(WaitShown(QString::fromUtf8("Pendel \u2013 Arbeitsblatt")));
    // The box moves down as the pictures above it come in: it is measured again each time.
    const auto boxNow = [&] {
        // The script gets 5000 ms. If it yields nothing or not four numbers, an empty QRect comes
        // back, and its zero width keeps the wait below polling.
        const auto measured = testing_support::PageScriptResult(
            *Web()->page(),
            "(() => { const r = document.querySelector('.box').getBoundingClientRect();"
            " return [r.left, r.top, r.width, r.height]; })()",
            5000);
        const QVariantList r = measured ? measured->toList() : QVariantList();
        return r.size() == 4 ? QRect(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt())
                             : QRect();
    };
    // Inside the border, in the padding where no letter is: the picture's light green (its gamma
    // may move a channel by a step or two).
    const QColor light(144, 238, 144);
    // Each channel may differ by up to 3 from the expected colour, because of the gamma noted
    // above.
    const auto near = [&](QColor c) {
        return std::abs(c.red() - light.red()) <= 3 && std::abs(c.green() - light.green()) <= 3 &&
               std::abs(c.blue() - light.blue()) <= 3;
    };
    QRect box;
    QImage shown;
    // The box and the grab are both taken again on each poll; both points lie 3 px inside the
    // box's corners.
    const bool green = WaitFor([&] {
        box = boxNow();
        shown = Web()->grab().toImage();
        const QPoint inside[] = {box.topLeft() + QPoint(3, 3), box.bottomRight() - QPoint(3, 3)};
        return box.width() > 20 && box.height() > 10 &&
               std::all_of(std::begin(inside), std::end(inside), [&](QPoint at) {
                   return shown.valid(at) && near(QColor(shown.pixel(at)));
               });
    });
    // The picture is saved before the check so that a failing run still leaves it for inspection.
    testing_support::SaveTestImage(shown, "workbook_browser_archive");
    EXPECT_TRUE(green) << "the box at " << box.x() << "," << box.y() << " shows "
                       << QColor(shown.pixel(box.topLeft() + QPoint(3, 3))).name().toStdString();
}

TEST_F(WorkbookTest, CopyTakesThePanesSelectionAndPrintMakesAPdf) {
    WriteFile(Path("a.htm"), Page("Page A", "#ff0000", "<p>Worksheet words</p>"));
    Open(Path("a.htm"));
    ASSERT_TRUE(WaitShown("Page A"));
    // Nothing is selected yet, in the pane or in the notes.
    EXPECT_FALSE(view->CanCopy());
    Web()->page()->runJavaScript("window.getSelection().selectAllChildren(document.body)");
    ASSERT_TRUE(WaitFor([&] { return view->CanCopy(); }));
    QApplication::clipboard()->clear();
    ASSERT_TRUE(testing_support::PressToolbarButton(*frame, ID_WORKBOOK_COPY));
    ASSERT_TRUE(
        WaitFor([&] { return QApplication::clipboard()->text().contains("Worksheet words"); }));

    // With the worksheet's selection cleared, the notes' selection is copied.
    form->m_browser.ExecWB(OLECMDID_CLEARSELECTION, OLECMDEXECOPT_DODEFAULT);
    ASSERT_TRUE(WaitFor([&] { return !Web()->page()->hasSelection(); }));
    CEdit* notes = view->GetNotesEdit();
    ASSERT_TRUE(notes);
    notes->SetWindowText("my notes");
    // In "my notes", 3 to 8 selects "notes".
    notes->SetSel(3, 8);
    EXPECT_TRUE(view->CanCopy());
    ASSERT_TRUE(testing_support::PressToolbarButton(*frame, ID_WORKBOOK_COPY));
    EXPECT_EQ(QApplication::clipboard()->text(), "notes");
    // Paste goes into the notes.
    notes->SetSel(0, 0);
    ASSERT_TRUE(testing_support::PressToolbarButton(*frame, ID_WORKBOOK_PASTE));
    // The paste at position 0 puts the copied "notes" before "my notes".
    EXPECT_EQ(notes->GetWindowText(), CString("notesmy notes"));

    const QString pdf = env.File("worksheet.pdf").ToQString();
    // The print dialog is answered with this file name, so printing writes a PDF there;
    // PrintPending stays set until the engine has finished it.
    modals.ExpectPrint(CString(pdf));
    ASSERT_TRUE(testing_support::PressToolbarButton(*frame, ID_WORKBOOK_PRINT));
    ASSERT_TRUE(WaitFor([&] { return !form->m_browser.Browser()->PrintPending(); }));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // A page object is looked for in both spacings a PDF writer may use.
    EXPECT_TRUE(bytes.contains("/Type /Page") || bytes.contains("/Type/Page"));

    // Cancel prints nothing.
    modals.ExpectPrint(CString(pdf + ".2"), IDCANCEL);
    ASSERT_TRUE(testing_support::PressToolbarButton(*frame, ID_WORKBOOK_PRINT));
    EXPECT_FALSE(form->m_browser.Browser()->PrintPending());
    EXPECT_FALSE(QFile::exists(pdf + ".2"));
}

TEST_F(WorkbookTest, PagesFetchNothingFromTheNetwork) {
    QTcpServer listener;
    // The port is chosen by the system; a page request to it would show up as a pending
    // connection.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const QByteArray img =
        "<img src='http://127.0.0.1:" + QByteArray::number(listener.serverPort()) + "/p.png'>";
    WriteFile(Path("net.htm"), Page("Net", "#ff0000", img));
    Open(Path("net.htm"));
    ASSERT_TRUE(WaitShown("Net"));
    ASSERT_TRUE(WaitColour({50, 50}, QColor(255, 0, 0)));
    // After the page has painted, 300 ms more are given for any request to arrive.
    QTest::qWait(300);
    EXPECT_FALSE(listener.hasPendingConnections());
}

TEST_F(WorkbookTest, WithoutTheEngineThePaneSaysWhyAndTheWorkbookGoesOn) {
    WriteFile(Path("a.htm"), Page("Page A", "#ff0000", ""));
    WriteFile(Path("a.hdr"), "launch");
    const struct {
        platform::web::EngineFacts facts;
        const char* reason;
    } rows[] = {
        {{true, false, CString(QCoreApplication::applicationFilePath())}, "Varnel runs as root"},
        {{false, false, "/nowhere/QtWebEngineProcess"}, "The web engine's program"},
    };
    for (const auto& row : rows) {
        // A fresh window: one whose engine already runs is not checked again.
        MakeWindow();
        // The fake facts stand for the engine check until they are cleared at the end of the row.
        platform::web::SetEngineFactsForTest([&] { return row.facts; });
        Open(Path("a.htm"));
        const CString message = form->m_browser.Browser()->PaneMessage();
        // The pane message is kCannotShow followed by the reason; the worksheet path and the
        // launch file are still taken up.
        EXPECT_TRUE(message.str().starts_with(std::string(platform::web::kCannotShow) + row.reason))
            << message;
        EXPECT_EQ(view->m_worksheetPath, CString(Path("a.htm")));
        EXPECT_TRUE(frame->m_launchAvailable);
        EXPECT_EQ(view->m_launchPath, CString(Path("a.hdr")));
        platform::web::SetEngineFactsForTest(nullptr);
    }
    // The next Open Worksheet tries again.
    Open(Path("a.htm"));
    ASSERT_TRUE(WaitShown("Page A"));
    EXPECT_TRUE(form->m_browser.Browser()->PaneMessage().IsEmpty());

    // The page process dies: the pane says so.
    Web()->page()->triggerAction(QWebEnginePage::Stop);
    Web()->load(QUrl("chrome://crash"));
    ASSERT_TRUE(WaitFor([&] { return !form->m_browser.Browser()->PaneMessage().IsEmpty(); }));
    EXPECT_TRUE(form->m_browser.Browser()->PaneMessage().str().starts_with(
        "Worksheets cannot be shown: The web engine stopped (code"));
}

TEST_F(WorkbookTest, TheSplitterShowsAndHidesTheNotes) {
    // Through the frame: its layout places the view again whenever it runs, as it may at any
    // time while the web engine starts.
    ASSERT_TRUE(testing_support::SizeFrameForView(*frame, *view, 600, 500));
    CMySplitter& splitter = view->GetSplitter();
    int cur = 0, min = 0;
    splitter.GetRowInfo(0, cur, min);
    // With the notes hidden, row 0 takes the whole height and the splitter is locked.
    EXPECT_GE(cur, 500);
    EXPECT_TRUE(splitter.m_locked);

    // Hidden, the bar at the bottom does not move.
    QWidget* bar = splitter.GetWidget();
    // y 501 is just below row 0, on the bar.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(100, 501));
    QTest::mouseMove(bar, QPoint(100, 300));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(100, 300));
    splitter.GetRowInfo(0, cur, min);
    EXPECT_GE(cur, 500);

    // The toolbar's button, through the frame and its view to the document.
    ASSERT_TRUE(testing_support::PressToolbarButton(*frame, ID_WORKBOOK_SPLIT_TB));
    splitter.GetRowInfo(0, cur, min);
    // Showing the notes brings row 0 to 350 and shows pane (1,0).
    EXPECT_EQ(cur, 350);
    EXPECT_TRUE(frame->m_notesShown);
    EXPECT_TRUE(mainFlags.m_splitViewOn);
    EXPECT_FALSE(splitter.GetPane(1, 0)->GetWidget()->isHidden());

    // Shown, the bar follows the mouse.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(100, 352));
    QTest::mouseMove(bar, QPoint(100, 252));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(100, 252));
    splitter.GetRowInfo(0, cur, min);
    EXPECT_EQ(cur, 250);

    // The document's split command hides the notes again: row 0 goes back to the full 500 and the
    // splitter is locked once more.
    ASSERT_TRUE(doc.OnCmdMsg(ID_WORKBOOK_SPLIT_VIEW, 0, nullptr, nullptr));
    splitter.GetRowInfo(0, cur, min);
    EXPECT_EQ(cur, 500);
    EXPECT_TRUE(splitter.m_locked);
    EXPECT_FALSE(frame->m_notesShown);
    EXPECT_FALSE(mainFlags.m_splitViewOn);
    EXPECT_TRUE(splitter.GetPane(1, 0)->GetWidget()->isHidden());
}

}  // namespace

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <utility>
#include <vector>

#include "platform/ui/shell.h"
#include "tests/support/harness.h"

namespace {

int Code(HINSTANCE result) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(result));
}

TEST(ShellExecute, HandsAddressesAndFilesToTheDesktop) {
    QTemporaryDir dir;
    const QString file = dir.filePath("manual.chm");
    QFile(file).open(QIODevice::WriteOnly);
    std::vector<QUrl> opened;
    bool taken = true;
    platform::SetShellOpener([&](const QUrl& url) {
        opened.push_back(url);
        return taken;
    });
    struct Case {
        QString target;
        bool taken;
        int code;
        QUrl handed;  // empty when nothing reaches the desktop
    };
    const Case cases[] = {
        {"https://example.org/a b?x=1", true, 33, QUrl("https://example.org/a b?x=1")},
        {"mailto:lab@example.org", true, 33, QUrl("mailto:lab@example.org")},
        {file, true, 33, QUrl::fromLocalFile(file)},
        {file, false, 31, QUrl::fromLocalFile(file)},
        {"https://example.org/", false, 31, QUrl("https://example.org/")},
        {dir.filePath("missing.chm"), true, 2, QUrl()},
        {"", true, 2, QUrl()},
    };
    for (const Case& c : cases) {
        opened.clear();
        taken = c.taken;
        const QByteArray target = c.target.toUtf8();
        EXPECT_EQ(Code(ShellExecute(nullptr, "open", target.constData(), nullptr, nullptr, 1)),
                  c.code)
            << target.constData();
        if (c.handed.isEmpty()) {
            EXPECT_TRUE(opened.empty()) << target.constData();
        } else {
            ASSERT_EQ(opened.size(), 1u) << target.constData();
            EXPECT_EQ(opened[0], c.handed);
        }
    }
    platform::SetShellOpener({});
}

// The desktop as a user's machine has it: the type query and the opener are the first programs
// of those names on PATH. An address goes to the opener only when the desktop names a program for
// its scheme, as a file does for its type: the opener itself reports nothing when it finds none.
TEST(ShellExecute, AsksTheDesktopForAProgramForAnAddressAsForAFile) {
    platform::SetShellOpener({});
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin"), log = dir.filePath("opened.txt");
    QDir().mkpath(bin);
    const auto script = [&](const char* name, const QString& body) {
        ASSERT_TRUE(testing_support::WriteScript(bin, name, body));
    };
    // A desktop with a mail program and a program for text files, and no web browser.
    script("xdg-mime",
           "case \"$3\" in x-scheme-handler/mailto) echo mail.desktop ;; "
           "text/plain) echo editor.desktop ;; esac");
    script("xdg-open", "printf '%s\\n' \"$1\" >> '" + log + "'");
    const QString text = dir.filePath("notes.txt"), page = dir.filePath("page.qqq");
    // A text file, and a file of no type the desktop knows.
    for (const auto& [file, bytes] : {std::pair{text, QByteArray("A line of text.\n")},
                                      std::pair{page, QByteArray("\x00\x01\x02\xff\xfe", 5)}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ":" + path);
    const struct {
        QString target;
        int code;
    } cases[] = {
        {"http://example.org/", 31},
        {"https://example.org/a", 31},
        {"mailto:lab@example.org", 33},
        {text, 33},
        {page, 31},
    };
    QStringList handed;
    for (const auto& c : cases) {
        const QByteArray target = c.target.toUtf8();
        EXPECT_EQ(Code(ShellExecute(nullptr, "open", target.constData(), nullptr, nullptr, 1)),
                  c.code)
            << target.constData();
        if (c.code == 33) handed << c.target;
    }
    qputenv("PATH", path);
    // The opener runs on its own: wait for all it was handed.
    QStringList got;
    for (int i = 0; i < 200 && got.size() < handed.size(); ++i) {
        QThread::msleep(50);
        QFile f(log);
        if (f.open(QIODevice::ReadOnly))
            got = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    got.sort();
    handed.sort();
    EXPECT_EQ(got.join('\n').toStdString(), handed.join('\n').toStdString());
}

}  // namespace

/*
 * Sets up the core tests' surroundings. TempEnvironment points the XDG data and configuration
 * folders and the registry file into a temporary folder, and puts the old values back when it
 * ends. PromptScript takes the user prompt's place for its lifetime and answers from an ordered
 * queue of expected texts. DrainLeftoverCoreEvents does the same for a short time but closes every
 * box. UseOwnTempFolder gives the process one temporary folder that is removed at exit, and
 * LogCapture diverts one logging category into a list while passing all others to the handler it
 * replaced.
 */
#include "tests/support/core/harness.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/base/registry.h"

namespace testing_support {

// ---- TempEnvironment ----

TempEnvironment::TempEnvironment()
    : m_oldData(qgetenv("XDG_DATA_HOME")),
      m_oldConfig(qgetenv("XDG_CONFIG_HOME")),
      m_hadData(qEnvironmentVariableIsSet("XDG_DATA_HOME")),
      m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
    // Both folders are made before the variables point at them, and the registry goes to
    // registry.ini in the same temporary folder.
    QDir().mkpath(m_dir.path() + "/data");
    QDir().mkpath(m_dir.path() + "/config");
    qputenv("XDG_DATA_HOME", (m_dir.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/config").toUtf8());
    platform::SetRegistryFile(File("registry.ini"));
}

TempEnvironment::~TempEnvironment() {
    // The registry file is cleared first. Each variable is then restored, or unset when it was not
    // set before, so an empty value and a missing one stay distinct.
    platform::SetRegistryFile(CString());
    if (m_hadData)
        qputenv("XDG_DATA_HOME", m_oldData);
    else
        qunsetenv("XDG_DATA_HOME");
    if (m_hadConfig)
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

CString TempEnvironment::Path() const {
    return CString(m_dir.path());
}
CString TempEnvironment::File(const char* name) const {
    return CString(m_dir.filePath(name));
}
CString TempEnvironment::Write(const char* name, std::string_view bytes) const {
    const CString path = File(name);
    QFile out(path.ToQString());
    // Failures here are EXPECTs, so the test goes on and still gets the path even when the file
    // was not written.
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.str();
    EXPECT_EQ(out.write(bytes.data(), static_cast<qint64>(bytes.size())),
              static_cast<qint64>(bytes.size()))
        << path.str();
    return path;
}
CString TempEnvironment::DataHome() const {
    return CString(m_dir.path() + "/data");
}

// ---- PromptScript ----

PromptScript::PromptScript() : m_previous(GetUserPrompt()) {
    // The prompt this replaces was kept in m_previous, and the destructor puts it back.
    InstallUserPrompt(this);
}

PromptScript::~PromptScript() {
    InstallUserPrompt(m_previous);
    // Each step that was never consumed fails the test with its text.
    for (const Step& s : m_steps)
        ADD_FAILURE() << "Expected message never shown: \"" << s.text.GetString() << "\"";
}

PromptScript& PromptScript::ExpectMessage(const CString& text, int answer) {
    m_steps.push_back({text, answer});
    return *this;
}

// Every text is recorded first, even an unexpected one. Only the front step may match, so messages
// must come in the scripted order. A mismatch leaves that step queued, and the destructor reports
// it again.
int PromptScript::Answer(const CString& text, int unexpected) {
    m_shown.push_back(text);
    if (m_steps.empty() || !(m_steps.front().text == text)) {
        ADD_FAILURE() << "Unexpected message: \"" << text.GetString() << "\""
                      << (m_steps.empty() ? "" : " (expected a different message)");
        return unexpected;
    }
    const int answer = m_steps.front().answer;
    m_steps.pop_front();
    return answer;
}

BYTE PromptScript::ShowMessage(const CString& text, UINT, BOOL&) {
    // A message the script does not hold is answered as a cancelled box.
    return BYTE(Answer(text, IDCANCEL));
}

int PromptScript::MessageBox(const CString& text, const CString&, UINT) {
    return Answer(text, IDCANCEL);
}

// ---- leftovers ----

namespace {
class LeftoverPrompt : public CUserPrompt {
public:
    BYTE ShowMessage(const CString&, UINT, BOOL&) override { return IDCANCEL; }
    int MessageBox(const CString&, const CString&, UINT) override { return IDCANCEL; }
};
}  // namespace

void DrainLeftoverCoreEvents() {
    LeftoverPrompt closer;
    CUserPrompt* const previous = GetUserPrompt();
    InstallUserPrompt(&closer);
    // An answered message may post again; a few rounds reach the end of such chains.
    for (int round = 0; round < 3; ++round) {
        // Each round runs the posted events, then the deferred deletions.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The earlier prompt comes back only after all three rounds.
    InstallUserPrompt(previous);
}

namespace {
// Plain storage: read at exit, after other statics may be gone.
char g_ownTempFolder[4096];
pid_t g_ownTempOwner = 0;

void RemoveOwnTempFolder() {
    // A child forked without exec may end through here too: the folder is its parent's.
    if (getpid() != g_ownTempOwner) return;
    std::error_code ignored;
    // The folder goes with everything in it, and any error is ignored.
    std::filesystem::remove_all(g_ownTempFolder, ignored);
}
}  // namespace

void UseOwnTempFolder() {
    const QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/varnel-test-XXXXXX";
    // The pattern and its terminating zero must both fit the buffer, hence the >= test.
    if (size_t(pattern.size()) >= sizeof g_ownTempFolder) {
        std::fprintf(stderr, "The temporary folder's path is too long: %s\n", pattern.constData());
        return;
    }
    std::memcpy(g_ownTempFolder, pattern.constData(), size_t(pattern.size()) + 1);
    // mkdtemp replaces the XXXXXX in the buffer itself with the name of the folder it made.
    if (!mkdtemp(g_ownTempFolder)) {
        std::fprintf(stderr, "Could not make a folder in the temporary folder (%s): %s\n",
                     pattern.constData(), std::strerror(errno));
        // On failure the buffer is emptied and no removal is registered, and the environment
        // variables are left as they were.
        g_ownTempFolder[0] = '\0';
        return;
    }
    // The owner is set before the exit hook is registered, since the hook removes nothing in any
    // other process.
    g_ownTempOwner = getpid();
    std::atexit(RemoveOwnTempFolder);

    const QByteArray folder(g_ownTempFolder);
    qputenv("TMPDIR", folder);
    // A test without a TempEnvironment must not write to the user's own folders.
    QDir().mkpath(QFile::decodeName(folder + "/config"));
    QDir().mkpath(QFile::decodeName(folder + "/data"));
    qputenv("XDG_CONFIG_HOME", folder + "/config");
    qputenv("XDG_DATA_HOME", folder + "/data");
    // Qt takes the path of its own settings (a file dialog's, say) once, from the first
    // TempEnvironment it meets, and writes there again after that folder has gone.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QFile::decodeName(folder + "/config"));
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = folder + "/runtime";
        // Made only when no runtime folder was set, and with mode 0700 so that only this user can
        // reach it.
        if (mkdir(runtime.constData(), 0700) == 0)
            qputenv("XDG_RUNTIME_DIR", runtime);
        else
            std::fprintf(stderr, "Could not make the runtime folder %s: %s\n", runtime.constData(),
                         std::strerror(errno));
    }
}

// ---- LogCapture ----

namespace {
LogCapture* g_capture = nullptr;
}

LogCapture::LogCapture(const char* category) : m_category(category) {
    // Only one capture works at a time: the handler is a lambda without captures, so it reaches
    // the capture through this global.
    g_capture = this;
    m_previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            // A message of the captured category is kept; any other goes to the handler installed
            // before, if there was one.
            if (g_capture && context.category && g_capture->m_category == context.category)
                g_capture->messages.push_back(text);
            else if (g_capture && g_capture->m_previous)
                g_capture->m_previous(type, context, text);
        });
}

LogCapture::~LogCapture() {
    // The old handler goes back before the pointer is cleared.
    qInstallMessageHandler(m_previous);
    g_capture = nullptr;
}

}  // namespace testing_support

#include "tests/app/x_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

#include "tests/support/harness.h"

namespace testing_support {

std::string WindowManagerName() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    std::string name;
    if (!xcb_connection_has_error(c)) {
        auto atom = [c](const char* n) {
            xcb_intern_atom_reply_t* r =
                xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(strlen(n)), n), nullptr);
            const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
            free(r);
            return a;
        };
        const xcb_atom_t checkAtom = atom("_NET_SUPPORTING_WM_CHECK"),
                         nameAtom = atom("_NET_WM_NAME");
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        if (checkAtom != XCB_ATOM_NONE) {
            xcb_get_property_reply_t* p = xcb_get_property_reply(
                c, xcb_get_property(c, 0, root, checkAtom, XCB_ATOM_WINDOW, 0, 1), nullptr);
            // The property outlives a window manager that was killed: its window must live too.
            if (p && xcb_get_property_value_length(p) >= int(sizeof(xcb_window_t))) {
                const xcb_window_t check = *static_cast<xcb_window_t*>(xcb_get_property_value(p));
                xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
                    c, xcb_get_window_attributes(c, check), nullptr);
                if (a) {
                    xcb_get_property_reply_t* n = xcb_get_property_reply(
                        c,
                        xcb_get_property(c, 0, check, nameAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                        nullptr);
                    name = n ? std::string(static_cast<const char*>(xcb_get_property_value(n)),
                                           size_t(xcb_get_property_value_length(n)))
                             : std::string();
                    if (name.empty()) name = "(unnamed)";
                    free(n);
                }
                free(a);
            }
            free(p);
        }
    }
    xcb_disconnect(c);
    return name;
}

bool WindowManagerRuns() {
    return !WindowManagerName().empty();
}

namespace {

// Whether the window manager frames a window mapped now: the one just started has set its
// properties some time before it takes map requests, and a window mapped meanwhile is never
// shown. A probe is mapped again until one is framed.
bool FramesANewWindow() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    bool framed = false;
    if (!xcb_connection_has_error(c)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        for (int tries = 0; tries < 20 && !framed; ++tries) {
            const xcb_window_t probe = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
            xcb_map_window(c, probe);
            xcb_flush(c);
            framed = QTest::qWaitFor(
                [&] {
                    xcb_query_tree_reply_t* tree =
                        xcb_query_tree_reply(c, xcb_query_tree(c, probe), nullptr);
                    const bool reparented = tree && tree->parent != screen->root;
                    free(tree);
                    return reparented;
                },
                500);
            xcb_destroy_window(c, probe);
            xcb_flush(c);
        }
    }
    xcb_disconnect(c);
    return framed;
}

// The work area the window manager publishes for the first desktop; empty while it publishes none.
QRect PublishedWorkArea() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    QRect area;
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 1, uint16_t(strlen("_NET_WORKAREA")), "_NET_WORKAREA"), nullptr);
        xcb_get_property_reply_t* p =
            atom
                ? xcb_get_property_reply(
                      c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr)
                : nullptr;
        if (p && xcb_get_property_value_length(p) == 16) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(p));
            area = QRect(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
        }
        free(p);
        free(atom);
    }
    xcb_disconnect(c);
    return area;
}

}  // namespace

void StartWindowManager(const std::string& command) {
    // One at a time: a window manager started again in the same run may not yet frame the first
    // window it is shown, which the probe below waits for.
    static QProcess* wm = nullptr;
    static std::string running;
    static QTemporaryDir* home = nullptr;
    if (QGuiApplication::platformName() != "xcb" || running == command) return;
    if (!wm && WindowManagerRuns()) return;
    if (QStandardPaths::findExecutable(QString::fromStdString(command)).isEmpty()) return;
    if (wm) {
        wm->terminate();
        wm->waitForFinished(5000);
        static_cast<void>(QTest::qWaitFor([] { return !WindowManagerRuns(); }, 5000));
    } else {
        qAddPostRoutine([] {
            wm->terminate();
            wm->waitForFinished(5000);
            delete wm;
            wm = nullptr;
            delete home;
        });
        wm = new QProcess;
    }
    running = command;
    QStringList args;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (command == "openbox") args << "--sm-disable";
    if (command == "fluxbox") {
        // Its settings in a new folder of its own (what one run left there, the next one would
        // take up). It sets the wallpaper through fbsetbg, which without a program to set one
        // puts up a message window that outlives it: a stand-in that does nothing.
        delete home;
        home = new QTemporaryDir;
        QDir(home->path()).mkpath("bin");
        static_cast<void>(WriteScript(home->filePath("bin"), "fbsetbg", "exit 0"));
        environment.insert("PATH", home->filePath("bin") + ":" + environment.value("PATH"));
        environment.insert("HOME", home->path());
        // The title bar's maximise button runs its Maximize command, which F12 runs too here, for
        // the tests to reach (finding the button would depend on the theme).
        QDir(home->path()).mkpath(".fluxbox");
        QFile keys(home->filePath(".fluxbox/keys"));
        if (keys.open(QIODevice::WriteOnly)) keys.write("F12 :Maximize\n");
    }
    wm->setProcessEnvironment(environment);
    wm->start(QString::fromStdString(command), args);
    if (!QTest::qWaitFor(WindowManagerRuns, 10000) || !FramesANewWindow()) return;
    // The work area leaves out what the window manager keeps for itself (fluxbox's toolbar), and
    // Qt learns of it some time after the window manager has published it.
    static_cast<void>(QTest::qWaitFor(
        [] {
            const QRect published = PublishedWorkArea();
            return !published.isEmpty() &&
                   QGuiApplication::primaryScreen()->availableGeometry() == published;
        },
        10000));
}

QRect FrameOnScreen(uint32_t window) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    QRect r;
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 1, uint16_t(strlen("_NET_FRAME_EXTENTS")), "_NET_FRAME_EXTENTS"),
            nullptr);
        xcb_get_property_reply_t* extents =
            atom ? xcb_get_property_reply(
                       c, xcb_get_property(c, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 4),
                       nullptr)
                 : nullptr;
        xcb_get_geometry_reply_t* g =
            xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
        if (g && t && extents && xcb_get_property_value_length(extents) == 16) {
            const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(extents));
            r = QRect(t->dst_x - int(e[0]), t->dst_y - int(e[2]), g->width + int(e[0] + e[1]),
                      g->height + int(e[2] + e[3]));
        }
        free(t);
        free(g);
        free(extents);
        free(atom);
    }
    xcb_disconnect(c);
    return r;
}

QRect WindowOnScreen(uint32_t window) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    QRect r;
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_get_geometry_reply_t* g =
            xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
        if (g && t) r = QRect(t->dst_x, t->dst_y, g->width, g->height);
        free(t);
        free(g);
    }
    xcb_disconnect(c);
    return r;
}

std::string WhyNoRealScreen(bool& mustRun) {
    mustRun = false;
    if (QGuiApplication::platformName() != "xcb")
        return "needs a real X server (QT_QPA_PLATFORM=xcb)";
    if (WindowManagerRuns()) return {};
    mustRun = std::getenv("CI") != nullptr;
    return mustRun ? "no window manager runs and openbox could not start"
                   : "no window manager (install openbox)";
}

std::string WhyNoWindowManager(const std::string& command, bool& mustRun) {
    StartWindowManager(command);
    if (std::string why = WhyNoRealScreen(mustRun); !why.empty()) return why;
    if (QString::fromStdString(WindowManagerName()).toLower() == QString::fromStdString(command))
        return {};
    mustRun = std::getenv("CI") != nullptr;
    return command + " could not take the place of " + WindowManagerName();
}

}  // namespace testing_support

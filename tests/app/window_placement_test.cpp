// The main window on a real X server with a window manager: its frame, title bar included, lies on
// the screen, the rectangle it closes with is where the next start opens it, and the dialogs of
// Qt's own stand over it. Each test runs under openbox and under fluxbox, which answer a maximise
// in other orders. Offscreen there is no frame to place, so the tests skip there; under CI they run
// in the X server step.

#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "RES/commands.h"
#include "RES/dialogs/launch_settings.h"
#include "RES/dialogs/print_selection.h"
#include "app/main_frame.h"
#include "app/varnel_app.h"
#include "app/varnel_doc.h"
#include "experiment/html_doc_view.h"
#include "experiment/launch_settings_dialog.h"
#include "logger/dorvik.h"
#include "logger/settings.h"
#include "platform/msg/message_loop.h"
#include "platform/msg/standard_ids.h"
#include "tests/app/failing_allocation.h"
#include "tests/app/x_session.h"
#include "tests/support/core/logger_link.h"
#include "tests/support/core/sim_port.h"
#include "tests/support/harness.h"
#include "tests/support/user_commands.h"
#include "tools/dorvik-sim/basic_model.h"
#include "tools/dorvik-sim/qk_model.h"

void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << ", " << r.y() << " " << r.width() << " x " << r.height();
}

namespace {

QRect ToQRect(const CRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// Sends the window manager a request about `w` as a pager or a title bar's button does: a
// client message to the root window, which the window manager alone answers. `fill` gives the
// message's type and data, with atoms looked up on the same connection.
void AskWindowManager(
    QWidget* w, const std::function<void(xcb_connection_t*, xcb_client_message_event_t&)>& fill) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = xcb_window_t(w->winId());
    fill(c, e);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    // A round trip first: the server drops what a connection closed without one had not yet read.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

// Maximises or restores the window as its title bar's button does, along both sides or from top
// to bottom only.
void AskWindowManager(QWidget* w, bool maximise, int sides = 2) {
    AskWindowManager(w, [&](xcb_connection_t* c, xcb_client_message_event_t& e) {
        e.type = Atom(c, "_NET_WM_STATE");
        e.data.data32[0] = maximise ? 1 : 0;  // add or remove
        e.data.data32[1] = Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT");
        e.data.data32[2] =
            sides == 2 ? Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ") : xcb_atom_t(XCB_ATOM_NONE);
        e.data.data32[3] = 1;  // from an application, as a button's or a pager's
    });
}

// Holds back the X server's word that a window's state changed, and hands it to the program again
// through the server a while later: the program then sees the window manager's new size for the
// window before it learns of the state, as it does when fluxbox answers a maximise (in which
// order the events reach the program otherwise varies from run to run).
class StateAfterSize : public QAbstractNativeEventFilter {
public:
    explicit StateAfterSize(QWidget* w)
        : m_connection(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection()),
          m_window(xcb_window_t(w->winId())),
          m_states{Atom(m_connection, "_NET_WM_STATE"), Atom(m_connection, "WM_STATE")} {
        qApp->installNativeEventFilter(this);
    }
    ~StateAfterSize() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* e = static_cast<xcb_generic_event_t*>(message);
        // A sent event (the high bit) is one handed back here.
        if (e->response_type != XCB_PROPERTY_NOTIFY) return false;
        const auto held = *reinterpret_cast<xcb_property_notify_event_t*>(e);
        if (held.window != m_window ||
            std::find(m_states.begin(), m_states.end(), held.atom) == m_states.end())
            return false;
        QTimer::singleShot(300, qApp, [c = m_connection, held] {
            xcb_send_event(c, 0, held.window, XCB_EVENT_MASK_PROPERTY_CHANGE,
                           reinterpret_cast<const char*>(&held));
            xcb_flush(c);
        });
        return true;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window;
    // Qt reads the state again when either changes.
    std::array<xcb_atom_t, 2> m_states;
};

// Runs fluxbox's own Maximize command on the window that has the keyboard, as its title bar's
// button does: in one step, where a request to the root maximises or restores one side at a time.
// The session binds F12 to it.
void PressMaximiseKey() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
    ASSERT_NE(map, nullptr);
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    const int n = xcb_get_keyboard_mapping_keysyms_length(map);
    constexpr xcb_keysym_t kF12 = 0xffc9;
    xcb_keycode_t code = 0;
    for (int i = 0; i < n && !code; ++i)
        if (syms[i] == kF12)
            code = xcb_keycode_t(setup->min_keycode + i / map->keysyms_per_keycode);
    free(map);
    ASSERT_NE(code, 0);
    xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

// Whether the window manager says it holds the window maximised: Qt says so as soon as the
// program asks, and a request to restore it before the window manager has maximised it is lost.
// How many sides the window manager says it holds the window maximised along.
int SidesMaximised(QWidget* w) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    int sides = 0;
    if (!xcb_connection_has_error(c)) {
        const xcb_atom_t vert = Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT"),
                         horz = Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
        xcb_get_property_reply_t* p =
            xcb_get_property_reply(c,
                                   xcb_get_property(c, 0, xcb_window_t(w->winId()),
                                                    Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32),
                                   nullptr);
        if (p) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(p));
            for (int i = 0; i < xcb_get_property_value_length(p) / 4; ++i)
                sides += atoms[i] == vert || atoms[i] == horz;
            free(p);
        }
    }
    xcb_disconnect(c);
    return sides;
}

// Where a window stands with its frame, as the X server has it (Qt may not know the frame).
QRect Frame(const QWidget* w) {
    return testing_support::FrameOnScreen(uint32_t(w->winId()));
}

// Whether the program has seen the window where the X server has it: the server may be ahead of
// the events the program has read.
bool SeenAsItIs(const QWidget* w) {
    return w->geometry() == testing_support::WindowOnScreen(uint32_t(w->winId()));
}

bool MaximisedByWindowManager(QWidget* w) {
    return SidesMaximised(w) == 2 && !Frame(w).isEmpty() && SeenAsItIs(w);
}

// The frame once it has stood still a while: the window manager has done with it.
QRect Settled(const QWidget* w) {
    QRect last = Frame(w);
    for (int still = 0, tries = 0; still < 5 && tries < 100; ++tries) {
        QTest::qWait(100);
        const QRect now = Frame(w);
        still = now == last ? still + 1 : 0;
        last = now;
    }
    return last;
}

// What a user's drag of the title bar asks the window manager for: the frame's corner to `at`,
// and of its edges, the window's inside to `size`.
void DragTo(QWidget* w, const QPoint& at, QSize size = {}) {
    // The size it has goes with a move: fluxbox takes the frame's for the window's otherwise.
    if (size.isEmpty()) size = w->size();
    AskWindowManager(w, [&](xcb_connection_t* c, xcb_client_message_event_t& e) {
        e.type = Atom(c, "_NET_MOVERESIZE_WINDOW");
        // North-west gravity (the position is the frame's), from a pager.
        e.data.data32[0] = 1u | (0xfu << 8) | (2u << 12);
        e.data.data32[1] = uint32_t(at.x());
        e.data.data32[2] = uint32_t(at.y());
        e.data.data32[3] = uint32_t(size.width());
        e.data.data32[4] = uint32_t(size.height());
    });
}

// The real print and page set-up dialogs, each handed to the script as the dialog of Qt's own it
// is.
class RealPrintDialogs : public testing_support::ModalScript {
public:
    int RunPrintDialog(CPrintDialog& d) override { return ModalHost::RunPrintDialog(d); }
    int RunPageSetupDialog() override { return ModalHost::RunPageSetupDialog(); }
};

class WindowPlacement : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        REQUIRE_WINDOW_MANAGER(GetParam());
        area = QGuiApplication::primaryScreen()->availableGeometry();
        // The settings file lies in the program's data folder, which its start names.
        QCoreApplication::setOrganizationName("Mercant Systems");
    }

    void SaveRect(const QRect& r) {
        CSettings s;
        s.m_mainWindowRect = CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
        ASSERT_TRUE(s.Save());
    }
    static QWidget* Main(CVarnelApp& app) { return app.GetMainFrame()->GetWidget(); }
    // The frame once the window manager has framed the window, it stands where `want` says,
    // and the program has seen it there.
    static QRect FrameOnceAt(CVarnelApp& app, const QRect& want) {
        QWidget* w = Main(app);
        const bool placed =
            QTest::qWaitFor([&] { return Frame(w) == want && SeenAsItIs(w); }, 5000);
        return placed ? want : Frame(w);
    }

    // A start that brings the window back where `at` says, not maximised; closed at once.
    static void StartsRestoredAt(const QRect& at) {
        CVarnelApp app;
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(FrameOnceAt(app, at), at);
        EXPECT_FALSE(Main(app)->isMaximized());
        app.GetMainFrame()->SendMessage(WM_CLOSE);
        app.ExitInstance();
    }

    testing_support::TempEnvironment env;
    testing_support::NoComPorts noPorts;
    testing_support::ScopedVirtualClock clock;
    RealPrintDialogs modals;
    QRect area;
};

TEST_P(WindowPlacement, TheFrameTitleBarIncludedOpensOnTheScreen) {
    const int w = area.width() * 3 / 4, h = area.height() * 3 / 4;
    struct Row {
        const char* name;
        QRect saved, want;
    };
    const Row rows[] = {
        {"fits", QRect(area.left() + 40, area.top() + 30, w, h),
         QRect(area.left() + 40, area.top() + 30, w, h)},
        {"above and left of the screen", QRect(area.left() - 200, area.top() - 100, w, h),
         QRect(area.left(), area.top(), w, h)},
        {"past the bottom right", QRect(area.right() - 100, area.bottom() - 50, w, h),
         QRect(area.right() + 1 - w, area.bottom() + 1 - h, w, h)},
        {"larger than the screen",
         QRect(area.left() - 50, area.top() - 50, area.width() * 2, area.height() * 2), area},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SaveRect(r.saved);
        CVarnelApp app;
        ASSERT_TRUE(app.InitInstance());
        const QRect frame = FrameOnceAt(app, r.want);
        EXPECT_NE(frame.size(), Main(app)->size()) << "the window manager framed the window";
        EXPECT_EQ(frame, r.want);
        EXPECT_TRUE(area.contains(frame)) << "the title bar lies on the screen";
        app.ExitInstance();
    }
}

TEST_P(WindowPlacement, TheRectangleAWindowClosesWithComesBackAtTheNextStart) {
    // Maximised and restored by the program, and by the title bar's button: a request to the
    // window manager, which may size the window before it says what state it is in. A click may
    // come a while after the move, or at once.
    // A window as tall as the work area is moved by its title bar, as a user drags it: a
    // maximise soon after keeps that place too, though it is as tall as the window manager's.
    const struct {
        const char* name;
        bool byTitleBar;
        int msAfterMove;
        bool fullHeight;
    } ways[] = {{"by the title bar", true, 500, false},
                {"by the title bar 100 ms after the move", true, 100, false},
                {"as tall as the work area, by the title bar 100 ms after a drag", true, 100, true},
                {"by the program", false, 0, false}};
    for (int i = 0; i < int(std::size(ways)); ++i) {
        SCOPED_TRACE(ways[i].name);
        // A place of its own for each way, so that the one before cannot pass for it.
        auto movedFor = [&](int k) {
            return ways[k].fullHeight
                       ? QRect(area.left() + 50 + 40 * k, area.top(),
                               std::min(area.width() - 160 - 40 * k, 560), area.height())
                       : QRect(area.left() + 50 + 40 * k, area.top() + 40 + 30 * k,
                               std::min(area.width() - 60 - 40 * k, 560),
                               std::min(area.height() - 50 - 30 * k, 400));
        };
        const QRect moved = movedFor(i);
        const bool byKey = std::string(GetParam()) == "fluxbox";
        // The key goes to the window that has the keyboard.
        auto takeKeyboard = [](QWidget* w) {
            w->activateWindow();
            return QTest::qWaitFor([&] { return w->isActiveWindow(); }, 3000);
        };
        auto maximise = [&](QWidget* w, bool on) {
            if (!ways[i].byTitleBar) {
                on ? w->showMaximized() : w->showNormal();
                return;
            }
            // Asked again when unanswered: the window may have been made again (Qt does so when
            // a child draws through the GPU) between the request and its answer.
            for (int tries = 0; tries < 3; ++tries) {
                if (byKey) {
                    ASSERT_TRUE(takeKeyboard(w));
                }
                QTest::qWait(on && tries == 0 ? ways[i].msAfterMove : 500);
                std::optional<StateAfterSize> late;
                if (on) late.emplace(w);
                if (byKey) {
                    PressMaximiseKey();
                } else {
                    AskWindowManager(w, on);
                }
                if (QTest::qWaitFor([&] { return MaximisedByWindowManager(w) == on; }, 3000)) break;
            }
        };
        {
            CVarnelApp app;
            ASSERT_TRUE(app.InitInstance());
            QWidget* w = Main(app);
            if (i == 0) {
                const QRect first(area.topLeft(), QSize(800, 600).boundedTo(area.size()));
                ASSERT_EQ(FrameOnceAt(app, first), first) << "where a first start opens it";
            } else {
                const QRect before = movedFor(i - 1);
                ASSERT_EQ(FrameOnceAt(app, before), before) << "where the start before closed";
            }
            // Where the user moves and sizes it; maximised, it still keeps that place.
            if (byKey) {
                ASSERT_TRUE(takeKeyboard(w));
            }
            const QSize inside = moved.size() - (Frame(w).size() - w->size());
            if (ways[i].fullHeight) {
                const QRect before = moved.translated(100, 0);
                DragTo(w, before.topLeft(), inside);
                EXPECT_EQ(FrameOnceAt(app, before), before);
                // It stands there a while before the drag.
                EXPECT_EQ(Settled(w), before);
                DragTo(w, moved.topLeft());
            } else {
                DragTo(w, moved.topLeft(), inside);
            }
            EXPECT_EQ(FrameOnceAt(app, moved), moved);
            maximise(w, true);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return w->isMaximized() && MaximisedByWindowManager(w) &&
                           Frame(w).width() >= area.width() && Frame(w).height() >= area.height();
                },
                5000));
            app.GetMainFrame()->SendMessage(WM_CLOSE);
            ASSERT_EQ(app.m_pMainWnd, nullptr);
            app.ExitInstance();
        }
        EXPECT_EQ(ToQRect(CSettings().m_mainWindowRect), moved);
        {
            // It comes back maximised, and restored it stands where it stood before.
            CVarnelApp app;
            ASSERT_TRUE(app.InitInstance());
            QWidget* w = Main(app);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return w->isMaximized() && MaximisedByWindowManager(w); }, 5000));
            maximise(w, false);
            EXPECT_EQ(FrameOnceAt(app, moved), moved);
            app.GetMainFrame()->SendMessage(WM_CLOSE);
            app.ExitInstance();
        }
        // Closed restored, it comes back restored.
        StartsRestoredAt(moved);
        EXPECT_EQ(ToQRect(CSettings().m_mainWindowRect), moved);
    }
}

TEST_P(WindowPlacement, AWindowMaximisedFromTopToBottomOnlyClosesWithItsOwnRectangle) {
    // In no state of Qt's (fluxbox's maximise button does this with the middle mouse button), but
    // the size it has then is not its own.
    const QRect moved(area.left() + 60, area.top() + 50, std::min(area.width() - 80, 520),
                      std::min(area.height() - 80, 380));
    SaveRect(moved);
    {
        CVarnelApp app;
        ASSERT_TRUE(app.InitInstance());
        QWidget* w = Main(app);
        ASSERT_EQ(FrameOnceAt(app, moved), moved);
        QTest::qWait(500);
        AskWindowManager(w, true, 1);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return SidesMaximised(w) == 1 && Frame(w).height() >= area.height(); }, 5000));
        // Long enough for the program to take the new size for its own, were it to.
        QTest::qWait(500);
        EXPECT_FALSE(w->isMaximized());
        app.GetMainFrame()->SendMessage(WM_CLOSE);
        app.ExitInstance();
    }
    EXPECT_EQ(ToQRect(CSettings().m_mainWindowRect), moved);
    StartsRestoredAt(moved);
}

TEST_P(WindowPlacement, FileAndPrintDialogsStandCentredOnTheMainWindow) {
    // An 800 x 600 window off the screen's centre: a dialog centred on the screen, or at the
    // window's corner, lies half outside it.
    const QRect main(area.left() + 20, area.top() + 20, std::min(area.width() - 40, 800),
                     std::min(area.height() - 40, 600));
    SaveRect(main);
    CVarnelApp app;
    ASSERT_TRUE(app.InitInstance());
    // No logger answers here.
    modals.ExpectMessage(CDorvik::kConnectFailedText, IDOK);
    clock.RunPending();
    ASSERT_EQ(FrameOnceAt(app, main), main);
    CMainFrame& frame = *app.GetMainFrame();
    CVarnelDoc& doc = *app.GetDocument();
    auto write = [&](const char* name, const char* text) {
        const CString path = env.File(name);
        QFile f(path.ToQString());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    };
    // What comes before the dialog: a worksheet open for its toolbar, an import for the graph
    // and the table to have something to print, the print selection's answer.
    bool opened = false;
    auto workbook = [&]() -> CFrameWnd* {
        if (!opened) {
            modals.ExpectFileDialog(write("Lesson.htm", "<html><body><p>Lesson</p></body></html>"));
            opened = testing_support::ChooseMenuCommand(frame, ID_OPEN_WORKSHEET);
        }
        return doc.GetHtmlDocView() ? doc.GetHtmlDocView()->GetParentFrame() : nullptr;
    };
    bool imported = false;
    auto printSelection = [&](UINT which) {
        if (!imported) {
            modals.ExpectFileDialog(write("forces.csv", "Time (s),Force (N)\n0,1\n1,2\n2,3\n"));
            imported = testing_support::ChooseMenuCommand(frame, ID_IMPORT_CSV);
        }
        modals.ExpectDialog(IDD_PRINT_SELECTION, [which](CDialog& d) {
            testing_support::SetChecked(d, which, true);
            testing_support::Press(d, IDC_PRINT);
        });
    };
    CFrameWnd* sheet = nullptr;
    auto menu = [&](UINT id) {
        return [&frame, id] { return testing_support::ChooseMenuCommand(frame, id); };
    };
    auto sheetButton = [&](UINT id) {
        return [&sheet, id] { return sheet && testing_support::PressToolbarButton(*sheet, id); };
    };
    const struct {
        const char* name;
        std::function<void()> before;
        std::function<bool()> use;
    } rows[] = {
        {"File > Import CSV File", nullptr, menu(ID_IMPORT_CSV)},
        {"File > Open", nullptr, menu(ID_FILE_OPEN)},
        {"File > Save As", nullptr, menu(ID_FILE_SAVE_AS)},
        {"File > Print Setup", nullptr, menu(ID_FILE_PRINT_SETUP)},
        {"File > Print, the graph", [&] { printSelection(IDC_PRINT_GRAPH); }, menu(ID_FILE_PRINT)},
        {"File > Print, the table", [&] { printSelection(IDC_PRINT_TABLE); }, menu(ID_FILE_PRINT)},
        {"the worksheet's Print worksheet",
         [&] {
             sheet = workbook();
             // Printable once the page has come.
             EXPECT_TRUE(QTest::qWaitFor(
                 [&] {
                     return sheet &&
                            testing_support::ToolbarButtonState(*sheet, ID_WORKBOOK_PRINT).enabled;
                 },
                 10000));
         },
         sheetButton(ID_WORKBOOK_PRINT)},
        {"the worksheet's Print text",
         [&] {
             sheet = workbook();
             CEdit* notes = doc.GetHtmlDocView() ? doc.GetHtmlDocView()->GetNotesEdit() : nullptr;
             ASSERT_NE(notes, nullptr);
             QTest::keyClicks(notes->GetWidget(), "notes to print");
         },
         sheetButton(ID_WORKBOOK_PRINT_TEXT)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.before) r.before();
        QRect shown;
        modals.ExpectQtDialog([&](QDialog& d) {
            // The real dialog, as the program shows it, looked at once the window manager has
            // framed it.
            QTimer::singleShot(0, &d, [&] {
                EXPECT_TRUE(
                    QTest::qWaitFor([&] { return d.isVisible() && !Frame(&d).isEmpty(); }, 5000));
                QTest::qWait(200);
                shown = Frame(&d);
                d.reject();
            });
            return modals.platform::ModalHost::RunQtDialog(d);
        });
        ASSERT_TRUE(r.use());
        EXPECT_EQ(modals.Pending(), 0u);
        ASSERT_FALSE(shown.isEmpty());
        // Frame on frame: centred by its inside alone it would stand half a title bar low.
        const QPoint off = shown.center() - main.center();
        EXPECT_LE(std::abs(off.x()), 2) << shown.x() << ", " << shown.y();
        EXPECT_LE(std::abs(off.y()), 3) << shown.x() << ", " << shown.y();
        EXPECT_TRUE(area.contains(shown));
    }

    // A message box without an owner, as the worksheet's says that no program opens a link:
    // the program's own box, not the script's.
    platform::ModalHost::Install(nullptr);
    QRect shown;
    bool seen = false;
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (seen || !box || !box->isVisible() || Frame(box).isEmpty()) return;
        seen = true;
        QTimer::singleShot(200, box, [&shown, box] {
            shown = Frame(box);
            box->close();
        });
    });
    look.start();
    AfxMessageBox("No program on this computer opens web pages.", MB_ICONEXCLAMATION | MB_OK);
    look.stop();
    platform::ModalHost::Install(&modals);
    ASSERT_FALSE(shown.isEmpty());
    const QPoint off = shown.center() - main.center();
    EXPECT_LE(std::abs(off.x()), 2) << shown.x() << ", " << shown.y();
    EXPECT_LE(std::abs(off.y()), 3) << shown.x() << ", " << shown.y();
    app.ExitInstance();
}

TEST_P(WindowPlacement, AnOpenBoxStaysCentredOnItsWindowUntilTheUserMovesIt) {
    // The window manager may place or maximise the window after a box has come up over it:
    // fluxbox maximises a window started maximised after the start's first message is up. The
    // box follows its window, whichever kind of box it is and whichever window owns it, until the
    // user moves it.
    const QRect main(area.left() + 40, area.top() + 30, std::min(area.width() - 80, 800),
                     std::min(area.height() - 60, 600));
    SaveRect(main);
    enum class Box { PortsBusy, About, Open, TimingWizard, LaunchTimingWizard, OutOfMemory };
    const struct {
        const char* name;
        Box box;
        bool maximised;
    } rows[] = {
        {"the start's word that all ports are busy, started maximised", Box::PortsBusy, true},
        {"Help > About", Box::About, false},
        {"File > Open", Box::Open, false},
        {"Analysis > Timing Wizard of a QK", Box::TimingWizard, false},
        {"Analysis > Timing Wizard of a QK, started maximised", Box::TimingWizard, true},
        {"the Timing Wizard of a worksheet's launch settings", Box::LaunchTimingWizard, false},
        {"the word that a command ran out of memory, started maximised", Box::OutOfMemory, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.box == Box::OutOfMemory && !testing_support::kAllocationsCanBeFailed) continue;
        const bool maximised = r.maximised;
        std::optional<testing_support::SimulatedComPort> held;
        if (r.box == Box::PortsBusy) {
            held.emplace(4, std::make_unique<dorvik_sim::BasicModel>());
            ASSERT_TRUE(held->line.HoldBusy(true));
        } else if (r.box == Box::TimingWizard) {
            held.emplace(4, std::make_unique<dorvik_sim::QkModel>());
        }
        CVarnelApp app;
        app.SetRegistryKey("Mercant Systems");
        ASSERT_TRUE(app.WriteProfileInt(kWindowSection, kMaximizedEntry, maximised ? 1 : 0));
        ASSERT_TRUE(app.InitInstance());
        QWidget* w = Main(app);
        CMainFrame& frame = *app.GetMainFrame();
        if (r.box == Box::TimingWizard) {
            ASSERT_TRUE(testing_support::RunUntil(
                clock,
                [&] {
                    return frame.GetMessageText() == "Dorvik QK was detected" &&
                           app.GetDocument()->GetLogger()->IsCommandQueueEmpty();
                },
                std::chrono::seconds(60)));
        } else if (r.box != Box::PortsBusy) {
            // No logger answers here.
            modals.ExpectMessage(CDorvik::kConnectFailedText, IDOK);
            clock.RunPending();
        }
        auto windowManagerHolds = [&](bool on) {
            return QTest::qWaitFor([&] { return SidesMaximised(w) == (on ? 2 : 0); }, 5000) &&
                   !Settled(w).isEmpty();
        };
        // The others come over the window as it stands, framed and still.
        if (r.box != Box::PortsBusy) {
            if (maximised) {
                ASSERT_TRUE(windowManagerHolds(true));
            } else {
                ASSERT_EQ(FrameOnceAt(app, main), main);
            }
        }
        if (r.box == Box::LaunchTimingWizard) {
            const CString lesson =
                env.Write("Lesson.htm", "<html><body><p>Lesson</p></body></html>");
            modals.ExpectFileDialog(lesson);
            ASSERT_TRUE(testing_support::ChooseMenuCommand(frame, ID_OPEN_WORKSHEET));
        }

        // The window a box stands over: its owner's.
        auto ownerOf = [&](const QWidget* box) {
            return box->parentWidget() ? box->parentWidget()->window() : w;
        };
        // The program's own box, not the script's, looked at while it is up.
        auto say = [&](const QWidget* box) {
            const QRect b = Frame(box), m = Frame(ownerOf(box));
            return QString("box %1, %2 %3 x %4 over %5, %6 %7 x %8")
                .arg(b.x())
                .arg(b.y())
                .arg(b.width())
                .arg(b.height())
                .arg(m.x())
                .arg(m.y())
                .arg(m.width())
                .arg(m.height())
                .toStdString();
        };
        auto centred = [&](const QWidget* box) {
            const QRect b = Frame(box), m = Frame(ownerOf(box));
            const QPoint off = b.center() - m.center();
            // Frame on frame: centred by its inside alone it would stand half a title bar low.
            return !b.isEmpty() && !m.isEmpty() && std::abs(off.x()) <= 2 && std::abs(off.y()) <= 3;
        };
        auto lookAt = [&](QWidget* box) {
            // As the window manager leaves the window under the box as it comes up.
            EXPECT_TRUE(windowManagerHolds(maximised));
            EXPECT_TRUE(QTest::qWaitFor([&] { return centred(box); }, 5000)) << say(box);
            // A late answer of the window manager's to a request of the box's own leaves the
            // frame where the box itself was asked to be, a title bar high: it is placed again.
            const QRect centre = Frame(box),
                        inside = testing_support::WindowOnScreen(uint32_t(box->winId()));
            DragTo(box, centre.topLeft() - (inside.topLeft() - centre.topLeft()));
            EXPECT_TRUE(QTest::qWaitFor([&] { return Frame(box) != centre; }, 5000)) << say(box);
            EXPECT_TRUE(QTest::qWaitFor([&] { return centred(box); }, 5000)) << say(box);
            // The window manager maximises or restores it under the box.
            AskWindowManager(w, !maximised);
            EXPECT_TRUE(windowManagerHolds(!maximised));
            EXPECT_TRUE(QTest::qWaitFor([&] { return centred(box); }, 5000)) << say(box);
            // Once the user has moved the box, it stays where the user put it.
            const QRect before = Settled(box);
            const QPoint put =
                before.topLeft() + QPoint(before.left() > area.center().x() ? -80 : 80, 40);
            DragTo(box, put);
            EXPECT_TRUE(QTest::qWaitFor([&] { return Frame(box).topLeft() == put; }, 5000))
                << say(box);
            const QRect moved = Settled(box);
            AskWindowManager(w, maximised);
            EXPECT_TRUE(windowManagerHolds(maximised));
            EXPECT_EQ(Settled(box), moved) << say(box);
        };
        platform::ModalHost::Install(nullptr);
        bool seen = false;
        QPointer<QWidget> passed;
        QTimer look;
        look.setInterval(50);
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (seen || !box || box == passed || !box->isVisible()) return;
            if (auto* launch = dynamic_cast<CLaunchSettingsDialog*>(CWnd::FromWidget(box))) {
                // The box the wizard comes from: its button brings the wizard over it.
                passed = box;
                QTimer::singleShot(0, box, [launch] {
                    testing_support::Press(*launch, IDC_LAUNCH_TIMING);
                    testing_support::Press(*launch, IDC_LAUNCH_TIMING_WIZARD);
                    testing_support::Press(*launch, IDCANCEL);
                });
                return;
            }
            seen = true;
            look.stop();
            QTimer::singleShot(0, box, [&, box] {
                lookAt(box);
                box->close();
            });
        });
        look.start();
        testing_support::FailingAllocation hook;
        switch (r.box) {
            case Box::PortsBusy:
                clock.RunPending();
                break;
            case Box::About:
                EXPECT_TRUE(testing_support::ChooseMenuCommand(frame, ID_APP_ABOUT));
                break;
            case Box::Open:
                EXPECT_TRUE(testing_support::ChooseMenuCommand(frame, ID_FILE_OPEN));
                break;
            case Box::TimingWizard:
                EXPECT_TRUE(testing_support::ChooseMenuCommand(frame, ID_TIMING_WIZARD));
                break;
            case Box::LaunchTimingWizard:
                EXPECT_TRUE(testing_support::ChooseMenuCommand(frame, ID_LAUNCH_SETTINGS_QK));
                break;
            case Box::OutOfMemory:
                // The command's first allocation fails; the program says it ends.
                platform::MessageLoop::Current().Post([&hook] {
                    platform::MessageLoop::Current().Post([&hook] { hook.Disarm(); });
                    hook.Arm(0);
                });
                testing_support::ChooseMenuCommand(frame, ID_FILE_SAVE);
                EXPECT_TRUE(hook.Failed());
                break;
        }
        look.stop();
        platform::ModalHost::Install(&modals);
        EXPECT_TRUE(seen) << "the box came up";
        app.ExitInstance();
    }
}

INSTANTIATE_TEST_SUITE_P(, WindowPlacement, ::testing::Values("openbox", "fluxbox"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace

// Keys typed through a real X server under openbox in the instant a modal box comes up, before
// the window manager gives the box the keyboard: none is lost and they keep their order. The
// keys come from another client by XTest, a few milliseconds apart, while the program runs its
// own modal loops. Offscreen they skip; under CI they run in the X server step.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "RES/commands.h"
#include "controls/in_place_edit.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modal_host.h"
#include "tests/app/x_session.h"
#include "tests/support/program.h"
#include "tests/support/user_commands.h"

namespace {

// Keys come this far apart, quicker than any typist.
constexpr std::chrono::milliseconds kGap(5);

// A keyboard of another X client: what it types reaches the program as a user's keys do.
class XTestKeyboard {
public:
    XTestKeyboard() : m_c(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_c)) return;
        const xcb_setup_t* setup = xcb_get_setup(m_c);
        m_first = setup->min_keycode;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            m_c,
            xcb_get_keyboard_mapping(m_c, m_first,
                                     uint8_t(setup->max_keycode - setup->min_keycode + 1)),
            nullptr);
        if (!map) return;
        m_perCode = map->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        m_syms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(map));
        free(map);
    }
    ~XTestKeyboard() {
        Wait();
        xcb_disconnect(m_c);
    }
    XTestKeyboard(const XTestKeyboard&) = delete;
    XTestKeyboard& operator=(const XTestKeyboard&) = delete;

    // Types `keys` on a thread of its own, one key every `gap`: printable characters, "\r" for
    // Enter, "\t", "\x1b" for Escape, and "^" before a key held with Ctrl. False when a key is
    // not on the keyboard.
    bool Type(const std::string& keys, std::chrono::milliseconds gap) {
        struct Stroke {
            xcb_keycode_t code;
            bool shift, ctrl;
        };
        std::vector<Stroke> strokes;
        bool ctrl = false;
        for (const char k : keys) {
            if (k == '^') {
                ctrl = true;
                continue;
            }
            const xcb_keysym_t sym = k == '\r'     ? 0xff0d
                                     : k == '\t'   ? 0xff09
                                     : k == '\x1b' ? 0xff1b
                                                   : xcb_keysym_t(uint8_t(k));
            Stroke s{0, false, ctrl};
            if (!Find(sym, s.code, s.shift)) return false;
            strokes.push_back(s);
            ctrl = false;
        }
        bool shiftIgnored = false, ctrlIgnored = false;
        xcb_keycode_t shift = 0, control = 0;
        if (!Find(0xffe1, shift, shiftIgnored) || !Find(0xffe3, control, ctrlIgnored)) return false;
        Wait();
        m_done = false;
        m_typist = std::thread([this, strokes, gap, shift, control] {
            for (const Stroke& s : strokes) {
                if (s.ctrl) Key(XCB_KEY_PRESS, control);
                if (s.shift) Key(XCB_KEY_PRESS, shift);
                Key(XCB_KEY_PRESS, s.code);
                Key(XCB_KEY_RELEASE, s.code);
                if (s.shift) Key(XCB_KEY_RELEASE, shift);
                if (s.ctrl) Key(XCB_KEY_RELEASE, control);
                xcb_flush(m_c);
                std::this_thread::sleep_for(gap);
            }
            m_done = true;
        });
        return true;
    }
    bool Done() const { return m_done; }
    // The window that has the X server's keyboard focus.
    xcb_window_t Focus() const {
        xcb_get_input_focus_reply_t* r =
            xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
        const xcb_window_t w = r ? r->focus : xcb_window_t(XCB_NONE);
        free(r);
        return w;
    }
    // Until the typing is done.
    void Wait() {
        if (m_typist.joinable()) m_typist.join();
    }

private:
    bool Find(xcb_keysym_t sym, xcb_keycode_t& code, bool& shift) const {
        if (m_perCode == 0) return false;
        for (size_t i = 0; i < m_syms.size(); ++i)
            if (m_syms[i] == sym && i % m_perCode < 2) {
                code = xcb_keycode_t(m_first + i / m_perCode);
                shift = i % m_perCode == 1;
                return true;
            }
        return false;
    }
    void Key(uint8_t type, xcb_keycode_t code) {
        xcb_test_fake_input(m_c, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    xcb_connection_t* m_c;
    xcb_keycode_t m_first = 0;
    unsigned m_perCode = 0;
    std::vector<xcb_keysym_t> m_syms;
    std::thread m_typist;
    std::atomic<bool> m_done{true};
};

// While it lives, boxes run modally as in the program, not through the test's script, and the
// keys of `atShow` are typed as the first box shows, before the window manager can give it the
// keyboard. A box still up seconds after the typing is passed to `stillUp`, which answers it;
// without one, its answer was lost: the test fails and the box is closed.
class ProgramModalLoop : public QObject {
public:
    ProgramModalLoop(XTestKeyboard& keyboard, std::string atShow,
                     std::function<void(QWidget*)> stillUp = nullptr)
        : m_script(&platform::ModalHost::Current()),
          m_keyboard(keyboard),
          m_atShow(std::move(atShow)),
          m_stillUp(std::move(stillUp)) {
        platform::ModalHost::Install(nullptr);
        qApp->installEventFilter(this);
        m_watch.setInterval(100);
        QObject::connect(&m_watch, &QTimer::timeout, [this] { Watch(); });
        m_watch.start();
    }
    ~ProgramModalLoop() override {
        qApp->removeEventFilter(this);
        platform::ModalHost::Install(m_script);
    }
    ProgramModalLoop(const ProgramModalLoop&) = delete;
    ProgramModalLoop& operator=(const ProgramModalLoop&) = delete;

    int Shown() const { return m_shown; }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::Show && target->isWidgetType()) {
            auto* w = static_cast<QWidget*>(target);
            if (w->isWindow() && w->isModal() && ++m_shown == 1 && !m_atShow.empty()) {
                EXPECT_TRUE(m_keyboard.Type(m_atShow, kGap));
            }
        }
        return false;
    }

private:
    void Watch() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !m_keyboard.Done()) {
            m_upSince.invalidate();
            return;
        }
        if (!m_upSince.isValid()) m_upSince.start();
        if (!m_upSince.hasExpired(m_stillUp ? 3000 : 10000)) return;
        m_upSince.invalidate();
        if (m_stillUp) {
            m_stillUp(w);
            return;
        }
        ADD_FAILURE() << "a box is still up: " << w->windowTitle().toStdString() << " ("
                      << w->metaObject()->className() << ")";
        if (auto* d = dynamic_cast<CDialog*>(CWnd::FromWidget(w)))
            d->EndDialog(IDCANCEL);
        else if (auto* q = qobject_cast<QDialog*>(w))
            q->reject();
    }

    platform::ModalHost* m_script;
    XTestKeyboard& m_keyboard;
    std::string m_atShow;
    std::function<void(QWidget*)> m_stillUp;
    int m_shown = 0;
    QTimer m_watch;
    QElapsedTimer m_upSince;
};

class TypedAtModals : public testing_support::ProgramTest {
protected:
    static void SetUpTestSuite() { testing_support::StartWindowManager(); }

    void SetUp() override {
        REQUIRE_REAL_SCREEN();
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        // Eight X servers starting their programs at once can hold the exposure for seconds.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                const QWindow* shown = frame->GetWidget()->windowHandle();
                return shown && shown->isExposed();
            },
            20000));
        experiment = doc->AddDataGroup("Exp. 1");
    }
    void TearDown() override {
        if (frame) ProgramTest::TearDown();
    }

    // The main window has the keyboard, as after a user's click on it.
    void ActivateMainWindow() {
        frame->GetWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->GetWidget(), 10000));
        // The server's focus too, which follows the window manager's word to the program.
        const auto id = xcb_window_t(frame->GetWidget()->winId());
        ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard.Focus() == id; }, 10000));
    }

    // Recorded samples 0, 1, ... of values 10, 11, ...
    CDataTreeBrench* AddRecorded(const char* name) {
        auto x = std::make_shared<CDataArray>(30);
        std::iota(x->begin(), x->end(), 0.0);
        auto y = std::make_shared<CDataArray>(30);
        std::iota(y->begin(), y->end(), 10.0);
        return doc->AddDataBranch(experiment, std::move(x), std::move(y), name, 41, "cm",
                                  CPreciseDateTime(2024, 5, 6, 7, 8, 9), 1, -1, 0, "", 255,
                                  9999999.0, -9999999.0);
    }

    bool Until(const std::function<bool()>& done, int ms = 20000) {
        return QTest::qWaitFor(
            [&] {
                clock.RunPending();
                return done();
            },
            ms);
    }

    XTestKeyboard keyboard;
    CDataTreeBrench* experiment = nullptr;
};

// Each recorded data set asks once, so each column is a try of the instant the question comes
// up: the first digit brings it up and the rest is typed as it shows, or the whole entry comes
// at once and the question shows somewhere in it.
TEST_F(TypedAtModals, ANumberTypedFastOnRecordedDataIsStoredWhole) {
    const struct {
        const char* name;
        const char* typed;   // from the start
        const char* atShow;  // from the moment the question shows
    } entries[] = {{"Level", "1", "23\r"},
                   {"Depth", "7", "89\r"},
                   {"Flow", "123\r", ""},
                   {"Speed", "789\r", ""}};
    for (const auto& e : entries)
        graph->ShowDataSet(AddRecorded(e.name));
    if (!table->GetParentFrame()->GetWidget()->isVisible()) {
        ASSERT_TRUE(testing_support::ChooseMenuCommand(*frame, ID_VIEW_TABLE));
    }
    table->FillGrid(0);
    CGridCtrl& grid = *table->GetGrid();

    int column = 2;
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        const std::string number = std::string(e.typed) + e.atShow;
        const double value = std::atof(number.c_str());
        const CDataTreeBrench* set = table->ColumnDataSet(column - 2);
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->m_name, e.name);
        ASSERT_NO_FATAL_FAILURE(ActivateMainWindow());
        CRect r;
        ASSERT_TRUE(grid.GetCellRect(4, column, &r));
        QTest::mouseClick(grid.GetWidget(), Qt::LeftButton, {},
                          QPoint(r.CenterPoint().x, r.CenterPoint().y));
        ASSERT_EQ(QApplication::focusWidget(), grid.GetWidget());

        // An entry that came whole before the question showed waits for its answer, as a user
        // clicks Yes; typed on as it shows, the Enter answers it.
        const auto clickYes = [](QWidget* box) {
            if (auto* d = dynamic_cast<CDialog*>(CWnd::FromWidget(box)))
                testing_support::Press(*d, IDYES);
        };
        ProgramModalLoop loop(keyboard, e.atShow,
                              *e.atShow ? std::function<void(QWidget*)>() : clickYes);
        ASSERT_TRUE(keyboard.Type(e.typed, kGap));
        const auto stored = [&] { return (*set->m_y)[2] == value; };
        const auto editing = [&] {
            const CInPlaceEdit* edit = grid.GetInPlaceEdit();
            return edit && !edit->IsEnded() &&
                   edit->GetWindowText().ToQString().toDouble() == value;
        };
        const bool done = Until([&] {
            return keyboard.Done() && !QApplication::activeModalWidget() && (stored() || editing());
        });
        EXPECT_TRUE(done) << "sample 2 holds " << (*set->m_y)[2];
        // An Enter that the question took as its answer, typed after digits that reached the
        // table before it showed, leaves the whole number in the editor for the next Enter.
        if (done && !stored() && !*e.atShow) {
            ASSERT_TRUE(keyboard.Type("\r", kGap));
            EXPECT_TRUE(Until(stored)) << "sample 2 holds " << (*set->m_y)[2];
        }
        keyboard.Wait();
        EXPECT_EQ(loop.Shown(), 1) << "the question came up once";
        EXPECT_EQ((*set->m_y)[2], value);
        EXPECT_EQ(grid.GetItemText(4, column), CString::Formatted("%g", value));
        ++column;
    }
}

struct BoxCase {
    const char* what;
    bool modified;       // the project holds unsaved data
    const char* typed;   // the command's key
    const char* answer;  // typed as the box shows
    bool kept;           // the data is still there afterwards
};

void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.what;
}

class TypedAtBox : public TypedAtModals, public testing::WithParamInterface<BoxCase> {};

TEST_P(TypedAtBox, AKeyTypedAsTheBoxComesUpAnswersIt) {
    const BoxCase& c = GetParam();
    graph->ShowDataSet(AddRecorded("Level"));
    doc->m_modified = c.modified ? 1 : 0;
    ASSERT_NO_FATAL_FAILURE(ActivateMainWindow());
    ProgramModalLoop loop(keyboard, c.answer);

    ASSERT_TRUE(keyboard.Type(c.typed, kGap));
    const auto kept = [&] { return doc->m_dataList.FindByName("Level") != nullptr; };
    EXPECT_TRUE(Until([&] {
        return loop.Shown() > 0 && keyboard.Done() && !QApplication::activeModalWidget() &&
               kept() == c.kept;
    })) << loop.Shown()
        << " boxes came up; the data is " << (kept() ? "kept" : "gone");
    keyboard.Wait();
    EXPECT_EQ(loop.Shown(), 1);
    EXPECT_EQ(kept(), c.kept);
}

const BoxCase kBoxCases[] = {
    {"Ctrl+N on unsaved data, Escape: cancelled", true, "^n", "\x1b", true},
    {"Ctrl+N on unsaved data, Tab and Space: No", true, "^n", "\t ", false},
    {"Ctrl+O, Escape: the chooser closes", false, "^o", "\x1b", true},
};

INSTANTIATE_TEST_SUITE_P(Answers, TypedAtBox, testing::ValuesIn(kBoxCases),
                         [](const testing::TestParamInfo<BoxCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

}  // namespace

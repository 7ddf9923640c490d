/*
 * Reads what the window manager has set on a top-level window straight from the X server, for a
 * widget's native window under Qt's xcb platform. Atoms() interns the state and frame-extents
 * names once, and GetProperty() reads a property by its index in that table; HeldInAState() and
 * ToldFrame() build on it. The frame helpers choose between the margins Qt measured and the ones
 * the window manager published. FollowDeletedStates() installs an application-wide native event
 * filter that rewrites deletions of the state property before Qt handles them.
 */
#include "platform/win/window_manager_state.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <xcb/xcb.h>

namespace platform {
namespace {

// The frame's extents come last, after the states.
constexpr std::array kStateNames = {"_NET_WM_STATE",
                                    "_NET_WM_STATE_MAXIMIZED_VERT",
                                    "_NET_WM_STATE_MAXIMIZED_HORZ",
                                    "_NET_WM_STATE_FULLSCREEN",
                                    "_NET_WM_STATE_HIDDEN",
                                    "_NET_FRAME_EXTENTS"};
// Index of _NET_FRAME_EXTENTS; indices from 1 up to it are the four states HeldInAState() looks
// for, and index 0 is the state list property itself.
constexpr size_t kFrameExtents = kStateNames.size() - 1;
using StateAtoms = std::array<xcb_atom_t, kStateNames.size()>;

// Atoms are the server's for as long as it runs, and a program talks to one server.
const StateAtoms& Atoms(xcb_connection_t* c) {
    // Initialised once, with the first connection passed in; every later call gets the same table
    // whatever connection it gives. All requests are sent before any reply is awaited, so they go
    // out together rather than one reply at a time.
    static const StateAtoms atoms = [c] {
        std::array<xcb_intern_atom_cookie_t, kStateNames.size()> asked{};
        for (size_t i = 0; i < asked.size(); ++i)
            asked[i] = xcb_intern_atom(c, 0, uint16_t(strlen(kStateNames[i])), kStateNames[i]);
        StateAtoms out{};
        for (size_t i = 0; i < asked.size(); ++i) {
            xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, asked[i], nullptr);
            // A name the server gave no reply for is left as XCB_ATOM_NONE.
            out[i] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
            free(r);
        }
        return out;
    }();
    return atoms;
}

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

struct FreeReply {
    void operator()(xcb_get_property_reply_t* p) const { free(p); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeReply>;

// The window's property Atoms()[`atom`] of `type`, up to `longs` 32-bit values, as the X server
// has it; none off X, or before Qt has made the window.
PropertyReply GetProperty(const QWidget* window, size_t atom, xcb_atom_t type, uint32_t longs) {
    const QWindow* native = window ? window->windowHandle() : nullptr;
    xcb_connection_t* c = Connection();
    // Null when the widget has no native window yet or there is no X connection; otherwise the
    // request asks for `longs` 32-bit units from offset 0 and leaves the property in place.
    if (!native || !native->handle() || !c) return nullptr;
    return PropertyReply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(native->winId()), Atoms(c)[atom], type, 0, longs),
        nullptr));
}

class StateDeletions : public QObject, public QAbstractNativeEventFilter {
public:
    StateDeletions(QGuiApplication* app, xcb_atom_t state) : QObject(app), m_state(state) {
        app->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* e = static_cast<xcb_generic_event_t*>(message);
        // Masking the high bit, which marks an event sent by a client, matches sent and
        // server-generated notifications alike.
        if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
        // Turning a deletion of _NET_WM_STATE into a new value makes Qt read the property again;
        // returning false lets Qt still handle every event.
        if (p->atom == m_state && p->state == XCB_PROPERTY_DELETE)
            p->state = XCB_PROPERTY_NEW_VALUE;
        return false;
    }

private:
    xcb_atom_t m_state;
};

}  // namespace

void FollowDeletedStates() {
    // Parented to the application, the filter dies with it and the QPointer turns null, so a later
    // application gets one installed again.
    static QPointer<StateDeletions> installed;
    if (installed) return;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    installed = new StateDeletions(app, Atoms(x11->connection())[0]);
}

bool HeldInAState(const QWidget* window) {
    const PropertyReply p = GetProperty(window, 0, XCB_ATOM_ATOM, 32);
    if (!p) return false;
    const StateAtoms& atoms = Atoms(Connection());
    const auto* held = static_cast<const xcb_atom_t*>(xcb_get_property_value(p.get()));
    // The value length is in bytes: 8 bytes of 4-byte atoms gives n = 2.
    const int n = xcb_get_property_value_length(p.get()) / int(sizeof(xcb_atom_t));
    return std::any_of(held, held + n, [&atoms](xcb_atom_t a) {
        // The state list property's own atom at index 0 does not count.
        return std::find(atoms.begin() + 1, atoms.begin() + kFrameExtents, a) !=
               atoms.begin() + kFrameExtents;
    });
}

namespace {

QMargins QtFrame(const QWidget* window) {
    // Frame 0,0 800x630 around geometry 4,26 792x600 gives margins 4, 26, 4, 4; right and bottom
    // compare inclusive edges, 799 with 795 and 629 with 625.
    const QRect f = window->frameGeometry(), g = window->geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                    f.bottom() - g.bottom());
}

// What the window manager tells of the window's frame; nothing where it tells nothing.
std::optional<QMargins> ToldFrame(const QWidget* window) {
    const PropertyReply p = GetProperty(window, kFrameExtents, XCB_ATOM_CARDINAL, 4);
    // Exactly four 32-bit values, 16 bytes, are required; a shorter or absent property yields
    // nothing.
    if (!p || xcb_get_property_value_length(p.get()) != 16) return std::nullopt;
    // Left, right, top, bottom.
    const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(p.get()));
    // Reordered into QMargins' order of left, top, right, bottom.
    return QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
}

}  // namespace

QMargins WindowFrame(const QWidget* window) {
    // The window manager's extents win over Qt's own measurement whenever they are published.
    return ToldFrame(window).value_or(QtFrame(window));
}

QMargins SeenFrame(const QWidget* window) {
    const QMargins seen = QtFrame(window);
    // Qt's margins unless all are zero; then the published ones if any, else those zeros.
    return seen.isNull() ? ToldFrame(window).value_or(seen) : seen;
}

bool Framed(const QWidget* window) {
    return !QtFrame(window).isNull() || ToldFrame(window).has_value();
}

QRect FrameGeometry(const QWidget* window) {
    // For geometry 100,80 800x600 and frame 4,26,4,4 this gives 96,54 808x630.
    return window->geometry().marginsAdded(WindowFrame(window));
}

void MoveFrame(QWidget* window, const QPoint& at) {
    window->move(at);
    // Until Qt makes the window, it takes the place for the frame's.
    if (!window->testAttribute(Qt::WA_WState_Created)) return;
    if (QWindow* native = window->windowHandle()) native->setFramePosition(at);
}

}  // namespace platform

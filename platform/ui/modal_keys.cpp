#include "platform/ui/modal_keys.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>

#include <xcb/xcb.h>

#include "platform/base/log.h"

namespace platform {
namespace {

using KeyBytes = std::array<uint8_t, sizeof(xcb_key_press_event_t)>;

struct HeldKey {
    KeyBytes bytes;
    // The modal window that blocked the key's window; none for a key that only waits its turn.
    QPointer<QWindow> modal;
    bool blocked = false;
};
static_assert(sizeof(xcb_key_press_event_t) == 32, "X events are 32 bytes");

// Marks the keys handed over, which come back through the server as sent events, apart from
// keys other clients send.
constexpr uint8_t kHandedOver = 0x6d;
// A modal window that never gets the keyboard must not gather keys without end.
constexpr size_t kMostHeld = 256;

QWindow* TopLevel(QWindow* w) {
    while (w && w->parent())
        w = w->parent();
    return w;
}

// Whether `modal` keeps key events from `w`, as Qt judges a window blocked.
bool BlockedBy(QWindow* w, QWindow* modal) {
    w = TopLevel(w);
    if (!w || !modal || w == modal) return false;
    // Pop-ups take keys by a grab of their own; a window that stands over the modal one (its
    // pop-ups, a dialog it opened) is not blocked by it.
    if (w->type() == Qt::Popup || w->type() == Qt::ToolTip) return false;
    for (QWindow* t = w->transientParent(); t; t = TopLevel(t)->transientParent())
        if (TopLevel(t) == modal) return false;
    if (modal->modality() == Qt::WindowModal) {
        for (QWindow* t = modal->transientParent(); t; t = TopLevel(t)->transientParent())
            if (TopLevel(t) == w) return true;
        return false;
    }
    return modal->modality() == Qt::ApplicationModal;
}

QWindow* WindowOfId(xcb_window_t id) {
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->handle() && w->winId() == id) return w;
    return nullptr;
}

class KeysToModal : public QObject, public QAbstractNativeEventFilter {
public:
    KeysToModal(QGuiApplication* app, xcb_connection_t* connection)
        : QObject(app), m_connection(connection) {
        connect(app, &QGuiApplication::focusWindowChanged, this, &KeysToModal::HandOver);
        // A modal window may also close before it ever has the keyboard.
        m_retry.setInterval(20);
        connect(&m_retry, &QTimer::timeout, this, &KeysToModal::HandOver);
        app->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        if ((event->response_type & 0x80) && key->pad0 == kHandedOver) {
            if (m_inFlight > 0) --m_inFlight;
            return false;
        }
        // A key sent to a window that went meanwhile never comes back.
        if (m_inFlight > 0 && m_sent.hasExpired(2000)) m_inFlight = 0;
        QWindow* modal = QGuiApplication::modalWindow();
        const bool blocked = BlockedBy(Receiver(key->event), modal);
        // While keys are held or on their way back, later ones wait behind them.
        if (m_held.empty() && m_inFlight == 0 && !blocked) return false;
        if (m_held.size() < kMostHeld) {
            HeldKey held{{}, blocked ? modal : nullptr, blocked};
            std::memcpy(held.bytes.data(), key, held.bytes.size());
            m_held.push_back(held);
        } else {
            qCWarning(lcPlatform) << "a key typed while a modal window came up is dropped";
        }
        HandOver();
        return true;
    }

private:
    // The window Qt gives a key: the one with the keyboard focus, else the key's own.
    static QWindow* Receiver(xcb_window_t id) {
        if (QWindow* focus = QGuiApplication::focusWindow()) return focus;
        return WindowOfId(id);
    }

    // Sends the held keys to the window that has the keyboard now, once no modal window blocks
    // it; they come back through the server in the order typed, behind any sent before. A key
    // held for a modal window that went before it had the keyboard goes nowhere, as Qt has it.
    void HandOver() {
        if (m_held.empty()) {
            m_retry.stop();
            return;
        }
        QWindow* to = TopLevel(QGuiApplication::focusWindow());
        if (!to || BlockedBy(to, QGuiApplication::modalWindow())) {
            if (!m_retry.isActive()) m_retry.start();
            return;
        }
        const xcb_window_t id = static_cast<xcb_window_t>(to->winId());
        for (HeldKey& held : m_held) {
            if (held.blocked && held.modal != to) {
                qCDebug(lcPlatform) << "a key typed as a modal window came up went with it";
                continue;
            }
            auto* key = reinterpret_cast<xcb_key_press_event_t*>(held.bytes.data());
            key->event = id;
            key->child = XCB_NONE;
            key->pad0 = kHandedOver;
            xcb_send_event(m_connection, 0, id, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(held.bytes.data()));
            ++m_inFlight;
        }
        m_held.clear();
        m_retry.stop();
        m_sent.start();
        xcb_flush(m_connection);
    }

    xcb_connection_t* m_connection;
    std::deque<HeldKey> m_held;
    int m_inFlight = 0;
    QElapsedTimer m_sent;
    QTimer m_retry;
};

}  // namespace

void KeepKeysTypedAtModals() {
    static QPointer<KeysToModal> installed;
    if (installed) return;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != "xcb") return;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    installed = new KeysToModal(app, x11->connection());
}

}  // namespace platform

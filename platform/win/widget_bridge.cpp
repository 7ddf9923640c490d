/*
 * Turns Qt widget events into the window messages Windows would send. At each event the owning
 * CWnd is found through the handle stored as a widget property, and the message parameters are
 * filled in from the Qt event. Forwarders look the window up again by handle after a send that may
 * destroy it, and return false once it is gone. A second property links a widget to a subclassing
 * window, which PassToSubclass hands messages to. While WM_PAINT runs, a global paint context
 * names the widget being painted.
 */
#include "platform/win/widget_bridge.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QVariant>
#include <QWheelEvent>

#include "platform/base/widget_call.h"
#include "platform/msg/keys.h"
#include "platform/msg/message_pos.h"
#include "platform/msg/wnd.h"
#include "platform/win/system.h"

namespace platform {
namespace {

// Non-null only while ForwardPaint's WM_PAINT is being handled; it points at that call's stack
// context.
const PaintContext* g_paint = nullptr;
constexpr const char* kSubclassProperty = "varnelSubclassHwnd";

// Null when the widget carries no handle property or the handle no longer names a permanent
// window.
CWnd* Target(const QWidget* widget) {
    return CWnd::FromHandlePermanent(HandleOfWidget(widget));
}

// Besides building the MK_ flags, records Shift and Control as the key state that handlers of this
// message will query.
UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    UINT f = 0;
    if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
    if (buttons & Qt::RightButton) f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
    if (mods & Qt::ControlModifier) f |= MK_CONTROL;
    SetKeyStateForInput(mods & Qt::ShiftModifier, mods & Qt::ControlModifier);
    return f;
}

// Each coordinate goes through SHORT before WORD, so negatives survive in their 16-bit half: x =
// -5 becomes 0xFFFB, which a handler reading a signed short gets back as -5.
LPARAM PointParam(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)),
                      static_cast<WORD>(static_cast<SHORT>(y)));
}

}  // namespace

// Walks every widget of the application, not only those of one window.
void SetAsideBrokenWidgets() {
    for (QWidget* w : QApplication::allWidgets())
        // Out of its parent, it is hidden and goes with nothing that is deleted.
        if (WidgetCall::IsBroken(w) && w->parentWidget()) w->setParent(nullptr);
}

void TagWidget(QWidget* widget, HWND hwnd) {
    if (widget)
        widget->setProperty(kHandleProperty, QVariant::fromValue(reinterpret_cast<quintptr>(hwnd)));
}

HWND HandleOfWidget(const QWidget* widget) {
    if (!widget) return nullptr;
    // An untagged widget yields an invalid QVariant whose value is 0, so it maps to a null handle.
    return reinterpret_cast<HWND>(widget->property(kHandleProperty).value<quintptr>());
}

void TagSubclass(QWidget* widget, HWND hwnd) {
    if (widget)
        widget->setProperty(kSubclassProperty,
                            QVariant::fromValue(reinterpret_cast<quintptr>(hwnd)));
}

CWnd* SubclassOfWidget(const QWidget* widget) {
    if (!widget) return nullptr;
    const auto h = reinterpret_cast<HWND>(widget->property(kSubclassProperty).value<quintptr>());
    // If the subclassing window was destroyed, its handle finds nothing and the widget's own
    // window answers instead.
    if (CWnd* attached = CWnd::FromHandlePermanent(h)) return attached;
    return Target(widget);
}

const PaintContext* CurrentPaint() {
    return g_paint;
}

bool ForwardPaint(QWidget* widget, const CRect& rect) {
    CWnd* wnd = Target(widget);
    if (!wnd) return false;
    PaintContext ctx{widget, rect};
    // The outer context is saved and restored, so a paint sent from inside another WM_PAINT leaves
    // the outer one current again afterwards.
    const PaintContext* outer = g_paint;
    g_paint = &ctx;
    wnd->SendMessage(WM_PAINT);
    g_paint = outer;
    return true;
}

bool ForwardMouse(QWidget* widget, QMouseEvent* e, UINT msg) {
    CWnd* wnd = Target(widget);
    if (!wnd) return false;
    // The widget-local point goes into lParam; the screen point becomes the message position.
    const QPoint p = e->position().toPoint();
    const QPoint g = e->globalPosition().toPoint();
    SetMessagePos(g.x(), g.y());
    const HWND hwnd = wnd->m_hWnd;
    SetMouseWindow(wnd);
    // Windows asks the window for its cursor before each move, unless a window has the capture.
    if (msg == WM_MOUSEMOVE && !CWnd::GetCapture()) {
        wnd->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                         MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        // The WM_SETCURSOR handler may have destroyed the window, so it is found again by its
        // handle.
        wnd = CWnd::FromHandlePermanent(hwnd);
        if (!wnd) return false;
    }
    // Windows reports the buttons held after the event; Qt's buttons() already is that.
    wnd->SendMessage(msg, MouseFlags(e->buttons(), e->modifiers()), PointParam(p.x(), p.y()));
    return true;
}

UINT CharOfKey(const QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        default: {
            const QString text = e->text();
            // Text below 0x20 is a control character (Ctrl+letter gives one), so such keys type
            // nothing here.
            if (!text.isEmpty() && text.at(0).unicode() >= 0x20) return text.at(0).unicode();
            return 0;
        }
    }
}

bool ForwardKeyPress(CWnd* w, QKeyEvent* e) {
    if (!w) return false;
    const HWND hwnd = w->m_hWnd;
    SetKeyStateForInput(e->modifiers() & Qt::ShiftModifier, e->modifiers() & Qt::ControlModifier);
    const UINT vk = VirtualKeyFromQt(e->key());
    // lParam carries only the repeat count; scan code and other bits stay 0.
    const UINT repeat = 1;
    if (vk) w->SendMessage(WM_KEYDOWN, vk, repeat);
    // The key handler may have destroyed the window.
    w = CWnd::FromHandlePermanent(hwnd);
    if (!w) return false;
    if (const UINT ch = CharOfKey(e)) w->SendMessage(WM_CHAR, ch, repeat);
    return CWnd::FromHandlePermanent(hwnd) != nullptr;
}

bool ForwardKeyRelease(CWnd* w, QKeyEvent* e) {
    if (!w) return false;
    const HWND hwnd = w->m_hWnd;
    SetKeyStateForInput(e->modifiers() & Qt::ShiftModifier, e->modifiers() & Qt::ControlModifier);
    if (const UINT vk = VirtualKeyFromQt(e->key())) w->SendMessage(WM_KEYUP, vk, 1);
    return CWnd::FromHandlePermanent(hwnd) != nullptr;
}

bool PassToSubclass(CWnd* wnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (!wnd || msg == WM_CREATE || msg == WM_DESTROY) return false;
    CWnd* subclass = SubclassOfWidget(wnd->GetWidget());
    if (!subclass || subclass == wnd) return false;
    // WM_SIZE is recomputed from the subclass's client area, which its own scroll bars may make
    // smaller than the widget's.
    if (msg == WM_SIZE) {
        // The subclass keeps its own scroll bars on the widget, and so its own client area.
        subclass->LayoutScrollBars();
        CRect client;
        subclass->GetClientRect(&client);
        lParam = PointParam(client.Width(), client.Height());
    }
    result = subclass->SendMessage(msg, wParam, lParam);
    return true;
}

WndWidget::WndWidget(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

void WndWidget::paintEvent(QPaintEvent* e) {
    const QRect r = e->rect();
    // Qt's right and bottom are inclusive, CRect's exclusive: a 10-pixel-wide area from 0 has
    // right() 9 and becomes right 10.
    ForwardPaint(this, CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
}

void WndWidget::resizeEvent(QResizeEvent*) {
    // Scroll bars are laid out first so the client size sent in WM_SIZE already excludes them.
    if (CWnd* w = Target(this)) {
        w->LayoutScrollBars();
        CRect client;
        w->GetClientRect(&client);
        w->SendMessage(WM_SIZE, 0, PointParam(client.Width(), client.Height()));
    }
}

// Only left and right buttons are forwarded; a middle press sends nothing, though MouseFlags
// reports a held middle button.
void WndWidget::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        ForwardMouse(this, e, WM_LBUTTONDOWN);
    else if (e->button() == Qt::RightButton)
        ForwardMouse(this, e, WM_RBUTTONDOWN);
}

void WndWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        ForwardMouse(this, e, WM_LBUTTONUP);
    else if (e->button() == Qt::RightButton)
        ForwardMouse(this, e, WM_RBUTTONUP);
}

// A double click of any other button is treated as a plain press, so a right double click sends a
// second WM_RBUTTONDOWN.
void WndWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        ForwardMouse(this, e, WM_LBUTTONDBLCLK);
    else
        mousePressEvent(e);
}

void WndWidget::mouseMoveEvent(QMouseEvent* e) {
    ForwardMouse(this, e, WM_MOUSEMOVE);
}

void WndWidget::wheelEvent(QWheelEvent* e) {
    CWnd* w = Target(this);
    if (!w) return;
    const QPoint g = e->globalPosition().toPoint();
    const UINT keys = MouseFlags(e->buttons(), e->modifiers());
    // Only vertical wheel motion is sent, and, unlike the mouse button messages, its point is in
    // screen coordinates.
    const int delta = e->angleDelta().y();
    w->SendMessage(
        WM_MOUSEWHEEL,
        MAKEWPARAM(static_cast<WORD>(keys), static_cast<WORD>(static_cast<SHORT>(delta))),
        PointParam(g.x(), g.y()));
}

void WndWidget::keyPressEvent(QKeyEvent* e) {
    CWnd* w = Target(this);
    // Inside a dialog Escape is the dialog's Cancel, from a property page too, unless the window
    // asks for every key.
    if (e->key() == Qt::Key_Escape && window() != this && qobject_cast<QDialog*>(window()) &&
        !(w && (w->SendMessage(WM_GETDLGCODE) & DLGC_WANTALLKEYS))) {
        e->ignore();
        return;
    }
    if (w) ForwardKeyPress(w, e);
}

void WndWidget::keyReleaseEvent(QKeyEvent* e) {
    ForwardKeyRelease(Target(this), e);
}

void WndWidget::focusInEvent(QFocusEvent*) {
    // wParam is left 0, so the handler does not learn which window lost or gained focus.
    if (CWnd* w = Target(this)) w->SendMessage(WM_SETFOCUS);
}

void WndWidget::focusOutEvent(QFocusEvent*) {
    if (CWnd* w = Target(this)) w->SendMessage(WM_KILLFOCUS);
}

void WndWidget::closeEvent(QCloseEvent* e) {
    e->ignore();  // the window's OnClose decides
    if (CWnd* w = Target(this)) w->SendMessage(WM_CLOSE);
}

}  // namespace platform

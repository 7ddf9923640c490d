/*
 * Implements a button control and two gauge controls, a knob and a slide, each a window that owns
 * a shared model of its state. OnCreate reads the window text as "key=value;…" pairs to fill the
 * model, then points the model's onChange at a repaint of the window. Automation calls reach
 * InvokeObject, which picks a sub-object by objectId and a member by DISPID, and calls onChange
 * after any put or method that succeeds. The Qt widgets find their control through the window
 * handle, paint the model's state with the Paint functions, and pass mouse and key input back to
 * the control, which raises events.
 */
#include "platform/activex/instruments.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <cmath>

#include "platform/base/number_format.h"
#include "platform/msg/keys.h"
#include "platform/msg/message_pos.h"
#include "platform/win/widget_bridge.h"

namespace co = platform::coerce;

namespace platform::instruments {
namespace {

// Takes the red, green and blue bytes of the COLORREF; it has no alpha, so the result is opaque.
QColor Colour(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Generic dispatch for a simple property. A get takes no arguments and a put takes exactly one; a
// method call or any other kind returns DISP_E_MEMBERNOTFOUND. When result is null a get still
// succeeds but never calls get(). A put returns whatever the setter returns.
template <class Get, class Set>
HRESULT Property(WORD kind, std::span<const VARIANT> args, VARIANT* result, Get get, Set set) {
    if (kind == DISPATCH_PROPERTYGET) {
        if (!args.empty()) return DISP_E_BADPARAMCOUNT;
        if (result) *result = get();
        return S_OK;
    }
    if (kind == DISPATCH_PROPERTYPUT) {
        if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
        return set(args[0]);
    }
    return DISP_E_MEMBERNOTFOUND;
}

// A get returns the COLORREF as an I4. A put writes the field only after coercion succeeds, so a
// bad value leaves the old colour in place.
HRESULT ColourProp(WORD kind, std::span<const VARIANT> args, VARIANT* result, COLORREF& field) {
    return Property(
        kind, args, result, [&] { return VarI4(static_cast<LONG>(field)); },
        [&](const VARIANT& v) {
            COLORREF c;
            const HRESULT hr = co::Color(v, c);
            if (SUCCEEDED(hr)) field = c;
            return hr;
        });
}

// Same shape as ColourProp: the field changes only when the value coerces to a string.
HRESULT StringProp(WORD kind, std::span<const VARIANT> args, VARIANT* result, CString& field) {
    return Property(
        kind, args, result, [&] { return VarStr(field); },
        [&](const VARIANT& v) {
            CString s;
            const HRESULT hr = co::String(v, s);
            if (SUCCEEDED(hr)) field = s;
            return hr;
        });
}

HRESULT BoolProp(WORD kind, std::span<const VARIANT> args, VARIANT* result, bool& field) {
    return Property(
        kind, args, result, [&] { return VarBool(field); },
        [&](const VARIANT& v) {
            bool b;
            const HRESULT hr = co::Bool(v, b);
            if (SUCCEEDED(hr)) field = b;
            return hr;
        });
}

// A read-only property that returns a sub-object; a put or method call on it is
// DISP_E_MEMBERNOTFOUND.
HRESULT ObjectGet(WORD kind, std::span<const VARIANT> args, VARIANT* result, DispatchHandle h) {
    if (kind != DISPATCH_PROPERTYGET) return DISP_E_MEMBERNOTFOUND;
    if (!args.empty()) return DISP_E_BADPARAMCOUNT;
    if (result) *result = VarObject(h);
    return S_OK;
}

// Black or white, whichever stands out more on `face`.
QColor TextOn(const QColor& face) {
    // Weighted brightness on a 0–255 scale. Pure red (255,0,0) gives 76.2, so it gets white text;
    // yellow (255,255,0) gives 225.9, so it gets black text.
    const double luminance = 0.299 * face.red() + 0.587 * face.green() + 0.114 * face.blue();
    return luminance > 140 ? Qt::black : Qt::white;
}

// Blends the colour's average brightness, one part to two, with light grey 0xD8. Black becomes
// (0+432)/3 = 144 and white becomes (255+432)/3 = 229, so a disabled face always falls in that
// narrow band.
QColor Greyed(const QColor& c) {
    const int g = (c.red() + c.green() + c.blue()) / 3;
    return QColor((g + 2 * 0xD8) / 3, (g + 2 * 0xD8) / 3, (g + 2 * 0xD8) / 3);
}

QFont InstrumentFont() {
    // The size is in pixels, so the font metrics that the layout below relies on come out the same
    // for every painter.
    QFont f("DejaVu Sans");
    f.setPixelSize(11);
    return f;
}

// The scale of a knob or slide: values from min to max at least `spacing` pixels apart.
std::vector<double> ScaleValues(const GaugeState& s, double pixels, double spacing, int& decimals) {
    // Major ticks for the gauge's range over `pixels` of scale length. The decimals output is
    // shared by every label of that scale, so they all show the same number of digits.
    const graph::TickSet t =
        graph::ChooseTicks(graph::NumberFormat(), s.min, s.max, pixels, spacing, 0, false);
    decimals = t.decimals;
    return t.major;
}

CString ScaleLabel(double v, int decimals) {
    return graph::NumberFormat().Label(v, decimals);
}

constexpr double kLabelGap = 4;    // between a knob's rim and its scale labels
constexpr double kLampInset = 14;  // between a lamp's edges and its lit face

// Runs the same tick choice the painters use for a given length and spacing, so the space reserved
// for labels matches the labels that will be drawn at about that length.
double WidestScaleLabel(const GaugeState& s, double pixels, double spacing,
                        const QFontMetricsF& fm) {
    int decimals = 0;
    double w = 0;
    for (double v : ScaleValues(s, pixels, spacing, decimals))
        w = std::max(w, fm.horizontalAdvance(ScaleLabel(v, decimals).ToQString()));
    return w;
}

}  // namespace

// ---- button model ----

bool ButtonModel::LoadPicture(const CString& path) {
    // The new image replaces state.picture only after it loads, so a failed or empty path keeps
    // the current picture and returns false.
    auto image = std::make_shared<QImage>();
    if (path.IsEmpty() || !image->load(path.ToQString())) return false;
    state.picture = std::move(image);
    return true;
}

// objectId chooses the object being addressed. The button itself has value, colours, text, mode
// and an image property; the image object exposes only 256, which returns the picture object; the
// picture object has a path, stretch and method 8, which loads that path. An unknown objectId
// returns RPC_E_DISCONNECTED at once, and onChange is not called.
HRESULT ButtonModel::InvokeObject(std::uint32_t objectId, DISPID id, WORD kind,
                                  std::span<const VARIANT> args, VARIANT* result) {
    HRESULT hr = DISP_E_MEMBERNOTFOUND;
    if (objectId == kButtonId) {
        switch (id) {
            case 2:
                hr = BoolProp(kind, args, result, state.value);
                break;
            case 5:
                hr = ColourProp(kind, args, result, state.onColor);
                break;
            case DISPID_BACKCOLOR:
                hr = ColourProp(kind, args, result, state.backColor);
                break;
            case 3:
                hr = StringProp(kind, args, result, state.text);
                break;
            case 11:
                // Sub-objects point back to this same model through a weak reference, so their
                // state is the button's state.
                hr = ObjectGet(kind, args, result, DispatchHandle(weak_from_this(), kImageId));
                break;
            case 9060:
                hr = Property(
                    kind, args, result, [&] { return VarI4(state.mode); },
                    [&](const VARIANT& v) {
                        LONG m;
                        if (const HRESULT e = co::I4(v, m); FAILED(e)) return e;
                        // The range 0..3 matches the four modes that OnCreate accepts: push,
                        // switch, lamp and picture.
                        if (m < 0 || m > 3) return E_INVALIDARG;
                        state.mode = m;
                        return S_OK;
                    });
                break;
            default:
                break;
        }
    } else if (objectId == kImageId) {
        if (id == 256)
            hr = ObjectGet(kind, args, result, DispatchHandle(weak_from_this(), kPictureId));
    } else if (objectId == kPictureId) {
        switch (id) {
            case 1:
                hr = StringProp(kind, args, result, state.picturePath);
                break;
            case 4:
                hr = BoolProp(kind, args, result, state.stretch);
                break;
            case 8:
                if (kind != DISPATCH_METHOD)
                    hr = DISP_E_MEMBERNOTFOUND;
                else if (!args.empty())
                    hr = DISP_E_BADPARAMCOUNT;
                else
                    hr = LoadPicture(state.picturePath) ? S_OK : E_INVALIDARG;
                break;
            default:
                break;
        }
    } else {
        return RPC_E_DISCONNECTED;
    }
    // Gets never repaint. Any put or method that succeeds, including a load, asks the window to
    // repaint.
    if (SUCCEEDED(hr) && kind != DISPATCH_PROPERTYGET && onChange) onChange();
    return hr;
}

// ---- gauge model ----

HRESULT GaugeModel::InvokeObject(std::uint32_t objectId, DISPID id, WORD kind,
                                 std::span<const VARIANT> args, VARIANT* result) {
    // The gauge object has value (257), axis (258) and caption. The axis object has a
    // range-setting method (14), scale visibility (9), unit (11) and caption, which reads and
    // writes the same caption field.
    HRESULT hr = DISP_E_MEMBERNOTFOUND;
    if (objectId == kGaugeId) {
        switch (id) {
            case 257:
                hr = Property(
                    kind, args, result, [&] { return VarR8(state.value); },
                    [&](const VARIANT& v) {
                        double d;
                        if (const HRESULT e = co::FiniteR8(v, d); FAILED(e)) return e;
                        // A value is clamped to the current range: with range 0..10, putting 15
                        // stores 10. valueSet turns on the needle or fill, which stay hidden until
                        // the first put.
                        state.value = std::clamp(d, state.min, state.max);
                        state.valueSet = true;
                        return S_OK;
                    });
                break;
            case 258:
                hr = ObjectGet(kind, args, result, DispatchHandle(weak_from_this(), kAxisId));
                break;
            case DISPID_CAPTION:
                hr = StringProp(kind, args, result, state.caption);
                break;
            default:
                break;
        }
    } else if (objectId == kAxisId) {
        switch (id) {
            case 14:
                if (kind != DISPATCH_METHOD) {
                    hr = DISP_E_MEMBERNOTFOUND;
                } else if (args.size() != 2) {
                    hr = DISP_E_BADPARAMCOUNT;
                } else {
                    double lo, hi;
                    // A coercion failure is returned as is, because it is assigned to hr before
                    // the break.
                    if (FAILED(hr = co::R8(args[0], lo)) || FAILED(hr = co::R8(args[1], hi))) break;
                    // NaN fails the `lo < hi` test, and equal bounds are refused. This keeps max −
                    // min positive for the divisions in the painters.
                    if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi)) {
                        hr = E_INVALIDARG;
                        break;
                    }
                    state.min = lo, state.max = hi;
                    // The current value is pulled into the new range: a value of 8 with a new
                    // range of 0..5 becomes 5. valueSet stays as it was.
                    state.value = std::clamp(state.value, lo, hi);
                    hr = S_OK;
                }
                break;
            case 9:
                hr = BoolProp(kind, args, result, state.scaleShown);
                break;
            case 11:
                hr = StringProp(kind, args, result, state.unit);
                break;
            case DISPID_CAPTION:
                hr = StringProp(kind, args, result, state.caption);
                break;
            default:
                break;
        }
    } else {
        return RPC_E_DISCONNECTED;
    }
    if (SUCCEEDED(hr) && kind != DISPATCH_PROPERTYGET && onChange) onChange();
    return hr;
}

// ---- painting ----

void PaintButton(QPainter& p, const QRectF& r, const ButtonState& s, bool enabled, bool pressed) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // The face starts as the back colour. A switch uses its on colour when on and a fixed grey
    // when off, and a disabled face is then greyed.
    QColor face = Colour(s.backColor);
    if (s.mode == 1) face = s.value ? Colour(s.onColor) : QColor(0xA0, 0xA0, 0xA0);
    if (!enabled) face = Greyed(face);
    const bool lamp = s.mode == 2;
    // A lamp sits in its housing, clear of the control's edges: forms lay lamps over the frames
    // around them, which must still show.
    const double inset =
        lamp ? std::min(kLampInset, std::floor(std::min(r.width(), r.height()) / 4)) : 0;
    const QRectF lit = r.adjusted(inset, inset, -inset, -inset);
    // The box is one pixel short on the right and bottom, so its edge lines, drawn without
    // antialiasing, land inside the filled area.
    const QRectF box = lit.adjusted(0, 0, -1, -1);
    p.fillRect(lit, face);
    // A picture is drawn only in picture mode, and only when an image loaded and is not null.
    if (s.mode == 3 && s.picture && !s.picture->isNull()) {
        QRectF place = box.adjusted(2, 2, -2, -2);
        if (!s.stretch) {
            // Fits inside the box and keeps the aspect ratio: a 200×100 image in a 50×50 place
            // becomes 50×25, centred.
            const QSizeF size = QSizeF(s.picture->size()).scaled(place.size(), Qt::KeepAspectRatio);
            place = QRectF(place.center() - QPointF(size.width() / 2, size.height() / 2), size);
        }
        if (!enabled) {
            QImage grey = s.picture->convertToFormat(QImage::Format_Grayscale8);
            p.drawImage(place, grey);
        } else {
            p.drawImage(place, *s.picture);
        }
    }
    // A raised or sunken edge, as a button shows it, and a lamp's glass sunk in its housing; a
    // disabled one lies flat and grey, as the greyed controls beside it do.
    const bool sunk = lamp || pressed || (s.mode == 1 && s.value);
    const QColor light(0xFF, 0xFF, 0xFF), dark(0x60, 0x60, 0x60), grey(0xB0, 0xB0, 0xB0);
    // Top and left edges are dark when sunk and light when raised; the bottom and right take the
    // opposite colour below, which makes the relief.
    p.setPen(!enabled ? grey : sunk ? dark : light);
    p.drawLine(box.topLeft(), box.topRight());
    p.drawLine(box.topLeft(), box.bottomLeft());
    p.setPen(!enabled ? grey : sunk ? light : dark);
    p.drawLine(box.bottomLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomRight());
    if (!s.text.IsEmpty()) {
        p.setFont(InstrumentFont());
        // Enabled text takes black or white, whichever contrasts more with the face; disabled text
        // uses a fixed grey.
        p.setPen(enabled ? TextOn(face) : QColor(0xA0, 0xA0, 0xA0));
        p.drawText(box.adjusted(2, 1, -2, -1), Qt::AlignCenter | Qt::TextWordWrap,
                   s.text.ToQString());
    }
    p.restore();
}

void PaintKnob(QPainter& p, const QRectF& r, const GaugeState& s, bool enabled) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setFont(InstrumentFont());
    const QFontMetricsF fm(p.font());
    const QColor ink = enabled ? Qt::black : QColor(0x90, 0x90, 0x90);
    // The caption takes a strip the height of one line at the bottom, and the dial is fitted into
    // what is left.
    const double captionH = s.caption.IsEmpty() ? 0 : fm.height() + 2;
    const QRectF dialArea = r.adjusted(0, 0, 0, -captionH);
    const double side = std::min(dialArea.width(), dialArea.height());
    const QPointF c = dialArea.center();
    // Leaves one label line plus a gap outside the rim when the scale is shown, and never goes
    // below 4 pixels.
    double radius = std::max(4.0, side / 2 - (s.scaleShown ? fm.height() + 6 : 4));
    int decimals = 0;
    if (s.scaleShown) {
        // Room beside the dial for the widest label, which the sides of the dial can hold.
        const double widest = WidestScaleLabel(s, radius * 1.5 * M_PI, 30, fm);
        radius = std::max(4.0, std::min(radius, dialArea.width() / 2 - widest - kLabelGap - 1));
    }
    // A 270-degree dial: the minimum at the lower left, the maximum at the lower right.
    auto angle = [&](double f) { return (225.0 - 270.0 * f) * M_PI / 180.0; };
    // Maps a fraction to a point on the dial: f = 0 is at 225°, f = 0.5 at 90° (the top), f = 1 at
    // −45°. The y term is negated because screen y grows downward.
    auto at = [&](double f, double rad) {
        return c + QPointF(std::cos(angle(f)), -std::sin(angle(f))) * rad;
    };
    p.setPen(QPen(ink, 2));
    p.setBrush(enabled ? QColor(0xFA, 0xFA, 0xFA) : QColor(0xE8, 0xE8, 0xE8));
    p.drawEllipse(c, radius, radius);
    p.setBrush(Qt::NoBrush);
    const std::vector<double> ticks = ScaleValues(s, radius * 1.5 * M_PI, 30, decimals);
    p.setPen(QPen(ink, 1));
    for (double v : ticks) {
        // The tick's fraction of the range. The denominator is positive because every path that
        // sets the range requires min < max.
        const double f = (v - s.min) / (s.max - s.min);
        p.drawLine(at(f, radius - 6), at(f, radius));
        if (s.scaleShown) {
            const QString text = ScaleLabel(v, decimals).ToQString();
            const double w = fm.horizontalAdvance(text), h = fm.height();
            // Out along the tick by the box's half extent that way, so its nearest point keeps
            // the gap from the rim whatever the label's width.
            const double extent =
                std::abs(std::cos(angle(f))) * w / 2 + std::abs(std::sin(angle(f))) * h / 2;
            const QPointF q = at(f, radius + kLabelGap + extent);
            p.drawText(QRectF(q.x() - w / 2, q.y() - h / 2, w, h), Qt::AlignCenter, text);
        }
    }
    // The unit is drawn inside the dial, below the centre and as wide as the dial.
    if (s.scaleShown && !s.unit.IsEmpty())
        p.drawText(QRectF(c.x() - radius, c.y() + radius * 0.3, 2 * radius, fm.height()),
                   Qt::AlignCenter, s.unit.ToQString());
    if (s.valueSet) {
        // The needle stops 8 pixels short of the rim, inside the tick marks, and its fraction is
        // clamped to 0..1.
        const double f = std::clamp(s.Fraction(), 0.0, 1.0);
        p.setPen(QPen(enabled ? QColor(0xD0, 0, 0) : ink, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c, at(f, radius - 8));
    }
    p.setBrush(ink);
    p.drawEllipse(c, 3, 3);
    if (captionH > 0) {
        p.setPen(ink);
        p.drawText(QRectF(r.left(), r.bottom() - captionH, r.width(), captionH), Qt::AlignCenter,
                   fm.elidedText(s.caption.ToQString(), Qt::ElideRight, r.width()));
    }
    p.restore();
}

void PaintSlide(QPainter& p, const QRectF& r, const GaugeState& s, bool enabled) {
    p.save();
    p.setFont(InstrumentFont());
    const QFontMetricsF fm(p.font());
    const QColor ink = enabled ? Qt::black : QColor(0x90, 0x90, 0x90);
    const double captionH = s.caption.IsEmpty() ? 0 : fm.height() + 2;
    const double unitH = s.unit.IsEmpty() || !s.scaleShown ? 0 : fm.height() + 2;
    // Top and bottom each leave half a label height, so the labels centred on the end ticks stay
    // inside the control.
    const double top = r.top() + captionH + fm.height() / 2 + 2;
    const double bottom = r.bottom() - unitH - fm.height() / 2 - 2;
    const double barW = std::max(6.0, r.width() * 0.25);
    // The bar starts just left of the centre line, with its right edge on the centre.
    double barL = r.left() + r.width() * 0.5 - barW;
    if (s.scaleShown) {
        // The bar moves left where the labels right of their ticks would be cut.
        const double widest = WidestScaleLabel(s, std::max(1.0, bottom - top), 25, fm);
        // Moves the bar left so the widest label still fits, but no further than r.left + 1. For
        // example, width 100, barW 25 and a 60-pixel label give min(25, 100 − 7 − 60 − 25) = 8.
        barL = std::max(r.left() + 1, std::min(barL, r.right() - 7 - widest - barW));
    }
    const QRectF bar(barL, top, barW, std::max(1.0, bottom - top));
    p.fillRect(bar, enabled ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xE8, 0xE8, 0xE8));
    if (s.valueSet) {
        const double f = std::clamp(s.Fraction(), 0.0, 1.0);
        // The fill grows up from the bottom: f = 0.25 on a 200-pixel bar fills the lowest 50
        // pixels.
        const QRectF fill(bar.left(), bar.bottom() - f * bar.height(), bar.width(),
                          f * bar.height());
        p.fillRect(fill, enabled ? QColor(0, 0x40, 0xD0) : QColor(0xA0, 0xA0, 0xA0));
    }
    p.setPen(QPen(ink, 1));
    p.drawRect(bar);
    int decimals = 0;
    const std::vector<double> ticks = ScaleValues(s, bar.height(), 25, decimals);
    for (double v : ticks) {
        // The minimum maps to the bar's bottom and the maximum to its top, matching the fill
        // above.
        const double y = bar.bottom() - (v - s.min) / (s.max - s.min) * bar.height();
        p.drawLine(QPointF(bar.right(), y), QPointF(bar.right() + 5, y));
        if (s.scaleShown)
            p.drawText(QRectF(bar.right() + 7, y - fm.height() / 2, r.right() - bar.right() - 7,
                              fm.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, ScaleLabel(v, decimals).ToQString());
    }
    if (captionH > 0)
        p.drawText(QRectF(r.left(), r.top(), r.width(), captionH), Qt::AlignCenter,
                   fm.elidedText(s.caption.ToQString(), Qt::ElideRight, r.width()));
    if (unitH > 0)
        p.drawText(QRectF(r.left(), r.bottom() - unitH, r.width(), unitH), Qt::AlignCenter,
                   s.unit.ToQString());
    p.restore();
}

namespace {

// "key=value;key=value" from a template entry.
std::vector<std::pair<std::string, std::string>> InitPairs(const CString& text) {
    // Splits on ';' and then on the first '=', so a value may itself contain '='. An item without
    // '=' is dropped, so an empty string or plain text returns no pairs. Duplicate keys are kept
    // in order, so the later one wins in the OnCreate loops.
    std::vector<std::pair<std::string, std::string>> out;
    const std::string& s = text.str();
    size_t start = 0;
    while (start <= s.size()) {
        const size_t end = std::min(s.find(';', start), s.size());
        const std::string item = s.substr(start, end - start);
        const size_t eq = item.find('=');
        if (eq != std::string::npos) out.emplace_back(item.substr(0, eq), item.substr(eq + 1));
        start = end + 1;
    }
    return out;
}

bool ParseColour(const std::string& v, COLORREF& out) {
    // Accepts only '#' followed by six hex digits: "#FF8000" gives red 255, green 128, blue 0. On
    // any failure `out` is not changed.
    if (v.size() != 7 || v[0] != '#') return false;
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(v.c_str() + 1, &end, 16);
    if (*end) return false;
    out = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return true;
}

class ButtonWidget : public QWidget {
public:
    // Strong focus lets the button receive the Space key that ClickByKey handles.
    explicit ButtonWidget(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

protected:
    CWButton* Control() const {
        // Finds the owning CWButton through this widget's window handle. The result can be null,
        // so every handler checks it.
        return dynamic_cast<CWButton*>(CWnd::FromHandlePermanent(HandleOfWidget(this)));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (CWButton* b = Control(); b && b->State())
            PaintButton(p, QRectF(rect()), *b->State(), isEnabled(), b->Pressed());
    }
    void mousePressEvent(QMouseEvent* e) override { Press(e, false); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { Press(e, true); }
    // Every release is passed on; MouseUp decides whether it completes a click. The repaint shows
    // the button's unpressed edge.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (CWButton* b = Control())
            b->MouseUp(activex::ButtonCode(e->button()), e->position().toPoint());
        update();
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        // Acts on release and ignores auto-repeat, so holding Space gives one click.
        if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
            if (CWButton* b = Control()) b->ClickByKey();
            update();
        } else {
            QWidget::keyReleaseEvent(e);
        }
    }
    bool focusNextPrevChild(bool) override { return false; }

private:
    // Records the global cursor position as the message position before the control raises its
    // MouseDown event. `second` marks a double click.
    void Press(QMouseEvent* e, bool second) {
        const QPoint g = e->globalPosition().toPoint();
        SetMessagePos(g.x(), g.y());
        if (CWButton* b = Control())
            b->MouseDown(activex::ButtonCode(e->button()), activex::ShiftState(e->modifiers()),
                         e->position().toPoint(), second);
        update();
    }
};

class GaugeWidget : public QWidget {
public:
    explicit GaugeWidget(QWidget* parent) : QWidget(parent) {}

protected:
    CWGauge* Control() const {
        return dynamic_cast<CWGauge*>(CWnd::FromHandlePermanent(HandleOfWidget(this)));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (CWGauge* g = Control()) g->Paint(p, QRectF(rect()));
    }
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint g = e->globalPosition().toPoint();
        SetMessagePos(g.x(), g.y());
        if (CWGauge* c = Control())
            c->MouseDown(activex::ButtonCode(e->button()), activex::ShiftState(e->modifiers()),
                         e->position().toPoint());
    }
    // A double click is handled as another press; the gauge raises no click events.
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
};

std::vector<VARIANT> MouseArgs(SHORT button, SHORT shift, QPoint pos) {
    // The event arguments are button and shift as I2, then x and y as I4, in that order.
    return {VarI2(button), VarI2(shift), VarI4(pos.x()), VarI4(pos.y())};
}

}  // namespace
}  // namespace platform::instruments

using namespace platform::instruments;

// ---- CWButton ----

CWButton::CWButton() = default;
CWButton::~CWButton() {
    if (m_hWnd) DestroyWindow();
}

BOOL CWButton::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style) {
    return CWnd::Create("CWButton", "", style, rect, parent, id);
}

QWidget* CWButton::MakeWidget(QWidget* parentWidget, const CREATESTRUCT&) {
    return new ButtonWidget(parentWidget);
}

// The window text is the template. When it holds no key=value pairs, the whole text becomes the
// button's caption. For example, "mode=lamp;back=#00FF00" makes a green lamp.
int CWButton::OnCreate(LPCREATESTRUCT cs) {
    m_model = std::make_shared<ButtonModel>();
    const platform::WindowWatch self(*this);
    // The callback captures a window watch rather than `this`, so a change that arrives after the
    // window is gone does nothing.
    m_model->onChange = [self] {
        if (CWnd* w = self.Window()) w->Invalidate(FALSE);
    };
    ButtonState& s = m_model->state;
    const auto pairs = InitPairs(cs->lpszName);
    if (pairs.empty()) s.text = cs->lpszName;
    for (const auto& [key, value] : pairs) {
        if (key == "mode") {
            static const char* const modes[] = {"push", "switch", "lamp", "picture"};
            // A mode may be given by name or by digit, so "switch" and "1" both select 1. Anything
            // else leaves the default.
            for (LONG m = 0; m < 4; ++m)
                if (value == modes[m] || value == std::to_string(m)) s.mode = m;
        } else if (key == "text") {
            s.text = CString(value);
        } else if (key == "color") {
            ParseColour(value, s.onColor);
        } else if (key == "back") {
            ParseColour(value, s.backColor);
        } else if (key == "value") {
            // Only "1" turns the value on, while stretch is on for anything but "0".
            s.value = value == "1";
        } else if (key == "stretch") {
            s.stretch = value != "0";
        } else if (key == "picture") {
            // Template pictures live under the program folder; a missing one leaves the face plain.
            QString path = QString::fromStdString(value);
            if (QFileInfo(path).isRelative())
                path = QDir(QCoreApplication::applicationDirPath()).filePath(path);
            s.picturePath = CString(path);
            m_model->LoadPicture(s.picturePath);
        }
    }
    return 0;
}

void CWButton::OnDestroy() {
    // Cleared before the model is released, so a later change through any other holder of the
    // model no longer reaches this window.
    if (m_model) m_model->onChange = nullptr;
    m_model.reset();
}

DispatchHandle CWButton::GetDispatch() const {
    // Before OnCreate or after OnDestroy there is no model, and an empty handle is returned.
    return m_model ? DispatchHandle(m_model, ButtonModel::kButtonId) : DispatchHandle();
}

CString CWButton::Dump() const {
    if (!m_model) return CString();
    const ButtonState& s = m_model->state;
    return CString::Formatted(
        "button value=%d on=%06X back=%06X text=\"%s\" mode=%d picture=\"%s\" stretch=%d "
        "image=%p\n",
        s.value, static_cast<unsigned>(s.onColor), static_cast<unsigned>(s.backColor), s.text,
        static_cast<int>(s.mode), s.picturePath, s.stretch,
        static_cast<const void*>(s.picture.get()));
}

void CWButton::MouseDown(SHORT button, SHORT shift, QPoint pos, bool doubleClick) {
    // Does nothing while disabled. Only the left button (code 1) arms a click, but a MouseDown
    // event is raised for any button.
    if (!m_model || !IsWindowEnabled()) return;
    const platform::WindowWatch self(*this);
    if (button == 1) {
        m_pressed = true;
        m_secondClick = doubleClick;
    }
    auto args = MouseArgs(button, shift, pos);
    Raise(self, DISPID_MOUSEDOWN, args);
}

void CWButton::MouseUp(SHORT button, QPoint pos) {
    // Only a left release after an armed press counts. The press is disarmed even when the control
    // has since been disabled.
    if (button != 1 || !m_pressed) return;
    m_pressed = false;
    if (!m_model || !IsWindowEnabled()) return;
    CRect client;
    GetClientRect(&client);
    // A release outside the client area cancels the click: a release at (−1, 5) raises nothing.
    if (pos.x() < client.left || pos.y() < client.top || pos.x() >= client.right ||
        pos.y() >= client.bottom)
        return;
    Click(m_secondClick);
}

void CWButton::ClickByKey() {
    if (m_model && IsWindowEnabled()) Click(false);
}

// A switch toggles before raising, and a double click raises only DblClick. The other modes raise
// Click and then, for a double click, DblClick, but only when raising Click returned true.
void CWButton::Click(bool second) {
    const platform::WindowWatch self(*this);
    ButtonState& s = m_model->state;
    std::vector<VARIANT> none;
    if (s.mode == 1) {
        // The handler sees the new value.
        s.value = !s.value;
        Invalidate(FALSE);
        Raise(self, second ? DISPID_DBLCLICK : DISPID_CLICK, none);
        return;
    }
    if (!Raise(self, DISPID_CLICK, none)) return;
    if (second) Raise(self, DISPID_DBLCLICK, none);
}

// ---- CWGauge, CWKnob, CWSlide ----

CWGauge::~CWGauge() {
    if (m_hWnd) DestroyWindow();
}

QWidget* CWGauge::MakeWidget(QWidget* parentWidget, const CREATESTRUCT&) {
    return new GaugeWidget(parentWidget);
}

// min and max are read into locals and taken together only when both are finite and min < max.
// "min=5;max=1" or a non-numeric bound keeps the default range. A template with no pairs becomes
// the caption.
int CWGauge::OnCreate(LPCREATESTRUCT cs) {
    m_model = std::make_shared<GaugeModel>();
    const platform::WindowWatch self(*this);
    m_model->onChange = [self] {
        if (CWnd* w = self.Window()) w->Invalidate(FALSE);
    };
    GaugeState& s = m_model->state;
    const auto pairs = InitPairs(cs->lpszName);
    if (pairs.empty()) s.caption = cs->lpszName;
    double lo = s.min, hi = s.max;
    for (const auto& [key, value] : pairs) {
        if (key == "caption")
            s.caption = CString(value);
        else if (key == "unit")
            s.unit = CString(value);
        else if (key == "min")
            lo = std::strtod(value.c_str(), nullptr);
        else if (key == "max")
            hi = std::strtod(value.c_str(), nullptr);
    }
    if (std::isfinite(lo) && std::isfinite(hi) && lo < hi) s.min = lo, s.max = hi;
    // The value starts at the minimum, but valueSet stays false, so no needle or fill shows until
    // a value is put.
    s.value = s.min;
    return 0;
}

void CWGauge::OnDestroy() {
    if (m_model) m_model->onChange = nullptr;
    m_model.reset();
}

DispatchHandle CWGauge::GetDispatch() const {
    return m_model ? DispatchHandle(m_model, GaugeModel::kGaugeId) : DispatchHandle();
}

CString CWGauge::Dump() const {
    if (!m_model) return CString();
    const GaugeState& s = m_model->state;
    return CString::Formatted(
        "gauge value=%.17g range=%.17g..%.17g scale=%d unit=\"%s\" caption=\"%s\"\n", s.value,
        s.min, s.max, s.scaleShown, s.unit, s.caption);
}

void CWGauge::MouseDown(SHORT button, SHORT shift, QPoint pos) {
    // Gauges keep no press state; each press only raises MouseDown, and only while enabled.
    if (!m_model || !IsWindowEnabled()) return;
    auto args = MouseArgs(button, shift, pos);
    Raise(platform::WindowWatch(*this), DISPID_MOUSEDOWN, args);
}

BOOL CWKnob::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style) {
    return CWnd::Create("CWKnob", "", style, rect, parent, id);
}

void CWKnob::Paint(QPainter& p, const QRectF& r) const {
    // Draws nothing when State() returns null.
    if (const GaugeState* s = State()) PaintKnob(p, r, *s, IsWindowEnabled());
}

BOOL CWSlide::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style) {
    return CWnd::Create("CWSlide", "", style, rect, parent, id);
}

void CWSlide::Paint(QPainter& p, const QRectF& r) const {
    if (const GaugeState* s = State()) PaintSlide(p, r, *s, IsWindowEnabled());
}

// ---- wrappers ----

BOOL CCWButton::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style) {
    // Each wrapper creates a new control object under its window class name through CreateControl.
    return CreateControl(std::make_unique<CWButton>(), "CWButton", rect, parent, id, style);
}

BOOL CCWKnob::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style) {
    return CreateControl(std::make_unique<CWKnob>(), "CWKnob", rect, parent, id, style);
}

BOOL CCWSlide::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style) {
    return CreateControl(std::make_unique<CWSlide>(), "CWSlide", rect, parent, id, style);
}

/*
 * Scripts the program's modals and imitates a user for the UI tests. ModalScript is installed as
 * the platform's modal host: each Expect call appends a Step to a queue, and each Run hook records
 * what was shown, checks that the front step is of its kind, pops it and answers as the step says.
 * A hook whose front step does not fit adds a failure, leaves the queue as it is and returns a
 * cancelling answer. The user-action helpers check each control before they work it.
 * RecordingDevice keeps drawn text and lines in device units, and DrainLeftoverEvents cancels
 * every modal while leftover events run.
 */
#include "tests/support/harness.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include <QPrinter>

#include "platform/gdi/printer.h"
#include "platform/ui/color_dialog.h"
#include "platform/ui/controls.h"
#include "platform/ui/property_sheet.h"

namespace testing_support {

// ---- ModalScript ----

ModalScript::ModalScript() {
    // From here on the platform routes its modals to this script; the destructor installs null
    // again.
    platform::ModalHost::Install(this);
}

ModalScript::~ModalScript() {
    platform::ModalHost::Install(nullptr);
    // Every step still queued here is a modal the test expected and never got, so each one becomes
    // a failure.
    for (const Step& s : m_steps) {
        if (s.print)
            ADD_FAILURE() << "Expected print dialog never shown";
        else if (s.menu)
            ADD_FAILURE() << "Expected pop-up menu never shown";
        else if (s.message)
            ADD_FAILURE() << "Expected message never shown: \"" << s.text.GetString() << "\"";
        else
            ADD_FAILURE() << "Expected dialog " << s.templateId << " never shown";
    }
}

ModalScript& ModalScript::ExpectMessage(const CString& text, int answer) {
    // The aggregate fills message, text, answer, templateId and action in that order; the
    // remaining fields keep their defaults.
    m_steps.push_back({true, text, answer, 0, nullptr});
    return *this;
}

ModalScript& ModalScript::ExpectMessage(std::function<bool(const CString&)> matches, int answer) {
    // The text stays empty, because RunMessageBox uses the predicate whenever one is set.
    Step step{true, CString(), answer, 0, nullptr};
    step.matches = std::move(matches);
    m_steps.push_back(std::move(step));
    return *this;
}

ModalScript& ModalScript::ExpectDialog(UINT templateId, DialogAction action) {
    m_steps.push_back({false, CString(), 0, templateId, std::move(action)});
    return *this;
}

ModalScript& ModalScript::ExpectPrint(const CString& pdfPath, int answer, int fromPage,
                                      int toPage) {
    // The PDF path travels in `text`; RunPrintDialog reads it from there.
    Step step{false, pdfPath, answer, 0, nullptr};
    step.print = true;
    step.fromPage = fromPage;
    step.toPage = toPage;
    m_steps.push_back(std::move(step));
    return *this;
}

ModalScript& ModalScript::ExpectPrint(const CString& pdfPath, std::function<void()> look) {
    // This takes the defaults (IDOK, all pages) and then attaches `look` to the step just queued.
    ExpectPrint(pdfPath);
    m_steps.back().printLook = std::move(look);
    return *this;
}

ModalScript& ModalScript::ExpectMenu(std::function<UINT(CMenu&)> choose) {
    Step step{false, CString(), 0, 0, nullptr};
    step.menu = std::move(choose);
    m_steps.push_back(std::move(step));
    return *this;
}

UINT ModalScript::RunPopupMenu(CMenu& popup, int, int) {
    // Modals are recorded before the check, so Shown also lists the unexpected ones.
    m_shown.push_back("(menu)");
    if (m_steps.empty() || !m_steps.front().menu) {
        ADD_FAILURE() << "Unexpected pop-up menu";
        return 0;
    }
    // The step is copied before pop_front destroys the front; popping before the callback lets any
    // modal the callback opens meet the next step.
    const Step step = m_steps.front();
    m_steps.pop_front();
    return step.menu(popup);
}

ModalScript& ModalScript::ExpectPageSetup(std::function<void(QPrinter&)> choose, int answer) {
    Step step{false, "Page Setup", answer, 0, nullptr};
    step.pageSetup = std::move(choose);
    m_steps.push_back(std::move(step));
    return *this;
}

ModalScript& ModalScript::ExpectColor(COLORREF colour, int answer,
                                      std::optional<COLORREF> opensAt) {
    Step step{false, "Color", answer, 0, nullptr};
    step.color = true;
    step.colour = colour;
    step.opensAt = opensAt;
    m_steps.push_back(std::move(step));
    return *this;
}

int ModalScript::RunColorDialog(CColorDialog& dialog) {
    m_shown.push_back("Color");
    if (m_steps.empty() || !m_steps.front().color) {
        ADD_FAILURE() << "Unexpected colour dialog";
        return IDCANCEL;
    }
    const Step step = m_steps.front();
    m_steps.pop_front();
    if (step.opensAt) {
        EXPECT_EQ(dialog.GetColor(), *step.opensAt) << "the colour the picker opens at";
    }
    // Only IDOK writes the colour, so any other answer leaves the dialog at the colour it opened
    // with.
    if (step.answer == IDOK) dialog.SetColor(step.colour);
    return step.answer;
}

ModalScript& ModalScript::ExpectQtDialog(std::function<int(QDialog&)> action) {
    Step step{false, "Qt dialog", 0, 0, nullptr};
    step.qtDialog = std::move(action);
    m_steps.push_back(std::move(step));
    return *this;
}

ModalScript& ModalScript::ExpectFileDialog(const CString& path) {
    return ExpectQtDialog([path](QDialog& d) {
        auto* files = qobject_cast<QFileDialog*>(&d);
        EXPECT_TRUE(files) << "not a file dialog";
        // A dialog of another kind, or an empty path, is rejected.
        if (!files || path.IsEmpty()) return int(QDialog::Rejected);
        files->selectFile(path.ToQString());
        return int(QDialog::Accepted);
    });
}

int ModalScript::RunQtDialog(QDialog& dialog) {
    m_shown.push_back(CString(dialog.windowTitle()));
    if (m_steps.empty() || !m_steps.front().qtDialog) {
        ADD_FAILURE() << "Unexpected dialog \"" << dialog.windowTitle().toStdString() << "\"";
        return QDialog::Rejected;
    }
    const Step step = m_steps.front();
    m_steps.pop_front();
    return step.qtDialog(dialog);
}

int ModalScript::RunPageSetupDialog() {
    m_shown.push_back("Page Setup");
    if (m_steps.empty() || !m_steps.front().pageSetup) {
        ADD_FAILURE() << "Unexpected page set-up dialog";
        return IDCANCEL;
    }
    const Step step = m_steps.front();
    m_steps.pop_front();
    // With any answer but IDOK, `choose` never runs and the default printer stays as it was.
    if (step.answer != IDOK) return step.answer;
    step.pageSetup(platform::DefaultPrinter());
    return IDOK;
}

int ModalScript::RunPrintDialog(CPrintDialog& dialog) {
    m_shown.push_back("Print");
    if (m_steps.empty() || !m_steps.front().print) {
        ADD_FAILURE() << "Unexpected print dialog";
        return IDCANCEL;
    }
    const Step step = m_steps.front();
    m_steps.pop_front();
    if (step.answer != IDOK) return step.answer;
    // `look` runs while the dialog is still up and before the printer is redirected.
    if (step.printLook) step.printLook();
    QPrinter* printer = dialog.GetPrinter();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(step.text.ToQString());
    // Both range flags are cleared first, so the job prints every page unless the step gives both
    // pages. For example, (2, 3) prints pages 2 to 3, while (2, 0) prints all pages.
    dialog.m_pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION);
    if (step.fromPage > 0 && step.toPage > 0) {
        dialog.m_pd.Flags |= PD_PAGENUMS;
        dialog.m_pd.nFromPage = static_cast<WORD>(step.fromPage);
        dialog.m_pd.nToPage = static_cast<WORD>(step.toPage);
    }
    return IDOK;
}

int ModalScript::RunMessageBox(CWnd*, const CString& text, const CString&, UINT type) {
    m_shown.push_back(text);
    // A predicate, when there is one, decides; otherwise the text must be exactly equal.
    const auto expected = [&text](const Step& step) {
        return step.matches ? step.matches(text) : step.text == text;
    };
    if (m_steps.empty() || !m_steps.front().message || !expected(m_steps.front())) {
        ADD_FAILURE() << "Unexpected message box: \"" << text.GetString() << "\""
                      << (m_steps.empty()           ? ""
                          : m_steps.front().message ? " (expected a different message)"
                                                    : " (expected a dialog)");
        // An unexpected box gets the answer that backs out of it: MB_OK gives IDOK, MB_YESNO gives
        // IDNO, and every other type, MB_OKCANCEL for one, gives IDCANCEL. The step is not popped,
        // so the next modal is tried against it.
        const UINT kind = type & MB_TYPEMASK;
        return kind == MB_OK ? IDOK : kind == MB_YESNO ? IDNO : IDCANCEL;
    }
    const int answer = m_steps.front().answer;
    m_steps.pop_front();
    return answer;
}

// Only statics count, joined by newlines; statics "A" and "B" give "A\nB".
CString ModalScript::DialogText(const CDialog& dialog) {
    CString text;
    for (CWnd* child : dialog.GetChildren()) {
        if (!dynamic_cast<CStatic*>(child)) continue;
        if (!text.IsEmpty()) text += "\n";
        text += child->GetWindowText();
    }
    return text;
}

void ModalScript::RunDialog(CDialog& dialog) {
    const CString text = DialogText(dialog);
    m_shown.push_back(text);
    // The widget is shown so that its controls are visible while the step's action works them.
    if (QWidget* w = dialog.GetWidget()) w->show();
    // The step's action may destroy the dialog, so stillOpen asks the watch before it asks the
    // dialog.
    const platform::WindowWatch watch(dialog);
    auto stillOpen = [&] { return watch.Alive() && !dialog.IsEnded(); };

    bool matched = false;
    // A print step never matches an ordinary dialog.
    if (!m_steps.empty() && !m_steps.front().print) {
        Step step = m_steps.front();
        if (step.message) {
            bool hasText = false;
            // This matches one static whose text equals the step's text exactly, not the joined
            // DialogText.
            for (CWnd* child : dialog.GetChildren())
                if (dynamic_cast<CStatic*>(child) && child->GetWindowText() == step.text)
                    hasText = true;
            if (hasText) {
                m_steps.pop_front();
                matched = true;
                // The answer is a control id. When the dialog has that control, it is pressed as a
                // user would press it, with Press's checks; otherwise the dialog simply ends with
                // that value.
                if (dialog.GetDlgItem(step.answer))
                    Press(dialog, step.answer);
                else
                    dialog.EndDialog(step.answer);
            }
        } else if (step.templateId == dialog.GetTemplateId()) {
            // The step is popped before its action runs, so modals that the action opens consume
            // the steps after it.
            m_steps.pop_front();
            matched = true;
            step.action(dialog);
        }
    }
    if (!matched) {
        ADD_FAILURE() << "Unexpected dialog " << dialog.GetTemplateId() << ": \""
                      << text.GetString() << "\"";
    } else if (stillOpen()) {
        ADD_FAILURE() << "Dialog " << dialog.GetTemplateId()
                      << " is still open after its script step";
    }
    // In either case the dialog is closed, so the modal call returns to the code under test.
    if (stillOpen()) dialog.EndDialog(IDCANCEL);
}

// ---- user actions ----

namespace {

// Returns null after a failure when the control is missing, hidden or disabled; every caller then
// does nothing.
CWnd* UsableItem(CDialog& dialog, int id) {
    CWnd* item = dialog.GetDlgItem(id);
    if (!item) {
        ADD_FAILURE() << "Dialog " << dialog.GetTemplateId() << " has no control " << id;
        return nullptr;
    }
    if (!item->IsWindowVisible() || !item->IsWindowEnabled()) {
        ADD_FAILURE() << "Control " << id << " of dialog " << dialog.GetTemplateId() << " is "
                      << (item->IsWindowVisible() ? "disabled" : "hidden");
        return nullptr;
    }
    return item;
}

}  // namespace

void Press(CDialog& dialog, int id) {
    // A dynamic_cast of null gives null, so an unusable control gets no click; a control that is
    // not a button is silently skipped.
    if (auto* button = dynamic_cast<CButton*>(UsableItem(dialog, id))) button->Click();
}

namespace {

void PressKey(CDialog& dialog, Qt::Key key) {
    QWidget* w = dialog.GetWidget();
    if (!w) return;
    // Where a user's focus is: the dialog's focus widget, else the first control that takes the
    // focus (on a sheet, in its page).
    QWidget* at = w->focusWidget();
    if (!at) {
        const auto* sheet = dynamic_cast<const CPropertySheet*>(&dialog);
        const CPropertyPage* page = sheet ? sheet->GetActivePage() : nullptr;
        // Without an active page, or a page without a widget, the search covers the whole dialog.
        QWidget* root = page && page->GetWidget() ? page->GetWidget() : w;
        for (QWidget* child : root->findChildren<QWidget*>())
            if (child->isVisibleTo(w) && child->isEnabled() &&
                (child->focusPolicy() & Qt::TabFocus)) {
                at = child;
                break;
            }
    }
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // When nothing takes the focus, the key goes to the dialog's widget itself.
    QApplication::sendEvent(at ? at : w, &press);
}

}  // namespace

void PressEscape(CDialog& dialog) {
    PressKey(dialog, Qt::Key_Escape);
}

void PressEnter(CDialog& dialog) {
    PressKey(dialog, Qt::Key_Return);
}

void PressCloseBox(CDialog& dialog) {
    // close() sends a close event, as the window's close box does; the dialog decides what that
    // means.
    if (QWidget* w = dialog.GetWidget()) w->close();
}

void TypeText(CDialog& dialog, int id, const char* text) {
    // The whole text is set at once; no key events are sent.
    if (CWnd* item = UsableItem(dialog, id)) item->SetWindowText(text);
}

void SetChecked(CDialog& dialog, int id, bool checked) {
    auto* button = dynamic_cast<CButton*>(UsableItem(dialog, id));
    // A button is clicked only when its state differs, so a repeated call does nothing. An
    // indeterminate box counts as unchecked.
    if (button && (button->GetCheck() == BST_CHECKED) != checked) button->Click();
}

// ---- RecordingDevice ----

class RecordingDevice::Engine : public QPaintEngine {
public:
    // With AllFeatures, QPainter does not emulate features as paths, so text reaches drawTextItem
    // as text.
    explicit Engine(RecordingDevice* device)
        : QPaintEngine(QPaintEngine::AllFeatures), m_device(device) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    // Pixmaps, polygons, paths and rectangles are accepted and discarded.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i)
            m_device->lines.push_back(painter()->combinedTransform().map(lines[i]));
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        const QTransform& t = painter()->combinedTransform();
        // The advance is mapped as a line from the start point, and its length is kept; a 100-unit
        // advance under a scale of 2 records 200.
        const double width = t.map(QLineF(p, p + QPointF(item.width(), 0))).length();
        m_device->texts.push_back({item.text(), t.map(p), item.font().family(), width});
    }

private:
    RecordingDevice* m_device;
};

RecordingDevice::RecordingDevice(int width, int height, int dpi)
    : m_engine(std::make_unique<Engine>(this)), m_width(width), m_height(height), m_dpi(dpi) {}

RecordingDevice::~RecordingDevice() = default;

QPaintEngine* RecordingDevice::paintEngine() const {
    return m_engine.get();
}

int RecordingDevice::metric(PaintDeviceMetric m) const {
    switch (m) {
        case PdmWidth:
            return m_width;
        case PdmHeight:
            return m_height;
        case PdmWidthMM:
            // Millimetres are width * 25.4 / dpi in integer arithmetic, which truncates: 2480 px
            // at 300 dpi gives 629920 / 3000 = 209.
            return m_width * 254 / (m_dpi * 10);
        case PdmHeightMM:
            return m_height * 254 / (m_dpi * 10);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return m_dpi;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7FFFFFFF;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            // Every other metric reads as 0.
            return 0;
    }
}

std::vector<RecordingDevice::Text> RecordingDevice::SortedTexts() const {
    std::vector<Text> out = texts;
    std::stable_sort(out.begin(), out.end(), [](const Text& a, const Text& b) {
        // Baselines within half a unit count as one line and are then ordered by x; for example, y
        // 100.3 and 100.6 sort by x. The stable sort keeps drawing order for ties.
        if (std::abs(a.at.y() - b.at.y()) > 0.5) return a.at.y() < b.at.y();
        return a.at.x() < b.at.x();
    });
    return out;
}

QString RecordingDevice::AllText() const {
    QString all;
    // The texts are run together with no separator.
    for (const Text& t : texts)
        all += t.text;
    return all;
}

// ---- images ----

COLORREF Px(const QImage& image, int x, int y) {
    const QRgb c = image.pixel(x, y);
    // Alpha is dropped; only red, green and blue survive.
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

QImage RenderWidget(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_ARGB32);
    // The transparent fill makes parts the widget never paints stand out from painted ones.
    image.fill(Qt::transparent);
    widget->render(&image);
    return image;
}

CString SaveTestImage(const QImage& image, const char* name) {
    // The folder comes from a build-time macro and is created if it is missing; the path is
    // returned whether or not the save succeeded.
    const QString folder = QStringLiteral(VARNEL_TEST_OUTPUT_DIR);
    QDir().mkpath(folder);
    const QString path = folder + "/" + QString::fromUtf8(name) + ".png";
    image.save(path);
    return CString(path);
}

QString ShownTooltip(QWidget* widget) {
    // The help event is sent at (2, 2) inside the widget. The tooltip is hidden right after it is
    // read, so the next call starts with none showing.
    const QPoint at(2, 2);
    QHelpEvent event(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &event);
    const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return text;
}

bool WriteScript(const QString& folder, const char* name, const QString& body) {
    QFile f(folder + "/" + name);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    f.close();
    // The user-execute bit is added to the existing permissions; the result reports whether
    // setting them succeeded.
    return f.setPermissions(f.permissions() | QFileDevice::ExeUser);
}

void ProcessQtEvents() {
    QCoreApplication::processEvents();
    // processEvents does not run deferred deletions, so these are sent separately.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool SizeFrameForView(CWnd& frame, CWnd& view, int w, int h) {
    CRect c;
    // The layout may settle over a few rounds.
    for (int round = 0; round < 3; ++round) {
        CRect f;
        view.GetClientRect(&c);
        frame.GetWindowRect(&f);
        // Each round changes the frame by what the client area lacks. A frame 800 wide whose
        // view's client area is 700, with 640 wanted, becomes 800 + 640 - 700 = 740.
        frame.SetWindowPos(nullptr, 0, 0, f.Width() + w - c.Width(), f.Height() + h - c.Height(),
                           SWP_NOMOVE | SWP_NOZORDER);
        ProcessQtEvents();
    }
    view.GetClientRect(&c);
    // The result is true only when the size is exact after the three rounds.
    return c.Width() == w && c.Height() == h;
}

namespace {
// Answers every modal as if it were cancelled or rejected, and a menu with 0 (no command).
class LeftoverCloser : public platform::ModalHost {
public:
    int RunMessageBox(CWnd*, const CString&, const CString&, UINT) override { return IDCANCEL; }
    void RunDialog(CDialog& dialog) override { dialog.EndDialog(IDCANCEL); }
    int RunPrintDialog(CPrintDialog&) override { return IDCANCEL; }
    UINT RunPopupMenu(CMenu&, int, int) override { return 0; }
    int RunPageSetupDialog() override { return IDCANCEL; }
    int RunColorDialog(CColorDialog&) override { return IDCANCEL; }
    int RunQtDialog(QDialog&) override { return QDialog::Rejected; }
};
}  // namespace

void DrainLeftoverEvents() {
    LeftoverCloser closer;
    platform::ModalHost::Install(&closer);
    // A closed box may post again; a few rounds reach the end of such chains.
    for (int round = 0; round < 3; ++round)
        ProcessQtEvents();
    // No host is left installed, so a later test's script installs into an empty slot.
    platform::ModalHost::Install(nullptr);
}

}  // namespace testing_support

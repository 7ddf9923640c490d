/*
 * Provides the Qt modal host and the runners every host shares. Current returns the installed
 * host, or else a static Qt host and starts holding keys typed while a modal window comes up.
 * RunQtDialog gives an ownerless Qt dialog the main window as its parent, sizes it, centres it and
 * runs it. The message box, page set-up, colour and print runners build Qt dialogs from
 * Windows-style arguments and map the outcome back to ID codes. MessageBox and AfxMessageBox
 * always go through Current, so an installed test host answers them instead.
 */
#include "platform/ui/modal_host.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gdi/printer.h"
#include "platform/ui/color_dialog.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu_view.h"
#include "platform/ui/modal_keys.h"
#include "platform/ui/styles.h"
#include "platform/win/frame.h"

namespace platform {
namespace {

class QtModalHost : public ModalHost {
public:
    int RunMessageBox(CWnd* owner, const CString& text, const CString& caption,
                      UINT type) override {
        // A box without an owner stands over the main window as Qt's own choosers do (centred
        // there by the same way), not where the window manager puts a window of its own.
        QMessageBox box(owner ? owner->GetWidget() : nullptr);
        box.setText(text.ToQString());
        box.setWindowTitle(caption.ToQString());
        // Only the four icon values set an icon; any other value leaves the box without one.
        switch (type & MB_ICONMASK) {
            case MB_ICONERROR:
                box.setIcon(QMessageBox::Critical);
                break;
            case MB_ICONQUESTION:
                box.setIcon(QMessageBox::Question);
                break;
            case MB_ICONWARNING:
                box.setIcon(QMessageBox::Warning);
                break;
            case MB_ICONINFORMATION:
                box.setIcon(QMessageBox::Information);
                break;
            default:
                break;
        }
        // Each added button is paired with its ID, so the clicked button can be mapped back after
        // the box closes.
        std::vector<std::pair<QPushButton*, int>> buttons;
        auto add = [&](const char* label, int result, QMessageBox::ButtonRole role) {
            buttons.emplace_back(box.addButton(label, role), result);
        };
        // Any type not listed gets a single OK button, as MB_OK does.
        switch (type & MB_TYPEMASK) {
            case MB_OKCANCEL:
                add("OK", IDOK, QMessageBox::AcceptRole);
                add("Cancel", IDCANCEL, QMessageBox::RejectRole);
                break;
            case MB_ABORTRETRYIGNORE:
                add("&Abort", IDABORT, QMessageBox::RejectRole);
                add("&Retry", IDRETRY, QMessageBox::AcceptRole);
                add("&Ignore", IDIGNORE, QMessageBox::AcceptRole);
                break;
            case MB_YESNOCANCEL:
                add("&Yes", IDYES, QMessageBox::YesRole);
                add("&No", IDNO, QMessageBox::NoRole);
                add("Cancel", IDCANCEL, QMessageBox::RejectRole);
                break;
            case MB_YESNO:
                add("&Yes", IDYES, QMessageBox::YesRole);
                add("&No", IDNO, QMessageBox::NoRole);
                break;
            case MB_RETRYCANCEL:
                add("&Retry", IDRETRY, QMessageBox::AcceptRole);
                add("Cancel", IDCANCEL, QMessageBox::RejectRole);
                break;
            default:
                add("OK", IDOK, QMessageBox::AcceptRole);
                break;
        }
        // The qualified call runs the shared parenting, sizing and centring before exec, without
        // virtual dispatch.
        ModalHost::RunQtDialog(box);
        for (const auto& [button, result] : buttons)
            if (box.clickedButton() == button) return result;
        // Closed without a button: Cancel where there is one, else the only answer.
        const UINT kind = type & MB_TYPEMASK;
        // For example, MB_YESNO closed by the close box gives IDNO, MB_OK gives IDOK, and every
        // other kind gives IDCANCEL.
        return kind == MB_OK ? IDOK : kind == MB_YESNO ? IDNO : IDCANCEL;
    }

    // The dialog is run only when its widget is a QDialog and EndDialog has not already been
    // called, for instance from OnInitDialog; otherwise this returns at once.
    void RunDialog(CDialog& dialog) override {
        auto* widget = qobject_cast<QDialog*>(dialog.GetWidget());
        if (widget && !dialog.IsEnded()) widget->exec();
    }
};

// The installed host, held in a function-local static; null means the Qt host is used.
ModalHost*& Installed() {
    static ModalHost* host = nullptr;
    return host;
}

}  // namespace

ModalHost& ModalHost::Current() {
    if (!Installed()) {
        static QtModalHost qt;
        // This runs on every call that falls back to the Qt host, but it returns early once the
        // key holder exists.
        KeepKeysTypedAtModals();
        return qt;
    }
    return *Installed();
}

void ModalHost::Install(ModalHost* host) {
    Installed() = host;
}

// The menu's actions record their command ID when triggered. exec blocks until the menu is
// dismissed, so chosen stays 0 when nothing was picked.
UINT ModalHost::RunPopupMenu(CMenu& popup, int x, int y) {
    QMenu menu;
    UINT chosen = 0;
    MenuView::FillPopup(&menu, &popup, nullptr, nullptr);
    for (QAction* a : menu.actions())
        QObject::connect(a, &QAction::triggered, &menu,
                         [&chosen, a] { chosen = a->data().toUInt(); });
    menu.exec(QPoint(x, y));
    return chosen;
}

int ModalHost::RunQtDialog(QDialog& dialog) {
    // Qt's own choosers stand over the program as its dialogs do, not where the window manager
    // puts a window without an owner, nor where the chooser last stood.
    if (!dialog.parentWidget())
        if (CWnd* main = AfxGetMainWnd(); main && main->GetWidget())
            dialog.setParent(main->GetWidget()->window(), dialog.windowFlags() | Qt::Dialog);
    // A size set explicitly before this call is kept; otherwise the dialog takes its preferred
    // size.
    if (!dialog.testAttribute(Qt::WA_Resized)) dialog.adjustSize();
    CentreOnWindow(&dialog, dialog.parentWidget());
    return dialog.exec();
}

// Page set-up edits the shared DefaultPrinter, so its choices persist for later use.
int ModalHost::RunPageSetupDialog() {
    QPageSetupDialog dialog(&DefaultPrinter());
    return RunQtDialog(dialog) == QDialog::Accepted ? IDOK : IDCANCEL;
}

int ModalHost::RunColorDialog(CColorDialog& dialog) {
    CWnd* parent = dialog.GetParent();
    const COLORREF c = dialog.GetColor();
    // An invalid colour is what a cancelled picker returns, so the dialog's colour is changed only
    // when the user accepts.
    const QColor chosen = QColorDialog::getColor(QColor(GetRValue(c), GetGValue(c), GetBValue(c)),
                                                 parent ? parent->GetWidget() : nullptr);
    if (!chosen.isValid()) return IDCANCEL;
    dialog.SetColor(RGB(chosen.red(), chosen.green(), chosen.blue()));
    return IDOK;
}

QPrinter& DefaultPrinter() {
    static QPrinter printer;
    return printer;
}

int ModalHost::RunPrintDialog(CPrintDialog& dialog) {
    CWnd* parent = dialog.GetParent();
    QPrintDialog box(dialog.GetPrinter(), parent ? parent->GetWidget() : nullptr);
    const DWORD flags = dialog.m_pd.Flags;
    QAbstractPrintDialog::PrintDialogOptions options = box.options();
    // PD_NOPAGENUMS and PD_NOSELECTION turn the page range and selection choices off.
    options.setFlag(QAbstractPrintDialog::PrintPageRange, !(flags & PD_NOPAGENUMS));
    options.setFlag(QAbstractPrintDialog::PrintSelection, !(flags & PD_NOSELECTION));
    // PD_HIDEPRINTTOFILE hides a driver's file box; Qt's PDF printer goes with this option,
    // and on a machine without printers it is the only one.
    options.setFlag(QAbstractPrintDialog::PrintToFile, true);
    box.setOptions(options);
    box.setMinMax(dialog.m_pd.nMinPage, dialog.m_pd.nMaxPage);
    if (RunQtDialog(box) != QDialog::Accepted) return IDCANCEL;
    // After acceptance, only a chosen page range sets PD_PAGENUMS together with its from and to
    // pages. PD_SELECTION is cleared and never set here.
    dialog.m_pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION);
    if (box.printRange() == QAbstractPrintDialog::PageRange) {
        dialog.m_pd.Flags |= PD_PAGENUMS;
        dialog.m_pd.nFromPage = static_cast<WORD>(box.fromPage());
        dialog.m_pd.nToPage = static_cast<WORD>(box.toPage());
    }
    // The copy count is read back from the dialog's printer after the box has run.
    dialog.m_pd.nCopies = static_cast<WORD>(dialog.GetPrinter()->copyCount());
    return IDOK;
}

}  // namespace platform

// A null text shows as empty and a null caption as "Error".
int MessageBox(CWnd* owner, LPCTSTR text, LPCTSTR caption, UINT type) {
    return platform::ModalHost::Current().RunMessageBox(owner, text ? text : "",
                                                        caption ? caption : "Error", type);
}

// This box has no owner and takes the application's name as its caption.
int AfxMessageBox(LPCTSTR text, UINT type) {
    return platform::ModalHost::Current().RunMessageBox(
        nullptr, text ? text : "", QApplication::applicationName().toStdString(), type);
}

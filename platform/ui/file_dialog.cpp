/*
 * Runs a Qt file chooser behind the CFileDialog interface. The constructor only stores its
 * arguments, turning null strings into empty ones. DoModal turns the pipe-separated filter, the
 * default extension and the initial name into chooser settings, runs the chooser through the
 * current modal host and keeps the first chosen path. GetFileName and GetFolderPath split that
 * kept path, and m_dialog points at the chooser only while it runs.
 */
#include "platform/ui/file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include "platform/base/widget_call.h"
#include "platform/msg/wnd.h"
#include "platform/ui/modal_host.h"

namespace {

// "Name (*.a)|*.a|Other|*.b|" to Qt's "Name (*.a);;Other (*.b)".
QStringList NameFilters(const CString& filter) {
    // Walks label and pattern pairs, so "Text (*.txt)|*.txt;*.log|" splits into three parts, makes
    // one pair and gives "Text (*.txt *.log)". An empty label or an unpaired last part ends the
    // walk.
    const QStringList parts = filter.ToQString().split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        const QString patterns = QString(parts[i + 1]).replace(';', ' ');
        out << (parts[i].contains('(') ? parts[i].left(parts[i].indexOf('(')).trimmed()
                                       : parts[i]) +
                   " (" + patterns + ")";
    }
    return out;
}

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension, LPCTSTR fileName,
                         DWORD flags, LPCTSTR filter, CWnd* parent)
    : m_open(openFileDialog),
      m_defaultExtension(defaultExtension ? defaultExtension : ""),
      m_fileName(fileName ? fileName : ""),
      m_flags(flags),
      m_filter(filter ? filter : ""),
      m_parent(parent) {}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal() {
    const platform::WidgetCall call;
    QFileDialog dialog(m_parent ? m_parent->GetWidget() : nullptr);
    dialog.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = NameFilters(m_filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    // A leading dot is dropped and only the first of several ";"-separated extensions is used, so
    // ".txt;log" gives the suffix "txt".
    QString extension = m_defaultExtension.ToQString();
    if (extension.startsWith('.')) extension.remove(0, 1);
    if (!extension.isEmpty()) dialog.setDefaultSuffix(extension.section(';', 0, 0));
    const QFileInfo initial(m_fileName.ToQString());
    // A wildcard name such as "*.txt" only chooses the starting folder and is not put in the name
    // box.
    if (!m_fileName.IsEmpty()) {
        dialog.setDirectory(initial.absolutePath());
        if (!initial.fileName().contains('*')) dialog.selectFile(initial.fileName());
    }
    m_dialog = &dialog;
    const int result = platform::ModalHost::Current().RunQtDialog(dialog);
    m_dialog = nullptr;
    const QStringList chosen = dialog.selectedFiles();
    // A rejected chooser or an empty choice leaves m_path as it was.
    if (result != QDialog::Accepted || chosen.isEmpty() || chosen.first().isEmpty())
        return IDCANCEL;
    m_path = CString(chosen.first());
    return IDOK;
}

// Both accessors work only on the path kept by the last DoModal that returned IDOK.
CString CFileDialog::GetFileName() const {
    return CString(QFileInfo(m_path.ToQString()).fileName());
}

CString CFileDialog::GetFolderPath() const {
    return CString(QFileInfo(m_path.ToQString()).absolutePath());
}

/*
 * Runs the workbook's notes pane: a subclassed edit that fills the view, whose text is saved,
 * loaded, emptied and printed. `m_savedText` holds the text as last saved, loaded or emptied, and
 * `IsModified` compares the edit against it, which is why `LoadText` calls `SaveModified` before
 * replacing anything. The pane puts itself in the document's `m_textView` on its first update and
 * clears that pointer on destroy and destruction, but only while it still points here. Printing
 * wraps the text at `kWrapWidth` and draws `kLinesPerPage` lines a page in a font scaled from 600
 * dpi.
 */
#include "experiment/text_view.h"

#include <cmath>
#include <new>
#include <string>

#include "RES/dialogs/text_view.h"
#include "app/varnel_doc.h"
#include "experiment/html_doc_view.h"
#include "logger/helpers.h"
#include "logger/notes_text.h"
#include "platform/base/file.h"
#include "platform/base/file_limit.h"
#include "platform/base/log.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/printer.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/modal_host.h"
#include "platform/ui/styles.h"

namespace {

// Load and save failures are shown this way; `SaveCopy` only logs them.
void ReportFileError(const CFileException& e) {
    AfxMessageBox(e.GetErrorMessage(), MB_ICONEXCLAMATION);
}

// Written beside the old file and renamed over it: a failed save leaves the old notes.
bool WriteNotes(const CString& path, const CString& text, CFileException* error) {
    const std::string bytes = notes_text::ToFileBytes(text);
    return platform::ReplaceFileAtomically(
        path, [&bytes](CFile& file) { file.Write(bytes.data(), static_cast<UINT>(bytes.size())); },
        error);
}

// Drops everything up to the last '/' and the extension from the last '.', so
// "/data/Workbook/run.1.txt" gives "run.1"; the `dot > 0` test keeps a name that starts with a dot
// whole.
CString FileTitle(const CString& path) {
    std::string name = path.str();
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return CString(name);
}

}  // namespace

IMPLEMENT_DYNCREATE(CTextView, CFormView)

BEGIN_MESSAGE_MAP(CTextView, CFormView)
ON_EN_CHANGE(IDC_NOTES_EDIT, OnNotesChange)
ON_CONTROL(EN_SETFOCUS, IDC_NOTES_EDIT, OnNotesSetFocus)
END_MESSAGE_MAP()

CTextView::CTextView() : CFormView(TextViewTemplate()) {}

// After `OnDestroy` `m_doc` is null, so this does nothing then.
CTextView::~CTextView() {
    if (m_doc && m_doc->m_textView == this) m_doc->m_textView = nullptr;
}

void CTextView::OnDestroy() {
    if (m_doc && m_doc->m_textView == this) m_doc->m_textView = nullptr;
    m_doc = nullptr;
    CFormView::OnDestroy();
}

int CTextView::OnCreate(LPCREATESTRUCT cs) {
    if (CFormView::OnCreate(cs) == -1) return -1;
    // The cast gives null for any other document type, and every later use of `m_doc` checks for
    // it.
    m_doc = dynamic_cast<CVarnelDoc*>(GetDocument());
    // Without the edit subclassed, the window's creation fails by returning -1.
    if (!m_edit.SubclassDlgItem(IDC_NOTES_EDIT, this)) return -1;
    return 0;
}

void CTextView::OnUpdate(CView*, LPARAM, CObject*) {
    // Only the first update registers the pane and sizes the edit; later document updates change
    // nothing here.
    if (m_ready) return;
    m_ready = 1;
    m_doc = dynamic_cast<CVarnelDoc*>(GetDocument());
    if (m_doc) m_doc->m_textView = this;
    CRect client;
    GetClientRect(&client);
    // Earlier `OnSize` calls came before `m_ready` and left the edit unmoved; this one fits it to
    // the client area.
    OnSize(0, client.Width(), client.Height());
}

void CTextView::OnSize(UINT type, int cx, int cy) {
    CFormView::OnSize(type, cx, cy);
    if (m_ready && m_edit.GetSafeHwnd()) m_edit.MoveWindow(0, 0, cx, cy, TRUE);
}

CString CTextView::PromptTextFile(CString& title, BOOL open) {
    // The default name is a "*.txt" pattern inside the data root's Workbook folder, so the dialog
    // opens there showing text files.
    CFileDialog dialog(open, "txt", GetDataRoot() + "Workbook/" + "*.txt", OFN_HIDEREADONLY,
                       "txt files (*.txt)|*.txt|", this);
    if (dialog.DoModal() != IDOK) return CString();
    title = FileTitle(dialog.GetPathName());
    return dialog.GetPathName();
}

BOOL CTextView::SaveText() {
    // The path is asked for only once: later saves overwrite the same file.
    if (m_textPath.IsEmpty()) {
        CString title;
        m_textPath = PromptTextFile(title, FALSE);
        if (m_textPath.IsEmpty()) return FALSE;
    }
    const CString text = m_edit.GetWindowText();
    CFileException error(CFileException::none, 0, m_textPath);
    if (!WriteNotes(m_textPath, text, &error)) {
        LogSaveError("CTextView::SaveText", error.GetErrorMessage());
        ReportFileError(error);
        return FALSE;
    }
    // Set only after a successful write, so a failed save leaves the notes counted as changed.
    m_savedText = text;
    return TRUE;
}

bool CTextView::SaveCopy(const CString& path) {
    CFileException error(CFileException::none, 0, path);
    if (WriteNotes(path, m_edit.GetWindowText(), &error)) return true;
    LogSaveError("CTextView::SaveCopy", error.GetErrorMessage());
    return false;
}

BOOL CTextView::LoadText() {
    // Unsaved changes are settled before the dialog opens; a cancel or a failed save stops the
    // load.
    if (!SaveModified()) return FALSE;
    CString title;
    const CString path = PromptTextFile(title, TRUE);
    if (path.IsEmpty()) return FALSE;
    std::string bytes;
    try {
        CFile file(path, CFile::modeRead | CFile::typeBinary);
        // A false result from the read becomes a `CFileException`, so one handler reports every
        // failure.
        if (!platform::ReadWholeFile(file, s_fileLimit, bytes))
            throw CFileException(CFileException::invalidFile, EFBIG, path);
    } catch (const CFileException& e) {
        ReportFileError(e);
        return FALSE;
    } catch (const std::bad_alloc&) {
        ReportFileError(CFileException(CFileException::genericException, ENOMEM, path));
        return FALSE;
    }
    m_edit.SetWindowText(notes_text::FromFileBytes(bytes));
    // Read back from the edit after setting it, so `IsModified` compares against exactly what the
    // edit reports.
    m_savedText = m_edit.GetWindowText();
    m_textPath = path;
    if (m_doc && m_doc->GetHtmlDocView()) m_doc->GetHtmlDocView()->ShowTextPane();
    return TRUE;
}

void CTextView::NewText() {
    m_edit.SetWindowText("");
    m_textPath.Empty();
    m_savedText.Empty();
}

bool CTextView::IsModified() const {
    return m_edit.GetWindowText() != m_savedText;
}

bool CTextView::SaveModified() {
    if (!IsModified()) return true;
    const BYTE answer = ShowMessage(kNotesChangedText, 3);
    if (answer == IDCANCEL) return false;
    // Yes returns the save's result; No returns true and the changes are dropped.
    return answer != IDYES || SaveText();
}

CString CTextView::WrapLine(CString& text, int width) {
    return notes_text::WrapLine(text, width);
}

void CTextView::PrintText() {
    CPrintDialog dialog(
        FALSE,
        PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION,
        this);
    const CString text = m_edit.GetWindowText();
    if (dialog.DoModal() != IDOK) return;
    CDC dc;
    if (!dc.Attach(dialog.GetPrinterDC())) return;
    if (dc.StartDoc("Varnel") <= 0) {
        dc.Detach();
        return;
    }
    PrintPages(dc, text);
    dc.EndDoc();
    dc.Detach();
}

std::vector<int> CTextView::PrintPages(CDC& dc, const CString& text) {
    const int width = dc.GetDeviceCaps(HORZRES);
    const int height = dc.GetDeviceCaps(VERTRES);
    // Font and margins were chosen on a 600 dpi printer: at other resolutions they scale, so that
    // a page holds the same 56 lines of 70 characters.
    const double sx = dc.GetDeviceCaps(LOGPIXELSX) / 600.0;
    const double sy = dc.GetDeviceCaps(LOGPIXELSY) / 600.0;
    // Rounded, never below 1: at 300 dpi the scale is 0.5, so the 500-unit side margin becomes 250
    // and the 40-unit character width 20.
    const auto scaled = [](int v, double s) { return std::max(1, int(std::lround(v * s))); };
    CFont font;
    font.CreateFont(scaled(105, sy), scaled(40, sx), 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                    DEFAULT_CHARSET, OUT_STROKE_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY,
                    FF_ROMAN, "Times New Roman");
    CFont* oldFont = dc.SelectObject(&font);
    // Margins of 500 units left and right and 450 top and bottom, at 600 dpi.
    CRect area(scaled(500, sx), scaled(450, sy), width - scaled(500, sx), height - scaled(450, sy));
    std::vector<int> pages;
    std::string block;
    int count = 0;
    const auto drawBlock = [&] {
        // The edit's breaks are CR LF: the CR is part of the break, not a character.
        std::erase(block, '\r');
        // The user's own words: an "&" is printed as typed, not as a mnemonic.
        dc.DrawText(CString(std::move(block)), &area, DT_NOPREFIX);
        block.clear();
    };
    dc.StartPage();
    bool pageOpen = true;
    // A wrapped line that carries no '\n' of its own gets one, so `DrawText` breaks it there.
    for (notes_text::LineWrapper lines(text.str(), kWrapWidth); !lines.AtEnd();) {
        if (!pageOpen) {
            dc.StartPage();
            pageOpen = true;
        }
        const std::string_view line = lines.Next();
        block += line;
        if (line.find('\n') == std::string_view::npos) block += '\n';
        // The 56th line closes the page: 112 lines give pages of [56, 56], and 60 lines give [56,
        // 4].
        if (++count > kLinesPerPage - 1) {
            drawBlock();
            dc.EndPage();
            pages.push_back(count);
            count = 0;
            // No blank page after a full last one.
            pageOpen = false;
        }
    }
    // Draws the partly filled last page; skipped when the last page was exactly full.
    if (pageOpen) {
        drawBlock();
        dc.EndPage();
        pages.push_back(count);
    }
    // The old font goes back before `font` is destroyed at the end of the scope.
    dc.SelectObject(oldFont);
    return pages;
}

void CTextView::OnNotesChange() {
    // The flag goes to this pane's own frame, or failing that to the workbook view's frame.
    const BOOL notEmpty = m_edit.GetWindowText().IsEmpty() ? FALSE : TRUE;
    CHtmlDocView* workbook = m_doc ? m_doc->GetHtmlDocView() : nullptr;
    auto* frame = dynamic_cast<CHtmlDocFrame*>(GetParentFrame());
    if (!frame && workbook) frame = dynamic_cast<CHtmlDocFrame*>(workbook->GetParentFrame());
    if (frame) frame->m_notesNotEmpty = notEmpty;
}

void CTextView::OnNotesSetFocus() {
    // The worksheet loses its selection, so that Copy takes the notes'.
    if (m_doc && m_doc->GetHtmlDocView()) m_doc->GetHtmlDocView()->ClearWorksheetSelection();
}

/*
 * Starts and ends the application. InitInstance registers the document templates, sets aside a
 * memory reserve, builds the main frame and the one document, then makes the standard child
 * windows. Each standard window is a frame whose view shows that document. CreateStandardWindow is
 * the single path that makes those windows: it loads each frame through the virtual LoadFrame and
 * keeps it in m_frames until ExitInstance. ExitInstance tears down the frames before the document
 * and puts back the earlier user prompt. OnCommandOutOfMemory spends the reserve to write recovery
 * copies, tell the user and close the main window.
 */
#include "app/varnel_app.h"

#include <QApplication>
#include <QMainWindow>
#include <new>

#include "app/about_dlg.h"
#include "app/child_frame.h"
#include "app/data_tree_view.h"
#include "app/varnel_doc.h"
#include "displays/clock/clock_view.h"
#include "displays/graph/graph_frame.h"
#include "displays/graph/graph_view.h"
#include "displays/meter/meter_view.h"
#include "displays/table/table_view.h"
#include "experiment/comm_view.h"
#include "experiment/html_doc_view.h"
#include "experiment/setup_view.h"
#include "logger/settings.h"
#include "platform/activex/register.h"
#include "platform/base/log.h"
#include "platform/base/widget_call.h"
#include "platform/gdi/painter_threads.h"
#include "platform/msg/standard_ids.h"
#include "platform/ui/modal_host.h"
#include "platform/win/system.h"
#include "platform/win/widget_bridge.h"
#include "video/recording_video_view.h"
#include "video/video_view.h"

namespace {

constexpr DWORD kChildStyle = 0x00CF4000;  // WS_OVERLAPPEDWINDOW | FWS_PREFIXTITLE

}  // namespace

BEGIN_MESSAGE_MAP(CVarnelApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_CREATE_STANDARD_WINDOWS, CreateStandardWindows)
ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CVarnelApp::CVarnelApp() : CWinApp("Varnel") {}

// ExitInstance runs here as well as from the framework, so it must be safe to run twice. Each step
// first checks for a window, an owner or our installed prompt, so a second call finds nothing left
// to undo.
CVarnelApp::~CVarnelApp() {
    ExitInstance();
}

// Takes the first argument that does not start with '-' and stops. An argument that starts with
// '-' is taken to carry its value in the next argument, which is skipped. Example: for "app -style
// fusion data.txt", i is 1, skips 2, and stops at 3 with the path "data.txt".
void CVarnelApp::ParseCommandLine(int argc, char** argv) {
    m_commandLinePath.Empty();
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-') {
            m_commandLinePath = argv[i];
            return;
        }
        ++i;  // an option with its value (-style fusion)
    }
}

BOOL CVarnelApp::InitInstance() {
    // Each call hands a template to the framework and leaves m_template on it. After the four
    // calls below, m_template is the IDR_MAINFRAME template with CChildFrame and CVarnelView,
    // which CreateStandardWindow puts into every creation context.
    const auto add = [this](UINT id, const CRuntimeClass* frameClass,
                            const CRuntimeClass* viewClass) {
        auto docTemplate = std::make_unique<CMultiDocTemplate>(id, RUNTIME_CLASS(CVarnelDoc),
                                                               frameClass, viewClass);
        m_template = docTemplate.get();
        AddDocTemplate(std::move(docTemplate));
    };
    add(IDR_COMMTYPE, RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CCommView));
    add(IDR_COMMTYPE, RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CVideoView));
    add(IDR_GRAPHTYPE, RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CGraphView));
    platform::RegisterActiveXControls();
    SetRegistryKey("Mercant Systems");
    LoadStdProfileSettings(4);
    add(IDR_MAINFRAME, RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CVarnelView));
    // What a shortage of memory must still do is made ready while there is room.
    m_reserve.Take(kRecoveryReserve);
    platform::KeepPainterThreads();
    // The prompt in place before start-up is kept so that ExitInstance can restore it.
    m_previousPrompt = GetUserPrompt();
    InstallUserPrompt(&m_prompt);
    m_mainFrame = MakeMainFrame();
    // The document is made before the frame is loaded, because LoadMainFrame puts it in the
    // creation context and reads the saved window rectangle from its settings.
    m_document = std::make_unique<CVarnelDoc>();
    m_document->SetTitle("Mercant Systems");
    m_document->SetMainFrame(m_mainFrame.get());
    // On failure the document and the frame object are dropped and m_pMainWnd is never set.
    if (!LoadMainFrame(*m_mainFrame)) {
        m_document.reset();
        m_mainFrame.reset();
        return FALSE;
    }
    m_pMainWnd = m_mainFrame.get();
    m_document->m_startupPath = m_commandLinePath;
    m_mainFrame->SetWindowText("Varnel - " + m_document->GetTitle());
    m_mainFrame->ShowWindow(GetProfileInt(kWindowSection, kMaximizedEntry, 0) ? SW_SHOWMAXIMIZED
                                                                              : SW_SHOW);
    m_mainFrame->UpdateWindow();
    m_mainFrame->SetDocument(m_document.get());
    m_mainFrame->m_singleAxisOn = m_document->GetSettings()->m_singleAxis ? 1 : 0;
    CreateStandardWindows();
    m_document->ApplyDisplayModes();
    // Making the windows and applying the display modes are not user changes, so both the
    // framework's flag and the document's own m_modified are cleared.
    m_document->SetModifiedFlag(FALSE);
    m_document->m_modified = 0;
    m_document->ApplyUserInterfaceMode(m_document->GetSettings()->m_interfaceLevel, 2, 0);
    return TRUE;
}

BOOL CVarnelApp::LoadMainFrame(CMainFrame& frame) {
    CCreateContext context;
    context.m_pCurrentDoc = m_document.get();
    if (!frame.LoadFrame(IDR_MAINFRAME, 0x00CF8000, nullptr, &context)) return FALSE;
    // The window opens where the settings keep it, on the screen whatever it was when it closed.
    CRect rect = m_document->GetSettings()->m_mainWindowRect;
    // If the work area cannot be read, the saved rectangle is used unchanged. The move does not
    // repaint; ShowWindow in InitInstance shows the window later.
    if (CRect area; SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0))
        rect = FitWindowRect(rect, area);
    frame.MoveWindow(&rect, FALSE);
    return TRUE;
}

BOOL CVarnelApp::LoadFrame(CMDIChildWnd& frame, CCreateContext& context) {
    // Every standard frame is a child of the main frame with kChildStyle.
    return frame.LoadFrame(IDR_MAINFRAME, kChildStyle, m_mainFrame.get(), &context);
}

int CVarnelApp::ExitInstance() {
    // Frame first, then the document, while Qt still runs: the logger, the port and the timers
    // are released here.
    if (m_mainFrame && m_mainFrame->m_hWnd) m_mainFrame->DestroyWindow();
    m_frames.clear();
    m_mainFrame.reset();
    m_document.reset();
    // The old prompt is restored only while ours is still installed, so a prompt installed after
    // start-up stays in place.
    if (GetUserPrompt() == &m_prompt) InstallUserPrompt(m_previousPrompt);
    return 0;
}

void CVarnelApp::OnCommandOutOfMemory(UINT id) {
    // The command still holds what it took: what was set aside for this is what there is.
    m_reserve.Release();
    qCCritical(lcDoc) << "command" << id << "ran out of memory; the program ends";
    // Each step needs some memory of its own; one that finds none leaves the end to come.
    try {
        // Before anything can paint them.
        platform::SetAsideBrokenWidgets();
    } catch (const std::bad_alloc&) {
        qCCritical(lcDoc, "too little memory to set broken widgets aside");
    }
    platform::WidgetCall::Forget();
    CString name, saved, notes;
    bool written = false, notesWritten = false;
    // With no document there is nothing to lose, so written counts as true and no path is added. A
    // bad_alloc inside the save leaves written false, and the message then says the project could
    // not be saved.
    try {
        if (m_document) name = m_document->RecoveryName();
        written = !m_document || m_document->SaveRecoveryCopy(name, saved);
    } catch (const std::bad_alloc&) {
        saved.Empty();
    }
    // The notes are tried even when the project copy failed. name stays empty if RecoveryName
    // itself threw.
    try {
        notesWritten = !m_document || m_document->SaveRecoveryNotes(name, notes);
    } catch (const std::bad_alloc&) {
        notes.Empty();
    }
    // Example: a copy that was written and notes that failed give the end text, then the copy
    // sentence with its path, then the no-notes sentence. A save that succeeds but reports an
    // empty path adds nothing for its part.
    try {
        CString text = kNoMemoryEndText;
        if (!written) {
            text += CString(" ") + kNoRecoveryCopyText;
        } else if (!saved.IsEmpty()) {
            text += " " + CString::Formatted(kRecoveryCopyText, saved.GetString());
        }
        if (!notesWritten) {
            text += CString(" ") + kNoRecoveryNotesText;
        } else if (!notes.IsEmpty()) {
            text += " " + CString::Formatted(kRecoveryNotesText, notes.GetString());
        }
        AfxMessageBox(text, MB_ICONSTOP);
    } catch (const std::bad_alloc&) {
        qCCritical(lcDoc, "too little memory to tell the user");
    }
    // ExitInstance later finds no window handle and skips destroying the frame again.
    if (m_mainFrame && m_mainFrame->m_hWnd) m_mainFrame->DestroyWindow();
}

// These are plain pointers into m_frames, valid only until ExitInstance clears it.
std::vector<CMDIChildWnd*> CVarnelApp::GetStandardFrames() const {
    std::vector<CMDIChildWnd*> frames;
    for (const auto& f : m_frames)
        frames.push_back(f.get());
    return frames;
}

BOOL CVarnelApp::CreateStandardWindow(const CRuntimeClass* frameClass,
                                      const CRuntimeClass* viewClass, bool placed,
                                      UINT placeFlags) {
    // Fails before making anything if there is no main frame or document, or if frameClass does
    // not derive from CMDIChildWnd. That check is what makes the cast below sound.
    if (!m_mainFrame || !m_document || !frameClass->IsDerivedFrom(RUNTIME_CLASS(CMDIChildWnd)))
        return FALSE;
    std::unique_ptr<CMDIChildWnd> frame(static_cast<CMDIChildWnd*>(frameClass->CreateObject()));
    if (!frame) return FALSE;
    CCreateContext context;
    context.m_pNewViewClass = viewClass;
    context.m_pCurrentDoc = m_document.get();
    context.m_pNewDocTemplate = m_template;
    // When a child window is active, its frame and view go into the context as the current frame
    // and the last view.
    if (CMDIChildWnd* active = m_mainFrame->MDIGetActive()) {
        context.m_pCurrentFrame = active;
        context.m_pLastView = active->GetActiveView();
    }
    // On failure the unique_ptr deletes the frame object and m_frames is unchanged.
    if (!LoadFrame(*frame, context)) return FALSE;
    // Placed windows share one position and size at the top of the z-order. Only the graph window
    // passes SWP_FRAMECHANGED.
    if (placed) frame->SetWindowPos(&CWnd::wndTop, 91, 0, 500, 503, placeFlags);
    frame->InitialUpdateFrame(m_document.get(), TRUE);
    m_frames.push_back(std::move(frame));
    return TRUE;
}

void CVarnelApp::CreateStandardWindows() {
    if (!m_mainFrame || !m_document) return;
    // Return values are not checked, so a window that fails is left out and the ones after it are
    // still made. The call order here is the order of m_frames.
    m_mainFrame->m_autoLayout = 0;
    CreateGraphWindow();
    CreateDataTreeWindow();
    CreateTableWindow();
    CreateMeterWindow();
    CreateClockWindow();
    CreateSetupWindow();
    CreateRecordingVideoWindow();
    CreateWorkbookWindow();
    CreateVideoWindow();
    CreateCommWindow();
}

BOOL CVarnelApp::CreateGraphWindow() {
    return CreateStandardWindow(RUNTIME_CLASS(CGraphFrame), RUNTIME_CLASS(CGraphView), true,
                                SWP_FRAMECHANGED);
}
BOOL CVarnelApp::CreateDataTreeWindow() {
    return CreateStandardWindow(RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CDataTreeView));
}
BOOL CVarnelApp::CreateTableWindow() {
    return CreateStandardWindow(RUNTIME_CLASS(CTableFrame), RUNTIME_CLASS(CTableView));
}
BOOL CVarnelApp::CreateMeterWindow() {
    return CreateStandardWindow(RUNTIME_CLASS(CMeterFrame), RUNTIME_CLASS(CMeterView), true);
}
BOOL CVarnelApp::CreateClockWindow() {
    return CreateStandardWindow(RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CClockView));
}
BOOL CVarnelApp::CreateSetupWindow() {
    return CreateStandardWindow(RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CSetupView));
}
BOOL CVarnelApp::CreateRecordingVideoWindow() {
    return CreateStandardWindow(RUNTIME_CLASS(CRecordingVideoFrame),
                                RUNTIME_CLASS(CRecordingVideoView));
}
BOOL CVarnelApp::CreateWorkbookWindow() {
    return CreateStandardWindow(RUNTIME_CLASS(CHtmlDocFrame), RUNTIME_CLASS(CHtmlDocView), true);
}
BOOL CVarnelApp::CreateVideoWindow() {
    return CreateStandardWindow(RUNTIME_CLASS(CVideoFrame), RUNTIME_CLASS(CVideoView));
}
BOOL CVarnelApp::CreateCommWindow() {
    return CreateStandardWindow(RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CCommView));
}

void CVarnelApp::OnAppAbout() {
    CAboutDlg about(m_pMainWnd);
    about.DoModal();
}

void CVarnelApp::OnFilePrintSetup() {
    platform::ModalHost::Current().RunPageSetupDialog();
}

void CVarnelApp::OnAppExit() {
    // Sends WM_CLOSE rather than destroying the window, so the main frame's close handling runs;
    // with no window it does nothing.
    if (m_mainFrame && m_mainFrame->m_hWnd) m_mainFrame->SendMessage(WM_CLOSE);
}

// The document: its making and unmaking, the view finders, frame placement and the project's
// experiments and data sets.

#include "app/varnel_doc.h"

#include <QDir>
#include <new>

#include "RES/commands.h"
#include "app/data_tree_view.h"
#include "app/main_frame.h"
#include "app/message_dialog.h"
#include "app/varnel_doc_analysis.h"
#include "displays/clock/clock_view.h"
#include "displays/graph/graph_frame.h"
#include "displays/graph/graph_view.h"
#include "displays/meter/meter_view.h"
#include "displays/table/table_view.h"
#include "experiment/comm_view.h"
#include "experiment/fetch_progress_dialog.h"
#include "experiment/html_doc_view.h"
#include "experiment/setup_view.h"
#include "logger/dorvik.h"
#include "logger/helpers.h"
#include "logger/serial_port.h"
#include "logger/settings.h"
#include "platform/base/log.h"
#include "platform/msg/message_loop.h"
#include "platform/msg/standard_ids.h"
#include "platform/ui/styles.h"
#include "video/video_view.h"

// Shared by every document; the experiment counter starts at 1.
int CVarnelDoc::s_experimentCounter = 1;
BYTE CVarnelDoc::s_lastModel = 0;

// Menu and toolbar ids that do the same thing map to one handler. For example, ID_LOGGER_RUN and
// ID_TOOLBAR_RUN both go to OnLoggerRun, and ID_AREA and ID_AREA_TB both go to OnGraphArea.
IMPLEMENT_DYNCREATE(CVarnelDoc, CDocument)
BEGIN_MESSAGE_MAP(CVarnelDoc, CDocument)
ON_COMMAND(ID_LOGGER_RUN, OnLoggerRun)
ON_COMMAND(ID_TOOLBAR_RUN, OnLoggerRun)
ON_COMMAND(ID_LOGGER_SEND_SETUP, OnLoggerSendSetup)
ON_COMMAND(ID_TOOLBAR_SEND_SETUP, OnLoggerSendSetup)
ON_COMMAND(ID_LOGGER_DOWNLOAD, OnLoggerDownload)
ON_COMMAND(ID_EXTERNAL_SENSOR_1, OnExternalSensor1)
ON_COMMAND(ID_EXTERNAL_SENSOR_2, OnExternalSensor2)
ON_COMMAND(ID_TOOLBAR_DOWNLOAD, OnLoggerDownload)
ON_COMMAND(ID_LOGGER_STOP, OnLoggerStop)
ON_COMMAND(ID_TOOLBAR_STOP, OnLoggerStop)
ON_COMMAND(ID_TOOLBAR_CONNECT, OnConnectToDorvik)
ON_COMMAND(ID_SENSOR_COLOR_SETTINGS, OnSensorColorSettings)
ON_COMMAND(ID_NEW_PROJECT, OnNewProject)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
ON_COMMAND(ID_USER_INTERFACE_SETTINGS, OnUserInterfaceSettings)
ON_COMMAND(ID_MODE_SINGLE, OnModeSingle)
ON_COMMAND(ID_MODE_REPLACE, OnModeReplace)
ON_COMMAND(ID_MODE_ADD, OnModeAdd)
ON_COMMAND(ID_DROP_SINGLE, OnModeSingle)
ON_COMMAND(ID_DROP_REPLACE, OnModeReplace)
ON_COMMAND(ID_DROP_ADD, OnModeAdd)
ON_COMMAND(ID_COMM_SETUP, OnCommSetup)
ON_COMMAND(ID_UNIT_SETTINGS, OnUnitSettings)
ON_COMMAND(ID_GRAPH_TITLE, OnGraphTitle)
ON_COMMAND(ID_USER_DATA_PATH, OnUserDataPath)
ON_COMMAND(ID_SAMPLE_EXPERIMENT, OpenSampleExperiment)
ON_COMMAND(ID_GRAPH_PROPERTIES, OnGraphProperties)
ON_COMMAND(ID_GRAPH_VIEW_PROPERTIES, OnGraphViewProperties)
ON_COMMAND(ID_GRAPH_SCROLL_RUN, OnScrollRun)
ON_COMMAND(ID_HELP_DORVIK, OnHelpDorvik)
ON_COMMAND(ID_HELP_DORVIK_QK, OnHelpDorvikQK)
ON_COMMAND(ID_VIDEO_PROPERTIES, OnVideoProperties)
ON_COMMAND(ID_VIDEO_ENABLE, OnEnableVideo)
ON_COMMAND(ID_VIDEO_RECORD, OnVideoRecord)
ON_COMMAND(ID_VIDEO_STOP, OnVideoStop)
ON_COMMAND(ID_VIDEO_PLAY, OnVideoPlay)
ON_COMMAND(ID_VIDEO_PAUSE, OnVideoPause)
ON_COMMAND(ID_SELECT_VIDEO_DEVICE, OnSelectVideoDevice)
ON_COMMAND(ID_SPARE_TOGGLE, OnSpareToggle)
ON_COMMAND(ID_NOTHING_4793, OnNothing)
ON_UPDATE_COMMAND_UI(ID_WORKBOOK_COPY, OnUpdateWorkbookCopy)
ON_COMMAND(ID_LOGGER_SETUP, OnLoggerSetup)
ON_COMMAND(ID_TIMING_TB, OnLoggerSetup)
ON_COMMAND(ID_TIMING_WIZARD, OnTimingWizard)
ON_COMMAND(ID_SINGLE_AXIS, OnSingleAxis)
ON_COMMAND(ID_GRAPH_AUTOSCALE, OnGraphAutoscale)
ON_COMMAND(ID_GRAPH_ADD_TO_PROJECT, OnGraphAddToProject)
ON_COMMAND(ID_PLAYBACK_PLAY, OnPlaybackPlay)
ON_COMMAND(ID_PLAYBACK_STOP, OnPlaybackStop)
ON_COMMAND(ID_PLAYBACK_PAUSE, OnPlaybackPause)
ON_COMMAND(ID_PLAYBACK_RECORD, OnPlaybackRecord)
ON_COMMAND(ID_GRAPH_PAUSE, OnGraphPause)
ON_COMMAND(ID_GRAPH_PREDICTION, OnGraphPrediction)
ON_COMMAND(ID_GRAPH_ZOOM, OnGraphZoom)
ON_COMMAND(ID_GRAPH_PAN, OnGraphPan)
ON_COMMAND(ID_GRAPH_CROP, OnGraphCrop)
ON_COMMAND(ID_SLOPE, OnGraphSlope)
ON_COMMAND(ID_AREA, OnGraphArea)
ON_COMMAND(ID_AREA_TB, OnGraphArea)
ON_COMMAND(ID_STATISTICS, OnGraphStatistics)
ON_COMMAND(ID_STATISTICS_TB, OnGraphStatistics)
ON_COMMAND(ID_SHOW_ANNOTATIONS, OnShowAnnotations)
ON_COMMAND(ID_ADD_ANNOTATION, OnAddAnnotation)
ON_COMMAND(ID_MOVE_ANNOTATIONS, OnMoveAnnotations)
ON_COMMAND(ID_EDIT_ANNOTATION_CAPTION, OnEditAnnotationCaption)
ON_COMMAND(ID_DELETE_ANNOTATION, OnDeleteAnnotation)
ON_COMMAND(ID_GRAPH_TB, OnDisplayGraph)
ON_COMMAND(ID_VIEW_GRAPH, OnDisplayGraph)
ON_COMMAND(ID_METERS_TB, OnDisplayMeters)
ON_COMMAND(ID_VIEW_METERS, OnDisplayMeters)
ON_COMMAND(ID_TABLE_TB, OnDisplayTable)
ON_COMMAND(ID_VIEW_TABLE, OnDisplayTable)
ON_COMMAND(ID_DISPLAY_WORKBOOK_TB, OnDisplayWorkbook)
ON_COMMAND(ID_VIEW_WORKBOOK, OnDisplayWorkbook)
ON_COMMAND(ID_VIDEO_MAIN_TB, OnDisplayVideoMain)
ON_COMMAND(ID_VIEW_VIDEO_MAIN, OnDisplayVideoMain)
ON_COMMAND(ID_DATA_MAP_TB, OnDisplayDataMap)
ON_COMMAND(ID_VIEW_DATA_MAP, OnDisplayDataMap)
ON_COMMAND(ID_VIEW_VIDEO, ToggleVideoWindow)
ON_COMMAND(ID_TABLE_EDIT_DATA, OnTableEditData)
ON_COMMAND(ID_TABLE_COPY, OnTableCopy)
ON_COMMAND(ID_TABLE_PASTE, OnTablePaste)
ON_COMMAND(ID_TABLE_CUT, OnTableCut)
ON_COMMAND(ID_TABLE_EXPORT, OnTableExport)
ON_COMMAND(ID_LINEAR_FIT, OnLinearFit)
ON_COMMAND(ID_IMPORT_CSV, OnImportCsv)
ON_COMMAND(ID_EXPORT_FILE_SETTINGS, OnExportFileSettings)
ON_COMMAND(ID_GRAPH_EXPORT, OnGraphExport)
ON_COMMAND(ID_GRAPH_COPY, OnGraphCopy)
ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
ON_COMMAND(ID_PRINT_TB, OnFilePrint)
ON_COMMAND(ID_LAUNCH_SETTINGS, OnLaunchSettingsBasic)
ON_COMMAND(ID_LAUNCH_SETTINGS_QK, OnLaunchSettingsQK)
ON_COMMAND(ID_WORKBOOK_OPEN_TB, OnOpenWorksheetTb)
ON_COMMAND(ID_OPEN_WORKSHEET, OnOpenWorksheet)
ON_COMMAND(ID_WORKBOOK_SPLIT_TB, OnWorkbookSplitView)
ON_COMMAND(ID_WORKBOOK_SPLIT_VIEW, OnWorkbookSplitView)
ON_COMMAND(ID_WORKBOOK_PRINT, OnWorkbookPrint)
ON_COMMAND(ID_WORKBOOK_COPY, OnWorkbookCopy)
ON_COMMAND(ID_WORKBOOK_PASTE, OnWorkbookPaste)
ON_COMMAND(ID_WORKBOOK_LAUNCH_TB, OnWorkbookLaunch)
ON_COMMAND(ID_WORKBOOK_LAUNCH, OnWorkbookLaunch)
ON_COMMAND(ID_WORKBOOK_NEW_TEXT_TB, OnNewTextDocument)
ON_COMMAND(ID_WORKBOOK_NEW_TEXT, OnNewTextDocument)
ON_COMMAND(ID_WORKBOOK_OPEN_TEXT_TB, OnOpenTextDocument)
ON_COMMAND(ID_WORKBOOK_OPEN_TEXT, OnOpenTextDocument)
ON_COMMAND(ID_WORKBOOK_SAVE_TEXT_TB, OnSaveTextDocument)
ON_COMMAND(ID_WORKBOOK_SAVE_TEXT, OnSaveTextDocument)
ON_COMMAND(ID_WORKBOOK_PRINT_TEXT, OnPrintText)
END_MESSAGE_MAP()

void CVarnelDoc::OnTableEditData() {
    // The table commands go only to the stored m_tableView, with no search among the attached
    // views. With no table view they do nothing.
    if (m_tableView) m_tableView->OnEditDataCommand();
}

void CVarnelDoc::OnTableCopy() {
    if (m_tableView) m_tableView->OnEditCopy();
}

void CVarnelDoc::OnTablePaste() {
    if (m_tableView) m_tableView->OnEditPaste();
}

void CVarnelDoc::OnTableCut() {
    if (m_tableView) m_tableView->OnEditCut();
}

void CVarnelDoc::OnTableExport() {
    if (m_tableView) m_tableView->OnExportToExcel();
}

void CVarnelDoc::OnGraphExport() {
    // GetGraphView prefers a graph view attached to the document and falls back to m_graphView.
    // With neither, the command does nothing.
    if (CGraphView* graph = GetGraphView()) graph->OnExportToExcel();
}

void CVarnelDoc::OnGraphCopy() {
    if (CGraphView* graph = GetGraphView()) graph->CopyToClipboard();
}

void CVarnelDoc::OnLinearFit() {
    RunAnalysisFunction(this, kAnalysisLinearFit);
}

// The logger is built from the settings object, so m_settings must be constructed before m_logger.
// An empty factory gives the default CDorvik logger; a non-empty one lets the caller supply
// another logger.
CVarnelDoc::CVarnelDoc(const LoggerFactory& makeLogger)
    : m_settings(std::make_unique<CSettings>()),
      m_logger(makeLogger ? makeLogger(m_settings.get())
                          : std::make_unique<CDorvik>(m_settings.get())) {
    // These are the defaults in place when ReadLocaleSeparators runs.
    m_listSeparator = ",";
    m_decimalSymbol = ".";
    ReadLocaleSeparators();
    // mkpath makes the Workbook folder and any missing parents under the data root, and also
    // succeeds when the folder already exists. Its result is not checked.
    QDir().mkpath(QString::fromStdString((GetDataRoot() + "Workbook").str()));
    m_startupPath.Empty();
    m_timingMode = 0;
    // The menu starts with the basic logger's items.
    s_lastModel = 0;
}

// The settings are saved on each change and at shut-down, never here.
CVarnelDoc::~CVarnelDoc() = default;

void CVarnelDoc::SetMainFrame(CMainFrame* frame) {
    m_mainFrame = frame;
    // The document is made before the frame: the video items it enables wait for the link.
    if (frame) {
        frame->SetCommandEnabled(ID_VIDEO_PROPERTIES, TRUE);
        frame->SetCommandEnabled(ID_VIDEO_ENABLE, TRUE);
    }
}

CMainFrame* CVarnelDoc::MainFrame() const {
    // Falls back to the application's main window when SetMainFrame has linked no frame. The
    // dynamic_cast gives null if that window is not a CMainFrame.
    return m_mainFrame ? m_mainFrame : dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

void CVarnelDoc::PostUserMessage(const CString& text) {
    // The lambda copies the text, so the message shows later from the message loop and the
    // caller's string need not outlive this call.
    platform::MessageLoop::Current().Post([text] { ShowMessage(text, 0); });
}

// ---- views

template <class T>
T* CVarnelDoc::FindView() const {
    // Returns the first attached view of type T, in the order GetViews gives, or null.
    for (CView* view : GetViews())
        if (auto* found = dynamic_cast<T*>(view)) return found;
    return nullptr;
}

CGraphView* CVarnelDoc::GetGraphView() const {
    CGraphView* view = FindView<CGraphView>();
    return view ? view : m_graphView;
}

CSetupView* CVarnelDoc::GetSetupView() const {
    CSetupView* view = FindView<CSetupView>();
    return view ? view : m_setupView;
}

CCommView* CVarnelDoc::GetCommView() const {
    // Unlike the other finders there is no stored fallback: this is null whenever no comm view is
    // attached.
    return FindView<CCommView>();
}

CDataTreeView* CVarnelDoc::GetDataTreeView() const {
    CDataTreeView* view = FindView<CDataTreeView>();
    return view ? view : m_dataTreeView;
}

void CVarnelDoc::PlaceFrame(CView* view, int x, int y, int cx, int cy, bool show) {
    // Does nothing for a null view, a view without a window, or one without a parent frame. The
    // Place functions can therefore be called before the windows exist.
    if (!view || !view->GetSafeHwnd()) return;
    CFrameWnd* frame = view->GetParentFrame();
    if (!frame) return;
    // The frame goes to the top of the z-order with its new position and size. Only the data map
    // is also shown here; the other frames keep their visibility.
    frame->SetWindowPos(&CWnd::wndTop, x, y, cx, cy, SWP_FRAMECHANGED);
    if (show) frame->ShowWindow(SW_SHOW);
}

void CVarnelDoc::PlaceGraphFrame(int x, int y, int cx, int cy) {
    PlaceFrame(GetGraphView(), x, y, cx, cy, false);
}

void CVarnelDoc::PlaceSetupFrame(int x, int y, int cx, int cy) {
    CSetupView* view = GetSetupView();
    // The setup frame is moved only once its view reports m_ready.
    if (view && view->m_ready) PlaceFrame(view, x, y, cx, cy, false);
}

void CVarnelDoc::PlaceClockFrame(int x, int y, int cx, int cy) {
    PlaceFrame(m_clockView, x, y, cx, cy, false);
}
void CVarnelDoc::PlaceMeterFrame(int x, int y, int cx, int cy) {
    PlaceFrame(m_meterView, x, y, cx, cy, false);
}
void CVarnelDoc::PlaceTableFrame(int x, int y, int cx, int cy) {
    PlaceFrame(m_tableView, x, y, cx, cy, false);
}
void CVarnelDoc::PlaceWorkbookFrame(int x, int y, int cx, int cy) {
    PlaceFrame(m_htmlDocView, x, y, cx, cy, false);
}
void CVarnelDoc::PlaceVideoFrame(int x, int y, int cx, int cy) {
    PlaceFrame(m_videoView, x, y, cx, cy, false);
}

void CVarnelDoc::PlaceDataMapFrame(int x, int y, int cx, int cy) {
    PlaceFrame(m_dataTreeView, x, y, cx, cy, true);
}

void CVarnelDoc::ShowGraphDataSetsInTable() {
    const CGraphView* graph = GetGraphView();
    if (!graph || !m_tableView) return;
    std::vector<CDataTreeBrench*> plotted;
    // At most kMaxPlots slots are read even if m_plotCount says more, and empty slots and
    // experiment nodes are skipped. Example: m_plotCount 3, with slot 1 empty and slot 2 an
    // experiment, gives a list with only slot 0's data set.
    for (int p = 0; p < graph->m_plotCount && p < CGraphView::kMaxPlots; ++p)
        if (CDataTreeBrench* set = graph->m_plots[p].dataSet; set && !set->IsExperiment())
            plotted.push_back(set);
    m_tableView->ShowDataSets(plotted);
}

// ---- the project

bool CVarnelDoc::ClearProject(bool ask) {
    // Only a modified project asks. Cancel, or Yes followed by a failed save, returns false with
    // nothing cleared. Any other answer goes on without saving.
    if (ask && m_modified) {
        const BYTE answer = ShowMessage(kDataChangedText, 3);
        if (answer == IDCANCEL) return false;
        if (answer == IDYES && !SaveProject(false)) return false;
    }
    // A clear is whole or not begun. What the cleared project holds is made first, beside the
    // old; the graph and the table let go of the data before the data go, and a failure up to
    // there leaves the data for them to show again; from there on nothing is allocated.
    CDataTreeView* tree = GetDataTreeView();
    std::unique_ptr<CDataTreeBrench> fitGroup;
    CDataTreeView::FreshTree fresh;
    // The new fit group and the fresh tree are built beside the old ones. If either throws,
    // nothing shown or stored has changed yet.
    if (tree) {
        fitGroup = m_dataList.MakeExperiment(CDataTreeView::kFitGroupName);
        tree->PrepareFreshTree(fresh, fitGroup->m_id, CDataTreeView::kFitGroupName);
    }
    // Prediction mode is switched off before the refresh. The current-graph pointer is cleared
    // before m_graphList is emptied below, so the graph never points into a removed entry.
    if (CGraphView* graph = GetGraphView()) {
        if (graph->m_predictMode) graph->TogglePredictMode();
        graph->RefreshGraph(TRUE);
        graph->m_currentGraph = nullptr;
        graph->m_graphState = 4;
        graph->SetGraphTitle("");
    }
    if (m_tableView) m_tableView->SetupGrid(RateInfo(64));
    m_graphList.RemoveAll();
    // Nothing may point into the lists once they are empty.
    std::fill(std::begin(m_currentRun), std::end(m_currentRun), nullptr);
    m_currentRunCount = 0;
    m_currentDownload = nullptr;
    // With a tree, the data list is replaced by just the new fit group and the tree takes the
    // prepared items. Without a tree, the data list is simply emptied and no fit group is made.
    if (tree) {
        m_dataList.ReplaceAll(std::move(fitGroup));
        tree->TakeFreshTree(fresh);
        m_modified = 0;
    } else {
        m_dataList.RemoveAll();
    }
    m_title.Empty();
    m_path.Empty();
    m_logger->SetReportedRateCode(255);
    m_sampleExperiment = 0;
    // The project is cleared; what is left only shows it.
    try {
        SetTitle("");
        if (CVideoView* video = GetVideoView()) video->DeleteTempVideoFiles();
    } catch (const std::bad_alloc&) {
        qCWarning(lcDoc,
                  "too little memory to show the cleared project's title or to delete "
                  "its temporary videos");
    }
    return true;
}

CDataTreeBrench* CVarnelDoc::AddDataGroup(const CString& name) {
    CDataTreeView* tree = GetDataTreeView();
    // The tree item is added first. With no tree or no item the function returns null and nothing
    // has changed.
    if (!tree) return nullptr;
    HTREEITEM item = tree->AddProjectItem(name);
    if (!item) return nullptr;
    CDataTreeBrench* experiment = nullptr;
    // experiment stays null if AddExperiment throws, and the rollback then removes only the tree
    // item. If binding throws, both the item and the experiment are removed. Either way the
    // exception is rethrown.
    try {
        tree->Invalidate();
        tree->UpdateWindow();
        experiment = m_dataList.AddExperiment(name);
        tree->BindExperimentItem(experiment->m_id, item);
    } catch (...) {
        // Neither the item nor the experiment stays without the other.
        tree->DeleteItem(item);
        if (experiment) {
            tree->DeleteExperimentItem(experiment->m_id);
            m_dataList.Remove(experiment->m_id);
        }
        throw;
    }
    // Only a complete add marks the project modified.
    m_modified = 1;
    return experiment;
}

CDataTreeBrench* CVarnelDoc::AddDataBranch(CDataTreeBrench* experiment, CDataArrayPtr&& x,
                                           CDataArrayPtr&& y, const CString& name, WORD rateCode,
                                           const CString& unit, const CPreciseDateTime& startTime,
                                           LONG value1, LONG value2, WORD videoQuality,
                                           const CString& videoFile, WORD sensorIndex,
                                           double rangeMinimum, double rangeMaximum) {
    CDataTreeView* tree = GetDataTreeView();
    // The experiment must still be in the data list, checked by id, so a pointer to an experiment
    // that was already removed returns null.
    if (!tree || !experiment || !m_dataList.FindById(experiment->m_id)) return nullptr;
    HTREEITEM item = tree->AddDataSetItem(tree->FindExperimentItem(experiment->m_id), name);
    if (!item) return nullptr;
    // These far-apart bounds apply when sensorIndex is 255. For a sensor, the bounds fall at 35%
    // and 65% of its range. Example: a range of 0 to 100 gives 35 and 65; a range of -10 to 10
    // gives -3 and 3.
    double low = 9999999.0;
    double high = -9999999.0;
    if (sensorIndex != 255) {
        low = rangeMinimum + 0.35 * (rangeMaximum - rangeMinimum);
        high = rangeMinimum + 0.65 * (rangeMaximum - rangeMinimum);
    }
    CDataTreeBrench* dataSet = nullptr;
    try {
        // value1 and value2 are narrowed to the WORD and SHORT types that InsertDataSet takes.
        dataSet = m_dataList.InsertDataSet(experiment->m_id, std::move(x), std::move(y), name,
                                           rateCode, unit, startTime, static_cast<WORD>(value1),
                                           static_cast<SHORT>(value2), videoQuality, videoFile, low,
                                           high, sensorIndex);
        if (dataSet) tree->BindDataSetItem(dataSet->m_id, item);
    } catch (...) {
        tree->DeleteItem(item);
        if (dataSet) {
            tree->DeleteDataSetItem(dataSet->m_id);
            m_dataList.Remove(dataSet->m_id);
        }
        throw;
    }
    // InsertDataSet can also return null without throwing. The tree item, which has no data set
    // behind it, is then deleted.
    if (!dataSet) {
        tree->DeleteItem(item);
        return nullptr;
    }
    m_modified = 1;
    return dataSet;
}

void CVarnelDoc::AddFitGroup() {
    CDataTreeBrench* group = AddDataGroup(CDataTreeView::kFitGroupName);
    // The tree's fit group id becomes 0 when AddDataGroup returns null. If AddDataGroup throws,
    // the id keeps its old value.
    if (CDataTreeView* tree = GetDataTreeView()) tree->m_fitGroupId = group ? group->m_id : 0;
}

void CVarnelDoc::EnableVideoPlay(BOOL on) {
    // Each Enable function keeps the graph view's button and the main frame's command in step,
    // skipping whichever one is missing.
    if (CGraphView* graph = GetGraphView()) graph->SetPlayEnabled(on);
    if (CMainFrame* frame = MainFrame()) frame->SetCommandEnabled(ID_VIDEO_PLAY, on);
}

void CVarnelDoc::EnableVideoPause(BOOL on) {
    if (CGraphView* graph = GetGraphView()) graph->SetPauseEnabled(on);
    if (CMainFrame* frame = MainFrame()) frame->SetCommandEnabled(ID_VIDEO_PAUSE, on);
}

void CVarnelDoc::EnableVideoStop(BOOL on) {
    if (CGraphView* graph = GetGraphView()) graph->SetStopEnabled(on);
    if (CMainFrame* frame = MainFrame()) frame->SetCommandEnabled(ID_VIDEO_STOP, on);
}

void CVarnelDoc::EnableVideoRecord(BOOL on) {
    if (CGraphView* graph = GetGraphView()) graph->SetRecordEnabled(on);
    if (CMainFrame* frame = MainFrame()) frame->SetCommandEnabled(ID_VIDEO_RECORD, on);
}

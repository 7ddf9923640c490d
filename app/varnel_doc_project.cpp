// The document's project commands: new, save, save as, the last project, open and the start-up
// project.

#include <QDir>
#include <QFileInfo>

#include "app/data_tree_view.h"
#include "app/main_frame.h"
#include "app/varnel_doc.h"
#include "displays/graph/graph_view.h"
#include "experiment/text_view.h"
#include "logger/dorvik.h"
#include "logger/helpers.h"
#include "logger/settings.h"
#include "models/varnel_file.h"
#include "platform/ui/file_dialog.h"
#include "video/recording_video_view.h"
#include "video/video_view.h"

namespace {

// Takes everything after the last '/', so "/data/run.vnp" gives "run.vnp"; if ReverseFind returns
// -1 for a path without '/', the +1 makes it 0 and the whole path comes back.
CString FileNameOf(const CString& path) {
    return path.Mid(path.ReverseFind('/') + 1);
}

// Keeps the trailing '/', so "/data/run.vnp" gives "/data/" and a file name can be appended
// directly, as GetCurrentRunVideoPath does with m_folder.
CString FolderOf(const CString& path) {
    return path.Left(path.ReverseFind('/') + 1);
}

}  // namespace

CString CVarnelDoc::GetProjectFolder() {
    // The trailing '/' lets callers append a file name with no separator, as the save paths below
    // do.
    return GetDataRoot() + "Varnel Data/";
}

void CVarnelDoc::SetStatusText(const CString& text) {
    if (CMainFrame* frame = MainFrame()) frame->SetMessageText(text);
}

void CVarnelDoc::OnNewProject() {
    if (m_runInProgress) {
        ShowMessage(kRunningText, 0);
        return;
    }
    m_launchPlots = 0;
    // Recording mode 1 is the mode StartExperiment reads as keeping earlier data on the graph;
    // mode 0 would clear the project before every run.
    m_settings->m_recordingMode = 1;
    SetScrollRun(FALSE, 0);
    ClearProject(true);
}

// Returns false when a run is under way, the dialog is cancelled or the write fails;
// ConfirmRateChange and ReadyToOpenProject read false as a reason to stop what they were about to
// do.
bool CVarnelDoc::SaveProject(bool saveAs) {
    if (m_runInProgress) {
        ShowMessage(kRunningText, 0);
        return false;
    }
    const CString folder = GetProjectFolder();
    QDir().mkpath(folder.ToQString());
    const CPreciseDateTime now = m_now();

    // Taken only once a file is written: a cancelled or failed save leaves the name as it was.
    CString title = m_title;
    CString path = m_path;
    // A sample experiment always goes through the dialog, offered under its own title in the
    // project folder rather than at its own path.
    if (m_sampleExperiment) {
        saveAs = true;
        path = folder + title;
    }
    // An untitled project gets a default name, "Dorvik " plus a time stamp plus ".vnp", and always
    // goes through the dialog.
    if (title.IsEmpty()) {
        title = CString::Formatted("%s %s%s", "Dorvik",
                                   now.FormatFileStamp(m_dateStyle).GetString(), ".vnp");
        path = folder + title;
        saveAs = true;
    }
    bool copyVideos = false;
    if (saveAs) {
        CFileDialog dialog(FALSE, ".vnp", path, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFileFilter,
                           MainFrame());
        if (dialog.DoModal() != IDOK) return false;
        // Only a path that differs from the current one sets copyVideos; saving over the same file
        // passes false.
        copyVideos = dialog.GetPathName() != m_path;
        path = dialog.GetPathName();
        title = dialog.GetFileName();
    }
    // At interface levels 0 and 1 the current graph is added to the project before the file is
    // written.
    if (m_settings->m_interfaceLevel <= 1)
        if (CGraphView* graph = GetGraphView()) graph->OnAddGraphToProject();

    CVarnelFile file(this);
    // Nothing to write counts as success, but it leaves the path, title and modified flag as they
    // were.
    switch (file.SaveWithVideo(path, m_folder, copyVideos)) {
        case CVarnelFile::SaveResult::nothingToWrite:
            SetStatusText(kNothingToSaveText);
            return true;
        case CVarnelFile::SaveResult::failed:
            SetStatusText(kCannotSaveText);
            // With the title emptied, the next save takes the untitled branch and asks for a name
            // again.
            m_title.Empty();
            ShowMessage(kCannotSaveText, 0);
            return false;
        case CVarnelFile::SaveResult::written:
            break;
    }
    SetStatusText(kFileSavedText);
    m_modified = 0;
    m_path = path;
    m_title = title;
    m_folder = FolderOf(path);
    SetTitle(m_title);
    // After a save as, the document is no longer a sample experiment, so later saves go to the new
    // path without a dialog.
    if (saveAs) m_sampleExperiment = 0;
    return true;
}

bool CVarnelDoc::SaveLastProject() {
    // A list of at most one entry, or no unsaved change, counts as already kept: StartExperiment
    // then clears the project without writing anything.
    if (m_dataList.GetCount() <= 1 || !m_modified) return true;
    const CString folder = GetProjectFolder();
    QDir().mkpath(folder.ToQString());
    const CString title = CString::Formatted("%s%s", "Last Project", ".vnp");
    // The file name is fixed, so each such save overwrites the previous last project; on success
    // the document takes that name, and later saves go there.
    const CString path = folder + title;
    CVarnelFile file(this);
    switch (file.SaveWithVideo(path, m_folder, false)) {
        case CVarnelFile::SaveResult::failed:
            return false;
        case CVarnelFile::SaveResult::nothingToWrite:
            return true;
        case CVarnelFile::SaveResult::written:
            break;
    }
    m_title = title;
    m_path = path;
    m_folder = folder;
    m_lastProjectSaved = 1;
    SetStatusText(kLastProjectSavedText);
    return true;
}

CString CVarnelDoc::RecoveryName() const {
    // The base name has no extension: SaveRecoveryNotes adds ".txt" and SaveRecoveryCopy adds
    // ".vnp", so the two files share one name.
    return GetProjectFolder() +
           CString::Formatted("Recovered %s", m_now().FormatFileStamp(m_dateStyle).GetString());
}

bool CVarnelDoc::SaveRecoveryNotes(const CString& name, CString& path) {
    // An empty path on return means no notes file was written; the result is false only when there
    // was something to save and the copy failed.
    path.Empty();
    if (!m_textView || !m_textView->IsModified()) return true;
    QDir().mkpath(GetProjectFolder().ToQString());
    path = name + ".txt";
    if (m_textView->SaveCopy(path)) return true;
    path.Empty();
    return false;
}

bool CVarnelDoc::SaveRecoveryCopy(const CString& name, CString& path) {
    // Unlike SaveProject and SaveLastProject, this leaves the document's title, path, folder and
    // modified flag untouched.
    QDir().mkpath(GetProjectFolder().ToQString());
    path = name + ".vnp";
    CVarnelFile file(this);
    switch (file.SaveWithVideo(path, m_folder, false)) {
        case CVarnelFile::SaveResult::written:
            return true;
        case CVarnelFile::SaveResult::nothingToWrite:
            path.Empty();
            return true;
        case CVarnelFile::SaveResult::failed:
            break;
    }
    path.Empty();
    return false;
}

bool CVarnelDoc::ReadyToOpenProject() {
    // The checks run in order: a run under way, then prediction, then unsaved data; any refusal or
    // cancel stops the open.
    if (m_runInProgress) {
        ShowMessage(kRunningText, 0);
        return false;
    }
    CGraphView* graph = GetGraphView();
    if (graph && graph->m_predictMode) {
        // Any answer other than Yes keeps prediction on and drops the open.
        if (ShowMessage(kEndPredictText, 4) != IDYES) return false;
        graph->TogglePredictMode();
    }
    if (m_modified) {
        const BYTE answer = ShowMessage(kSaveBeforeOpenText, 3);
        if (answer == IDCANCEL) return false;
        // The open would drop the unsaved data: it goes on only once they are saved.
        if (answer == IDYES && !SaveProject(false)) return false;
    }
    return true;
}

void CVarnelDoc::OnFileOpen() {
    if (!ReadyToOpenProject()) return;
    const CString folder = GetProjectFolder();
    QDir().mkpath(folder.ToQString());
    CFileDialog dialog(TRUE, ".vnp", folder + "*" + ".vnp", OFN_HIDEREADONLY, kFileFilter,
                       MainFrame());
    if (dialog.DoModal() != IDOK) return;
    OpenProject(dialog.GetPathName());
}

bool CVarnelDoc::OpenProject(const CString& path) {
    CVarnelFile file(this);
    // The path, title and folder change only after a successful open.
    if (!file.Open(path)) {
        SetStatusText(kCannotOpenText);
        ShowMessage(kCannotOpenText, 0);
        return false;
    }
    m_path = path;
    m_title = FileNameOf(path);
    m_folder = FolderOf(path);
    SetTitle(m_title);
    // The rate of the first recorded data set: fitted lines stand in front of it.
    const CDataTreeView* tree = GetDataTreeView();
    // Only the first experiment that is not the fit group counts: if it has a data set, that set's
    // rate becomes the reported rate, so StartExperiment treats a run at another rate as a rate
    // change; the loop stops there even when that experiment has no data set.
    for (int i = 0; i < m_dataList.GetCount(); ++i) {
        const CDataTreeBrench* node = m_dataList.GetAt(i);
        if (!node->IsExperiment() || (tree && node->m_id == tree->m_fitGroupId)) continue;
        if (const CDataTreeBrench* first = m_dataList.GetNextDataSet(node->m_id))
            m_logger->SetReportedRateCode(static_cast<BYTE>(first->m_rateCode));
        break;
    }
    bool shown = false;
    if (CGraphView* graph = GetGraphView()) {
        // The first saved graph is shown; without one, interface levels 0 and 1 show the last
        // experiment's data sets instead.
        if (m_graphList.GetCount() > 0) {
            graph->ShowExperiment(m_graphList.GetAt(0)->m_item);
            shown = true;
        }
        if (!shown && m_settings->m_interfaceLevel <= 1 && tree)
            if (const CDataTreeBrench* last = tree->GetLastExperiment(m_dataList))
                graph->ShowTreeItemChildren(last->m_id);
    }
    // Cleared only after the views have been updated, so the opened project counts as unchanged.
    m_modified = 0;
    SetStatusText(kFileOpenedText);
    return true;
}

void CVarnelDoc::OpenStartupProject() {
    // Does nothing until both views exist, so it can be called again later.
    if (m_startupPath.IsEmpty() || m_startupProjectOpened || !GetGraphView() || !GetDataTreeView())
        return;
    // The path stays, as the command line gave it; the project is opened once.
    m_startupProjectOpened = 1;
    // A relative command-line path is made absolute, so FolderOf yields a real folder for video
    // names.
    OpenProject(CString(QFileInfo(m_startupPath.ToQString()).absoluteFilePath()));
}

// ---- experiments and data sets

void CVarnelDoc::GetCurrentRunVideoPath(CString& path) const {
    path.Empty();
    const CGraphView* graph = GetGraphView();
    if (!graph || graph->m_plotCount < 1 || !graph->m_plots[0].dataSet) return;
    const CDataTreeBrench& d = *graph->m_plots[0].dataSet;
    if (d.m_videoFile.IsEmpty()) return;
    // An unsaved video name is used as it stands, while a saved one is joined to the project
    // folder, e.g. "/data/" + "clip.avi".
    path = d.m_videoUnsaved ? d.m_videoFile : m_folder + d.m_videoFile;
}

LONG CVarnelDoc::GetMaxSampleCount() const {
    // An empty first slot means there is no current run, and the result is 0.
    if (!m_currentRun[0]) return 0;
    LONG most = 0;
    for (int i = 0; i < m_currentRunCount && i < kRunListSize; ++i)
        if (m_currentRun[i]) most = std::max<LONG>(most, m_currentRun[i]->GetYCount());
    return most;
}

void CVarnelDoc::AttachVideoToRuns() {
    // Only a live run, and only once the logger reports its set download finished, takes the
    // recording.
    if (!m_runInProgress || IsDownloadRun() || !m_logger->IsSetDownloadFinished() ||
        !GetVideoView())
        return;
    CRecordingVideoView* recorder = m_recordingVideoView;
    if (!recorder || !recorder->m_recording || m_currentRunCount == 0 || !m_currentRun[0]) return;
    const CString file = recorder->GetRecordedFileName();
    // An already tied recording belongs to an earlier experiment, so the new runs drop its name
    // and that recording is ended.
    if (recorder->m_tiedToExperiment) {
        // The file belongs to the experiment tied first; the new runs keep no video.
        for (int i = 0; i < m_currentRunCount && i < kRunListSize; ++i)
            if (m_currentRun[i] && m_currentRun[i]->m_videoFile == file)
                m_currentRun[i]->m_videoFile.Empty();
        EndRecordingOfEarlierRun();
        return;
    }
    // The runs started during the recording name it already; others take it now.
    AttachVideoFileToRuns(file);
    // Marking the recording as tied stops a later experiment from taking the same file, and sync
    // marker 1 is sent once it is attached.
    recorder->m_tiedToExperiment = true;
    recorder->SendSyncMarker(1);
}

void CVarnelDoc::EndRecordingOfEarlierRun() {
    CRecordingVideoView* recorder = m_recordingVideoView;
    // Acts only while a recording that is tied to an experiment is under way; otherwise nothing
    // stops.
    if (!m_videoView || !recorder || !recorder->m_recording || !recorder->m_tiedToExperiment)
        return;
    // Stopped while still tied, the file stays the earlier experiment's; the markers end with
    // its count.
    recorder->StopRecording(false);
    recorder->m_tiedToExperiment = false;
    m_videoView->m_recordingStartedHere = false;
    PostUserMessage(kTwoExperimentsText);
}

bool CVarnelDoc::AttachVideoFileToRuns(const CString& fileName) {
    // Returns false when the first run already names a video, so an existing name is never
    // overwritten.
    if (m_currentRunCount == 0 || !m_currentRun[0] || fileName.IsEmpty() ||
        !m_currentRun[0]->m_videoFile.IsEmpty())
        return false;
    CDataTreeView* tree = GetDataTreeView();
    for (int i = 0; i < m_currentRunCount && i < kRunListSize; ++i) {
        CDataTreeBrench* d = m_currentRun[i];
        if (!d) continue;
        d->m_videoFile = fileName;
        // The unsaved mark makes GetCurrentRunVideoPath use the name as it stands, without the
        // project folder.
        d->m_videoUnsaved = 1;
        if (tree) tree->SetItemImage(d->m_id, CDataTreeView::kVideoDataSetImage);
    }
    return true;
}

CDataTreeBrench* CVarnelDoc::AddEditedData(const CString& name, WORD rateCode, const CString& unit,
                                           LONG value1, LONG value2) {
    CDataTreeBrench* group = m_dataList.FindByName("Edited Data");
    // A node named "Edited Data" that is not an experiment is not reused: a new group with that
    // name is added.
    if (!group || !group->IsExperiment()) group = AddDataGroup("Edited Data");
    if (!group) return nullptr;
    return AddDataBranch(group, std::make_shared<CDataArray>(), std::make_shared<CDataArray>(),
                         name, rateCode, unit, m_now(), value1, value2, 0, "", 255, 9999999.0,
                         -9999999.0);
}

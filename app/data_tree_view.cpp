/*
 * Runs the data map: a caption above a tree control with two permanent roots, "Data sets", whose
 * children are experiments with their data sets beneath, and "Graphs". Each item's data holds the
 * id it was bound with, and maps from experiment, data set and graph ids to items let the document
 * add, check, select and delete entries by id. Clicks, double-clicks, right-click menus and label
 * edits come in as tree notifications and run as commands that show or remove plots in the graph
 * and table views and take data out of the document. A project clear goes through PrepareFreshTree
 * then TakeFreshTree, and FreshTree's destructor removes the new fit group item if the take is
 * never reached.
 */
#include "app/data_tree_view.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <new>

#include "app/varnel_doc.h"
#include "displays/graph/graph_view.h"
#include "displays/table/table_view.h"
#include "logger/data_tree.h"
#include "logger/helpers.h"
#include "platform/base/log.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/msg/message_pos.h"
#include "platform/ui/menu.h"
#include "platform/ui/menu_view.h"
#include "video/video_view.h"

namespace {

// An experiment item with this text, like the fit group, gets no Delete Experiment entry in its
// menu.
constexpr const char* kEditedGroupName = "Edited Data";

// The tree's pictures, 16 pixels each on white: 0 graphs, 2 data sets, 3 experiment, 4 Y
// against X, 5 graph, 8 data set with video, 9 data set; and the check boxes, 1 empty, 2 ticked.
void RegisterPictures() {
    // Ten 16-pixel cells side by side; cells 1, 6 and 7 are left white, so each picture's image
    // index equals its cell number.
    QImage pictures(16 * 10, 16, QImage::Format_RGB32);
    pictures.fill(Qt::white);
    {
        QPainter p(&pictures);
        // resetTransform comes first so that the cell offsets do not add up from one picture to
        // the next.
        auto at = [&](int i) { p.resetTransform(), p.translate(16 * i, 0); };
        // Draws black axes, then leaves a 2-pixel pen in the given colour for the marks drawn
        // after it.
        auto axes = [&](QColor line) {
            p.setPen(Qt::black);
            p.drawLine(2, 1, 2, 14);
            p.drawLine(2, 14, 15, 14);
            p.setPen(QPen(line, 2));
        };
        at(0);  // the graphs root: a frame with a curve
        p.setPen(Qt::darkBlue);
        p.drawRect(1, 1, 13, 13);
        p.drawLine(3, 11, 7, 5), p.drawLine(7, 5, 12, 9);
        at(2);  // the data sets root: stacked sheets
        p.setPen(Qt::darkGreen);
        p.setBrush(QColor(200, 230, 200));
        p.drawRect(4, 1, 10, 9);
        p.drawRect(1, 5, 10, 9);
        at(3);  // an experiment: a flask
        p.setPen(Qt::darkRed);
        p.setBrush(QColor(250, 210, 150));
        p.drawPolygon(QPolygon({QPoint(6, 1), QPoint(9, 1), QPoint(9, 6), QPoint(14, 14),
                                QPoint(1, 14), QPoint(6, 6)}));
        at(4);  // Y against X: dots
        axes(Qt::magenta);
        p.drawPoint(5, 11), p.drawPoint(8, 7), p.drawPoint(11, 9), p.drawPoint(13, 4);
        at(5);  // a graph over time
        axes(Qt::blue);
        p.drawLine(3, 12, 7, 5), p.drawLine(7, 5, 10, 9), p.drawLine(10, 9, 14, 3);
        at(8);  // a data set with a video: a film strip
        p.setPen(Qt::black);
        p.setBrush(QColor(60, 60, 60));
        p.drawRect(1, 3, 13, 10);
        p.setPen(Qt::white);
        for (int x = 3; x < 14; x += 3)
            p.drawPoint(x, 4), p.drawPoint(x, 11);
        at(9);  // a data set: a column of values
        p.setPen(Qt::darkBlue);
        p.setBrush(QColor(210, 220, 250));
        p.drawRect(3, 1, 9, 13);
        for (int y = 4; y < 14; y += 3)
            p.drawLine(5, y, 10, y);
    }
    // Cell 0 stays blank; cell 1 is the empty box and cell 2 the ticked one, matching state image
    // 1 for new items and 2 for ticked.
    QImage boxes(16 * 3, 16, QImage::Format_RGB32);
    boxes.fill(Qt::white);
    {
        QPainter p(&boxes);
        for (int i = 1; i <= 2; ++i) {
            p.resetTransform();
            p.translate(16 * i, 0);
            p.setPen(Qt::black);
            p.setBrush(QColor(250, 250, 250));
            p.drawRect(2, 2, 11, 11);
            if (i == 2) {
                p.setPen(QPen(Qt::black, 2));
                p.drawLine(4, 8, 7, 11), p.drawLine(7, 11, 12, 4);
            }
        }
    }
    // The image lists in OnCreate load these resources by id, so this must run before they are
    // created.
    platform::SetBitmapResource(CDataTreeView::kTreeBitmap, pictures);
    platform::SetBitmapResource(CDataTreeView::kCheckBitmap, boxes);
}

}  // namespace

IMPLEMENT_DYNCREATE(CDataTreeView, CView)

BOOL CDataTreeView::Create(CWnd* parent, const RECT& rect, UINT id) {
    return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

CVarnelDoc* CDataTreeView::Doc() const {
    // Null when the view has no document or it is not a CVarnelDoc; every caller checks.
    return dynamic_cast<CVarnelDoc*>(GetDocument());
}

int CDataTreeView::OnCreate(LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1) return -1;
    CRect client;
    GetClientRect(&client);
    if (!m_caption.Create("Data map", WS_CHILD | WS_VISIBLE,
                          CRect(0, 0, client.Width(), kCaptionHeight), this, kCaptionId))
        return -1;
    // The bottom is kept at least kCaptionHeight so that a client area shorter than the caption
    // gives an empty rectangle, not an inverted one.
    if (!m_tree.Create(WS_CHILD | WS_VISIBLE,
                       CRect(0, kCaptionHeight, client.Width(),
                             std::max<int>(kCaptionHeight, client.Height())),
                       this, kTreeId))
        return -1;
    // Must come before the two Create calls below, which read the registered bitmaps.
    RegisterPictures();
    m_images.Create(kTreeBitmap, 16, 1, RGB(255, 255, 255));
    m_stateImages.Create(kCheckBitmap, 16, 1, RGB(255, 255, 255));
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    m_tree.SetImageList(&m_stateImages, TVSIL_STATE);
    BuildTree();
    // OnInitialUpdate sets this pointer again once the document is known for certain.
    if (auto* doc = dynamic_cast<CVarnelDoc*>(GetDocument())) doc->m_dataTreeView = this;
    return 0;
}

void CDataTreeView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    m_caption.SetWindowText("Data map");
    CVarnelDoc* doc = Doc();
    if (!doc) return;
    doc->m_dataTreeView = this;
    // A zero m_fitGroupId means no fit group has been bound to the tree yet.
    if (!m_fitGroupId) {
        // Every project has the group: making it is no change to save.
        const BYTE modified = doc->m_modified;
        doc->AddFitGroup();
        doc->m_modified = modified;
    }
    // Opened only after the view is bound to the document and the fit group exists.
    doc->OpenStartupProject();
}

void CDataTreeView::BuildTree() {
    // GetItemKind tells items apart by depth under these two roots, so experiments must sit
    // directly under the data root and data sets one level below.
    m_dataRoot = m_tree.InsertItem("Data sets", kDataRootImage, kDataRootImage);
    m_graphRoot = m_tree.InsertItem("Graphs", kGraphRootImage, kGraphRootImage);
    // The roots stay for the program's life, and are expanded in the middle of commands.
    m_tree.KeepItem(m_dataRoot);
    m_tree.KeepItem(m_graphRoot);
    // OnSize moves nothing until this is set, since the caption and tree may not exist before.
    m_ready = TRUE;
}

// Reached with m_view set only when a clear stops between PrepareFreshTree and TakeFreshTree; the
// new fit group item is then taken out. DeleteItem ignores a null item, so a failed insert is
// harmless here.
CDataTreeView::FreshTree::~FreshTree() {
    if (!m_view) return;
    // A destructor must not throw, so a bad_alloc from the tree is caught and only logged.
    try {
        m_view->DeleteItem(m_fitGroup);
    } catch (const std::bad_alloc&) {
        // Out of a marked call: the tree is known to be broken.
        qCWarning(lcDoc, "too little memory to take a clear's new group out of the data map");
    }
}

void CDataTreeView::PrepareFreshTree(FreshTree& fresh, DWORD fitGroupId,
                                     const CString& fitGroupName) {
    // Any label edit in progress ends with its text discarded (TRUE) before items are added or
    // removed.
    m_tree.EndEditLabelNow(TRUE);
    // Before BuildTree, fresh stays unbound and its destructor does nothing.
    if (!m_dataRoot) return;
    fresh.m_view = this;
    fresh.m_fitGroup =
        m_tree.InsertItem(fitGroupName, kExperimentImage, kExperimentImage, m_dataRoot);
    if (!fresh.m_fitGroup) return;
    m_tree.SetItemData(fresh.m_fitGroup, fitGroupId);
    // The fresh map starts with only the fit group and replaces the view's map on the take.
    fresh.m_experimentItems[fitGroupId] = fresh.m_fitGroup;
    fresh.m_fitGroupId = fitGroupId;
}

void CDataTreeView::TakeFreshTree(FreshTree& fresh) {
    // Clearing m_view hands the item over, so the destructor no longer removes it.
    fresh.m_view = nullptr;
    // The view knows the new tree before the old items go: it matches the project even if the
    // tree control fails on the way.
    m_clickedItem = nullptr;
    m_fitGroupId = fresh.m_fitGroupId;
    m_dataItems.clear();
    m_graphItems.clear();
    // The old experiment map ends up in fresh and is dropped with it.
    m_experimentItems.swap(fresh.m_experimentItems);
    for (const HTREEITEM root : {m_dataRoot, m_graphRoot}) {
        HTREEITEM child = m_tree.GetChildItem(root);
        while (child) {
            // The next sibling is read before the child is deleted, as the deleted handle can no
            // longer be walked from.
            const HTREEITEM next = m_tree.GetNextSiblingItem(child);
            // The fit group made by PrepareFreshTree is the only child of either root that stays.
            if (child != fresh.m_fitGroup) m_tree.DeleteItem(child);
            child = next;
        }
        // As a new project's tree is.
        m_tree.Expand(root, TVE_COLLAPSE);
    }
    m_tree.SelectItem(nullptr);
}

// The item is inserted with no id; BindExperimentItem gives it one. Null before the tree is built.
HTREEITEM CDataTreeView::AddProjectItem(const CString& name) {
    if (!m_dataRoot) return nullptr;
    return m_tree.InsertItem(name, kExperimentImage, kExperimentImage, m_dataRoot);
}

// The id goes both into the item's data, for IdOf on clicks, and into the map, for
// FindExperimentItem; binding an id again replaces its map entry.
void CDataTreeView::BindExperimentItem(DWORD experimentId, HTREEITEM item) {
    if (!item) return;
    m_tree.SetItemData(item, experimentId);
    m_experimentItems[experimentId] = item;
}

HTREEITEM CDataTreeView::FindExperimentItem(DWORD id) const {
    const auto it = m_experimentItems.find(id);
    return it == m_experimentItems.end() ? nullptr : it->second;
}

// The new data set starts with state image 1, the empty box. If setting it throws, the item is
// removed before the exception goes on, so no unbound item stays in the tree.
HTREEITEM CDataTreeView::AddDataSetItem(HTREEITEM experiment, const CString& name) {
    if (!experiment) return nullptr;
    HTREEITEM item = m_tree.InsertItem(name, kDataSetImage, kDataSetImage, experiment);
    if (!item) return nullptr;
    try {
        m_tree.SetItemState(item, INDEXTOSTATEIMAGEMASK(1), TVIS_STATEIMAGEMASK);
    } catch (...) {
        m_tree.DeleteItem(item);
        throw;
    }
    return item;
}

// Same two-way binding as for experiments, in the data set map.
void CDataTreeView::BindDataSetItem(DWORD dataSetId, HTREEITEM item) {
    if (!item) return;
    m_tree.SetItemData(item, dataSetId);
    m_dataItems[dataSetId] = item;
}

// Only data set items are looked up; an unknown id does nothing.
void CDataTreeView::SetItemImage(DWORD id, int image) {
    if (HTREEITEM item = FindDataSetItem(id)) m_tree.SetItemImage(item, image, image);
}

void CDataTreeView::DeleteItem(HTREEITEM item) {
    if (item) m_tree.DeleteItem(item);
}

// m_clickedItem is cleared so a later menu command cannot act on the deleted handle; the tree
// control deletes the item's children with it.
void CDataTreeView::DeleteExperimentItem(DWORD experimentId) {
    HTREEITEM item = FindExperimentItem(experimentId);
    if (!item) return;
    if (m_clickedItem == item) m_clickedItem = nullptr;
    DeleteItem(item);
    m_experimentItems.erase(experimentId);
}

void CDataTreeView::Expand(HTREEITEM item) {
    if (item) m_tree.Expand(item, TVE_EXPAND);
}

// An id found among experiments is used before the data set map is searched.
void CDataTreeView::SelectItem(DWORD id) {
    HTREEITEM item = FindExperimentItem(id);
    if (!item) item = FindDataSetItem(id);
    if (item) m_tree.SelectItem(item);
}

HTREEITEM CDataTreeView::GetSelectedItem() const {
    return m_tree.GetSelectedItem();
}

// Until BuildTree has run, the child windows are not moved; the tree's height never goes below 0.
void CDataTreeView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    if (!m_ready) return;
    if (m_caption.GetSafeHwnd()) m_caption.MoveWindow(0, 0, cx, kCaptionHeight);
    if (m_tree.GetSafeHwnd())
        m_tree.MoveWindow(0, kCaptionHeight, cx, std::max(0, cy - kCaptionHeight));
}

// Paints the whole client area white and returns TRUE so the background counts as erased.
BOOL CDataTreeView::OnEraseBkgnd(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(255, 255, 255));
    return TRUE;
}

// Puts a data set straight under the data root and binds it in the same call, unchecked.
HTREEITEM CDataTreeView::AddDataSetItem(DWORD dataSetId, const CString& name) {
    HTREEITEM item = m_tree.InsertItem(name, kDataSetImage, kDataSetImage, m_dataRoot);
    if (!item) return nullptr;
    m_tree.SetItemData(item, dataSetId);
    m_tree.SetItemState(item, INDEXTOSTATEIMAGEMASK(1), TVIS_STATEIMAGEMASK);
    m_dataItems[dataSetId] = item;
    return item;
}

// The picture depends on yVsX being nonzero; the graph starts with an empty box. A throw in the
// middle removes the item again, as in AddDataSetItem.
HTREEITEM CDataTreeView::AddGraphItem(DWORD graphItem, const CString& name, LONG yVsX) {
    const int image = yVsX ? kYvsXGraphImage : kGraphImage;
    HTREEITEM item = m_tree.InsertItem(name, image, image, m_graphRoot);
    if (!item) return nullptr;
    try {
        m_tree.SetItemData(item, graphItem);
        m_tree.SetItemState(item, INDEXTOSTATEIMAGEMASK(1), TVIS_STATEIMAGEMASK);
        m_graphItems[graphItem] = item;
    } catch (...) {
        m_tree.DeleteItem(item);
        throw;
    }
    // Only this adder marks the document modified, and only after the item is fully registered.
    if (CVarnelDoc* doc = Doc()) doc->m_modified = 1;
    return item;
}

HTREEITEM CDataTreeView::FindDataSetItem(DWORD id) const {
    const auto it = m_dataItems.find(id);
    return it == m_dataItems.end() ? nullptr : it->second;
}

HTREEITEM CDataTreeView::FindGraphItem(DWORD id) const {
    const auto it = m_graphItems.find(id);
    return it == m_graphItems.end() ? nullptr : it->second;
}

void CDataTreeView::SetCheckState(DWORD dataSetId, int stateImage) {
    if (HTREEITEM item = FindDataSetItem(dataSetId))
        m_tree.SetItemState(item, INDEXTOSTATEIMAGEMASK(stateImage), TVIS_STATEIMAGEMASK);
}

void CDataTreeView::SetGraphCheckState(DWORD graphItem, int stateImage) {
    if (HTREEITEM item = FindGraphItem(graphItem))
        m_tree.SetItemState(item, INDEXTOSTATEIMAGEMASK(stateImage), TVIS_STATEIMAGEMASK);
}

int CDataTreeView::GetGraphCheckState(DWORD graphItem) const {
    HTREEITEM item = FindGraphItem(graphItem);
    // The state image index sits in bits 12 to 15 of the item state, so the shift gives 1 for an
    // empty box, 2 for a ticked one, and 0 here for an unknown id.
    return item ? static_cast<int>(m_tree.GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) : 0;
}

int CDataTreeView::GetCheckState(DWORD dataSetId) const {
    HTREEITEM item = FindDataSetItem(dataSetId);
    return item ? static_cast<int>(m_tree.GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) : 0;
}

void CDataTreeView::DeleteGraphItem(DWORD graphItem) {
    if (HTREEITEM item = FindGraphItem(graphItem)) m_tree.DeleteItem(item);
    // The map entry is erased even when no item was found.
    m_graphItems.erase(graphItem);
}

void CDataTreeView::DeleteDataSetItem(DWORD dataSetId) {
    if (HTREEITEM item = FindDataSetItem(dataSetId)) m_tree.DeleteItem(item);
    m_dataItems.erase(dataSetId);
}

void CDataTreeView::ExpandGraphs() {
    m_tree.Expand(m_graphRoot, TVE_EXPAND);
}

// CTreeCtrl::InsertItem appends at the end by default, so this is the lowest experiment under the
// data root; null when it has none.
HTREEITEM CDataTreeView::GetLastExperimentItem() const {
    HTREEITEM last = nullptr;
    for (HTREEITEM i = m_tree.GetChildItem(m_dataRoot); i; i = m_tree.GetNextSiblingItem(i))
        last = i;
    return last;
}

CDataTreeBrench* CDataTreeView::GetLastExperiment(const CDataTreeList& list) const {
    HTREEITEM item = GetLastExperimentItem();
    return item ? list.FindById(IdOf(item)) : nullptr;
}

// ---- the user's side

DWORD CDataTreeView::IdOf(HTREEITEM item) const {
    return static_cast<DWORD>(m_tree.GetItemData(item));
}

// Children of the graph root are graphs, children of the data root experiments, and their children
// data sets; items deeper down, or with no parent, are none.
CDataTreeView::ItemKind CDataTreeView::GetItemKind(HTREEITEM item) const {
    if (!item) return ItemKind::none;
    if (item == m_dataRoot) return ItemKind::dataRoot;
    if (item == m_graphRoot) return ItemKind::graphRoot;
    HTREEITEM parent = m_tree.GetParentItem(item);
    if (parent == m_graphRoot) return ItemKind::graph;
    if (parent == m_dataRoot) return ItemKind::experiment;
    if (parent && m_tree.GetParentItem(parent) == m_dataRoot) return ItemKind::dataSet;
    return ItemKind::none;
}

HTREEITEM CDataTreeView::ItemAtMessagePos(UINT* flags) const {
    const DWORD pos = GetMessagePos();
    // The message position is in screen coordinates; the casts to short keep negative coordinates
    // on monitors left of or above the primary one.
    CPoint point(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)));
    m_tree.ScreenToClient(&point);
    return m_tree.HitTest(point, flags);
}

// True, after telling the user, while a run is in progress; false with no document.
bool CDataTreeView::RefuseDuringRun() const {
    CVarnelDoc* doc = Doc();
    if (!doc || !doc->m_runInProgress) return false;
    ShowMessage(CVarnelDoc::kRunningText, 0);
    return true;
}

LRESULT CDataTreeView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Only notifications from the tree control, whose id arrives in wParam, are handled below.
    if (msg != WM_NOTIFY || !lParam || wParam != kTreeId)
        return CView::WindowProc(msg, wParam, lParam);
    // What the user does in the tree is a command as a menu's is, out of memory too.
    return CWinApp::RunCommand(kTreeId, [&]() -> LRESULT {
        const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
        switch (nm->code) {
            case NM_CLICK:
                OnClick();
                return 0;
            case NM_DBLCLK:
                OnDoubleClick();
                return 0;
            case NM_RCLICK:
                OnRightClick();
                // Nonzero tells the tree the right click is handled, so its default processing
                // does not follow.
                return 1;
            case TVN_BEGINLABELEDIT: {
                const auto* info = reinterpret_cast<const NMTVDISPINFO*>(lParam);
                // Returning nonzero cancels the edit before it starts.
                return CanRename(info->item.hItem) ? 0 : 1;
            }
            case TVN_ENDLABELEDIT: {
                const auto* info = reinterpret_cast<const NMTVDISPINFO*>(lParam);
                // Nonzero keeps the new label. pszText is null when the user cancels, and Rename
                // returns false for it.
                return Rename(info->item.hItem, info->item.pszText) ? 1 : 0;
            }
            default:
                return CView::WindowProc(msg, wParam, lParam);
        }
    });
}

// The clicked item is always recorded; anything is done only when the click lands on the check
// box.
void CDataTreeView::OnClick() {
    UINT flags = 0;
    m_clickedItem = ItemAtMessagePos(&flags);
    if (!m_clickedItem || !(flags & TVHT_ONITEMSTATEICON)) return;
    // The box says what the graph shows, so ticking it shows, as Display does.
    const ItemKind kind = GetItemKind(m_clickedItem);
    if (kind == ItemKind::dataSet)
        DisplayPlot(m_clickedItem);
    else if (kind == ItemKind::graph)
        DisplayGraph(m_clickedItem);
}

// Refused while the video view records or plays. A data set item with children of its own is left
// alone.
void CDataTreeView::OnDoubleClick() {
    m_clickedItem = ItemAtMessagePos(nullptr);
    CVarnelDoc* doc = Doc();
    if (const CVideoView* video = doc ? doc->GetVideoView() : nullptr;
        video && video->IsRecording()) {
        ShowMessage("Stop video recording first", 0);
        return;
    }
    if (const CVideoView* video = doc ? doc->GetVideoView() : nullptr; video && video->m_playing) {
        ShowMessage("Stop video playing first", 0);
        return;
    }
    const ItemKind kind = GetItemKind(m_clickedItem);
    if (kind == ItemKind::dataSet && m_tree.GetChildItem(m_clickedItem) == nullptr)
        DisplayPlot(m_clickedItem);
    else if (kind == ItemKind::graph)
        DisplayGraph(m_clickedItem);
}

// Display is checked when the graph is the current one or the data set is shown. The fit group,
// the edited group and items of no kind get no entries, so OnRightClick shows no menu for them.
void CDataTreeView::BuildMenu(HTREEITEM item, CMenu& menu) const {
    menu.CreatePopupMenu();
    const CVarnelDoc* doc = Doc();
    switch (GetItemKind(item)) {
        case ItemKind::graph: {
            const CGraphView* graph = doc ? doc->GetGraphView() : nullptr;
            const bool shown =
                graph && graph->m_currentGraph && graph->m_currentGraph->m_item == IdOf(item);
            menu.AppendMenu(MF_STRING | (shown ? MF_CHECKED : 0), ID_DATAMAP_DISPLAY_GRAPH,
                            "Display");
            menu.AppendMenu(MF_STRING, ID_DATAMAP_DELETE_GRAPH, "Delete graph");
            break;
        }
        case ItemKind::dataSet: {
            const CDataTreeBrench* d = doc ? doc->m_dataList.FindById(IdOf(item)) : nullptr;
            menu.AppendMenu(MF_STRING | (d && d->m_shown ? MF_CHECKED : 0), ID_DATAMAP_DISPLAY_PLOT,
                            "Display");
            menu.AppendMenu(MF_STRING, ID_DATAMAP_DELETE_DATA, "Delete Data");
            break;
        }
        case ItemKind::experiment: {
            const CString name = m_tree.GetItemText(item);
            if (name != kEditedGroupName && name != kFitGroupName)
                menu.AppendMenu(MF_STRING, ID_DATAMAP_DELETE_EXPERIMENT, "Delete Experiment");
            break;
        }
        case ItemKind::dataRoot:
            menu.AppendMenu(MF_STRING, ID_DATAMAP_DELETE_ALL, "Delete all data");
            break;
        default:
            break;
    }
}

void CDataTreeView::OnRightClick() {
    m_clickedItem = ItemAtMessagePos(nullptr);
    CMenu menu;
    BuildMenu(m_clickedItem, menu);
    if (menu.GetMenuItemCount() == 0) return;
    const DWORD pos = GetMessagePos();
    // TPM_RETURNCMD makes the menu return the chosen id instead of posting it; 0 means it was
    // dismissed.
    const UINT chosen =
        TrackPopupMenu(&menu, TPM_LEFTALIGN | TPM_RETURNCMD, static_cast<short>(LOWORD(pos)),
                       static_cast<short>(HIWORD(pos)), this);
    if (chosen) RunCommand(chosen);
}

// Acts on m_clickedItem, which the deleting methods clear so that a stale handle is not used.
void CDataTreeView::RunCommand(UINT id) {
    HTREEITEM item = m_clickedItem;
    switch (id) {
        case ID_DATAMAP_DISPLAY_GRAPH:
            DisplayGraph(item);
            break;
        case ID_DATAMAP_DELETE_GRAPH:
            DeleteGraph(item);
            break;
        case ID_DATAMAP_DISPLAY_PLOT:
            DisplayPlot(item);
            break;
        case ID_DATAMAP_DELETE_DATA:
            DeleteDataSet(item);
            break;
        case ID_DATAMAP_DELETE_EXPERIMENT:
            DeleteExperiment(item);
            break;
        case ID_DATAMAP_DELETE_ALL:
            DeleteAllData();
            break;
        default:
            break;
    }
}

void CDataTreeView::DisplayGraph(HTREEITEM item) {
    CVarnelDoc* doc = Doc();
    CGraphView* graph = doc ? doc->GetGraphView() : nullptr;
    if (!graph || GetItemKind(item) != ItemKind::graph) return;
    graph->ShowExperiment(IdOf(item));
}

// Toggles the data set: a hidden one is shown, a shown one is taken out of the graph and the
// table. Predict mode is ended first, only when the user answers yes.
void CDataTreeView::DisplayPlot(HTREEITEM item) {
    CVarnelDoc* doc = Doc();
    CGraphView* graph = doc ? doc->GetGraphView() : nullptr;
    CDataTreeBrench* d = doc ? doc->m_dataList.FindById(IdOf(item)) : nullptr;
    if (!graph || !d || d->IsExperiment()) return;
    if (graph->m_predictMode) {
        if (ShowMessage(CVarnelDoc::kEndPredictText, 4) != IDYES) return;
        graph->TogglePredictMode();
    }
    if (!d->m_shown) {
        graph->ShowDataSet(d);
    } else {
        graph->RemovePlot(d->m_id, -1);
        if (CTableView* table = doc->GetTableView()) {
            table->RemoveDataSet(d->m_id);
            table->FillGrid(-1);
        }
        // When the last plot goes, the current graph is unchecked and no longer current.
        if (graph->m_plotCount == 0 && graph->m_currentGraph) {
            SetGraphCheckState(graph->m_currentGraph->m_item, 1);
            graph->m_currentGraph->m_shown = 0;
            graph->m_currentGraph = nullptr;
        }
    }
    // The graph state is only raised, never lowered, by showing or hiding a plot.
    graph->m_graphState = std::max<BYTE>(graph->m_graphState, 3);
}

void CDataTreeView::DeleteGraph(HTREEITEM item) {
    CVarnelDoc* doc = Doc();
    if (!doc || GetItemKind(item) != ItemKind::graph) return;
    const DWORD id = IdOf(item);
    if (CGraphView* graph = doc->GetGraphView()) {
        // A graph on display is cleared from the view before its entry goes.
        if (graph->m_currentGraph && graph->m_currentGraph->m_item == id) {
            graph->RefreshGraph(TRUE);
            graph->m_currentGraph = nullptr;
            graph->m_graphState = 4;
        }
    }
    DeleteGraphItem(id);
    if (m_clickedItem == item) m_clickedItem = nullptr;
    doc->m_graphList.RemoveGraph(id);
    doc->m_modified = 1;
}

bool CDataTreeView::DeleteDataSet(HTREEITEM item) {
    CVarnelDoc* doc = Doc();
    if (!doc || GetItemKind(item) != ItemKind::dataSet) return false;
    if (RefuseDuringRun()) return false;
    CDataTreeBrench* d = doc->m_dataList.FindById(IdOf(item));
    if (!d) return false;
    // A data set that a saved graph uses stays, and the user is told why.
    if (doc->m_graphList.IsDataSetUsed(d->m_id)) {
        ShowMessage(kDataInUseText, 0);
        return false;
    }
    RemoveDataSets({d});
    return true;
}

void CDataTreeView::DeleteExperiment(HTREEITEM item) {
    CVarnelDoc* doc = Doc();
    if (!doc || GetItemKind(item) != ItemKind::experiment) return;
    if (RefuseDuringRun()) return;
    const DWORD id = IdOf(item);
    // The fit group can never be deleted.
    if (id == m_fitGroupId) return;
    // First child first, up to one that a saved graph uses.
    std::vector<CDataTreeBrench*> going;
    bool inUse = false;
    for (HTREEITEM child = m_tree.GetChildItem(item); child && !inUse;
         child = m_tree.GetNextSiblingItem(child)) {
        CDataTreeBrench* d = doc->m_dataList.FindById(IdOf(child));
        if (!d) break;
        inUse = doc->m_graphList.IsDataSetUsed(d->m_id);
        if (!inUse) going.push_back(d);
    }
    // When every child goes, RemoveDataSets takes the experiment with them.
    if (!going.empty()) RemoveDataSets(going);
    if (inUse) {
        ShowMessage(kDataInUseText, 0);
        return;
    }
    // An experiment with no data set goes by itself.
    if (going.empty() && FindExperimentItem(id)) {
        doc->m_dataList.Remove(id);
        DeleteExperimentItem(id);
        doc->m_modified = 1;
    }
}

void CDataTreeView::RemoveDataSets(const std::vector<CDataTreeBrench*>& dataSets) {
    // Callers have already checked that the document exists.
    CVarnelDoc* doc = Doc();
    // Whole or not begun: the graph and the table let go of the data sets first, and what may
    // fail for want of memory is done before anything of the project goes.
    if (CGraphView* graph = doc->GetGraphView()) {
        for (const CDataTreeBrench* d : dataSets) {
            if (graph->FindPlotByDataSet(d->m_id) >= 0) {
                graph->RemovePlot(d->m_id, -1);
                graph->m_graphState = std::max<BYTE>(graph->m_graphState, 3);
            }
            // The Y-versus-X graph is told before the data set its X axis reads goes away.
            if (graph->m_yVsX && graph->m_xAxis.dataSet == d) graph->OnYvsXGraph(1);
        }
    }
    // The table reads the data sets on every refill: their columns go before they do.
    if (CTableView* table = doc->GetTableView()) {
        for (const CDataTreeBrench* d : dataSets)
            table->RemoveDataSet(d->m_id);
        table->FillGrid(-1);
    }
    // The experiments that go with their last data set, and their fresh recordings.
    std::vector<DWORD> ids, experiments;
    std::vector<CString> videos;
    ids.reserve(dataSets.size());
    for (const CDataTreeBrench* d : dataSets)
        ids.push_back(d->m_id);
    // An experiment is emptied when every list entry after it, up to the next experiment, is among
    // the going ids. For E1, a, b, E2, removing a and b empties E1; removing a alone does not. The
    // fit group is never removed here, and each experiment is counted once.
    for (const CDataTreeBrench* d : dataSets) {
        const CDataTreeBrench* experiment = doc->m_dataList.GetExperimentOf(d->m_id);
        if (!experiment || experiment->m_id == m_fitGroupId ||
            std::find(experiments.begin(), experiments.end(), experiment->m_id) !=
                experiments.end())
            continue;
        bool emptied = true;
        for (int i = doc->m_dataList.IndexOfId(experiment->m_id) + 1;
             emptied && i < doc->m_dataList.GetCount(); ++i) {
            const CDataTreeBrench* next = doc->m_dataList.GetAt(i);
            if (next->IsExperiment()) break;
            emptied = std::find(ids.begin(), ids.end(), next->m_id) != ids.end();
        }
        if (!emptied) continue;
        experiments.push_back(experiment->m_id);
        // The video of the data set that empties it, when it is a recording that no project
        // holds yet: a saved copy may belong to the file.
        const CDataTreeBrench* last = nullptr;
        for (const CDataTreeBrench* gone : dataSets)
            if (doc->m_dataList.GetExperimentOf(gone->m_id) == experiment) last = gone;
        if (last && last->m_videoUnsaved && !last->m_videoFile.IsEmpty())
            videos.push_back(last->m_videoFile);
    }
    // Nothing may point at a data set once it is gone.
    for (CDataTreeBrench*& run : doc->m_currentRun)
        if (std::find(dataSets.begin(), dataSets.end(), run) != dataSets.end()) run = nullptr;
    // Data sets go before their experiments, and a current download that is one of them is dropped
    // first.
    for (DWORD id : ids) {
        if (doc->m_currentDownload && doc->m_currentDownload->m_id == id)
            doc->m_currentDownload = nullptr;
        doc->m_dataList.Remove(id);
    }
    for (DWORD id : experiments) {
        if (doc->m_currentDownload && doc->m_currentDownload->m_id == id)
            doc->m_currentDownload = nullptr;
        doc->m_dataList.Remove(id);
    }
    doc->m_modified = 1;
    // The project has let them go; the data map follows.
    for (DWORD id : ids) {
        if (m_clickedItem == FindDataSetItem(id)) m_clickedItem = nullptr;
        DeleteDataSetItem(id);
    }
    for (DWORD id : experiments)
        DeleteExperimentItem(id);
    // Files are removed last, once nothing refers to them; a failure is only logged.
    for (const CString& video : videos)
        if (!QFile::remove(video.ToQString()))
            qCWarning(lcDoc) << "video not deleted:" << video.GetString();
}

void CDataTreeView::DeleteAllData() {
    CVarnelDoc* doc = Doc();
    if (!doc || RefuseDuringRun()) return;
    doc->ClearProject(true);
}

// Experiments other than the fit group, and data sets outside it, can be renamed; graphs and roots
// cannot.
bool CDataTreeView::CanRename(HTREEITEM item) const {
    const ItemKind kind = GetItemKind(item);
    if (kind == ItemKind::experiment) return IdOf(item) != m_fitGroupId;
    if (kind == ItemKind::dataSet) return IdOf(m_tree.GetParentItem(item)) != m_fitGroupId;
    return false;
}

bool CDataTreeView::Rename(HTREEITEM item, const char* text) {
    CVarnelDoc* doc = Doc();
    // An empty or null text, as a cancelled edit gives, is refused and the label kept.
    if (!doc || !text || !*text || !CanRename(item)) return false;
    CDataTreeBrench* node = doc->m_dataList.FindById(IdOf(item));
    if (!node) return false;
    node->m_name = text;
    CTableView* table = doc->GetTableView();
    // A data set renames its plot caption and column title; an experiment makes the table rebuild
    // all its column names.
    if (!node->IsExperiment()) {
        if (CGraphView* graph = doc->GetGraphView()) graph->UpdatePlotCaption(node->m_id);
        if (table) table->UpdateColumnTitle(node->m_id);
    } else if (table) {
        table->RefreshColumnNames();
    }
    doc->m_modified = 1;
    return true;
}

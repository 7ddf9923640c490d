/*
 * Stands a QTreeWidget in for a Windows tree control. An item is handed out as an HTREEITEM that
 * is simply its address, and each call turns the handle back into an item only after finding that
 * item in the tree. Per-item values live in user roles of column 0. Mouse presses and F2 reach the
 * parent as WM_NOTIFY messages through an event filter, and label editing runs through a QLineEdit
 * bracketed by TVN_BEGINLABELEDIT and TVN_ENDLABELEDIT. Most changes to the widget are made inside
 * a platform::WidgetCall scope on it.
 */
#include "platform/ui/tree_ctrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <memory>

#include "platform/base/widget_call.h"
#include "platform/gdi/image_list.h"
#include "platform/msg/message_pos.h"

namespace {

// Roles from Qt::UserRole + 1 upward: the program's value as a qulonglong, the picture and
// selected-picture indexes, and the state picture index, where 0 means no check box.
enum Role { kData = Qt::UserRole + 1, kImage, kSelectedImage, kStateImage };

// Nothing is allocated for a handle; Item() maps it back only when the item is still in the tree.
HTREEITEM Handle(QTreeWidgetItem* item) {
    return reinterpret_cast<HTREEITEM>(item);
}

// Depth-first search through every descendant, so each handle lookup walks the tree; a childless
// parent gives false.
bool Contains(QTreeWidgetItem* parent, QTreeWidgetItem* wanted) {
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i) == wanted || Contains(parent->child(i), wanted)) return true;
    return false;
}

}  // namespace

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_TREEVIEW, "", style, rect, parent, id);
}

// Mouse presses and F2 become the control's notifications; the check box does not tick
// itself: the parent decides what a click on it means.
class CTreeCtrl::Events : public QObject {
public:
    // The filter is a child of `parent`, the tree, and is destroyed with it; the owner is not
    // owned.
    Events(CTreeCtrl* owner, QObject* parent) : QObject(parent), m_owner(owner) {}
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick: {
                auto* me = static_cast<QMouseEvent*>(e);
                // The click's screen position is recorded before any notification goes out.
                const QPoint g = me->globalPosition().toPoint();
                platform::SetMessagePos(g.x(), g.y());
                if (me->button() == Qt::RightButton) {
                    // A right press is consumed: it sends only NM_RCLICK and neither moves the
                    // current item nor reaches Qt.
                    m_owner->Notify(NM_RCLICK);
                    return true;
                }
                // Other buttons go on to Qt without a notification.
                if (me->button() != Qt::LeftButton) return false;
                QTreeWidget* tree = m_owner->Tree();
                if (!tree) return true;
                // The item under the pointer is made current first, so a parent asking for the
                // selected item while handling NM_CLICK gets the clicked one.
                if (QTreeWidgetItem* item = tree->itemAt(me->position().toPoint()))
                    tree->setCurrentItem(item);
                // Qt delivers a press before a double click, so a double click sends NM_CLICK and
                // then NM_DBLCLK; returning false lets Qt go on handling the press.
                m_owner->Notify(e->type() == QEvent::MouseButtonDblClick ? NM_DBLCLK : NM_CLICK);
                return false;
            }
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_F2) {
                    // With nothing selected the handle is null and EditLabel returns at once.
                    m_owner->EditLabel(m_owner->GetSelectedItem());
                    return true;
                }
                return false;
            default:
                return false;
        }
    }

private:
    CTreeCtrl* m_owner;
};

QWidget* CTreeCtrl::MakeWidget(QWidget* parentWidget, const CREATESTRUCT&) {
    auto* tree = new QTreeWidget(parentWidget);
    tree->setColumnCount(1);
    tree->header()->hide();
    // A label shows whole, as in a tree view of Windows: a pane narrower than the deepest item's
    // check box, picture and text scrolls sideways instead of eliding the text away.
    tree->header()->setStretchLastSection(false);
    // Sizes the single column to its widest label so labels are never elided.
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->setIconSize(QSize(16, 16));
    // Qt's own editing is off so that editing starts only through EditLabel, where the parent gets
    // its notifications.
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* events = new Events(this, tree);
    // Mouse events arrive at the viewport and keys at the tree, which has the focus, so the filter
    // sits on both.
    tree->viewport()->installEventFilter(events);
    tree->installEventFilter(events);
    return tree;
}

void CTreeCtrl::Notify(int code) {
    CWnd* parent = GetParent();
    if (!parent) return;
    // The header lives on this stack frame; the parent may not keep its address once the message
    // returns. With no parent nothing is sent.
    NMHDR nm;
    nm.hwndFrom = GetSafeHwnd();
    nm.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.code = code;
    parent->SendMessage(WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int type) {
    // TVSIL_STATE picks the state list; any other type picks the normal list. The old list is
    // handed back, not freed.
    CImageList*& slot = type == TVSIL_STATE ? m_stateImages : m_normalImages;
    CImageList* old = slot;
    slot = list;
    if (QTreeWidget* tree = Tree()) {
        const platform::WidgetCall call(GetWidget());
        // Every item, at any depth, redraws its picture from the normal list.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            ShowImage(Handle(*it));
    }
    return old;
}

CImageList* CTreeCtrl::GetImageList(int type) const {
    return type == TVSIL_STATE ? m_stateImages : m_normalImages;
}

void CTreeCtrl::ShowImage(HTREEITEM h) {
    auto* item = reinterpret_cast<QTreeWidgetItem*>(h);
    if (!item || !m_normalImages) return;
    // A null image clears the icon.
    const QImage image = m_normalImages->GetImage(item->data(0, kImage).toInt());
    item->setIcon(0, image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
}

HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const {
    QTreeWidget* tree = Tree();
    UINT hit = TVHT_NOWHERE;
    QTreeWidgetItem* item = nullptr;
    if (tree) {
        // `point` is in the tree widget's coordinates; itemAt wants the viewport's.
        const QPoint at = tree->viewport()->mapFrom(tree, QPoint(point.x, point.y));
        item = tree->itemAt(at);
        if (item) {
            const QRect r = tree->visualItemRect(item);
            // The check box comes first, then the picture, then the text.
            const int box = item->data(0, kStateImage).toInt() != 0 ? 20 : 0;
            const int icon = m_normalImages ? 20 : 0;
            if (at.x() < r.left() + box)
                hit = TVHT_ONITEMSTATEICON;
            else if (at.x() < r.left() + box + icon)
                hit = TVHT_ONITEMICON;
            else
                hit = TVHT_ONITEMLABEL;
        }
    }
    if (flags) *flags = hit;
    return item ? Handle(item) : nullptr;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM h, LPRECT rect, BOOL) const {
    QTreeWidget* tree = Tree();
    QTreeWidgetItem* item = Item(h);
    if (!tree || !item || !rect) return FALSE;
    QRect r = tree->visualItemRect(item);
    // An item whose rectangle is invalid, as one under a collapsed parent, gives FALSE.
    if (!r.isValid()) return FALSE;
    r.moveTopLeft(tree->viewport()->mapTo(tree, r.topLeft()));
    *rect = CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    return TRUE;
}

QLineEdit* CTreeCtrl::EditLabel(HTREEITEM h) {
    QTreeWidget* tree = Tree();
    QTreeWidgetItem* item = Item(h);
    if (!tree || !item) return nullptr;
    // Any edit under way is cancelled, not committed, before a new one starts.
    EndEditLabelNow(TRUE);
    CWnd* parent = GetParent();
    NMTVDISPINFO info;
    info.hdr = {GetSafeHwnd(), static_cast<UINT_PTR>(GetDlgCtrlID()), TVN_BEGINLABELEDIT};
    info.item.hItem = h;
    const std::string text = item->text(0).toStdString();
    // Points into `text`, valid only while the message is handled; a nonzero reply vetoes the
    // edit.
    info.item.pszText = const_cast<char*>(text.c_str());
    if (parent && parent->SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info)))
        return nullptr;
    m_editItem = h;
    m_editor = new QLineEdit(item->text(0), tree->viewport());
    m_editor->setGeometry(tree->visualItemRect(item));
    m_editor->selectAll();
    m_editor->show();
    m_editor->setFocus();
    // The connection's context is the editor, so the lambda goes when the editor does.
    QObject::connect(m_editor, &QLineEdit::returnPressed, m_editor,
                     [this] { EndEditLabelNow(FALSE); });
    return m_editor;
}

QLineEdit* CTreeCtrl::GetEditControl() const {
    return m_editor;
}

BOOL CTreeCtrl::EndEditLabelNow(BOOL cancel) {
    if (!m_editor) return FALSE;
    QLineEdit* editor = m_editor;
    const HTREEITEM h = m_editItem;
    // Cleared before anything is sent, so a call made from the parent's handler finds no edit
    // under way.
    m_editor = nullptr;
    m_editItem = nullptr;
    const std::string text = editor->text().toStdString();
    editor->hide();
    // deleteLater, because this may run inside the editor's own returnPressed signal.
    editor->deleteLater();
    QTreeWidgetItem* item = Item(h);
    // If the item went away during the edit, no notification is sent.
    if (!item) return FALSE;
    NMTVDISPINFO info;
    info.hdr = {GetSafeHwnd(), static_cast<UINT_PTR>(GetDlgCtrlID()), TVN_ENDLABELEDIT};
    info.item.hItem = h;
    // A cancelled edit sends a null text.
    info.item.pszText = cancel ? nullptr : const_cast<char*>(text.c_str());
    CWnd* parent = GetParent();
    const LRESULT accepted =
        parent ? parent->SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info))
               : 0;
    // The text is set only when the parent answers nonzero and the item outlived its handler.
    if (accepted && !cancel && Item(h)) {
        const QString changed = QString::fromStdString(text);
        const platform::WidgetCall call(GetWidget());
        item->setText(0, changed);
    }
    return TRUE;
}

QTreeWidget* CTreeCtrl::Tree() const {
    // Null when the control has no widget or its widget is not a QTreeWidget.
    return qobject_cast<QTreeWidget*>(GetWidget());
}

// Handles are checked against the tree, so a stale one does nothing.
QTreeWidgetItem* CTreeCtrl::Item(HTREEITEM h) const {
    QTreeWidget* tree = Tree();
    // TVI_ROOT and TVI_LAST name no item, and a null handle finds none.
    if (!tree || !h || h == TVI_ROOT || h == TVI_LAST) return nullptr;
    auto* wanted = reinterpret_cast<QTreeWidgetItem*>(h);
    return Contains(tree->invisibleRootItem(), wanted) ? wanted : nullptr;
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parent, HTREEITEM after) {
    return InsertItem(text, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, int image, int selectedImage, HTREEITEM parent,
                                HTREEITEM) {
    QTreeWidget* tree = Tree();
    if (!tree) return nullptr;
    // A null parent finds no item, so nothing is inserted.
    QTreeWidgetItem* p = parent == TVI_ROOT ? tree->invisibleRootItem() : Item(parent);
    if (!p) return nullptr;
    // Made whole before the tree holds it: an item made with its parent is linked in before its
    // own allocations, and one of those that fails would leave the parent holding a freed item.
    auto item = std::make_unique<QTreeWidgetItem>(QStringList(QString::fromUtf8(text ? text : "")));
    item->setData(0, kImage, image);
    item->setData(0, kSelectedImage, selectedImage);
    // New items start with no check box and a value of 0.
    item->setData(0, kStateImage, 0);
    item->setData(0, kData, QVariant::fromValue<qulonglong>(0));
    // Qt does not tick the box on a click; the parent decides.
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    ShowImage(Handle(item.get()));
    const HTREEITEM added = Handle(item.get());
    const platform::WidgetCall call(GetWidget());
    p->addChild(item.get());
    // Released only after addChild succeeded; from here the parent item owns it.
    item.release();
    return added;
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM h) {
    QTreeWidgetItem* item = Item(h);
    if (!item) return FALSE;
    // Taken out of the tree first, where the views allocate, so that a failure comes out of the
    // call; a destructor may not let it out. An item out of its tree is deleted without any.
    QTreeWidgetItem* parent = item->parent() ? item->parent() : Tree()->invisibleRootItem();
    {
        const platform::WidgetCall call(GetWidget());
        parent->takeChild(parent->indexOfChild(item));
    }
    // Deleting an item deletes its children, whose handles Item() then rejects.
    delete item;
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
    QTreeWidget* tree = Tree();
    if (!tree) return FALSE;
    const platform::WidgetCall call(GetWidget());
    // Deletes every item; every handle handed out before becomes stale.
    tree->clear();
    return TRUE;
}

UINT CTreeCtrl::GetCount() const {
    QTreeWidget* tree = Tree();
    if (!tree) return 0;
    UINT n = 0;
    // The iterator visits items at every depth, those under collapsed parents included.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++n;
    return n;
}

HTREEITEM CTreeCtrl::GetRootItem() const {
    QTreeWidget* tree = Tree();
    return tree && tree->topLevelItemCount() ? Handle(tree->topLevelItem(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM h) const {
    QTreeWidgetItem* item = Item(h);
    return item && item->childCount() ? Handle(item->child(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM h) const {
    QTreeWidgetItem* item = Item(h);
    if (!item) return nullptr;
    // A top-level item has no parent(), so the invisible root stands for it.
    QTreeWidgetItem* p = item->parent() ? item->parent() : Tree()->invisibleRootItem();
    const int i = p->indexOfChild(item);
    return i + 1 < p->childCount() ? Handle(p->child(i + 1)) : nullptr;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM h) const {
    QTreeWidgetItem* item = Item(h);
    // A top-level item gives null, as its parent() is null.
    return item ? Handle(item->parent()) : nullptr;
}

CString CTreeCtrl::GetItemText(HTREEITEM h) const {
    QTreeWidgetItem* item = Item(h);
    return item ? CString(item->text(0)) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM h, LPCTSTR text) {
    QTreeWidgetItem* item = Item(h);
    if (!item) return FALSE;
    const QString changed = QString::fromUtf8(text ? text : "");
    const platform::WidgetCall call(GetWidget());
    item->setText(0, changed);
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM h) const {
    QTreeWidgetItem* item = Item(h);
    // A stale handle gives 0, as does an item whose value is 0.
    return item ? static_cast<DWORD_PTR>(item->data(0, kData).toULongLong()) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM h, DWORD_PTR data) {
    QTreeWidgetItem* item = Item(h);
    if (!item) return FALSE;
    const platform::WidgetCall call(GetWidget());
    item->setData(0, kData, QVariant::fromValue<qulonglong>(data));
    return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM h, int& image, int& selectedImage) const {
    QTreeWidgetItem* item = Item(h);
    if (!item) return FALSE;
    image = item->data(0, kImage).toInt();
    selectedImage = item->data(0, kSelectedImage).toInt();
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM h, int image, int selectedImage) {
    QTreeWidgetItem* item = Item(h);
    if (!item) return FALSE;
    const platform::WidgetCall call(GetWidget());
    item->setData(0, kImage, image);
    item->setData(0, kSelectedImage, selectedImage);
    ShowImage(h);
    return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM h, UINT mask) const {
    QTreeWidgetItem* item = Item(h);
    if (!item) return 0;
    // The state picture index goes into bits 12 to 15, the inverse of the shift in SetItemState.
    UINT state = INDEXTOSTATEIMAGEMASK(item->data(0, kStateImage).toUInt());
    if (item->isExpanded()) state |= TVIS_EXPANDED;
    return state & mask;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM h, UINT state, UINT mask) {
    QTreeWidgetItem* item = Item(h);
    if (!item) return FALSE;
    const platform::WidgetCall call(GetWidget());
    if (mask & TVIS_STATEIMAGEMASK) {
        // For example, state 0x2000 gives picture 2, a ticked box; any nonzero value other than 2
        // shows an unticked one.
        const UINT image = (state & TVIS_STATEIMAGEMASK) >> 12;
        item->setData(0, kStateImage, image);
        // The state pictures are the check box: 2 ticked, 1 unticked, 0 none.
        if (image == 0)
            item->setData(0, Qt::CheckStateRole, QVariant());
        else
            item->setCheckState(0, image == 2 ? Qt::Checked : Qt::Unchecked);
    }
    if (mask & TVIS_EXPANDED) item->setExpanded(state & TVIS_EXPANDED);
    return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM h, UINT code) {
    QTreeWidgetItem* item = Item(h);
    if (!item) return FALSE;
    const platform::WidgetCall call(GetWidget());
    // Any code other than TVE_EXPAND collapses the item.
    item->setExpanded(code == TVE_EXPAND);
    return TRUE;
}

CTreeCtrl::~CTreeCtrl() {
    // A tree a failed allocation may have broken is never touched again, its model neither.
    if (platform::WidgetCall::IsBroken(m_keptIn)) (void)m_kept.release();
}

BOOL CTreeCtrl::KeepItem(HTREEITEM h) {
    QTreeWidget* tree = Tree();
    QTreeWidgetItem* item = Item(h);
    if (!tree || !item) return FALSE;
    // A persistent index follows its item as rows move and becomes invalid when the item is
    // removed; each call appends another, duplicates included.
    if (!m_kept) m_kept = std::make_unique<std::vector<QPersistentModelIndex>>();
    // Records which widget the indexes belong to, for the destructor.
    m_keptIn = GetWidget();
    m_kept->emplace_back(tree->indexFromItem(item));
    return TRUE;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM h) {
    QTreeWidget* tree = Tree();
    QTreeWidgetItem* item = Item(h);
    // A null handle is allowed and clears the current item; a stale one gives FALSE.
    if (!tree || (h && !item)) return FALSE;
    const platform::WidgetCall call(GetWidget());
    tree->setCurrentItem(item);
    return TRUE;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const {
    QTreeWidget* tree = Tree();
    // The current item, which a left click also sets.
    return tree && tree->currentItem() ? Handle(tree->currentItem()) : nullptr;
}

// Captions pinned to data points. The records belong to the data sets (and so to the project); the
// control's annotations are rebuilt from them at every redraw. A label's place is kept in pixels
// (direction and length from its point), so it keeps its on-screen offset whatever the scales.

#include <cmath>
#include <cstdlib>

#include "app/main_frame.h"
#include "app/varnel_doc.h"
#include "displays/graph/annotation_caption_dialog.h"
#include "displays/graph/graph_frame.h"
#include "displays/graph/graph_view.h"
#include "logger/data_tree.h"
#include "platform/activex/graph_interaction.h"

namespace {

// Items of the graph control's cursor collection. Cursor A's point is the one that annotations are
// added at, edited and deleted through CursorAPoint.
constexpr LONG kCursorA = 2, kCursorB = 3;
constexpr DISPID kCursorIndex = 6, kCursorPlot = 8, kCursorVisible = 9;
constexpr DISPID kAnnVisible = 1, kAnnCoords = 2, kAnnPlot = 3, kAnnPoint = 4, kAnnKind = 5,
                 kAnnCaption = 6, kAnnConnector = 8, kAnnAttach = 10;
constexpr DISPID kCaptionText = 1, kCaptionX = 2, kCaptionY = 3, kCaptionFrame = 4,
                 kCaptionAnchor = 6;
constexpr LONG kTextSlotsStart = 3;  // text annotations follow the cursor labels and the tangent
// This is the track mode while labels are dragged. SetMoveAnnotationMode puts back the mode it
// replaced.
constexpr LONG kMoveLabelsMode = 9;

// The pixel offset (d, s d) of a label whose line to its point has slope s and is L/2 long.
double HalfOffset(double slope, double length) {
    // Solves d² + (s d)² = (L/2)², so the offset (d, s d) is half the stored length long. For
    // example, s = 4/3 and L = 100 give d = 30 and an offset of (30, 40) pixels, while the
    // defaults s = 1 and L = 100 give about (35.4, 35.4).
    return std::sqrt(length * length / (4.0 * slope * slope + 4.0));
}

}  // namespace

// Gives cursor A's data-set position and point index. It fails with no cursor, on a plot whose
// name is not a number from 1 to m_plotCount, or on a point PointAt cannot read.
bool CGraphView::CursorAPoint(int& position, LONG& point) const {
    if (m_cursorCount < 1) return false;
    const CDispatchDriver a = m_graph.GetCursors().Item(kCursorA);
    const CDispatchDriver plot = a.GetObject(kCursorPlot);
    if (plot.IsNull()) return false;
    // A prediction's name is empty: no plot number, no data set.
    const int n = std::atoi(plot.GetString(3).GetString());
    // atoi gives 0 for a name that is not a number, and 0 fails here; a name "2" gives position 1.
    if (n < 1 || n > m_plotCount || n > kMaxPlots) return false;
    double x, y;
    // PointAt confirms the cursor index is a point of that plot before it is returned.
    if (!PointAt(n - 1, a.GetLong(kCursorIndex), x, y)) return false;
    position = n - 1;
    point = a.GetLong(kCursorIndex);
    return true;
}

// Returns the first record for this point, or -1 for a position out of range, no data set, or an
// experiment. A result of 0 or more therefore proves the data set can be dereferenced, which
// callers rely on. AddOrEditAnnotation keeps at most one record per point.
int CGraphView::FindAnnotation(int position, LONG point) const {
    if (position < 0 || position >= m_plotCount || position >= kMaxPlots) return -1;
    const CDataTreeBrench* ds = m_plots[position].dataSet;
    if (!ds || ds->IsExperiment()) return -1;
    for (size_t k = 0; k < ds->m_annotations.size(); ++k)
        if (ds->m_annotations[k].pointIndex == point) return static_cast<int>(k);
    return -1;
}

// Rebuilds every text label from the records. It is called after each change of records, scales or
// visibility, so no drawn label outlives its record.
void CGraphView::PlaceAnnotations() {
    // The shading owns the annotation slots while area mode is on.
    if (m_areaMode) return;
    ClearToolAnnotations();
    if (m_annotationsShown)
        for (int p = 0; p < m_plotCount && p < kMaxPlots; ++p) {
            const CDataTreeBrench* ds = m_plots[p].dataSet;
            if (!ds || ds->IsExperiment()) continue;
            // Copies: drawing never changes the records, but keeps no reference into them.
            const std::vector<GraphTextAnnotation> records = ds->m_annotations;
            // Each record is drawn through ShowAnnotation's stored-placement path, which looks the
            // record up again by its point.
            for (const GraphTextAnnotation& r : records)
                ShowAnnotation(r.pointIndex, p, r.caption, false);
        }
    // The tangent was cleared with the rest: the new scales give it a new place.
    if (m_slopeMode && m_cursorCount == 1) {
        int position;
        LONG point;
        // The tangent is redrawn only when exactly one cursor is up, at cursor A's point.
        if (CursorAPoint(position, point)) DrawSlopeLine(position, point);
    }
}

// With isNew false, draws the stored label of this point. With isNew true, appends a record
// holding the caption and redraws them all, so new and stored labels take the same drawing path.
void CGraphView::ShowAnnotation(LONG point, int position, const CString& caption, bool isNew) {
    if (!m_annotationsShown || position < 0 || position >= m_plotCount || position >= kMaxPlots)
        return;
    CDataTreeBrench* ds = m_plots[position].dataSet;
    if (!ds || ds->IsExperiment()) return;
    // The control must already hold the X axis plus one Y axis per plot up to this one (axis
    // position + 2), and this plot itself.
    if (m_graph.GetAxes().Count() < position + 2 || m_graph.GetPlots().Count() < position + 1)
        return;
    double x, y, kx, ky;
    // A record whose point the data set no longer holds is kept, but not drawn.
    if (!PointAt(position, point, x, y) || !PixelScales(position, kx, ky)) return;
    double s = 1.0, length = 100.0;
    LONG side = 0;
    if (!isNew) {
        const int k = FindAnnotation(position, point);
        if (k < 0) return;
        const GraphTextAnnotation& r = ds->m_annotations[static_cast<size_t>(k)];
        // A placement that no finite offset gives is drawn where a new label goes.
        if (std::isfinite(r.directionSlope) && std::isfinite(r.length)) {
            s = r.directionSlope;
            length = r.length;
        }
        side = r.side;
    }
    const double d = HalfOffset(s, length);
    // Side 1 means the label was left of its point when stored. Negating both offsets keeps the
    // slope, since (−d, −s d) lies on the same line.
    const double sign = side == 1 ? -1.0 : 1.0;
    // kx and ky turn pixel offsets into data units; StoreAnnotationPlacement divides by them to go
    // back.
    const double labelX = x + sign * d * kx, labelY = y + sign * s * d * ky;
    // A new record is only added for a point that PointAt and PixelScales accept now. The redraw
    // then places it from the record.
    if (isNew) {
        GraphTextAnnotation r;
        r.pointIndex = point;
        r.caption = caption;
        ds->m_annotations.push_back(r);
        // The records belong to the project, so any change to them marks the document modified.
        if (m_doc) m_doc->SetModifiedFlag(TRUE);
        PlaceAnnotations();
        return;
    }
    DrawAnnotation(position, point, caption, labelX, labelY);
}

// Appends one annotation to the control and attaches it to point `point` of plot position + 1,
// since the control numbers plots from 1. Its caption goes at labelX, labelY in data units.
void CGraphView::DrawAnnotation(int position, LONG point, const CString& caption, double labelX,
                                double labelY) {
    CDispatchDriver anns = m_graph.GetAnnotations();
    if (FAILED(anns.InvokeMethod(258))) return;
    // The annotation just made is taken as the last item of the collection.
    CDispatchDriver ann = anns.Item(anns.Count());
    ann.SetLong(kAnnCoords, 0);
    ann.SetLong(kAnnKind, 5);
    const VARIANT pinned = VarI4(2);
    ann.InvokeMethod(kAnnAttach, {&pinned, 1});
    CDispatchDriver cap = ann.GetObject(kAnnCaption);
    cap.SetLong(kCaptionAnchor, 6);
    ann.GetObject(kAnnConnector).SetLong(2, 0);
    cap.SetString(kCaptionText, caption);
    cap.SetLong(kCaptionFrame, 0);
    ann.SetProperty(kAnnPlot, VarI4(position + 1));
    ann.SetLong(kAnnPoint, point);
    cap.SetDouble(kCaptionX, labelX);
    cap.SetDouble(kCaptionY, labelY);
}

void CGraphView::OnAddAnnotation() {
    int position;
    LONG point;
    if (CursorAPoint(position, point)) AddOrEditAnnotation(position, point);
}

void CGraphView::AddOrEditAnnotation(int position, LONG point) {
    // An existing record for the point turns the add into an edit, which keeps one record per
    // point.
    if (FindAnnotation(position, point) >= 0) {
        OnEditAnnotationCaption(position, point);
        return;
    }
    CAnnotationCaptionDialog dialog(this);
    // An empty caption adds nothing, as an empty caption on an edit deletes.
    if (dialog.DoModal() == IDOK && !dialog.m_caption.IsEmpty())
        ShowAnnotation(point, position, dialog.m_caption, true);
}

// Cancel leaves the record as it was, and OK with an empty caption erases it. Either way, focus
// returns to the graph and the pending right-click annotation is cleared.
void CGraphView::OnEditAnnotationCaption(int position, LONG point) {
    const int k = FindAnnotation(position, point);
    if (k < 0) return;
    // A k of 0 or more already proves the position is in range and the data set present.
    CDataTreeBrench* ds = m_plots[position].dataSet;
    CAnnotationCaptionDialog dialog(this);
    dialog.m_caption = ds->m_annotations[static_cast<size_t>(k)].caption;
    if (dialog.DoModal() == IDOK) {
        if (dialog.m_caption.IsEmpty())
            ds->m_annotations.erase(ds->m_annotations.begin() + k);
        else
            ds->m_annotations[static_cast<size_t>(k)].caption = dialog.m_caption;
        if (m_doc) m_doc->SetModifiedFlag(TRUE);
        PlaceAnnotations();
    }
    m_graph.SetFocus();
    m_contextAnnotation = 0;
}

// Erases the point's record and redraws. Focus goes back to the graph even when there was nothing
// to delete.
void CGraphView::DeleteAnnotation(int position, LONG point) {
    if (const int k = FindAnnotation(position, point); k >= 0) {
        CDataTreeBrench* ds = m_plots[position].dataSet;
        ds->m_annotations.erase(ds->m_annotations.begin() + k);
        if (m_doc) m_doc->SetModifiedFlag(TRUE);
        PlaceAnnotations();
    }
    m_graph.SetFocus();
}

void CGraphView::OnEditAnnotationCommand() {
    int position;
    LONG point;
    if (CursorAPoint(position, point)) OnEditAnnotationCaption(position, point);
}

void CGraphView::OnDeleteAnnotationCommand() {
    int position;
    LONG point;
    if (CursorAPoint(position, point)) DeleteAnnotation(position, point);
}

void CGraphView::OnFocusGraph() {
    m_graph.SetFocus();
}

void CGraphView::OnMoveAnnotationMode() {
    m_moveAnnotationMode = m_moveAnnotationMode ? 0 : 1;
    SetMoveAnnotationMode(m_moveAnnotationMode);
}

// Entering hides the cursor labels, turns off the frame's cursor commands and switches the track
// mode. Leaving puts back what entering saved, so on and off calls must alternate.
void CGraphView::SetMoveAnnotationMode(BOOL on) {
    CMainFrame* main = MainFrame();
    CDispatchDriver anns = m_graph.GetAnnotations();
    // A negative value means no mode has been recorded yet. Leaving without ever entering then
    // restores the mode in force at that call.
    if (m_trackModeBeforeMove < 0) m_trackModeBeforeMove = m_graph.GetTrackMode();
    if (on) {
        LeavePanZoomModes();
        // The cursor labels would be dragged with the captions: out of the way meanwhile.
        for (LONG slot : {1L, 2L}) {
            const LONG cursor = slot == 1 ? kCursorA : kCursorB;
            const bool shown = m_graph.GetCursors().Item(cursor).GetBool(kCursorVisible);
            // Only labels this mode hid are remembered, so leaving re-shows those and leaves
            // already hidden ones hidden. Annotation items 1 and 2 are cursor A's and cursor B's
            // labels.
            m_labelsHiddenByMove[slot - 1] =
                shown && anns.Count() >= slot && anns.Item(slot).GetBool(kAnnVisible);
            if (m_labelsHiddenByMove[slot - 1]) anns.Item(slot).SetBool(kAnnVisible, false);
        }
        // The mode is taken again after LeavePanZoomModes, so leaving restores the mode in force
        // after that call.
        m_trackModeBeforeMove = m_graph.GetTrackMode();
        m_graph.SetTrackMode(kMoveLabelsMode);
        m_moveAnnotationMode = 1;
        if (m_frame) {
            // The frame's cursor flags are saved here for leaving, then turned off meanwhile.
            m_frameCursorBefore = m_frame->m_cursorEnabled;
            m_frameSecondCursorBefore = m_frame->m_secondCursorEnabled;
            m_frame->m_cursorEnabled = FALSE;
            m_frame->m_secondCursorEnabled = FALSE;
            m_frame->m_moveAnnotationOn = TRUE;
        }
        if (main) main->m_moveAnnotationsOn = 1;
        FollowModePointer();
        return;
    }
    m_moveAnnotationMode = 0;
    m_graph.SetTrackMode(m_trackModeBeforeMove);
    for (LONG slot : {1L, 2L})
        if (m_labelsHiddenByMove[slot - 1] && anns.Count() >= slot) {
            anns.Item(slot).SetBool(kAnnVisible, true);
            m_labelsHiddenByMove[slot - 1] = false;
        }
    if (m_frame) {
        m_frame->m_cursorEnabled = m_frameCursorBefore;
        m_frame->m_secondCursorEnabled = m_frameSecondCursorBefore;
        m_frame->m_moveAnnotationOn = FALSE;
    }
    if (main) main->m_moveAnnotationsOn = 0;
    FollowModePointer();
}

void CGraphView::OnShowAnnotations() {
    CMainFrame* main = MainFrame();
    // Turning annotations off clears the drawn labels but keeps every record, so turning them on
    // again redraws them all.
    m_annotationsShown = m_annotationsShown ? 0 : 1;
    if (main) main->m_showAnnotationsOn = m_annotationsShown;
    if (m_frame) m_frame->m_annotationsEnabled = m_annotationsShown;
    if (!m_annotationsShown) {
        ClearToolAnnotations();
        if (main)
            main->m_addAnnotationAvailable = main->m_moveAnnotationsAvailable =
                main->m_editCaptionAvailable = main->m_deleteAnnotationAvailable = 0;
        return;
    }
    PlaceAnnotations();
    const BOOL cursor = m_cursorCount > 0;
    if (main) {
        main->m_addAnnotationAvailable = 1;
        // Move, edit and delete need a cursor, because edit and delete act on cursor A's point.
        main->m_moveAnnotationsAvailable = main->m_editCaptionAvailable =
            main->m_deleteAnnotationAvailable = cursor;
    }
    if (m_frame) m_frame->m_addAnnotationEnabled = TRUE;
}

void CGraphView::OnAnnotationChanged(LONG index, LONG, bool tracking) {
    // tracking is true while a label is being dragged; only the release stores its new place. The
    // control's zero-based index becomes a one-based item.
    if (tracking) {
        m_annotationSelected = 1;
        return;
    }
    m_annotationSelected = 0;
    StoreAnnotationPlacement(index + 1);
}

void CGraphView::OnAnnotationMouseDown(SHORT button, SHORT, double, double, LONG, LONG index) {
    if (button == platform::graph::kLeftButton) m_elementPressed = 1;
    // A right-click on an annotation with index above 1 records its item number.
    // OnEditAnnotationCaption clears that number again.
    if (button == platform::graph::kRightButton && index > 1) m_contextAnnotation = index + 1;
}

// Turns a label's place on the control into its record's pixel placement, then redraws. For
// example, a caption 30 pixels right and 40 up-scale gives s = 4/3 and length sqrt((64/9 + 4)·900)
// = 100, twice the 50-pixel distance, which HalfOffset halves back.
void CGraphView::StoreAnnotationPlacement(LONG item) {
    CDispatchDriver anns = m_graph.GetAnnotations();
    // Items up to kTextSlotsStart are the cursor labels and the tangent, which have no record.
    if (item <= kTextSlotsStart || item > anns.Count()) return;
    const CDispatchDriver ann = anns.Item(item);
    const CDispatchDriver plot = ann.GetObject(kAnnPlot);
    if (plot.IsNull()) return;
    // The plot's name is its one-based number, as in CursorAPoint. A name that is not a number
    // gives -1, which FindAnnotation rejects.
    const int position = std::atoi(plot.GetString(3).GetString()) - 1;
    const LONG point = ann.GetLong(kAnnPoint);
    const int k = FindAnnotation(position, point);
    double x, y, kx, ky;
    if (k < 0 || !PointAt(position, point, x, y) || !PixelScales(position, kx, ky)) return;
    const CDispatchDriver cap = ann.GetObject(kAnnCaption);
    double dxp = (cap.GetDouble(kCaptionX) - x) / kx;
    const double dyp = (cap.GetDouble(kCaptionY) - y) / ky;
    // side keeps the label's half-plane, which the slope alone cannot tell: (30, 40) and (−30,
    // −40) share s = 4/3.
    const LONG side = dxp < 0 ? 1 : 0;
    // Straight above or below the point: a pixel to its side keeps the slope finite.
    if (std::fabs(dxp) < 1.0) dxp = side ? -1.0 : 1.0;
    const double s = dyp / dxp;
    const double length = std::sqrt((4.0 * s * s + 4.0) * dxp * dxp);
    // A zero pixel scale gives infinite or NaN offsets, and the record is then left unchanged.
    if (!std::isfinite(s) || !std::isfinite(length)) return;
    GraphTextAnnotation& r = m_plots[position].dataSet->m_annotations[static_cast<size_t>(k)];
    r.directionSlope = s;
    r.length = length;
    r.side = side;
    if (m_doc) m_doc->SetModifiedFlag(TRUE);
    // The redraw puts the dragged label exactly where the record now says, so any adjustment made
    // above shows at once.
    PlaceAnnotations();
}

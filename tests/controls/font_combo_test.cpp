/*
 * Tests a font-selection combo box against the Qt font database: its list holds each family once,
 * can be narrowed by face, pitch and character set, and rebuilds the same way. The fixture's SetUp
 * creates a parent window that records the notification codes its children send. Each test then
 * builds a combo through Make, which sizes the dropped list and sets the item height. Choosing an
 * entry moves it to the head of a recent list, and items are drawn in their own face on set
 * colours. A tip previews the highlighted face once the virtual clock is advanced by the combo's
 * timer period.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <set>

#include "controls/font_combo.h"
#include "tests/controls/draw_item.h"
#include "tests/support/harness.h"
#include "tests/support/user_commands.h"

namespace {

using testing_support::RenderWidget;
using testing_support::SaveTestImage;

// Control id of the combo under test; the second combo in the recent-list test uses kId + 1 so the
// two siblings differ.
constexpr UINT kId = 1210;
// Owner-drawn fixed-height list with strings, so the tests can read item texts back with GetLBText
// and draw single items themselves.
constexpr DWORD kStyle =
    CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_CHILD | WS_VISIBLE;

using testing_support::Px;

// Collects item texts in list order, so callers can compare order as well as content.
std::vector<CString> Items(const CComboBox& combo) {
    std::vector<CString> items;
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString text;
        combo.GetLBText(i, text);
        items.push_back(text);
    }
    return items;
}

// Duplicate families collapse in the set, so comparing it with a set built from the combo checks
// which names appear, not how often.
std::set<CString> Families(const QStringList& list) {
    std::set<CString> out;
    for (const QString& f : list)
        out.insert(CString(f));
    return out;
}

// Notes the notifications its controls send it.
class Parent : public CWnd {
public:
    // Keeps only the notification code from the high word of wParam, such as CBN_DROPDOWN or
    // CBN_CLOSEUP, and reports the command handled.
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        codes.push_back(HIWORD(wParam));
        return TRUE;
    }
    std::vector<UINT> codes;
};

class FontCombo : public ::testing::Test {
protected:
    void SetUp() override {
        // The parent must exist before any combo, because Make creates each combo as its child.
        ASSERT_TRUE(parent.Create(nullptr, "", WS_VISIBLE, CRect(100, 100, 500, 400), nullptr, 0));
    }
    void TearDown() override { parent.DestroyWindow(); }
    // A combo whose dropped list shows `rows` items.
    void Make(CComboBoxFont& combo, int rows = 8) {
        // With rows = 8 the rectangle is 34 + 8 * 20 = 194 pixels high, covering the closed box
        // plus the dropped list.
        ASSERT_TRUE(combo.Create(kStyle, CRect(10, 10, 250, 34 + rows * 20), &parent, kId));
        combo.SetItemHeight(-1, 24);
    }
    QImage DrawItem(CComboBoxFont& combo, int item, UINT state) {
        // The image is filled black first, so pixels the drawing leaves untouched stay black and
        // cannot match the colours checked.
        QImage image(200, 20, QImage::Format_RGB32);
        image.fill(Qt::black);
        controls_test::DrawComboItem(combo, image, item, state);
        return image;
    }
    void Choose(CComboBoxFont& combo, const char* face) {
        testing_support::ChooseComboEntry(combo, CString(face));
    }

    // Drives the combo's timers without real waiting: Period reads a window's timer interval and
    // Advance moves time on.
    testing_support::ScopedVirtualClock clock;
    Parent parent;
};

TEST_F(FontCombo, ListsEachFamilyOnce) {
    CComboBoxFont combo;
    Make(combo);
    const std::vector<CString> items = Items(combo);
    const std::set<CString> unique(items.begin(), items.end());
    EXPECT_EQ(unique.size(), items.size()) << "no family twice";
    EXPECT_EQ(unique, Families(QFontDatabase::families()));
    EXPECT_TRUE(unique.count("DejaVu Sans"));
    // One font record per list entry, so GetFontAt(i) describes item i.
    EXPECT_EQ(combo.GetFontCount(), combo.GetCount());
    // Timer 1 of the combo runs every 500 ms; the tip test advances the clock by this amount.
    EXPECT_EQ(clock.Period(combo.GetSafeHwnd(), 1), 500u);
    for (int i = 0; i < combo.GetCount(); ++i)
        EXPECT_EQ(combo.GetFontAt(i)->m_dwFontType, static_cast<DWORD>(TRUETYPE_FONTTYPE));
}

TEST_F(FontCombo, FiltersByFacePitchAndCharacterSet) {
    std::set<CString> fixed;
    for (const QString& f : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(f)) fixed.insert(CString(f));
    ASSERT_TRUE(fixed.count("DejaVu Sans Mono"));
    // Each case is set before Make, because the list is filled when the window is created; an
    // empty face with pitch 0 filters on nothing but the other field.
    struct Case {
        const char* what;
        BYTE charSet;
        const char* face;
        BYTE pitch;
        std::set<CString> expected;
    };
    const Case cases[] = {
        {"one face", DEFAULT_CHARSET, "DejaVu Sans", 0, {"DejaVu Sans"}},
        {"no such face", DEFAULT_CHARSET, "No Such Face", 0, {}},
        {"fixed pitch", DEFAULT_CHARSET, "", FIXED_PITCH, fixed},
        {"Greek", GREEK_CHARSET, "", 0, Families(QFontDatabase::families(QFontDatabase::Greek))},
        {"Cyrillic", RUSSIAN_CHARSET, "", 0,
         Families(QFontDatabase::families(QFontDatabase::Cyrillic))},
    };
    for (const Case& c : cases) {
        CComboBoxFont combo;
        combo.SetCharSet(c.charSet);
        combo.SetFaceFilter(c.face);
        combo.SetPitchAndFamily(c.pitch);
        Make(combo);
        const std::vector<CString> items = Items(combo);
        EXPECT_EQ(std::set<CString>(items.begin(), items.end()), c.expected) << c.what;
        // Destroyed each round so the next case can create a window with the same id on the same
        // parent.
        combo.DestroyWindow();
    }
}

// Initialise rebuilds the list, clears the recent list and keeps the image size on both the combo
// and its image list; a second call gives the same list again.
TEST_F(FontCombo, InitialisingAgainGivesTheSameList) {
    CComboBoxFont combo;
    combo.SetImageSize(16, 12);
    Make(combo);
    const std::vector<CString> first = Items(combo);
    Choose(combo, "DejaVu Serif");
    ASSERT_EQ(combo.GetRecentCount(), 1);
    ASSERT_TRUE(combo.Initialise());
    EXPECT_EQ(Items(combo), first) << "the recent list starts again too";
    EXPECT_EQ(combo.GetRecentCount(), 0);
    EXPECT_EQ(combo.GetImageSize(), CSize(16, 12));
    EXPECT_EQ(combo.GetImageList().GetImageSize(), CSize(16, 12));
    ASSERT_TRUE(combo.Initialise());
    EXPECT_EQ(Items(combo), first);
}

TEST_F(FontCombo, SelectsOnlyTheExactName) {
    CComboBoxFont combo;
    Make(combo);
    // Selection needs the whole name: "DejaVu Sans" must not land on "DejaVu Sans Mono", and an
    // unknown name leaves no selection (CB_ERR).
    combo.SelectFont("DejaVu Sans");
    CString text;
    ASSERT_NE(combo.GetCurSel(), CB_ERR);
    combo.GetLBText(combo.GetCurSel(), text);
    EXPECT_EQ(text, "DejaVu Sans");
    EXPECT_EQ(combo.GetSelectedFont(), "DejaVu Sans");
    combo.SelectFont("DejaVu Sans Mono");
    combo.GetLBText(combo.GetCurSel(), text);
    EXPECT_EQ(text, "DejaVu Sans Mono");
    combo.SelectFont("No Such Face");
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
}

TEST_F(FontCombo, AChosenFontHeadsTheRecentList) {
    CComboBoxFont combo;
    Make(combo);
    const int count = combo.GetCount();
    // Serif, Mono, Serif: the second choice of Serif moves it back to index 0 above Mono, so the
    // list keeps its length and the recent count is 2, not 3.
    Choose(combo, "DejaVu Serif");
    Choose(combo, "DejaVu Sans Mono");
    Choose(combo, "DejaVu Serif");
    const std::vector<CString> items = Items(combo);
    ASSERT_EQ(static_cast<int>(items.size()), count) << "moved, not copied";
    EXPECT_EQ(items[0], "DejaVu Serif");
    EXPECT_EQ(items[1], "DejaVu Sans Mono");
    EXPECT_EQ(std::count(items.begin(), items.end(), CString("DejaVu Serif")), 1);
    EXPECT_EQ(combo.GetCurSel(), 0);
    EXPECT_EQ(combo.GetRecentCount(), 2);

    // FALSE turns the recent list off, so choosing leaves the order as it was.
    CComboBoxFont plain(FALSE);
    ASSERT_TRUE(plain.Create(kStyle, CRect(10, 200, 250, 300), &parent, kId + 1));
    const std::vector<CString> before = Items(plain);
    Choose(plain, "DejaVu Serif");
    EXPECT_EQ(Items(plain), before) << "without the recent list nothing moves";
}

TEST_F(FontCombo, DrawsEachFaceInItselfOnItsColours) {
    CComboBoxFont combo;
    Make(combo);
    combo.SetColours(RGB(250, 250, 210), RGB(0, 0, 90));
    combo.SetRecentColours(RGB(210, 240, 255), RGB(90, 0, 0));
    for (int i = 0; i < combo.GetCount(); ++i) {
        // Records the text runs drawn at 96 dpi; their joined text must equal the face name, and
        // at least one run must use the face itself.
        testing_support::RecordingDevice recorder(200, 20, 96);
        controls_test::DrawComboItem(combo, recorder, i, 0);
        const QString face = combo.GetFontAt(i)->m_strFaceName.ToQString();
        // A face that lacks some of its own name's glyphs is drawn in runs, the missing ones in a
        // fallback face; the rest is still drawn in the face itself.
        ASSERT_FALSE(recorder.texts.empty()) << face.toStdString();
        EXPECT_EQ(recorder.AllText(), face);
        EXPECT_TRUE(std::any_of(recorder.texts.begin(), recorder.texts.end(), [&](const auto& t) {
            return t.family == face;
        })) << face.toStdString();
    }
    const int serif = combo.FindStringExact(-1, "DejaVu Serif");
    QImage image = DrawItem(combo, serif, 0);
    SaveTestImage(image, "font_combo_item");
    // The rightmost column lies past the text, so it shows the normal background colour.
    EXPECT_EQ(Px(image, 199, 1), RGB(250, 250, 210));
    image = DrawItem(combo, serif, ODS_SELECTED | ODS_FOCUS);
    SaveTestImage(image, "font_combo_item_selected");
    EXPECT_EQ(Px(image, 197, 10), GetSysColor(COLOR_HIGHLIGHT));
    // The corner pixel lies on the focus rectangle and so differs from the highlight filling the
    // rest.
    EXPECT_NE(Px(image, 1, 0), GetSysColor(COLOR_HIGHLIGHT)) << "the focus rectangle";
    Choose(combo, "DejaVu Serif");
    image = DrawItem(combo, 0, 0);
    SaveTestImage(image, "font_combo_item_recent");
    // After the choice the item sits at index 0 in the recent list and takes the recent
    // background.
    EXPECT_EQ(Px(image, 199, 1), RGB(210, 240, 255));
    SaveTestImage(RenderWidget(combo.GetWidget()), "font_combo_closed");
}

TEST_F(FontCombo, TheTipPreviewsTheHighlightedFace) {
    CComboBoxFont combo;
    Make(combo, 3);
    // Index 3 must exist for the top index 1 with three visible rows used below.
    ASSERT_GE(combo.GetCount(), 4) << "the test needs four families";
    auto* box = static_cast<QComboBox*>(combo.GetWidget());
    combo.ShowDropDown(TRUE);
    ASSERT_TRUE(combo.GetDroppedState());
    combo.SetTopIndex(1);
    box->view()->setCurrentIndex(box->model()->index(3, 0));
    ASSERT_EQ(combo.GetTopIndex(), 1);
    ASSERT_EQ(combo.GetCurSel(), 3);
    // One timer period lets the combo show the tip for the highlighted row.
    clock.Advance(500);
    SaveTestImage(RenderWidget(box->view()), "font_combo_list");
    CComboBoxFontTip& tip = combo.GetTip();
    ASSERT_TRUE(tip.IsWindowVisible());
    CRect list;
    combo.GetDroppedListRect(&list);
    const int h = combo.GetItemHeight(0);
    const QString face = combo.GetFontAt(3)->m_strFaceName.ToQString();
    QFont font(face);
    font.setPixelSize(18);
    const QFontMetricsF fm(font);
    // Width and height are the face name's extent at 18 pixels plus 8 pixels of padding each way;
    // the tip sits 5 pixels right of the list's left edge and 3 item heights below its top.
    const int width = static_cast<int>(std::ceil(fm.horizontalAdvance(face))) + 8;
    const int height = static_cast<int>(std::ceil(fm.height())) + 8;
    CRect at;
    tip.GetWindowRect(&at);
    EXPECT_EQ(at, CRect(list.left + 5, list.top + 3 * h, list.left + 5 + width,
                        list.top + 3 * h + height));
    EXPECT_EQ(tip.GetText(), CString(face));
    // A negative LOGFONT height is a character height, here 18 pixels.
    EXPECT_EQ(tip.GetTipFont().LogFont().lfHeight, -18);
    const QImage picture = RenderWidget(tip.GetWidget());
    SaveTestImage(picture, "font_combo_tip");
    // A pixel inside the border shows the tooltip background colour.
    EXPECT_EQ(Px(picture, 2, 2), GetSysColor(COLOR_INFOBK));

    // Scrolled so that the highlighted face is out of sight: no tip.
    combo.SetTopIndex(0);
    // With top index 0 and three rows, rows 0 to 2 are shown and item 3 is out of sight.
    clock.Advance(500);
    EXPECT_FALSE(tip.IsWindowVisible());
    combo.SetTopIndex(1);
    clock.Advance(500);
    EXPECT_TRUE(tip.IsWindowVisible());
    combo.ShowDropDown(FALSE);
    EXPECT_FALSE(tip.IsWindowVisible()) << "closing the list hides it at once";
    // The parent hears of the list too.
    EXPECT_NE(std::find(parent.codes.begin(), parent.codes.end(), CBN_DROPDOWN),
              parent.codes.end());
    // Closing sends CBN_CLOSEUP last, after the CBN_DROPDOWN sent on opening.
    EXPECT_EQ(parent.codes.back(), CBN_CLOSEUP);
    // Another timer period after closing does not bring the tip back.
    clock.Advance(500);
    EXPECT_FALSE(tip.IsWindowVisible());
}

}  // namespace

// The meter view on a document without a logger, in a host window of a chosen size: layout,
// readings, sensors and units, commands and panel selection, and its picture.

#include <QImage>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <cmath>

#include "RES/dialogs/meter_view.h"
#include "RES/main_menu.h"
#include "app/varnel_doc.h"
#include "displays/meter/meter_frame.h"
#include "displays/meter/meter_view.h"
#include "experiment/setup_view.h"
#include "logger/dorvik.h"
#include "logger/settings.h"
#include "platform/activex/register.h"
#include "tests/support/harness.h"
#include "tests/support/user_commands.h"

namespace {

using testing_support::Px;

// Fixture with a document that has no logger (its factory returns an empty pointer), a set-up view
// in a plain host window, and the meter view inside a meter frame under an MDI main window, with
// the view sized to 600 x 400 before each test.
class MeterViewTest : public testing_support::HarnessTest {
protected:
    MeterViewTest() : doc([](CSettings*) { return std::unique_ptr<CDorvik>(); }) {
        // Registration runs before any window that holds the gauge and lamp controls is made.
        platform::RegisterActiveXControls();
        host.Create(nullptr, "host", WS_VISIBLE, CRect(0, 0, 700, 500), nullptr, 0);
        // The set-up view is tied to the same document, so panel clicks in the meter view can
        // change its fields, as the selection test checks.
        setup.Create(&host, CRect(0, 0, 10, 10), 3);
        setup.SetDocument(&doc);
        // The view in its own frame, whose toolbar holds the kind buttons.
        SetCommandTipLookup(&CommandTip);
        // The main window is made first because the meter frame is created as its child.
        main.Create(nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700));
        frame.Create(nullptr, "Varnel", 0x00CF4000, CRect(0, 0, 600, 450), &main);
        view.Create(&frame, &doc);
        frame.SetActiveView(&view, FALSE);
        frame.InitialUpdateFrame(&doc, TRUE);
        // The size is the view's client size; the helper adjusts the frame until the view has
        // exactly that size.
        Resize(600, 400);
    }
    // Windows are destroyed view first, then the set-up view and its host, then the main window
    // that holds the frame. The last event pass lets Qt finish its deferred work before the next
    // test starts.
    ~MeterViewTest() override {
        view.DestroyWindow();
        setup.DestroyWindow();
        host.DestroyWindow();
        main.DestroyWindow();
        testing_support::ProcessQtEvents();
    }
    void Resize(int w, int h) {
        // Fails when the frame cannot give the view exactly w x h. A failed ASSERT here only
        // leaves this helper.
        ASSERT_TRUE(testing_support::SizeFrameForView(frame, view, w, h)) << w << " x " << h;
    }
    void Mode(int mode) {
        // Writes the stored mode directly and lays the meters out again, without going through the
        // toolbar commands.
        settings.m_meterViewValue = static_cast<WORD>(mode);
        view.LayoutMeters();
    }
    // Gives a control's window rectangle in the view's client coordinates, which every expected
    // rectangle in these tests uses.
    CRect RectOf(CWnd& control) {
        CRect r;
        control.GetWindowRect(&r);
        view.ScreenToClient(&r);
        return r;
    }
    // The inside of a group box's frame in the view, read off the box's own picture: the frame's
    // line lies wherever the style draws it, below the box's top for one.
    CRect FrameInside(CWnd& group) {
        // Works on the box's own rendered picture, so the frame line is found wherever the style
        // draws it.
        const QImage g = group.GetWidget()->grab().toImage();
        // The corner pixel is taken as the colour outside the frame and the centre pixel as the
        // fill inside it.
        const QRgb outside = g.pixel(0, 0), inner = g.pixel(g.width() / 2, g.height() / 2);
        // Starting at q, skips outside-coloured pixels, then skips the frame line until it reaches
        // the fill colour. It returns that first fill pixel, or a point past the image if there is
        // none.
        auto across = [&](QPoint q, QPoint step) {
            while (g.valid(q) && g.pixel(q) == outside)
                q += step;
            while (g.valid(q) && g.pixel(q) != inner)
                q += step;
            return q;
        };
        const int mx = g.width() / 2, my = g.height() / 2;
        // Each probe starts at the midpoint of one edge. Right and bottom get +1 because CRect
        // excludes those sides.
        CRect r(across({0, my}, {1, 0}).x(), across({mx, 0}, {0, 1}).y(),
                across({g.width() - 1, my}, {-1, 0}).x() + 1,
                across({mx, g.height() - 1}, {0, -1}).y() + 1);
        // Moves the rectangle from the group box's coordinates into the view's.
        r.OffsetRect(RectOf(group).TopLeft());
        return r;
    }
    // A kind button of the frame's toolbar.
    void Press(UINT id) { ASSERT_TRUE(testing_support::PressToolbarButton(frame, id)); }
    double KnobValue(int m) { return view.GetKnob(m).GetValue(); }
    COLORREF LampColour(int m) {
        // The lamp's back colour, read from its driver, is how the tests see the reading's place
        // in the range.
        return static_cast<COLORREF>(view.GetLamp(m).GetDriver().GetLong(DISPID_BACKCOLOR));
    }
    CString DigitText(int m) { return view.GetDigits(m).GetText(); }
    // A negative x means no point was given, so the click lands on the widget's centre.
    static void Click(CWnd& w, QPoint at = QPoint(-1, -1)) {
        QWidget* widget = w.GetWidget();
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.x() < 0 ? widget->rect().center() : at);
    }

    CVarnelDoc doc;
    CSettings& settings = *doc.GetSettings();
    CWnd host;
    CSetupView setup;
    CMDIFrameWnd main;
    CMeterFrame frame;
    CMeterView view;
};

// Prints rectangles as "l,t,r,b" so a failed comparison shows every coordinate.
std::string Text(const CRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// Every meter control that shows, with its rectangle.
struct Placed {
    UINT id;
    CRect rect;
};

// For each stored mode and view size, checks which layout is chosen, which controls show and where
// the listed ones sit.
TEST_F(MeterViewTest, EachModeShowsItsControlsWhereTheLayoutPutsThem) {
    struct Case {
        int mode, w, h;
        std::vector<Placed> shown;
        int layoutMode;
    };
    const int w = 600, h = 400;
    // Panels: (0,0,294,200), (307,0,597,200), (0,205,294,390), (307,205,597,390).
    const std::vector<Case> cases = {
        {0, w, h, {{4941, CRect(30, 30, 570, 370)}}, 0},
        {1, w, h, {{4933, CRect(140, 20, 460, 380)}}, 1},
        {2, w, h, {{4937, CRect(17, 17, 583, 383)}}, 2},
        {3, w, h, {{2032, CRect(20, 100, 580, 275)}, {3992, CRect(20, 275, 580, 305)}}, 3},
        {4,
         w,
         h,
         {{4941, CRect(29, 20, 265, 180)},
          {4934, CRect(307 + 32, 20, 597 - 32, 180)},
          {4939, CRect(3, 210, 286, 385)},
          {2035, CRect(327, 205 + 50, 577, 205 + 132)},
          {3995, CRect(327, 205 + 132, 577, 205 + 162)},
          {4076, CRect(5, 5, 289, 195)},
          {4075, CRect(312, 5, 592, 195)},
          {4078, CRect(5, 216, 289, 385)},
          {4077, CRect(312, 216, 592, 385)}},
         4},
        {9, w, h, {}, 4},  // a stored mode out of range counts as four meters
        {4, 271, 400, {{4941, CRect(30, 30, 241, 370)}}, 0},
        {4, 600, 231, {{4941, CRect(30, 30, 570, 201)}}, 0},
    };
    // Each case resizes and then lays out explicitly, so the layout belongs to the size just set
    // and not to the previous case.
    for (const Case& c : cases) {
        settings.m_meterViewValue = static_cast<WORD>(c.mode);
        Resize(c.w, c.h);
        view.LayoutMeters();
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.w << "x" << c.h);
        // The chosen layout can differ from the stored mode. Mode 9 gives 4, and mode 4 in a view
        // 271 wide or 231 high falls back to 0.
        EXPECT_EQ(view.GetLayoutMode(), c.layoutMode);
        std::vector<UINT> visible;
        for (CWnd* child : view.GetChildren()) {
            const UINT id = static_cast<UINT>(child->GetDlgCtrlID());
            // Only visible children with no attached item are counted, so an unexpected visible
            // control fails the test even if it has no listed rectangle.
            if (child->IsWindowVisible() && child->GetAttachedItem() == nullptr)
                visible.push_back(id);
        }
        std::vector<UINT> expected;
        for (const Placed& p : c.shown)
            expected.push_back(p.id);
        // In the four-meter layout the visible set is always these nine IDs, whatever rectangles
        // are listed. That is why mode 9, which lists none, still checks the full set.
        if (c.layoutMode == 4) expected = {4076, 4075, 4078, 4077, 4941, 4934, 4939, 3995, 2035};
        std::sort(visible.begin(), visible.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(visible, expected);
        for (const Placed& p : c.shown) {
            CWnd* control = view.GetDlgItem(static_cast<int>(p.id));
            ASSERT_NE(control, nullptr) << p.id;
            EXPECT_EQ(Text(RectOf(*control)), Text(p.rect)) << p.id;
        }
    }
}

// Checks how a reading widens a meter's range and reaches the knob, the slide, the lamp and the
// digits.
TEST_F(MeterViewTest, ReadingsWidenTheRangeAndShowOnEveryKind) {
    for (int& code : doc.m_meterChannels)
        code = 2;  // light: no unit conversion
    struct Case {
        double lo, hi, v;
        double wantLo, wantHi;
        COLORREF lamp;
        const char* digits;
    };
    // A reading past either end moves that end out to 1.2 times the reading: 12 on 0..10 gives
    // 0..14.4, -5 gives -6..10, and -20 on -10..10 gives -24..10. The lamp's green and blue fall
    // from 255 to 0 across the range: 5 on 0..10 is halfway, giving 127; 12 on 0..14.4 is 5/6 of
    // the way up, giving 42. A zero-width range stays 5..5 and shows white.
    const Case cases[] = {
        {0, 10, 12, 0, 14.4, RGB(255, 42, 42), " 12.0 "},
        {0, 10, -5, -6, 10, RGB(255, 239, 239), " -5.0 "},
        {0, 10, 0, 0, 10, RGB(255, 255, 255), "  0.0 "},
        {0, 10, 5, 0, 10, RGB(255, 127, 127), "  5.0 "},
        {0, 10, 10, 0, 10, RGB(255, 0, 0), " 10.0 "},
        {-10, 10, -20, -24, 10, RGB(255, 225, 225), " -20.0"},
        {5, 5, 5, 5, 5, RGB(255, 255, 255), "  5.0 "},
        {0, 10, 3.14159, 0, 10, RGB(255, 175, 175), "  3.1 "},
        {-20, 0, -12.34, -20, 0, RGB(255, 157, 157), " -12.3"},
        {0, 20000, 12345.6, 0, 20000, RGB(255, 97, 97), "12345.6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << " with " << c.v);
        // The range is set again in each case, so widening from the previous case does not carry
        // over.
        view.SetRange(0, c.lo, c.hi, "lx");
        view.ShowReadings(c.v, 0, 0, 0);
        EXPECT_NEAR(view.GetMinimum(0), c.wantLo, 1e-9);
        EXPECT_NEAR(view.GetMaximum(0), c.wantHi, 1e-9);
        EXPECT_DOUBLE_EQ(KnobValue(0), c.v);
        EXPECT_DOUBLE_EQ(view.GetSlide(0).GetValue(), c.v);
        EXPECT_EQ(LampColour(0), c.lamp);
        EXPECT_EQ(DigitText(0), c.digits);
    }
    // The knob's and the slide's axes take a widened range.
    view.SetRange(1, 0, 10, "lx");
    // Only the second meter gets a reading beyond its range; the others get 0.
    view.ShowReadings(0, 12, 0, 0);
    const auto* knob = dynamic_cast<const CWGauge*>(view.GetKnob(1).GetControl())->State();
    const auto* slide = dynamic_cast<const CWGauge*>(view.GetSlide(1).GetControl())->State();
    EXPECT_DOUBLE_EQ(knob->max, 14.4);
    EXPECT_DOUBLE_EQ(slide->max, 14.4);
    EXPECT_EQ(knob->unit, "lx");
    // The widened top reaches both gauges' own state, along with the unit text and a shown scale.
    EXPECT_TRUE(knob->scaleShown);
}

TEST_F(MeterViewTest, SensorsGiveCaptionsAndRangesInTheChosenUnits) {
    const CString deg = "\xC2\xB0";
    struct Case {
        const char* name;
        int code;
        int externalType;  // -1: a built-in sensor
        BYTE temperatureUnit, pressureUnit;
        double reading;
        CString caption;
        double shown, lo, hi;
    };
    // Converts kPa to psi; the records' pressure values are in kPa.
    const double psi = 0.1450377;
    // The records' ranges are in Celsius and kPa and are shown converted, then widened by the
    // reading as ever.
    const Case cases[] = {
        {"temperature in F", 4, -1, 1, 0, 20, "Temperature (" + deg + "F)", 68, 14, 104},
        {"temperature in F, widened", 4, -1, 1, 0, 50, "Temperature (" + deg + "F)", 122, 14,
         1.2 * 122},
        {"temperature in K", 4, -1, 2, 0, 20, "Temperature (" + deg + "K)", 293.15, 263.15, 313.15},
        {"pressure in psi", 6, -1, 0, 1, 100, "Pressure (psi)", 100 * psi, 79.08 * psi,
         109.52 * psi},
        {"external type 16 in F", 0, 16, 1, 0, 10, "Temperature -10 - 50 (" + deg + "F)", 50, 14,
         122},
        {"external type 18 in psi", 0, 18, 0, 1, 50, "Pressure 0 - 10 (psi)", 50 * psi, 0,
         1.2 * 50 * psi},
        {"external pH, type 6, in psi", 0, 6, 1, 1, 7, "pH (pH)", 7, 0, 14},
        {"external light, type 4, in F", 0, 4, 1, 1, 100, "Light 0 - 130 (klx)", 100, 0, 130},
    };
    // Temperature records run -10..40 C, which is 14..104 F. A reading of 20 C shows as 68 F,
    // inside that range. A reading of 50 C is 122 F, above 104, so the top widens to 1.2 x 122.
    // For external type 18, 50 kPa is 7.25 psi, above the 10 kPa (1.45 psi) top, so that top
    // widens too. The pH and light cases keep their own units whatever the settings say.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.m_temperatureUnit = c.temperatureUnit;
        settings.m_pressureUnit = c.pressureUnit;
        // External cases use code 0 and give slot 0 its type before the sensor is set.
        if (c.externalType >= 0) settings.SetExternalSensor(0, c.externalType);
        doc.m_meterChannels[0] = c.code;
        view.SetMeterSensor(0, c.code);
        // The caption is checked before any reading, since SetMeterSensor alone sets it.
        EXPECT_EQ(view.GetLabel(0).GetWindowText(), c.caption);
        // The reading is given in the record's unit (C or kPa) and shown converted.
        view.ShowReadings(c.reading, 0, 0, 0);
        EXPECT_NEAR(KnobValue(0), c.shown, 1e-6);
        EXPECT_NEAR(view.GetMinimum(0), c.lo, 1e-6);
        EXPECT_NEAR(view.GetMaximum(0), c.hi, 1e-6);
    }
    // The caption reaches the knob's axis, the slide, the lamp and the label.
    settings.m_temperatureUnit = 0;
    // The third meter gets the temperature sensor while Celsius is the setting.
    view.SetMeterSensor(2, 4);
    const CString caption =
        "Temperature (\xC2\xB0"
        "C)";
    // Each control keeps the caption in its own property: the knob on a sub-object of its driver,
    // the slide and the lamp on their drivers.
    EXPECT_EQ(view.GetKnob(2).GetDriver().GetObject(258).GetString(DISPID_CAPTION), caption);
    EXPECT_EQ(view.GetSlide(2).GetDriver().GetString(DISPID_CAPTION), caption);
    EXPECT_EQ(view.GetLamp(2).GetDriver().GetString(3), caption);
    EXPECT_EQ(view.GetLabel(2).GetWindowText(), caption);

    // A unit change while the meters show: captions again, readings converted.
    doc.m_meterChannels[2] = 4;
    settings.m_temperatureUnit = 1;
    // Rereads the unit settings and shows the captions and the latest reading again, with no new
    // SetMeterSensor call.
    view.ApplyUnitSettings();
    EXPECT_EQ(view.GetLabel(2).GetWindowText(),
              "Temperature (\xC2\xB0"
              "F)");
    EXPECT_DOUBLE_EQ(KnobValue(2), 32) << "the logger's latest value is 0 C";
}

// A QK sends the meters no live values: a unit change before any reading converts the ranges and
// makes up no reading.
TEST_F(MeterViewTest, AUnitChangeBeforeAnyReadingShowsNone) {
    settings.m_temperatureUnit = 0;
    doc.m_meterChannels[2] = 4;
    view.SetMeterSensor(2, 4);
    // Captures the blank state: this view has shown no reading yet.
    const CString digits = DigitText(2);
    const COLORREF lamp = LampColour(2);
    const double lo = view.GetMinimum(2), hi = view.GetMaximum(2);
    settings.m_temperatureUnit = 1;
    view.ApplyUnitSettings();
    EXPECT_EQ(view.GetLabel(2).GetWindowText(),
              "Temperature (\xC2\xB0"
              "F)");
    EXPECT_EQ(DigitText(2), digits) << "no reading";
    EXPECT_EQ(LampColour(2), lamp);
    // With no reading, the needle stays at the converted minimum instead of showing a converted
    // zero.
    EXPECT_EQ(KnobValue(2), view.GetMinimum(2)) << "the needle rests at the start";
    // The range converts as F = C x 9/5 + 32, so -10..40 C becomes 14..104 F.
    EXPECT_NEAR(view.GetMinimum(2), lo * 9 / 5 + 32, 1e-6);
    EXPECT_NEAR(view.GetMaximum(2), hi * 9 / 5 + 32, 1e-6);
}

// A sensor's name is the user's: its "&" is shown, as on the knob, slide and lamp.
TEST_F(MeterViewTest, ACaptionShowsItsAmpersandAsTyped) {
    // One ampersand stands between spaces and one sits inside a word; both must appear unchanged.
    const CString caption = "Tom & Jerry, R&D";
    view.SetMeterCaption(0, caption);
    auto* label = qobject_cast<QLabel*>(view.GetLabel(0).GetWidget());
    ASSERT_TRUE(label);
    // Shortened to fit, it keeps the whole text as its tooltip.
    EXPECT_TRUE(label->text() == caption.ToQString() || label->toolTip() == caption.ToQString())
        << label->text().toStdString();
    EXPECT_EQ(view.GetLamp(0).GetDriver().GetString(3), caption);
}

TEST_F(MeterViewTest, ACodeBeyondTheEightSensorRecordsLeavesTheMeterAtZeroToTen) {
    // A valid sensor first sets a caption, which the invalid codes must leave unchanged.
    view.SetMeterSensor(1, 4);
    const CString caption = view.GetLabel(1).GetWindowText();
    ASSERT_FALSE(caption.IsEmpty());
    // Codes past the eight records, and a negative code, reset the range to 0..10.
    for (int code : {8, 9, 255, -1}) {
        view.SetMeterSensor(1, code);
        EXPECT_EQ(view.GetMinimum(1), 0) << code;
        EXPECT_EQ(view.GetMaximum(1), 10) << code;
        EXPECT_EQ(view.GetLabel(1).GetWindowText(), caption) << code;
    }
}

TEST_F(MeterViewTest, KindCommandsChangeTheModeOrTheSelectedMeter) {
    // Toolbar IDs 2086..2089 map to modes 0..3 as id - 2086, both in the stored mode and in the
    // layout used.
    for (UINT id = 2086; id <= 2089; ++id) {
        Press(id);
        EXPECT_EQ(settings.m_meterViewValue, id - 2086);
        EXPECT_EQ(view.GetLayoutMode(), static_cast<int>(id - 2086));
    }
    doc.m_meterChannels[0] = 6;
    doc.m_meterChannels[1] = 2;
    // With no panel selected, 2085 sets the four-meter mode and gives meter i the kind i. It also
    // copies the first meter's sensor (6, pressure, top 109.52 kPa) to every meter, and the set-up
    // view marks a single sensor.
    Press(2085);
    EXPECT_EQ(settings.m_meterViewValue, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(view.GetKind(i), i);
        EXPECT_EQ(view.GetShownKind(i), i);
        EXPECT_EQ(doc.m_meterChannels[i], 6) << "every meter takes the first meter's sensor";
        EXPECT_NEAR(view.GetMaximum(i), 109.52, 1e-9);
    }
    EXPECT_EQ(setup.m_meterSensorsSingle, 1);

    // A selected panel changes its own kind: the old control goes, the new one shows.
    Click(view.GetLabel(1));
    ASSERT_EQ(view.GetSelectedPanel(), 1);
    Press(2089);
    EXPECT_EQ(settings.m_meterViewValue, 4);
    EXPECT_EQ(view.GetKind(1), CMeterView::kDigital);
    EXPECT_FALSE(view.GetSlide(1).IsWindowVisible());
    EXPECT_TRUE(view.GetDigits(1).IsWindowVisible());
    EXPECT_TRUE(view.GetLabel(1).IsWindowVisible());
    Press(2086);
    EXPECT_FALSE(view.GetDigits(1).IsWindowVisible());
    EXPECT_FALSE(view.GetLabel(1).IsWindowVisible());
    EXPECT_TRUE(view.GetKnob(1).IsWindowVisible());
    EXPECT_EQ(view.GetKind(1), CMeterView::kAnalog);
    // 2085 with a panel selected only deselects.
    Press(2085);
    EXPECT_EQ(view.GetSelectedPanel(), -1);
    EXPECT_EQ(view.GetKind(1), CMeterView::kAnalog);
}

TEST_F(MeterViewTest, ClicksSelectAPanelAndTheSetupViewFollows) {
    Mode(4);
    doc.m_meterChannels[0] = 4;
    doc.m_meterChannels[1] = 2;
    // The lower panel's top sets the click threshold: 9 px below it selects nothing, 11 px below
    // selects panel 3.
    const CRect lower = view.GetPanelRect(2);
    // Sets the third meter's kind and lays out again, so that kind's control shows before it is
    // clicked.
    auto kind3 = [&](BYTE kind) {
        view.SetKind(2, kind);
        view.LayoutMeters();
    };
    struct Case {
        const char* what;
        std::function<void()> click;
        int selected;
    };
    // The cases run in order and share state. The digital kind set in the caption case is still in
    // place for the digit-display case, and the analog kind for the knob case.
    const std::vector<Case> cases = {
        {"in panel 1", [&] { Click(view, QPoint(150, 100)); }, 0},
        {"9 px below panel 3's top", [&] { Click(view, QPoint(150, lower.top + 9)); }, -1},
        {"11 px below panel 3's top", [&] { Click(view, QPoint(150, lower.top + 11)); }, 2},
        {"outside every panel", [&] { Click(view, QPoint(300, 100)); }, -1},
        {"caption 3994",
         [&] {
             kind3(CMeterView::kDigital);
             Click(view.GetLabel(2));
         },
         2},
        {"digit display 2034", [&] { Click(view.GetDigits(2)); }, 2},
        {"knob 4943",
         [&] {
             kind3(CMeterView::kAnalog);
             Click(view.GetKnob(2));
         },
         2},
        {"slide 4934", [&] { Click(view.GetSlide(1)); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no panel selected and the set-up field at -1, so a value left by
        // an earlier case cannot pass.
        view.ShowPanel(-1, TRUE);
        setup.m_shownMeterSensor = -1;
        c.click();
        EXPECT_EQ(view.GetSelectedPanel(), c.selected);
        if (c.selected >= 0) {
            EXPECT_EQ(setup.m_meterSensorsSingle, 1);
            EXPECT_EQ(setup.m_shownMeterSensor, c.selected);
        }
    }
    // Meter 4 as a change meter: its lamp selects it.
    view.ShowPanel(-1, TRUE);
    // The fourth meter gets the change kind, so its lamp becomes the control to click.
    view.SetKind(3, CMeterView::kChange);
    view.LayoutMeters();
    Click(view.GetLamp(3));
    EXPECT_EQ(view.GetSelectedPanel(), 3);
    // A second click on a selected panel deselects it.
    Click(view, QPoint(400, 100));
    EXPECT_EQ(view.GetSelectedPanel(), 1);
    Click(view, QPoint(400, 100));
    EXPECT_EQ(view.GetSelectedPanel(), -1);
    // A click outside the panels: the set-up view shows all four meters' sensors, which differ.
    Click(view, QPoint(300, 100));
    EXPECT_EQ(setup.m_meterSensorsSingle, 0);
    // Outside the four-meter mode nothing is selected.
    Mode(0);
    // In layout 0 a caption click selects no panel.
    Click(view.GetLabel(0));
    EXPECT_EQ(view.GetSelectedPanel(), -1);
}

TEST_F(MeterViewTest, TheFirstUpdateMakesTheDigitDisplaysOnce) {
    // Calls OnInitialUpdate and then OnUpdate; afterwards exactly four digit displays must exist,
    // with these IDs in child order.
    view.OnInitialUpdate();
    view.OnUpdate(nullptr, 0, nullptr);
    std::vector<UINT> digits;
    for (CWnd* child : view.GetChildren())
        if (dynamic_cast<CDigistring*>(child)) digits.push_back(child->GetDlgCtrlID());
    EXPECT_EQ(digits, (std::vector<UINT>{2032, 2033, 2034, 2035}));
    EXPECT_EQ(doc.GetMeterView(), &view);
    EXPECT_EQ(view.GetDigits(0).GetDigiStyle(), DS_SMOOTH);
}

// Before the first reading (a QK sends none) the meters show their ranges and captions, not a
// made-up reading at the bottom of the range.
TEST_F(MeterViewTest, NoReadingShowsNoNeedleNoBarAndNoDigits) {
    Mode(4);
    view.SetRange(1, -10, 110, "F");  // a bar from the bottom to zero would show
    // Counts pixels whose RGB matches the ink exactly, with alpha masked off.
    const auto marked = [](CWnd& control, QRgb ink) {
        const QImage picture = control.GetWidget()->grab().toImage();
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                count += (picture.pixel(x, y) & 0xFFFFFF) == (ink & 0xFFFFFF);
        return count;
    };
    // These are the needle and bar colours the gauges draw; no pixel may have them before a
    // reading.
    const QRgb needle = qRgb(0xD0, 0, 0), bar = qRgb(0, 0x40, 0xD0);
    EXPECT_EQ(DigitText(3).Trim(), "");
    EXPECT_EQ(marked(view.GetKnob(0), needle), 0);
    EXPECT_EQ(marked(view.GetSlide(1), bar), 0);

    // A reading of 0 turns on the digits and the needle. The bar is checked after 5 is shown on
    // every meter.
    view.ShowReadings(0, 0, 0, 0);
    EXPECT_EQ(DigitText(3).Trim(), "0.0");
    EXPECT_GT(marked(view.GetKnob(0), needle), 0);
    view.ShowReadings(5, 5, 5, 5);
    EXPECT_GT(marked(view.GetSlide(1), bar), 0);
}

TEST_F(MeterViewTest, TheSelectedPanelIsRingedInBlueAndTheLampShowsItsColour) {
    Mode(4);
    // Range 0..10 with a reading of 5 puts the third meter's lamp halfway, at RGB(255,127,127).
    view.SetRange(2, 0, 10, "");
    view.ShowReadings(0, 0, 5, 0);
    Click(view.GetLabel(1));
    ASSERT_EQ(view.GetSelectedPanel(), 1);
    const QImage image = testing_support::RenderWidget(view.GetWidget());
    // Saves the rendered picture so a failure can be inspected.
    testing_support::SaveTestImage(image, "meter_view_panel_2_selected");
    // The group box's own frame shades the ring a little.
    auto blue = [&](int x, int y) {
        const COLORREF c = Px(image, x, y);
        return GetBValue(c) >= 0xF0 && GetRValue(c) < 0x10 && GetGValue(c) < 0x10;
    };
    // The ring: 2 px inside the group box, on all four sides of panel 2 and of no other.
    for (int i = 0; i < 4; ++i) {
        const CRect p = view.GetPanelRect(i);
        // The probes sit 3 px below an offset of 5 for the upper panels and 11 for the lower ones.
        // They sit 8 px in from the left and 9 px in from the right and bottom. Only panel 2
        // (index 1) may be blue at every probe.
        const int top = p.top + (i < 2 ? 5 : 11) + 3, left = p.left + 8, right = p.right - 9,
                  bottom = p.bottom - 9;
        const int mx = (p.left + p.right) / 2;
        const bool ringed =
            blue(mx, top) && blue(left, top + 12) && blue(right, top + 12) && blue(mx, bottom);
        EXPECT_EQ(ringed, i == 1) << "panel " << i + 1;
    }
    const CRect lamp = RectOf(view.GetLamp(2));
    // The lamp's centre must show the reading's colour, so the ring has not covered it.
    EXPECT_EQ(Px(image, lamp.CenterPoint().x, lamp.CenterPoint().y), RGB(255, 127, 127));
}

// A lamp laid over its panel's frame, as the layout lays it, must leave the frame and the
// selection ring showing: the lamp's red keeps within each panel's frame line.
TEST_F(MeterViewTest, AChangeLampStaysInsideItsPanel) {
    struct Case {
        int mode, w, h;
    };
    // 272 x 232 is one pixel past the 271 and 231 at which four meters fall back to one, so mode 4
    // must still hold there.
    const Case cases[] = {{2, 600, 400}, {2, 300, 200}, {4, 600, 400},
                          {4, 272, 232}, {4, 641, 457}, {4, 1000, 700}};
    const COLORREF red = RGB(255, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.w << "x" << c.h);
        Resize(c.w, c.h);
        for (int i = 0; i < CMeterView::kMeters; ++i) {
            // Every meter gets the change kind and range 0..10, so the reading of 10 turns each
            // lamp pure red.
            view.SetKind(i, CMeterView::kChange);
            view.SetRange(i, 0, 10, "");
        }
        // Clears any selection left by the previous case.
        view.ShowPanel(-1, TRUE);
        Mode(c.mode);
        ASSERT_EQ(view.GetLayoutMode(), c.mode);
        view.ShowReadings(10, 10, 10, 10);  // the maximum: pure red
        // In mode 4, clicking the third lamp selects its panel, so the ring is drawn over the
        // lamp's reach.
        if (c.mode == 4) Click(view.GetLamp(2));
        const QImage image = testing_support::RenderWidget(view.GetWidget());
        const std::string name = "meter_view_change_lamps_" + std::to_string(c.mode) + "_" +
                                 std::to_string(c.w) + "x" + std::to_string(c.h);
        testing_support::SaveTestImage(image, name.c_str());

        // Where a lamp may light: inside each panel's frame, or the single lamp's own place.
        std::vector<CRect> inside;
        // In mode 4 red is allowed inside each panel's frame; in mode 2 only inside the single
        // lamp's own rectangle.
        if (c.mode == 4) {
            for (UINT id :
                 {IDC_METER_PANEL_1, IDC_METER_PANEL_2, IDC_METER_PANEL_3, IDC_METER_PANEL_4})
                inside.push_back(FrameInside(*view.GetDlgItem(static_cast<int>(id))));
        } else {
            inside.push_back(RectOf(view.GetLamp(0)));
        }
        std::vector<int> lit(inside.size());
        int strays = 0;
        CPoint stray;
        // Each pure red pixel counts for every allowed area that holds it. A red pixel outside all
        // of them is a stray, and the first stray's position goes into the failure message.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (Px(image, x, y) != red) continue;
                bool in = false;
                for (size_t k = 0; k < inside.size(); ++k)
                    if (inside[k].PtInRect(CPoint(x, y))) ++lit[k], in = true;
                if (!in && strays++ == 0) stray = CPoint(x, y);
            }
        EXPECT_EQ(strays, 0) << "the first at " << stray.x << "," << stray.y;
        // Each area must also hold some red, so a hidden lamp cannot pass.
        for (size_t k = 0; k < lit.size(); ++k)
            EXPECT_GT(lit[k], 0) << "panel " << k + 1 << " shows no lamp";

        if (c.mode == 4) {
            // The selected panel's ring shows on all four sides, over the lamp's reach.
            ASSERT_EQ(view.GetSelectedPanel(), 2);
            auto blue = [&](int x, int y) {
                const COLORREF px = Px(image, x, y);
                return GetBValue(px) >= 0xF0 && GetRValue(px) < 0x10 && GetGValue(px) < 0x10;
            };
            const CRect p = view.GetPanelRect(2);
            // Uses the same probe offsets as the ring test for a lower panel, with the left and
            // right probes at the panel's vertical middle.
            const int top = p.top + 11 + 3, left = p.left + 8, right = p.right - 9,
                      bottom = p.bottom - 9, mx = (p.left + p.right) / 2, my = (top + bottom) / 2;
            EXPECT_TRUE(blue(mx, top)) << "top";
            EXPECT_TRUE(blue(left, my)) << "left";
            EXPECT_TRUE(blue(right, my)) << "right";
            EXPECT_TRUE(blue(mx, bottom)) << "bottom";
        }
    }
}

}  // namespace

// The sensor display properties dialog on one channel record, through the modal script.

#include <QComboBox>
#include <QWidget>

#include "RES/dialogs/sensor_properties.h"
#include "app/varnel_doc.h"
#include "displays/sensor_properties_dialog.h"
#include "logger/dorvik.h"
#include "logger/settings.h"
#include "platform/activex/register.h"
#include "tests/support/harness.h"
#include "tests/support/user_commands.h"

namespace {

using testing_support::ChooseComboEntry;
using testing_support::Press;
using testing_support::SetChecked;

// Looks up a control by id and casts it to the combo-box wrapper. The dereference assumes the id
// names a combo box in this dialog, because a failed dynamic_cast gives null.
CComboBox& Combo(CDialog& d, UINT id) {
    return *dynamic_cast<CComboBox*>(d.GetDlgItem(static_cast<int>(id)));
}

// Types into an edit and leaves it.
void Enter(CDialog& d, UINT id, const char* text) {
    testing_support::TypeText(d, static_cast<int>(id), text);
    // The kill-focus notice is sent by hand so the dialog handles leaving the edit as it would
    // after a real focus change. The refused range cases below rely on this step to see the old
    // text put back.
    platform::NotifyParent(d.GetDlgItem(static_cast<int>(id))->GetWidget(), EN_KILLFOCUS);
}

// Lets the tests check which controls the dialog greys out as boxes are ticked or cleared.
bool Enabled(CDialog& d, UINT id) {
    return d.GetDlgItem(static_cast<int>(id))->IsWindowEnabled();
}

// One channel record is shared by every Open call in a test. A later Open therefore starts from
// whatever the previous OK stored.
class SensorPropertiesTest : public testing_support::HarnessTest {
protected:
    // The document's factory returns an empty CDorvik pointer. ActiveX controls are registered
    // before any dialog exists, and the record starts red with the range 0..50.
    SensorPropertiesTest() : doc([](CSettings*) { return std::unique_ptr<CDorvik>(); }) {
        platform::RegisterActiveXControls();
        record.color = RGB(255, 0, 0);
        record.minimum = 0;
        record.maximum = 50;
    }
    // Opens the dialog on `record` for a sensor; `act` works it and presses a button.
    // The colour picker's answers follow, in order.
    INT_PTR Open(BOOL external, int id, const std::function<void(CDialog&)>& act,
                 std::vector<testing_support::ColorAnswer> colours = {}) {
        CSensorPropertiesDialog dialog;
        dialog.SetChannelRecord(&record);
        dialog.SetLaunchContext(&doc);
        dialog.SetSensor(external, id);
        // Expectations must be queued before DoModal, which shows the dialog and runs `act` from
        // inside it. Colour answers are consumed in the order they were queued.
        modals.ExpectDialog(IDD_SENSOR_PROPERTIES, act);
        for (const auto& c : colours)
            modals.ExpectColor(c.colour, c.answer, c.opensAt);
        const INT_PTR result = dialog.DoModal();
        // Read after the dialog has closed, so tests can check what IsChanged reported.
        changed = dialog.IsChanged();
        return result;
    }

    // Declared before `settings` because members initialise in declaration order, and `settings`
    // is taken from `doc`.
    CVarnelDoc doc;
    CSettings& settings = *doc.GetSettings();
    LaunchChannelStruct record;
    BOOL changed = FALSE;
};

// Clearing either the line box or the marker box must leave the other checked, and hiding the line
// greys its colour, picker, style and weight.
TEST_F(SensorPropertiesTest, LineAndMarkersAreNeverBothOff) {
    Open(FALSE, 2, [](CDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Sensor display properties");
        SetChecked(d, IDC_PROP_LINE_VISIBLE, false);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_PROP_MARKER_VISIBLE), BST_CHECKED);
        for (UINT id :
             {IDC_PROP_LINE_COLOR, IDC_PROP_LINE_PICKER, IDC_PROP_LINE_STYLE, IDC_PROP_LINE_WEIGHT})
            EXPECT_FALSE(Enabled(d, id)) << id;
        Press(d, IDOK);
    });
    EXPECT_EQ(record.lineVisible, 0u);
    EXPECT_EQ(record.markerVisible, 1u);
    // With markers shown, the first marker entry is stored as style 10. The last part of the next
    // test expects the same value.
    EXPECT_EQ(record.markerStyle, 10);

    // This Open reuses the record the first OK left, with the line off and markers on.
    Open(FALSE, 2, [](CDialog& d) {
        SetChecked(d, IDC_PROP_MARKER_VISIBLE, false);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_PROP_LINE_VISIBLE), BST_CHECKED);
        EXPECT_TRUE(Enabled(d, IDC_PROP_LINE_WEIGHT));
        Press(d, IDOK);
    });
    EXPECT_EQ(record.lineVisible, 1u);
    EXPECT_EQ(record.markerVisible, 0u);
    // Markers that are off are stored with style 0.
    EXPECT_EQ(record.markerStyle, 0);
}

TEST_F(SensorPropertiesTest, StylesWeightsAndMarkersFromTheirPictureLists) {
    // A width of 5 should select the third weight entry, index 2, as checked below.
    record.lineWidth = 5;
    Open(FALSE, 2, [](CDialog& d) {
        const std::pair<UINT, int> lists[] = {
            {IDC_PROP_LINE_STYLE, 2}, {IDC_PROP_LINE_WEIGHT, 3}, {IDC_PROP_MARKER_STYLE, 8}};
        for (auto [id, count] : lists) {
            auto* box = qobject_cast<QComboBox*>(Combo(d, id).GetWidget());
            // ASSERT_EQ returns from the lambda only, not from the test.
            ASSERT_EQ(box->count(), count) << id;
            for (int i = 0; i < count; ++i)
                EXPECT_FALSE(box->itemIcon(i).isNull()) << id << " " << i;
        }
        EXPECT_EQ(Combo(d, IDC_PROP_LINE_WEIGHT).GetCurSel(), 2);
        EXPECT_EQ(Combo(d, IDC_PROP_MARKER_STYLE).GetCurSel(), 0) << "markers off: first entry";
        // The second line style fixes the weight.
        ChooseComboEntry(d, IDC_PROP_LINE_STYLE, 1);
        // The fixed weight is shown as the first entry and greyed.
        EXPECT_EQ(Combo(d, IDC_PROP_LINE_WEIGHT).GetCurSel(), 0);
        EXPECT_FALSE(Enabled(d, IDC_PROP_LINE_WEIGHT));
        SetChecked(d, IDC_PROP_MARKER_VISIBLE, true);
        ChooseComboEntry(d, IDC_PROP_MARKER_STYLE, 6);
        Press(d, IDOK);
    });
    // Index-to-value mapping seen here: line style entry 1 stores 4, its fixed weight stores 1,
    // and marker entry 6 stores 22.
    EXPECT_EQ(record.lineStyle, 4);
    EXPECT_EQ(record.lineWidth, 1);
    EXPECT_EQ(record.markerVisible, 1u);
    EXPECT_EQ(record.markerStyle, 22);
    EXPECT_TRUE(changed);

    // Opened again: style 4 shows as the second entry with the weight fixed.
    Open(FALSE, 2, [](CDialog& d) {
        // On reopening, the stored values map back to the same entries: 4 to entry 1 and 22 to
        // entry 6.
        EXPECT_EQ(Combo(d, IDC_PROP_LINE_STYLE).GetCurSel(), 1);
        EXPECT_FALSE(Enabled(d, IDC_PROP_LINE_WEIGHT));
        EXPECT_EQ(Combo(d, IDC_PROP_MARKER_STYLE).GetCurSel(), 6);
        ChooseComboEntry(d, IDC_PROP_LINE_STYLE, 0);
        ChooseComboEntry(d, IDC_PROP_LINE_WEIGHT, 1);
        Press(d, IDOK);
    });
    // Line style entry 0 stores 1, and weight entry 1 stores 3.
    EXPECT_EQ(record.lineStyle, 1);
    EXPECT_EQ(record.lineWidth, 3);

    // Markers switched on from style 0 take the first style.
    record.markerVisible = 0;
    record.markerStyle = 0;
    Open(FALSE, 2, [](CDialog& d) {
        SetChecked(d, IDC_PROP_MARKER_VISIBLE, true);
        Press(d, IDOK);
    });
    EXPECT_EQ(record.markerStyle, 10);
}

// Each case sets the unit settings and the record's range, then checks both bounds as shown with
// two decimals in the chosen unit, types one edit and presses OK. Example: 0..50 with temperature
// unit 1 shows 32.00 and 122.00, and 212 typed as the maximum is stored as 100.
TEST_F(SensorPropertiesTest, TheRangeIsTypedInTheChosenUnitAndKeptInTheBaseUnit) {
    struct Case {
        const char* what;
        BOOL external;
        int id;
        BYTE temperatureUnit, pressureUnit;
        double lo, hi;
        const char* shownLo;
        const char* shownHi;
        UINT edit;
        const char* typed;
        double wantLo, wantHi;
        // Defaults to false, so only the bad-input cases set it.
        bool refused = false;
    };
    const Case cases[] = {
        {"212 F as max", FALSE, 4, 1, 0, 0, 50, "32.00", "122.00", IDC_PROP_MAX, "212", 0, 100},
        {"pressure in psi", FALSE, 6, 0, 1, 100, 200, "14.50", "29.01", IDC_PROP_MIN, "14.503770",
         100, 200},
        {"external type 18 in psi", TRUE, 18, 0, 1, 0, 10, "0.00", "1.45", IDC_PROP_MAX,
         "2.9007540", 0, 20},
        {"external pH, type 6, not as pressure", TRUE, 6, 1, 1, 0, 14, "0.00", "14.00",
         IDC_PROP_MAX, "12", 0, 12},
        {"external light, type 4, not as temperature", TRUE, 4, 1, 1, 0, 130, "0.00", "130.00",
         IDC_PROP_MIN, "10", 10, 130},
        {"minimum abc", FALSE, 2, 0, 0, 10, 50, "10.00", "50.00", IDC_PROP_MIN, "abc", 10, 50,
         true},
        {"minimum 12abc", FALSE, 2, 0, 0, 10, 50, "10.00", "50.00", IDC_PROP_MIN, "12abc", 10, 50,
         true},
        {"minimum 0.0", FALSE, 2, 0, 0, 10, 50, "10.00", "50.00", IDC_PROP_MIN, "0.0", 0, 50},
        {"maximum x", FALSE, 2, 0, 0, 0, 50, "0.00", "50.00", IDC_PROP_MAX, "x", 0, 50, true},
        {"maximum 150 by a minimum of 0.00", FALSE, 2, 0, 0, 0, 50, "0.00", "50.00", IDC_PROP_MAX,
         "150", 0, 150},
        {"maximum below the minimum", FALSE, 2, 0, 0, 10, 50, "10.00", "50.00", IDC_PROP_MAX, "5",
         10, 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // `settings` refers to the document's own settings, so these units apply to the dialog
        // opened next.
        settings.m_temperatureUnit = c.temperatureUnit;
        settings.m_pressureUnit = c.pressureUnit;
        record.minimum = c.lo;
        record.maximum = c.hi;
        // Capturing `c` by reference is valid because DoModal runs the lambda before Open returns.
        Open(c.external, c.id, [&](CDialog& d) {
            EXPECT_EQ(d.GetDlgItemText(IDC_PROP_MIN), c.shownLo);
            EXPECT_EQ(d.GetDlgItemText(IDC_PROP_MAX), c.shownHi);
            Enter(d, c.edit, c.typed);
            // A refused text is replaced by the value shown before. The record keeps its old
            // bound, which is why wantLo/wantHi equal lo/hi in those cases.
            if (c.refused) {
                EXPECT_EQ(d.GetDlgItemText(static_cast<int>(c.edit)),
                          c.edit == IDC_PROP_MIN ? c.shownLo : c.shownHi)
                    << "shown again";
            }
            Press(d, IDOK);
        });
        // The tolerance absorbs rounding in the conversion back. For example, 14.503770 psi comes
        // back as 100 kPa.
        EXPECT_NEAR(record.minimum, c.wantLo, 1e-6);
        EXPECT_NEAR(record.maximum, c.wantHi, 1e-6);
    }
}

TEST_F(SensorPropertiesTest, CancelLeavesTheRecordAsItWas) {
    record.autoScale = 0;
    // LaunchChannelStruct needs operator== for the comparison at the end.
    const LaunchChannelStruct before = record;
    Open(FALSE, 4,
         [](CDialog& d) {
             // The style first: a hidden line greys its style.
             ChooseComboEntry(d, IDC_PROP_LINE_STYLE, 1);
             SetChecked(d, IDC_PROP_LINE_VISIBLE, false);
             SetChecked(d, IDC_PROP_AUTO_SCALE, true);
             // Ticking auto scale greys both range edits. Clearing it again lets the maximum be
             // typed.
             EXPECT_FALSE(Enabled(d, IDC_PROP_MIN));
             EXPECT_FALSE(Enabled(d, IDC_PROP_MAX));
             SetChecked(d, IDC_PROP_AUTO_SCALE, false);
             Enter(d, IDC_PROP_MAX, "99");
             auto& dialog = dynamic_cast<CSensorPropertiesDialog&>(d);
             // OnPickColor(false) picks the marker colour. The queued answer gives RGB(1, 2, 3)
             // with OK, and the dialog's edited copy holds it while the record stays as it was.
             dialog.OnPickColor(false);
             EXPECT_EQ(dialog.GetEdited().markerColor, RGB(1, 2, 3));
             Press(d, IDCANCEL);
         },
         {{RGB(1, 2, 3), IDOK}});
    EXPECT_EQ(record, before);
}

TEST_F(SensorPropertiesTest, TheColourButtonsPickTheLineAndMarkerColours) {
    Open(FALSE, 2,
         [](CDialog& d) {
             auto& dialog = dynamic_cast<CSensorPropertiesDialog&>(d);
             auto click = [&](UINT id) {
                 dynamic_cast<CWButton*>(d.GetDlgItem(static_cast<int>(id)))->ClickByKey();
             };
             click(IDC_PROP_LINE_PICKER);
             click(IDC_PROP_MARKER_PICKER);
             // The cancelled second pick leaves the marker colour at the value it opened with, 0.
             EXPECT_EQ(dialog.GetEdited().markerColor, 0);
             click(IDC_PROP_MARKER_PICKER);
             Press(d, IDOK);
         },
         // Each opens at the colour it edits.
         {{0x123456, IDOK, RGB(255, 0, 0)}, {0, IDCANCEL, 0}, {0x654321, IDOK, 0}});
    EXPECT_EQ(record.color, 0x123456);
    EXPECT_EQ(record.markerColor, 0x654321);
    EXPECT_TRUE(changed);
}

}  // namespace

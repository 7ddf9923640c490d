// The external sensor type choice: the list sorted by name, the current type shown, OK and Cancel.

#include <QTest>

#include "RES/dialogs/external_sensor_selection.h"
#include "experiment/external_sensor_selection_dialog.h"
#include "logger/settings.h"
#include "platform/ui/controls.h"
#include "tests/support/harness.h"
#include "tests/support/user_commands.h"

namespace {

using namespace testing_support;

// Members are constructed in declaration order, so env exists before settings. settings supplies
// the m_sensorTypes table that the first test shows.
struct ExternalSensorSelection : ::testing::Test {
    TempEnvironment env;
    ModalScript modals;
    CSettings settings;

    static CComboBox* Combo(CDialog& d) {
        return dynamic_cast<CComboBox*>(d.GetDlgItem(int(IDC_EXTERNAL_SENSOR_TYPE)));
    }
    // Reads each entry's text in list order. A missing combo gives an empty list.
    static std::vector<CString> Items(CDialog& d) {
        std::vector<CString> items;
        CComboBox* c = Combo(d);
        for (int i = 0; c && i < c->GetCount(); ++i) {
            CString t;
            c->GetLBText(i, t);
            items.push_back(t);
        }
        return items;
    }
    // Gives an empty string when nothing is selected.
    static CString Shown(CDialog& d) {
        CString t;
        if (Combo(d)->GetCurSel() >= 0) Combo(d)->GetLBText(Combo(d)->GetCurSel(), t);
        return t;
    }
    // Gives -1 when the text is not in the list.
    static int IndexOf(const std::vector<CString>& items, const char* text) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == text) return int(i);
        return -1;
    }
};

TEST_F(ExternalSensorSelection, SortsByNameAndKeepsTheCurrentType) {
    std::vector<CString> items;
    CString shown;
    CString title;
    // The script must be queued before DoModal, and the list is read inside it while the dialog is
    // still open.
    modals.ExpectDialog(IDD_EXTERNAL_SENSOR_SELECTION, [&](CDialog& d) {
        items = Items(d);
        shown = Shown(d);
        title = d.GetWindowText();
        EXPECT_EQ(d.GetDlgItem(IDC_EXTERNAL_SENSOR_LABEL)->GetWindowText(), "External Sensor :");
        // Choose pH.
        testing_support::ChooseComboEntry(d, IDC_EXTERNAL_SENSOR_TYPE, CString("pH (pH)"));
        Press(d, IDOK);
    });
    CExternalSensorSelectionDialog dialog;
    const BYTE current = 3;
    dialog.SetSensorTable(settings.m_sensorTypes, current);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(title, "External sensor selection");
    ASSERT_EQ(items.size(), 20u);
    // The current type 3 is shown as its name followed by its unit in parentheses.
    EXPECT_EQ(shown, settings.m_sensorTypes[current].name + " (" +
                         settings.m_sensorTypes[current].unit + ")");
    // Neighbouring entries must be in non-descending order when case is ignored.
    for (size_t i = 1; i < items.size(); ++i)
        EXPECT_LE(items[i - 1].CompareNoCase(items[i]), 0) << i;
    const int ph = IndexOf(items, "pH (pH)");
    EXPECT_GT(ph, 0);
    EXPECT_TRUE(items[ph - 1].Find("Oxygen") == 0) << items[ph - 1];
    EXPECT_TRUE(items[ph + 1].Find("Pressure 0 - 10") == 0) << items[ph + 1];
    // '.' comes before '0' in character order, so "±2.5" sorts before "±250".
    EXPECT_LT(IndexOf(items, "Current ±2.5 (A)"), IndexOf(items, "Current ±250 (mA)"));
    // GetSelection gives the table index of the chosen entry, not its position in the sorted list.
    EXPECT_EQ(settings.m_sensorTypes[dialog.GetSelection()].name, "pH");
}

TEST_F(ExternalSensorSelection, EqualNamesKeepTheirOrderAndCancelKeepsTheType) {
    // The names run from "Type 19" down to "Type 00", so the table order is the reverse of the
    // sorted order. Entries 4 and 9 get names that are equal when case is ignored.
    SensorInfoStruct table[CExternalSensorSelectionDialog::kTypes];
    for (int i = 0; i < CExternalSensorSelectionDialog::kTypes; ++i) {
        table[i].name.Format("Type %02d", 19 - i);
        table[i].unit = "u";
    }
    table[4].name = "same";
    table[9].name = "Same";
    modals.ExpectDialog(IDD_EXTERNAL_SENSOR_SELECTION, [&](CDialog& d) {
        EXPECT_EQ(Shown(d), "Same (u)");
        testing_support::ChooseComboEntry(d, IDC_EXTERNAL_SENSOR_TYPE, 5);
        Press(d, IDCANCEL);
    });
    CExternalSensorSelectionDialog dialog;
    dialog.SetSensorTable(table, 9);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    const auto& entries = dialog.GetEntries();
    ASSERT_EQ(entries.size(), 20u);
    // The equal names keep their table order, 4 before 9. Both sort before the "Type" names, since
    // s comes before t when case is ignored. Next comes table[19], named "Type 00".
    EXPECT_EQ(entries[0].type, 4);
    EXPECT_EQ(entries[1].type, 9);
    EXPECT_EQ(entries[2].type, 19);  // "Type 00"
    // Cancel discards the choice of entry 5, so the selection stays the 9 passed in.
    EXPECT_EQ(dialog.GetSelection(), 9);
}

TEST_F(ExternalSensorSelection, NoTableShowsAnEmptyList) {
    modals.ExpectDialog(IDD_EXTERNAL_SENSOR_SELECTION, [&](CDialog& d) {
        EXPECT_EQ(Combo(d)->GetCount(), 0);
        Press(d, IDOK);
    });
    CExternalSensorSelectionDialog dialog;
    // A null table gives an empty list, and OK with nothing chosen keeps the type 7 passed in.
    dialog.SetSensorTable(nullptr, 7);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetSelection(), 7);
}

}  // namespace

// Editing values and comments in the table through the grid's in-place editor, the column title
// dialog, the clipboard, printing and the export.

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>
#include <fstream>
#include <sstream>

#include "RES/dialogs/insert_new_column.h"
#include "app/data_tree_view.h"
#include "app/varnel_doc.h"
#include "controls/in_place_edit.h"
#include "models/varnel_file.h"
#include "platform/ui/shell.h"
#include "tests/displays/table_view_fixture.h"

namespace {

using table_test::TableViewTest;

class TableEdit : public TableViewTest {
protected:
    // The host window is shown and activated so key clicks reach the grid. Clearing m_modified
    // lets each test see an edit set it to 1.
    void SetUp() override {
        tableHost.GetWidget()->show();
        tableHost.GetWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(tableHost.GetWidget()));
        doc.m_modified = 0;
    }
    QPoint Centre(int row, int col) {
        CRect r;
        // The cell's rectangle comes from the grid. The EXPECT flags a cell the grid has no
        // rectangle for.
        EXPECT_TRUE(G().GetCellRect(row, col, &r));
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Types the text into the cell: its first character asks for the editor, and when one opens
    // the rest follows, then Enter.
    bool TypeInto(int row, int col, const char* text) {
        G().SetFocus();
        G().SetFocusCell(row, col);
        // Focus, focus cell and selection all point at one cell, so the key goes to that cell
        // alone.
        G().SetSelectedRange(row, col, row, col);
        QTest::keyClick(W(), text[0]);
        // The first key may bring up a question or be refused. Running pending work lets the
        // request finish before the editor is looked up.
        clock.RunPending();
        CInPlaceEdit* edit = G().GetInPlaceEdit();
        // No editor, or one that has already ended, means the request was refused, and nothing
        // more is typed.
        if (!edit || edit->IsEnded()) return false;
        QWidget* w = edit->GetWidget();
        QTest::keyClicks(w, text + 1);
        QTest::keyClick(w, Qt::Key_Return);
        // Runs pending work after Return so the committed value is stored before the caller checks
        // it.
        clock.RunPending();
        return true;
    }
    // Returns a copy, so a snapshot taken before an edit keeps the old values.
    std::vector<double> Y(const CDataTreeBrench* d) { return *d->m_y; }
    std::vector<double> X(const CDataTreeBrench* d) { return *d->m_x; }
};

TEST_F(TableEdit, ARecordedValueChangesAfterOneQuestion) {
    view.ShowDataSet(light);
    table.FillGrid(0);
    // Only one question is queued, so a second question would fail the script.
    modals.ExpectMessage(CTableView::kChangeDataText, IDYES);
    ASSERT_TRUE(TypeInto(4, 2, "2.5"));
    // After Yes the origin code becomes 2, the state that takes edits without asking.
    EXPECT_EQ(light->m_originCode, 2);
    // Data rows start at grid row 2, so row 4 is sample index 2.
    EXPECT_EQ((*light->m_y)[2], 2.5);
    EXPECT_EQ(Cell(4, 2), "2.5");
    EXPECT_EQ(ControlY(0)[2], 2.5);
    EXPECT_EQ(doc.m_modified, 1);
    // No second question.
    ASSERT_TRUE(TypeInto(5, 2, "7"));
    EXPECT_EQ((*light->m_y)[3], 7);
    EXPECT_EQ(modals.Shown().size(), 1u);
}

// The question the user types into before pressing Yes, shown modal as the program shows it.
class TypingIntoTheQuestion : public platform::ModalHost {
public:
    explicit TypingIntoTheQuestion(const char* keys) : m_keys(keys) {}
    // The question is expected to arrive as a dialog. Any message box fails the test, and IDNO
    // keeps the data.
    int RunMessageBox(CWnd*, const CString& text, const CString&, UINT) override {
        ADD_FAILURE() << "unexpected box: " << text.GetString();
        return IDNO;
    }
    // Shows the question application-modal, types the keys into whatever has focus, then presses
    // Yes. The test expects those keys to end up in the cell's editor.
    void RunDialog(CDialog& dialog) override {
        ++m_asked;
        QWidget* w = dialog.GetWidget();
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        QTest::keyClicks(w->focusWidget() ? w->focusWidget() : w, m_keys);
        testing_support::Press(dialog, IDYES);
    }
    // Counts questions, so the test can check that exactly one was asked.
    int m_asked = 0;

private:
    // Not owned: the string literal passed in outlives the host.
    const char* m_keys;
};

TEST_F(TableEdit, KeysTypedWhileTheQuestionIsUpReachTheCellAfterYes) {
    table.AddDataSetColumns(light);
    table.FillGrid(0);
    G().SetFocus();
    G().SetFocusCell(4, 2);
    G().SetSelectedRange(4, 2, 4, 2);
    // "2" asks; "." is on its way to the table meanwhile; "5e1" goes to the question.
    TypingIntoTheQuestion host("5e1");
    platform::ModalHost::Install(&host);
    // The period is posted, so it waits in the queue while '2' is handled at once and the question
    // comes up.
    QCoreApplication::postEvent(
        W(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, "."));
    QTest::keyClick(W(), '2');
    // The scripted host is restored right after the keystroke. The check that m_asked is 1
    // therefore shows the question ran inside keyClick.
    platform::ModalHost::Install(&modals);
    clock.RunPending();
    EXPECT_EQ(host.m_asked, 1);
    CInPlaceEdit* edit = G().GetInPlaceEdit();
    ASSERT_TRUE(edit && !edit->IsEnded());
    // The expected order is "2", then the queued ".", then "5e1", which reads as 2.5e1.
    EXPECT_EQ(edit->GetWindowText(), "2.5e1");
    QTest::keyClick(edit->GetWidget(), Qt::Key_Return);
    clock.RunPending();
    // 2.5e1 is stored as 25, so exponent notation is accepted.
    EXPECT_EQ((*light->m_y)[2], 25);
}

TEST_F(TableEdit, NoKeepsTheDataAndRefusedRequestsOpenNoEditor) {
    table.AddDataSetColumns(light);
    table.FillGrid(0);
    modals.ExpectMessage(CTableView::kChangeDataText, IDNO);
    EXPECT_FALSE(TypeInto(4, 2, "2.5"));
    // No leaves the origin code at 1 and opens no editor.
    EXPECT_EQ(light->m_originCode, 1);
    // Enter and the header rows never open an editor.
    const CCellID cell(4, 2);
    // 13 is the Enter key's character code.
    EXPECT_EQ(table.SendMessage(UM_GRID_EDIT_REQUEST, PackCellID(cell), 13), 0);
    EXPECT_EQ(table.SendMessage(UM_GRID_EDIT_REQUEST, PackCellID(CCellID(1, 2)), '5'), 0);
    // Column 0 and 1 are not data.
    EXPECT_EQ(table.SendMessage(UM_GRID_EDIT_REQUEST, PackCellID(CCellID(4, 1)), '5'), 0);
    // State 2 goes in without a question.
    light->m_originCode = 2;
    EXPECT_TRUE(TypeInto(4, 2, "9"));
    EXPECT_EQ((*light->m_y)[2], 9);
}

TEST_F(TableEdit, AFreeSetTakesValuesInItsGapsOnlyBelowSamples) {
    // Sample 3 is missing. Row 5 shows sample 3, so typing 7 there inserts x = 3 and y = 7 in
    // order between 2 and 4.
    CDataTreeBrench* free = AddGapped({0, 1, 2, 4, 5}, {10, 11, 12, 14, 15});
    table.AddDataSetColumns(free);
    table.FillGrid(0);
    ASSERT_TRUE(TypeInto(5, 2, "7"));
    EXPECT_EQ(X(free), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Y(free), (std::vector<double>{10, 11, 12, 7, 14, 15}));
    EXPECT_EQ(doc.m_modified, 1);
    // Past its last sample: refused.
    EXPECT_FALSE(TypeInto(8, 2, "1"));
    // Typed straight into a row whose row above has no sample: the cell is emptied.
    table.AddDataSetColumns(light);
    table.FillGrid(0);
    G().SetItemText(8, 2, "5");
    // Row 7's first cell is cleared, so the value entered at row 8 follows a row without a sample.
    // The test expects it to be dropped and the cell emptied.
    G().SetItemText(7, 0, "");
    table.SendMessage(UM_GRID_VALUE_ENTERED, PackCellID(CCellID(8, 2)));
    EXPECT_EQ(Cell(8, 2), "");
    EXPECT_EQ(X(free).size(), 6u);
    // The sample is there already: its value is replaced, no second point.
    G().SetItemText(4, 2, "8");
    table.SendMessage(UM_GRID_VALUE_ENTERED, PackCellID(CCellID(4, 2)));
    EXPECT_EQ(X(free), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Y(free)[2], 8);
}

TEST_F(TableEdit, TextsThatAreNotOneNumberChangeNothing) {
    CDataTreeBrench* free = AddGapped({0, 1, 2, 4}, {10, 11, 12, 14});
    light->m_originCode = 2;
    table.AddDataSetColumns(free);
    table.AddDataSetColumns(light);
    table.FillGrid(0);
    const std::vector<double> freeY = Y(free), lightY = Y(light);
    // None of these texts is one number: letters, trailing letters, empty and a lone comma. The
    // free cell at row 5, sample 3, which that set lacks, must end up empty, and light's cell must
    // return to 102.
    for (const char* text : {"abc", "12abc", "", ","}) {
        G().SetItemText(5, 2, text);
        table.SendMessage(UM_GRID_VALUE_ENTERED, PackCellID(CCellID(5, 2)));
        G().SetItemText(4, 3, text);
        table.SendMessage(UM_GRID_VALUE_CHANGED, PackCellID(CCellID(4, 3)));
        EXPECT_EQ(Y(free), freeY) << text;
        EXPECT_EQ(Y(light), lightY) << text;
        EXPECT_EQ(Cell(5, 2), "") << text;
        EXPECT_EQ(Cell(4, 3), "102") << text;
    }
    // An exponent with a capital E is accepted: 1E2 is stored as 100.
    G().SetItemText(4, 3, "1E2");
    table.SendMessage(UM_GRID_VALUE_CHANGED, PackCellID(CCellID(4, 3)));
    EXPECT_EQ(Y(light)[2], 100);
}

TEST_F(TableEdit, AnEmptySetHasNothingToEdit) {
    CDataTreeBrench* empty = AddGapped({}, {});
    table.AddDataSetColumns(empty);
    table.AddDataSetColumns(light);
    table.FillGrid(0);
    // Row 2 is the first data row, and an empty set has no sample there.
    EXPECT_EQ(table.SendMessage(UM_GRID_EDIT_REQUEST, PackCellID(CCellID(2, 2)), '5'), 0);
    EXPECT_EQ(G().GetInPlaceEdit(), nullptr);
}

TEST_F(TableEdit, AChangedRecordedValueGoesIntoAnEditedCopy) {
    view.ShowDataSet(light);
    table.FillGrid(0);
    // Without a data map no copy can be made: nothing changes.
    doc.m_dataTreeView = nullptr;
    G().SetItemText(4, 2, "3.5");
    table.SendMessage(UM_GRID_VALUE_CHANGED, PackCellID(CCellID(4, 2)));
    EXPECT_EQ(table.ColumnDataSet(0), light);
    EXPECT_EQ((*light->m_y)[2], 102);
    EXPECT_EQ(Cell(4, 2), "102");
    EXPECT_EQ(doc.m_dataList.FindByName(CTableView::kEditedDataGroup), nullptr);
    doc.m_dataTreeView = &tree;

    // With the tree restored, the change makes an "Edited Data" group and a copy of Light with
    // origin 2. The column and the plot switch to the copy, and the original keeps 102.
    G().SetItemText(4, 2, "3.5");
    table.SendMessage(UM_GRID_VALUE_CHANGED, PackCellID(CCellID(4, 2)));
    CDataTreeBrench* group = doc.m_dataList.FindByName(CTableView::kEditedDataGroup);
    ASSERT_NE(group, nullptr);
    CDataTreeBrench* copy = table.ColumnDataSet(0);
    ASSERT_NE(copy, light);
    EXPECT_EQ(doc.m_dataList.GetExperimentOf(copy->m_id), group);
    EXPECT_EQ(copy->m_originCode, 2);
    EXPECT_EQ(copy->m_name, "Light");
    EXPECT_EQ((*copy->m_y)[2], 3.5);
    EXPECT_EQ((*light->m_y)[2], 102);
    EXPECT_EQ(Cell(0, 2), "Edited Data");
    EXPECT_EQ(view.m_plots[0].dataSet, copy);
    EXPECT_EQ(ControlY(0)[2], 3.5);

    // A second copy goes into the same group.
    table.AddDataSetColumns(sound);
    table.FillGrid(0);
    G().SetItemText(4, 3, "1");
    table.SendMessage(UM_GRID_VALUE_CHANGED, PackCellID(CCellID(4, 3)));
    int groups = 0;
    for (int i = 0; i < doc.m_dataList.GetCount(); ++i)
        groups += doc.m_dataList.GetAt(i)->m_name == CTableView::kEditedDataGroup;
    EXPECT_EQ(groups, 1);
}

TEST_F(TableEdit, CommentsKeepTheirLastTwentyCharactersOnTheirOwnSample) {
    // The gapped set first: the comment of a row belongs to the sample number shown there.
    CDataTreeBrench* gapped = AddGapped({0, 1, 5, 6}, {1, 2, 3, 4});
    table.AddDataSetColumns(gapped);
    table.FillGrid(0);
    // 25 letters are typed, and only the last 20 are kept, dropping "abcde".
    ASSERT_TRUE(TypeInto(7, 3, "abcdefghijklmnopqrstuvwxy"));
    const auto& texts = experiment->m_experimentTexts;
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(texts[5], "fghijklmnopqrstuvwxy");
    EXPECT_EQ(Cell(7, 3), "fghijklmnopqrstuvwxy");
    EXPECT_EQ(doc.m_modified, 1);
    // Not at the point's index (2) in the x values.
    EXPECT_EQ(texts[2], "");
    table.FillGrid(0);
    EXPECT_EQ(Cell(7, 3), "fghijklmnopqrstuvwxy");
    EXPECT_EQ(Cell(4, 3), "");

    // A row without a sample takes no comment.
    table.FillGrid(0);
    G().SetItemText(12, 3, "late");
    table.SendMessage(UM_GRID_VALUE_ENTERED, PackCellID(CCellID(12, 3)));
    EXPECT_EQ(Cell(12, 3), "");
    EXPECT_EQ(texts.size(), 7u);
    // Both a negative index and 7, one past the last sample number, are refused.
    EXPECT_FALSE(table.StoreComment(-1, "x"));
    EXPECT_FALSE(table.StoreComment(7, "x"));
}

TEST_F(TableEdit, TheTitleDialogRenamesAndChangesTheUnitOfAFreeSetOnly) {
    CDataTreeBrench* free = AddGapped({0, 1}, {1, 2}, 0, "Volts");
    view.ShowDataSet(free);
    view.ShowDataSet(light);
    table.FillGrid(0);
    // A free set gets the full dialog with its unit enabled. Clearing both fields lets keyClicks
    // show the 20- and 4-character limits.
    modals.ExpectDialog(IDD_INSERT_NEW_COLUMN, [](CDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Change column title and unit");
        EXPECT_EQ(d.GetDlgItemText(IDC_COLUMN_TITLE), "Volts");
        EXPECT_EQ(d.GetDlgItemText(IDC_COLUMN_UNIT), "V");
        EXPECT_TRUE(d.GetDlgItem(IDC_COLUMN_UNIT)->IsWindowEnabled());
        // At most 20 and 4 characters can be typed.
        d.SetDlgItemText(IDC_COLUMN_TITLE, "");
        d.SetDlgItemText(IDC_COLUMN_UNIT, "");
        QTest::keyClicks(d.GetDlgItem(IDC_COLUMN_TITLE)->GetWidget(), "A title of twenty-five ch");
        QTest::keyClicks(d.GetDlgItem(IDC_COLUMN_UNIT)->GetWidget(), "mVolt");
        EXPECT_EQ(d.GetDlgItemText(IDC_COLUMN_TITLE), "A title of twenty-fi");
        EXPECT_EQ(d.GetDlgItemText(IDC_COLUMN_UNIT), "mVol");
        testing_support::TypeText(d, IDC_COLUMN_TITLE, "Battery");
        testing_support::TypeText(d, IDC_COLUMN_UNIT, "mV");
        testing_support::Press(d, IDOK);
    });
    // Double-clicking row 1, the title row, opens the dialog. The new name reaches the cell, the
    // tree item and the axis caption, which is written without a space.
    QTest::mouseDClick(W(), Qt::LeftButton, Qt::NoModifier, Centre(1, 2));
    clock.RunPending();
    EXPECT_EQ(free->m_name, "Battery");
    EXPECT_EQ(free->m_unit, "mV");
    EXPECT_EQ(Cell(1, 2), "Battery (mV)");
    EXPECT_EQ(tree.GetTreeCtrl().GetItemText(tree.FindDataSetItem(free->m_id)), "Battery");
    EXPECT_EQ(State().axes[1].caption, "Battery(mV)");

    // For a recorded set the unit is disabled and the title says so. The name changes and the unit
    // stays lux.
    modals.ExpectDialog(IDD_INSERT_NEW_COLUMN, [](CDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Change column title");
        EXPECT_FALSE(d.GetDlgItem(IDC_COLUMN_UNIT)->IsWindowEnabled());
        testing_support::TypeText(d, IDC_COLUMN_TITLE, "Lamp");
        testing_support::Press(d, IDOK);
    });
    table.SendMessage(UM_GRID_HEADER_DBLCLK, PackCellID(CCellID(0, 3)));
    EXPECT_EQ(light->m_name, "Lamp");
    EXPECT_EQ(light->m_unit, "lux");
    EXPECT_EQ(Cell(1, 3), "Lamp (lux)");

    // Cancel keeps the name. Row 1 opens the dialog as row 0 does.
    modals.ExpectDialog(IDD_INSERT_NEW_COLUMN, [](CDialog& d) {
        testing_support::TypeText(d, IDC_COLUMN_TITLE, "Nothing");
        testing_support::Press(d, IDCANCEL);
    });
    table.SendMessage(UM_GRID_HEADER_DBLCLK, PackCellID(CCellID(1, 3)));
    EXPECT_EQ(light->m_name, "Lamp");
    EXPECT_EQ(Cell(1, 3), "Lamp (lux)");
}

TEST_F(TableEdit, TheTitleDialogKeepsPresetsLongerThanItCanBeTyped) {
    // Titles take 20 typed characters and units 4; these presets are longer.
    struct Case {
        const char* name;
        bool pressure;
        WORD origin;
        const char* shown;  // the unit the column shows
    };
    const Case cases[] = {
        {"Linear(Exp. 1 - Temperature)", false, 2, "°F"},
        {"Barometric pressure (outside)", true, 0, "Inches Hg"},
    };
    // Temperature unit 1 and pressure unit 3 make the columns show °F and Inches Hg, the shown
    // field of each case.
    doc.GetSettings()->m_temperatureUnit = 1;
    doc.GetSettings()->m_pressureUnit = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDataTreeBrench* set = AddGapped({0, 1}, {20, 21}, c.origin, c.name);
        set->m_modelCode = 100;
        set->m_inputKind = c.pressure ? 4 : 0;
        // The set keeps °C or kPa. The column shows the unit chosen in the settings instead.
        set->m_unit = c.pressure ? "kPa" : "°C";
        // The grid is set up again for each case so the set added next becomes column 2.
        table.SetupGrid(RateInfo(41));
        table.AddDataSetColumns(set);
        table.FillGrid(0);
        modals.ExpectDialog(IDD_INSERT_NEW_COLUMN, [&](CDialog& d) {
            EXPECT_EQ(d.GetDlgItemText(IDC_COLUMN_TITLE), CString(c.name));
            EXPECT_EQ(d.GetDlgItemText(IDC_COLUMN_UNIT), CString(c.shown));
            if (c.pressure)
                testing_support::SaveTestImage(testing_support::RenderWidget(d.GetWidget()),
                                               "column_title_long_presets");
            testing_support::Press(d, IDOK);
        });
        table.SendMessage(UM_GRID_HEADER_DBLCLK, PackCellID(CCellID(1, 2)));
        // No pending expectation means the dialog was opened and worked.
        EXPECT_EQ(modals.Pending(), 0u);
        // A plain OK changes nothing: the unit shown is not the one the values are kept in.
        EXPECT_EQ(set->m_name, CString(c.name));
        EXPECT_EQ(set->m_unit, CString(c.pressure ? "kPa" : "°C"));
        EXPECT_EQ(Cell(1, 2), CString(c.name) + " (" + c.shown + ")");
    }

    // Such a text can be shortened, and not lengthened: not even back to what it was.
    modals.ExpectDialog(IDD_INSERT_NEW_COLUMN, [](CDialog& d) {
        QWidget* title = d.GetDlgItem(IDC_COLUMN_TITLE)->GetWidget();
        title->setFocus();
        QTest::keyClick(title, Qt::Key_End);
        QTest::keyClicks(title, "!");
        EXPECT_EQ(d.GetDlgItemText(IDC_COLUMN_TITLE), "Barometric pressure (outside)");
        QTest::keyClick(title, Qt::Key_Backspace);
        QTest::keyClicks(title, ")");
        EXPECT_EQ(d.GetDlgItemText(IDC_COLUMN_TITLE), "Barometric pressure (outside");
        testing_support::Press(d, IDOK);
    });
    table.SendMessage(UM_GRID_HEADER_DBLCLK, PackCellID(CCellID(1, 2)));
    EXPECT_EQ(table.ColumnDataSet(0)->m_name, "Barometric pressure (outside");
}

TEST_F(TableEdit, CopyPutsTheSelectionOnTheClipboardAndNothingElseChangesData) {
    table.AddDataSetColumns(light);
    table.AddDataSetColumns(sound);
    table.FillGrid(0);
    G().SetFocus();
    G().SetFocusCell(2, 2);
    // Rows 2 and 3, columns 2 and 3: the copy holds the titles, then one tab-separated line per
    // row.
    G().SetSelectedRange(2, 2, 3, 3);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(W(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Light (lux)\tSound (dB)\n100\t50\n101\t51");

    // The document's forwarder reaches the same copy.
    QGuiApplication::clipboard()->clear();
    doc.OnCmdMsg(ID_TABLE_COPY, 0, nullptr, nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Light (lux)\tSound (dB)\n100\t50\n101\t51");

    // Cut, paste, Delete and the forwarded cut, paste and edit commands are all tried. The data
    // and the refilled cells must come out unchanged.
    const std::vector<double> lightY = Y(light), soundY = Y(sound);
    QTest::keyClick(W(), Qt::Key_X, Qt::ControlModifier);
    clock.RunPending();
    QGuiApplication::clipboard()->setText("9\t9\n9\t9");
    G().SetFocusCell(4, 2);
    G().SetSelectedRange(4, 2, 4, 2);
    QTest::keyClick(W(), Qt::Key_V, Qt::ControlModifier);
    clock.RunPending();
    QTest::keyClick(W(), Qt::Key_Delete);
    clock.RunPending();
    doc.OnCmdMsg(ID_TABLE_CUT, 0, nullptr, nullptr);
    doc.OnCmdMsg(ID_TABLE_PASTE, 0, nullptr, nullptr);
    doc.OnCmdMsg(ID_TABLE_EDIT_DATA, 0, nullptr, nullptr);
    EXPECT_EQ(Y(light), lightY);
    EXPECT_EQ(Y(sound), soundY);
    table.FillGrid(0);
    EXPECT_EQ(Cell(2, 2), "100");
    EXPECT_EQ(Cell(4, 2), "102");
    EXPECT_EQ(Cell(3, 3), "51");

    // Without a table view the forwarders do nothing.
    doc.m_tableView = nullptr;
    // OnCmdMsg still reports the command as handled when there is no table view.
    EXPECT_TRUE(doc.OnCmdMsg(ID_TABLE_COPY, 0, nullptr, nullptr));
    doc.m_tableView = &table;
}

TEST_F(TableEdit, AutoscaleForgetsAValueTypedOver) {
    struct Case {
        const char* what;
        WORD origin;  // 0 free, 1 recorded (changed through an edited copy), 2 changeable
    };
    const Case cases[] = {{"a free set", 0}, {"a recorded set", 1}, {"a changeable set", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.RefreshGraph(TRUE);
        // 100 .. 109, sample 5 missing from the free set: it is typed into the gap.
        std::vector<double> x(10), y(10);
        std::iota(x.begin(), x.end(), 0.0);
        std::iota(y.begin(), y.end(), 100.0);
        if (c.origin == 0) x.erase(x.begin() + 5), y.erase(y.begin() + 5);
        CDataTreeBrench* set = AddGapped(x, y, c.origin, c.what);
        view.ShowDataSet(set);
        table.FillGrid(0);
        const auto type = [&](const char* text) {
            // A recorded set is changed through an edited copy without a question, so the value is
            // set and sent directly. The others are typed into the cell.
            if (c.origin == 1) {
                G().SetItemText(7, 2, text);
                table.SendMessage(UM_GRID_VALUE_CHANGED, PackCellID(CCellID(7, 2)));
            } else {
                ASSERT_TRUE(TypeInto(7, 2, text));
            }
            view.OnAutoscale();
        };
        // Autoscale takes the extremes and a tenth more: 90 .. 109 / 0.9, or 1000 / 0.9.
        type("1000");
        EXPECT_NEAR(State().axes[1].max, 1000 / 0.9, 1e-9);
        type("105");
        // Typing 105 over 1000 drops the 1000, so the maximum falls back to 109 / 0.9, about
        // 121.1.
        EXPECT_NEAR(State().axes[1].max, 109 / 0.9, 1e-9);
        // An edited copy starts with no range of its own: 0 is not taken in.
        EXPECT_NEAR(State().axes[1].min, 90, 1e-9);
        // Only the recorded set is replaced by a copy.
        EXPECT_EQ(table.ColumnDataSet(0) != set, c.origin == 1);
        // The column is removed so the next case starts with an empty table.
        table.RemoveDataSet(table.GetColumn(0).dataSetId);
    }
}

// ---- print and export ----

int PdfPages(const CString& path) {
    // Counts "/Type /Page" entries not followed by "s", leaving out the page-tree nodes. Latin-1
    // keeps one character per byte. Returns -1 if the file cannot be opened.
    QFile f(path.ToQString());
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return static_cast<int>(
        QString::fromLatin1(f.readAll()).count(QRegularExpression("/Type\\s*/Page[^s]")));
}

std::vector<std::string> Lines(const CString& path) {
    // Returns the file's lines without their newlines, or an empty vector if it cannot be read.
    std::ifstream in(path.GetString());
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class TableOut : public TableEdit {
protected:
    void SetUp() override {
        TableEdit::SetUp();
        root = GetDataRoot();
        QDir().mkpath(root.ToQString());
        // Opening a file only records its local path, so tests can check what would have been
        // shown.
        platform::SetShellOpener([this](const QUrl& url) {
            opened.push_back(url.toLocalFile());
            return true;
        });
        // A 1000-sample set rising by 0.5 per sample, so sample 999 holds 499.5.
        big = AddSet(graph_test::SetFields{"Big", 41, 100, 2, 0, 1, "V"}, Ramp(1000, 0, 0.5));
        table.AddDataSetColumns(big);
        table.FillGrid(0);
    }
    // Puts back an empty opener so later tests do not record into this fixture.
    void TearDown() override { platform::SetShellOpener({}); }
    CString root;
    std::vector<QString> opened;
    CDataTreeBrench* big = nullptr;
};

TEST_F(TableOut, PrintsEverySampleOrTheChosenRange) {
    const CString all = env.File("all.pdf");
    modals.ExpectPrint(all);
    table.PrintTable("Varnel table", 0, 0);
    const int rowsPerPage = G().GetPrintPageHeight() / 19;
    ASSERT_GT(rowsPerPage, 10);
    // The expected page count is the rows divided into pages, rounded up. For example, 50 rows per
    // page gives 20 pages for 1000 rows.
    EXPECT_EQ(PdfPages(all), (1000 + rowsPerPage - 1) / rowsPerPage);

    const CString some = env.File("some.pdf");
    modals.ExpectPrint(some);
    table.PrintTable("Varnel table", 100, 150);
    // The range 100..150 is inclusive: 51 rows.
    EXPECT_EQ(PdfPages(some), (51 + rowsPerPage - 1) / rowsPerPage);
}

TEST_F(TableOut, ExportWritesEverySampleToTheFirstFreeScratchFile) {
    // The comma forces quoting in the CSV line for sample 999.
    experiment->m_experimentTexts.Set(999, "end, here");
    doc.OnCmdMsg(ID_TABLE_EXPORT, 0, nullptr, nullptr);
    const CString first = root + "tmp~0.csv";
    ASSERT_EQ(opened, (std::vector<QString>{first.ToQString()}));
    const auto lines = Lines(first);
    // Two heading lines plus one line per sample: 2 + 1000 = 1002.
    ASSERT_EQ(lines.size(), 1002u);
    EXPECT_EQ(lines[0], ",Exp. 1,Exp. 1");
    EXPECT_EQ(lines[1], "Time (s),Big (V),Comment");
    EXPECT_EQ(lines[2], "0,0,");
    EXPECT_EQ(lines[1001], "999,499.5,\"end, here\"");

    // tmp~0 cannot be written (here: a folder of that name): tmp~1.
    QFile::remove(first.ToQString());
    QDir().mkpath(first.ToQString());
    opened.clear();
    table.OnExportToExcel();
    EXPECT_EQ(opened, (std::vector<QString>{(root + "tmp~1.csv").ToQString()}));
}

TEST_F(TableOut, ExportWithEveryNameTakenTellsTheUserAndOpensNothing) {
    // A lock file beside each of the 100 candidate names marks every one as taken.
    for (int n = 0; n < 100; ++n)
        QFile(CString::Formatted("%s.~lock.tmp~%d.csv#", root.GetString(), n).ToQString())
            .open(QIODevice::WriteOnly);
    modals.ExpectMessage(CTableView::kExportErrorText, IDOK);
    table.OnExportToExcel();
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(QFile::exists((root + "tmp~0.csv").ToQString()));
}

// ---- values in the units the user chose ----

struct UnitCase {
    const char* unit;
    bool pressure;
    BYTE choice;        // the settings' temperature or pressure unit
    const char* typed;  // typed over sample 2, and shown there
    double stored;      // what the data set keeps: temperatures in °C, pressures in kPa
};

// Lets gtest name each parameter by its unit in test names and failure output.
void PrintTo(const UnitCase& c, std::ostream* os) {
    *os << c.unit;
}

const UnitCase kUnitCases[] = {
    {"°C", false, 0, "75", 75},
    {"°F", false, 1, "75", 23.888889},            // (75 - 32) x 5 / 9
    {"°K", false, 2, "300", 26.85},               // 300 - 273.15
    {"kPa", true, 0, "101.3", 101.3},             //
    {"psi", true, 1, "14.7", 101.352959},         // 14.7 / 0.1450377
    {"mm Hg", true, 2, "760", 101.325017},        // 760 / 7.5006156
    {"Inches Hg", true, 3, "29.92", 101.320759},  // 29.92 / 0.2952998
    {"atm", true, 4, "1", 101.325335},            // 1 / 0.0098692
    {"mBar", true, 5, "1013", 101.3},             // 1013 / 10
};

class TableUnits : public TableEdit, public testing::WithParamInterface<UnitCase> {
protected:
    void SetUp() override {
        TableEdit::SetUp();
        QDir().mkpath(GetDataRoot().ToQString());
        platform::SetShellOpener([this](const QUrl& url) {
            opened.push_back(url.toLocalFile());
            return true;
        });
    }
    void TearDown() override { platform::SetShellOpener({}); }

    // The texts of the printed row whose first cell is `sample`, as the grid prints the job it
    // holds.
    std::vector<QString> PrintedRow(const char* sample, int lastSample, std::vector<QString>& all) {
        // Renders page 1 of the grid's print job onto a recording device the size of A4 at 300
        // dpi. The job is begun, printed and ended in that order.
        testing_support::RecordingDevice page(2480, 3508, 300);
        {
            QPainter painter(&page);
            CDC dc(&painter, true);
            CPrintInfo info;
            int endRow = 0;
            G().OnBeginPrinting(&dc, &info, endRow, 0, lastSample);
            info.m_nCurPage = 1;
            G().OnPrint(&dc, &info, "Units", endRow, 0, &experiment->m_experimentTexts);
            G().OnEndPrinting(&dc, &info);
        }
        const auto sorted = page.SortedTexts();
        std::vector<QString> row;
        for (const auto& t : sorted)
            all.push_back(t.text);
        // Takes the first text equal to `sample` and the texts after it in sorted order while they
        // stay within 1 unit of its height.
        for (size_t i = 0; i < sorted.size(); ++i) {
            if (sorted[i].text != sample) continue;
            for (size_t j = i;
                 j < sorted.size() && std::abs(sorted[j].at.y() - sorted[i].at.y()) < 1; ++j)
                row.push_back(sorted[j].text);
            break;
        }
        return row;
    }

    std::vector<QString> opened;
};

TEST_P(TableUnits, AValueTypedInTheUnitShownGoesRoundWithoutLoss) {
    const UnitCase& c = GetParam();
    CSettings& settings = *doc.GetSettings();
    (c.pressure ? settings.m_pressureUnit : settings.m_temperatureUnit) = c.choice;
    // A recorded series the user may change, and a free one that has no sample 2 yet.
    CDataTreeBrench* recorded =
        c.pressure
            ? AddSet(graph_test::SetFields{"Pressure", 41, 100, 4, 0, 1, "kPa"}, Ramp(30, 100.0))
            : temperature;
    // Origin code 2 lets the recorded series be typed over without a question.
    recorded->m_originCode = 2;
    CDataTreeBrench* free = AddGapped({0, 1, 3}, {20, 21, 23}, 0, "Free");
    // The free set copies the recorded set's model, input kind and unit, so both columns convert
    // values the same way.
    free->m_modelCode = recorded->m_modelCode;
    free->m_inputKind = recorded->m_inputKind;
    free->m_unit = recorded->m_unit;
    table.AddDataSetColumns(recorded);
    table.AddDataSetColumns(free);
    table.FillGrid(0);
    const CString heading = recorded->m_name + " (" + c.unit + ")";
    EXPECT_EQ(Cell(1, 2), heading);

    // Edit and store.
    ASSERT_TRUE(TypeInto(4, 2, c.typed));
    ASSERT_TRUE(TypeInto(4, 3, c.typed));
    EXPECT_NEAR(Y(recorded)[2], c.stored, 1e-6);
    EXPECT_EQ(X(free), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_NEAR(Y(free)[2], c.stored, 1e-6);

    // Show.
    table.FillGrid(0);
    EXPECT_EQ(Cell(4, 2), CString(c.typed));
    EXPECT_EQ(Cell(4, 3), CString(c.typed));

    // Print.
    std::vector<QString> row, all;
    modals.ExpectPrint(env.File("units.pdf"), [&] { row = PrintedRow("2", 29, all); });
    table.PrintTable("Units", 0, 0);
    // The first two printed cells both read 2 for this row, followed by the typed value in each
    // column.
    EXPECT_EQ(row, (std::vector<QString>{"2", "2", c.typed, c.typed}));
    EXPECT_NE(std::find(all.begin(), all.end(), heading.ToQString()), all.end());

    // Export.
    table.OnExportToExcel();
    ASSERT_EQ(opened.size(), 1u);
    const auto lines = Lines(CString(opened[0]));
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[1], (CString("Time (s),") + heading + ",Free (" + c.unit + "),Comment").str());
    EXPECT_EQ(lines[4], (CString("2,") + c.typed + "," + c.typed + ",").str());

    // Save and open: the file keeps the stored value, and the set read back shows it alike.
    const std::vector<double> kept = Y(free);
    const CString path = env.File("units.vnp");
    // The project is saved and its bytes parsed back. The branch named Free must hold the stored
    // base-unit values, and a set rebuilt from them must show the typed text again.
    ASSERT_EQ(CVarnelFile(&doc).SaveWithVideo(path, "", false), CVarnelFile::SaveResult::written);
    QFile file(path.ToQString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    ProjectContents contents;
    ASSERT_TRUE(CVarnelFile::ReadBytes(std::vector<BYTE>(raw.begin(), raw.end()), env.Path() + "/",
                                       contents));
    const CDataTreeBrench* read = nullptr;
    for (const auto& b : contents.branches)
        if (b.node && b.node->m_name == "Free") read = b.node.get();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Y(read), kept);
    CDataTreeBrench* back = AddGapped(X(read), Y(read), 0, "Back");
    back->m_modelCode = read->m_modelCode;
    back->m_inputKind = read->m_inputKind;
    back->m_unit = read->m_unit;
    table.AddDataSetColumns(back);
    table.FillGrid(0);
    EXPECT_EQ(Cell(1, 4), CString("Back (") + c.unit + ")");
    EXPECT_EQ(Cell(4, 4), CString(c.typed));
}

// One instance runs for each unit in kUnitCases.
INSTANTIATE_TEST_SUITE_P(EveryUnit, TableUnits, testing::ValuesIn(kUnitCases));

}  // namespace

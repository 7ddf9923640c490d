// File > Import CSV File: a text file of columns becomes one experiment with a data set per value
// column, plotted and shown in the table. The parsing is in logger/csv_import.

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "app/data_tree_view.h"
#include "app/varnel_doc.h"
#include "displays/graph/graph_view.h"
#include "displays/table/table_view.h"
#include "logger/csv_import.h"
#include "logger/dorvik.h"
#include "logger/helpers.h"
#include "logger/settings.h"
#include "platform/base/file.h"
#include "platform/base/file_limit.h"
#include "platform/base/log.h"
#include "platform/base/widget_call.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/modal_host.h"

namespace {

char SeparatorChar(const CString& separator) {
    return separator.GetLength() == 1 ? separator.GetString()[0] : ',';
}

constexpr double kMissingField = -999999.0;
constexpr WORD kImportedModelCode = 100;
constexpr WORD kNoSensorRange = 255;
constexpr double kUnsetRangeLow = 9999999.0;
constexpr double kUnsetRangeHigh = -9999999.0;

// A step of taking an import back that cannot be done for want of memory is left undone: the
// take-back runs inside the import's own handler of that want, and must not end the program.
template <class Step>
void Guarded(const char* what, Step step) {
    try {
        step();
    } catch (const std::bad_alloc&) {
        qCWarning(lcDoc, "too little memory to update the %s after the import", what);
    }
}

// Takes an import back out of the project: the nodes from index `first` on (none when it is
// -1), with their items in the data map; the graph and the table show again what they showed
// before the import. The graph's copies go first, then the values themselves, so that what is
// shown again has all the memory the import had.
void TakeBackImport(CVarnelDoc& doc, int first, CGraphView::ShownStruct& graphShown,
                    const CTableView::ShownStruct& tableShown) {
    CGraphView* graph = doc.GetGraphView();
    CTableView* table = doc.GetTableView();
    CDataTreeView* tree = doc.GetDataTreeView();
    if (graph) Guarded("graph", [&] { graph->RefreshGraph(TRUE); });
    for (int i = doc.m_dataList.GetCount() - 1; first >= 0 && i >= first; --i) {
        const CDataTreeBrench* node = doc.m_dataList.GetAt(i);
        const DWORD id = node->m_id;
        if (tree)
            Guarded("data map", [&] {
                if (node->IsExperiment()) {
                    tree->DeleteExperimentItem(id);
                } else {
                    tree->DeleteDataSetItem(id);
                }
            });
        doc.m_dataList.Remove(id);
    }
    if (graph) Guarded("graph", [&] { graph->ShowAgain(graphShown); });
    if (table) Guarded("table", [&] { table->ShowAgain(tableShown); });
}

// The first few of `count` names, apart by commas, and how many more.
template <class Name>
CString NamesText(size_t count, Name name) {
    constexpr size_t kNamed = 3;
    CString text;
    for (size_t i = 0; i < count && i < kNamed; ++i)
        text += CString(i ? ", " : "") + name(i);
    if (count > kNamed) text += CString::Formatted(" and %zu more", count - kNamed);
    return text;
}

CString Quoted(const std::string& name) {
    return CString("\"") + name.c_str() + "\"";
}

// What the file holds that is not imported or may not read as meant: its columns that read no
// value, fields past the headings, the fields that look like numbers and do not read, and
// columns whose point nothing tells. Empty when all is read.
CString CsvNotReadText(const csv::FileStruct& file) {
    CString text;
    const auto add = [&](const CString& sentence) {
        text = text.IsEmpty() ? sentence : text + " " + sentence;
    };
    bool forms = false;
    // Columns with no values at all are named in one sentence, the first few by their headings.
    std::vector<std::string> empty;
    for (const csv::FileStruct::LeftOutStruct& column : file.leftOut) {
        const std::string name = column.heading;
        if (column.ambiguous) {
            add(CString::Formatted(CVarnelDoc::kCsvAmbiguousCommaText, name.c_str(),
                                   column.first.text.c_str(), column.first.line));
        } else if (column.first.line == 0) {
            empty.push_back(name);
        } else {
            add(CString::Formatted(CVarnelDoc::kCsvColumnNoValueText, name.c_str(),
                                   column.first.line, column.first.text.c_str()));
            forms = true;
        }
    }
    if (!empty.empty())
        add(CString::Formatted(
            empty.size() == 1 ? CVarnelDoc::kCsvColumnEmptyText : CVarnelDoc::kCsvColumnsEmptyText,
            NamesText(empty.size(), [&](size_t i) { return Quoted(empty[i]); }).GetString()));
    if (!file.unheaded.empty()) {
        const csv::FileStruct::UnheadedStruct& first = file.unheaded[0];
        if (file.unheaded.size() == 1) {
            add(CString::Formatted(CVarnelDoc::kCsvUnheadedText, first.place, first.first.line,
                                   first.first.text.c_str()));
        } else {
            const CString places = NamesText(file.unheaded.size(), [&](size_t i) {
                return CString::Formatted("%zu", file.unheaded[i].place);
            });
            add(CString::Formatted(CVarnelDoc::kCsvUnheadedManyText, places.GetString(),
                                   first.place, first.first.line, first.first.text.c_str()));
        }
    }
    if (file.unreadNumbers == 1)
        add(CString::Formatted(CVarnelDoc::kCsvUnreadNumberText, file.firstUnread.text.c_str(),
                               file.firstUnread.line));
    else if (file.unreadNumbers)
        add(CString::Formatted(CVarnelDoc::kCsvUnreadNumbersText, file.unreadNumbers,
                               file.firstUnread.line, file.firstUnread.text.c_str()));
    if (forms) add(CVarnelDoc::kCsvNumberFormsText);
    if (!file.untold.empty()) {
        const csv::FileStruct::FieldStruct& field = file.untold[0].first;
        if (file.untold.size() == 1) {
            add(CString::Formatted(CVarnelDoc::kCsvPointUntoldText, file.untold[0].heading.c_str(),
                                   field.text.c_str(), field.line));
        } else {
            const CString headings = NamesText(
                file.untold.size(), [&](size_t i) { return Quoted(file.untold[i].heading); });
            add(CString::Formatted(CVarnelDoc::kCsvPointsUntoldText, headings.GetString(),
                                   field.text.c_str(), field.line));
        }
    }
    return text;
}

// Why a file with no value is refused: the first column with a field, and the forms that read;
// the columns that are ambiguous; a file of empty fields holds no data.
CString CsvNoValueText(const csv::FileStruct& file) {
    CString text;
    for (const csv::FileStruct::LeftOutStruct& column : file.leftOut) {
        if (column.ambiguous) {
            const CString sentence =
                CString::Formatted(CVarnelDoc::kCsvAmbiguousCommaText, column.heading.c_str(),
                                   column.first.text.c_str(), column.first.line);
            text = text.IsEmpty() ? sentence : text + " " + sentence;
        }
    }
    if (!text.IsEmpty()) return text;
    for (const csv::FileStruct::LeftOutStruct& column : file.leftOut)
        if (column.first.line)
            return CString::Formatted(CVarnelDoc::kCsvFileNoValueText, column.heading.c_str(),
                                      column.first.line, column.first.text.c_str()) +
                   " " + CVarnelDoc::kCsvNumberFormsText;
    return CVarnelDoc::kNoDataRowsText;
}

}  // namespace

CString CVarnelDoc::CsvTimesUnreadText(WORD timeMode) {
    if (timeMode == 6)
        return CString::Formatted(kCsvTimesUnreadText, "dates",
                                  "25/12/08 10:00:00 (day/month/year) or 2008-12-25 10:00:00");
    return CString::Formatted(kCsvTimesUnreadText, "times",
                              timeMode == 4 ? "05:30 (minutes:seconds)" : "10:00:00");
}

CString CVarnelDoc::CsvSkippedText(size_t from, size_t headingLine) {
    if (from == 0 || from >= headingLine) return CString();
    const int first = static_cast<int>(from), heading = static_cast<int>(headingLine);
    if (from + 1 == headingLine) return CString::Formatted(kCsvSkippedLineText, first, heading);
    return CString::Formatted(kCsvSkippedLinesText, first, heading - 1, heading);
}

CString CVarnelDoc::CsvNotRowsText(size_t from, size_t to, bool underData) {
    if (from == 0) return CString();
    if (to <= from)
        return CString::Formatted(underData ? kCsvUnderDataLineText : kCsvAboveRowsLineText,
                                  static_cast<int>(from));
    return CString::Formatted(underData ? kCsvUnderDataLinesText : kCsvAboveRowsLinesText,
                              static_cast<int>(from), static_cast<int>(to));
}

CString CVarnelDoc::AskCsvFileName() {
    CFileDialog dialog(TRUE, "csv", GetDataRoot() + "Varnel Data/" + "*.csv", OFN_HIDEREADONLY,
                       "CSV files (*.csv)|*.csv|", nullptr);
    if (dialog.DoModal() != IDOK) return CString();
    return dialog.GetPathName();
}

CString CVarnelDoc::GetCsvField(const CString& line, int index) const {
    const std::vector<std::string> fields =
        csv::SplitLine(line.str(), SeparatorChar(m_listSeparator));
    if (index < 0 || static_cast<size_t>(index) >= fields.size()) return CString();
    return CString(fields[static_cast<size_t>(index)].c_str());
}

double CVarnelDoc::GetCsvNumber(const CString& line, int index, const CString& separator) const {
    const char sep = SeparatorChar(separator);
    const std::vector<std::string> fields = csv::SplitLine(line.str(), sep);
    if (index < 0 || static_cast<size_t>(index) >= fields.size()) return kMissingField;
    const char decimal = m_decimalSymbol.GetLength() == 1 && m_decimalSymbol.GetString()[0] != sep
                             ? m_decimalSymbol.GetString()[0]
                             : 0;
    double value = 0;
    // Text is no number: the import keeps no sample for it.
    if (!csv::ParseNumber(fields[static_cast<size_t>(index)], decimal, value)) return kMissingField;
    return value;
}

WORD CVarnelDoc::CountSeparators(const CString& line, const CString& separator) {
    const std::vector<std::string> fields = csv::SplitLine(line.str(), SeparatorChar(separator));
    return fields.size() < 2 ? WORD(65535) : static_cast<WORD>(fields.size() - 1);
}

CString CVarnelDoc::GetColumnName(const CString& header, int index) const {
    const std::vector<std::string> fields =
        csv::SplitLine(header.str(), SeparatorChar(m_listSeparator));
    if (index < 0 || static_cast<size_t>(index) >= fields.size()) return "???";
    return CString(csv::ColumnName(fields[static_cast<size_t>(index)]).c_str());
}

CString CVarnelDoc::GetColumnUnit(const CString& header, int index) const {
    const std::vector<std::string> fields =
        csv::SplitLine(header.str(), SeparatorChar(m_listSeparator));
    if (index < 0 || static_cast<size_t>(index) >= fields.size()) return "????";
    return CString(csv::ColumnUnit(fields[static_cast<size_t>(index)]).c_str());
}

WORD CVarnelDoc::TimeModeFromUnit(const CString& unit) {
    return csv::TimeModeFromUnit(unit.str());
}

CPreciseDateTime CVarnelDoc::ParseCsvTime(const CString& text, WORD mode) const {
    return csv::ParseTime(text.str(), mode, m_now());
}

WORD CVarnelDoc::RateCodeFromStep(double t1, double t0, WORD mode) {
    return csv::RateCodeFromStep(t1, t0, mode).value_or(0);
}

WORD CVarnelDoc::RateCodeFromTimes(const CString& text0, const CString& text1, WORD mode) const {
    return csv::RateCodeFromTimes(text0.str(), text1.str(), mode, m_now()).value_or(0);
}

void CVarnelDoc::ImportCsv() {
    CGraphView* graph = GetGraphView();
    if (graph && graph->m_predictMode) {
        if (ShowMessage(kEndPredictText, 4) != IDYES) return;
        graph->TogglePredictMode();
    }
    CString path;
    csv::FileStruct file;
    try {
        path = AskCsvFileName();
        if (path.IsEmpty()) return;
        CFile in;
        CFileException error(CFileException::none, 0, path);
        if (!in.Open(path, CFile::modeRead | CFile::typeBinary, &error)) {
            qCWarning(lcDoc, "%s", error.GetErrorMessage().GetString());
            AfxMessageBox(CString("Cannot open the file ") + path + ".", MB_ICONEXCLAMATION);
            return;
        }
        const ULONGLONG length = in.GetLength();
        if (!csv::fileLimit.Admits(length)) {
            ShowMessage(CString::Formatted(kCsvTooLargeText, csv::fileLimit.Text().GetString()), 0);
            return;
        }
        if (length == 0) return;
        const csv::ReadBytes read = [&in](char* to, size_t size) {
            return static_cast<size_t>(
                in.Read(to, static_cast<UINT>(std::min<size_t>(size, 1u << 30))));
        };
        file = csv::Parse(read, length, m_listSeparator.str(), m_decimalSymbol.str(), m_now());
    } catch (const CFileException& e) {
        qCWarning(lcDoc, "%s", e.GetErrorMessage().GetString());
        AfxMessageBox(CString("Cannot open the file ") + path + ".", MB_ICONEXCLAMATION);
        return;
    } catch (const std::bad_alloc&) {
        if (platform::WidgetCall::Broken()) throw;
        qCWarning(lcDoc) << path.GetString()
                         << "needs more memory than there is; the project is left as it was";
        ShowMessage(kCsvNoMemoryText, 0);
        return;
    }
    if (file.result == csv::Result::tooManyColumns) {
        ShowMessage(CString::Formatted(kCsvTooWideText, static_cast<int>(csv::kMaxColumns)), 0);
        return;
    }
    if (file.result == csv::Result::noColumns) {
        ShowMessage(file.numbersLine ? CString::Formatted(kCsvNoHeadingsAboveText,
                                                          static_cast<int>(file.numbersLine))
                                     : CString(kNoDataColumnsText),
                    0);
        return;
    }
    if (file.result == csv::Result::noData) {
        ShowMessage(CsvNoValueText(file), 0);
        return;
    }
    if (file.result == csv::Result::noRows) {
        ShowMessage(kCsvNoRowsText, 0);
        return;
    }
    const size_t n = file.columns.size();
    const WORD rateCode = file.rateCode;

    CDorvik& logger = *m_logger;
    const BYTE reported = logger.GetReportedRateCode();
    // From `first` on, the project's nodes are the import's until it is whole: a failure takes
    // them out. Before that, nothing of the file has gone in. What the graph and the table
    // showed is noted before either changes, and shown again after a failure.
    int first = -1;
    BYTE modified = m_modified;
    CGraphView::ShownStruct graphShown;
    CTableView::ShownStruct tableShown;
    bool noted = false;
    const auto note = [&] {
        noted = false;
        if (graph) graph->NoteShown(graphShown);
        if (m_tableView) tableShown = m_tableView->NoteShown();
        noted = true;
    };
    const auto takeBack = [&] {
        if (noted) TakeBackImport(*this, first, graphShown, tableShown);
        logger.SetReportedRateCode(reported);
        m_modified = modified;
    };
    try {
        const bool sameRate = reported == rateCode || reported == 255;
        // Room is judged before anything is asked or cleared; a clear leaves the fit group.
        const bool clears = !sameRate || m_settings->m_recordingMode == 0;
        const int kept = clears ? 1 : m_dataList.GetCount();
        if (kept + 1 + static_cast<int>(n) > kMaxProjectBranches) {
            ShowMessage(kNoRoomText, 0);
            return;
        }
        // Why the samples are numbered, or how the times are read, where the file does not say:
        // in one box.
        CString told = file.headed ? CsvSkippedText(file.skippedFrom, file.headingLine)
                                   : CString(kCsvNoHeadingText);
        const auto tell = [&](const CString& text) {
            if (!text.IsEmpty()) told = told.IsEmpty() ? text : told + " " + text;
        };
        tell(CsvNotRowsText(file.underFrom, file.underTo, false));
        const std::string unit = csv::UnreadTimeUnit(file.header[0]);
        if (!unit.empty())
            tell(CString::Formatted(rateCode ? kCsvUnitAsSecondsText : kCsvUnitNumberedText,
                                    unit.c_str()));
        else if (file.timesNotNumbers)
            tell(CString::Formatted(kCsvTimesNotNumbersText, file.header[0].c_str(),
                                    file.firstTime.text.c_str(), file.firstTime.line));
        else if (file.unreadTimes)
            tell(CsvTimesUnreadText(file.timeMode));
        else if (file.irregular)
            tell(kCsvStepText);
        tell(CsvNotReadText(file));
        tell(CsvNotRowsText(file.summaryFrom, file.summaryTo, true));
        // What the data map, the graph and the table take is made before the first of them
        // changes.
        std::string name = path.str();
        const size_t slash = name.find_last_of('/');
        if (slash != std::string::npos) name.erase(0, slash + 1);
        const CString experimentName(name.c_str());
        std::vector<CString> names, units;
        names.reserve(n);
        units.reserve(n);
        for (size_t c = 0; c < n; ++c) {
            const std::string& heading = file.header[c + 1];
            names.emplace_back(csv::ColumnName(heading).c_str());
            units.emplace_back(csv::ColumnUnit(heading).c_str());
            // A heading that names no unit ("CH1") names its data set: read as a unit alone, it
            // left the set without a name in the data map, the table and the scale.
            if (heading.find('(') == std::string::npos) {
                names.back() = units.back();
                names.back().Trim();
                units.back().Empty();
            }
        }
        std::vector<CDataTreeBrench*> added;
        added.reserve(n);
        note();

        if (!told.IsEmpty()) ShowMessage(told, 0);
        if (sameRate) {
            switch (m_settings->m_recordingMode) {
                case 0:
                    if (!ClearProject(true)) return;
                    // The user agreed to the clear: a failure from here on leaves it done.
                    note();
                    break;
                case 1:
                    if (graph) graph->RefreshGraph(TRUE);
                    break;
                default:
                    break;
            }
        } else {
            const BYTE answer = ShowMessage(kRateChangedText, 3);
            if (answer == IDCANCEL) return;
            // A save that did not happen must not lose the data it was meant to keep.
            if (answer == IDYES && !SaveProject(false)) return;
            ClearProject(false);
            note();
        }

        modified = m_modified;
        first = m_dataList.GetCount();
        logger.SetReportedRateCode(static_cast<BYTE>(rateCode));
        CDataTreeView* tree = GetDataTreeView();
        CDataTreeBrench* experiment = AddDataGroup(experimentName);
        if (!experiment) {
            takeBack();
            ShowMessage(kCannotImportText, 0);
            return;
        }
        if (tree) tree->ExpandData();
        for (size_t c = 0; c < n; ++c) {
            csv::ColumnStruct& column = file.columns[c];
            CDataTreeBrench* dataSet =
                AddDataBranch(experiment, std::make_shared<CDataArray>(std::move(column.samples)),
                              std::make_shared<CDataArray>(std::move(column.values)), names[c],
                              rateCode, units[c], file.start, 0, -1, 0, CString(), kNoSensorRange,
                              kUnsetRangeLow, kUnsetRangeHigh);
            if (!dataSet) {
                // Half an import is none.
                takeBack();
                ShowMessage(kCannotImportText, 0);
                return;
            }
            dataSet->m_modelCode = kImportedModelCode;
            added.push_back(dataSet);
        }
        for (CDataTreeBrench* dataSet : added) {
            if (graph) {
                BOOL plotAdded = FALSE;
                const SHORT plot = graph->AddPlot(dataSet, PlotRecordStruct::kNoChannel, FALSE,
                                                  plotAdded, FALSE, -1);
                if (plotAdded) graph->PlotAllData(plot);
            }
        }
        // In every recording mode the table lists what the graph now shows: a replace has
        // cleared the graph's plots but not the table's columns.
        ShowGraphDataSetsInTable();
        if (m_tableView) m_tableView->FillGrid(-1);
    } catch (const std::bad_alloc&) {
        // The graph's and the table's copies come on top of the values: what is left of those
        // goes first.
        file = csv::FileStruct();
        if (platform::WidgetCall::Broken()) {
            // Qt's widgets may be broken and are not touched again: the command's end decides
            // how the program goes on, with the project as it was.
            for (int i = m_dataList.GetCount() - 1; first >= 0 && i >= first; --i)
                m_dataList.Remove(m_dataList.GetAt(i)->m_id);
            throw;
        }
        takeBack();
        qCWarning(lcDoc) << path.GetString() << "needs more memory than there is;"
                         << (first >= 0 ? "the import is taken back" : "nothing of it is taken in");
        if (platform::WidgetCall::Broken()) throw;
        ShowMessage(kCsvNoMemoryText, 0);
    }
}

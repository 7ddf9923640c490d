#pragma once
// Reading comma-separated text files into columns: the parser of File > Import CSV File. No
// window is needed here; the document turns the result into an experiment and its data sets.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logger/precise_time.h"
#include "platform/base/file_limit.h"
#include "platform/base/types.h"

namespace csv {

struct ColumnStruct {
    // Sample numbers, ascending, of the rows that hold a number: their times in steps of the
    // rate when the file is timed, else the rows' own numbers.
    std::vector<double> samples;
    std::vector<double> values;
};

// noRows: no line starts with a time under a line of headings; what holds numbers is settings.
enum class Result { ok, noColumns, noData, tooManyColumns, noRows };

// No data logger writes a file nearly so large: a larger one is refused unread.
inline platform::FileSizeLimit fileLimit{256ull << 20};
// Nor nearly so many columns, the time column among them; a wider header is
// refused before its fields are kept.
constexpr size_t kMaxColumns = 4096;

// The start of a file whose times say none: 18 July 2002, midnight.
CPreciseDateTime DefaultStart();

struct FileStruct {
    Result result = Result::noColumns;
    char separator = ',';
    std::vector<std::string> header;  // the header's fields, unquoted, UTF-8
    // False when the first line held nothing but numbers: it is then the first row, and the
    // header names the columns by their places, "Time (s)", "Column 2 ()", "Column 3 ()"...
    bool headed = true;
    std::vector<ColumnStruct> columns;  // one per value column (header fields 1 to n)
    std::string time0, time1;           // field 0 of the first two rows, unquoted and trimmed
    size_t rowCount = 0;                // rows after the header, blank lines at the end not counted
    // How the rows' times read: the mode the time column's unit gives, and the rate their steps
    // give (0: the samples are numbered). A timed file's samples are numbered by their times, so
    // a row after a jump of whole steps leaves the samples between as gaps.
    WORD timeMode = 3;
    WORD rateCode = 0;
    // The times step irregularly (off the rate's steps, back, repeated, unreadable), so the
    // samples are numbered by row instead; the user is to be told.
    bool irregular = false;
    // Of those, numbered because a date or clock time does not read in its column's form.
    bool unreadTimes = false;
    CPreciseDateTime start = DefaultStart();
    size_t sampleCount = 0;  // one past the last sample number

    // A field as the user finds it in the file: its line (from 1) and its text, UTF-8, its first
    // kFieldTextMost bytes.
    struct FieldStruct {
        size_t line = 0;
        std::string text;
    };
    // Value fields that start like a number (a sign, a digit, a point) but do not read whole, or
    // lie past a double's range: left as gaps, and the user is told. Words and empty fields are
    // plain gaps.
    size_t unreadNumbers = 0;
    FieldStruct firstUnread;
    // Value columns that read no value, taken out of `header` and `columns` (a refused file has
    // them all): the heading and the first field under it (line 0: none). `ambiguous`: a column of
    // a tab-separated file whose "," may be a decimal mark or a thousands separator.
    struct LeftOutStruct {
        std::string heading;
        FieldStruct first;
        bool ambiguous = false;
    };
    std::vector<LeftOutStruct> leftOut;
    // The time heading names no unit in parentheses and its first field that is no number.
    bool timesNotNumbers = false;
    FieldStruct firstTime;
    // Where the headings were found, by line of the file from 1. Lines from `skippedFrom` to
    // `headingLine` - 1 stood above them and were skipped (0: none was); a "sep=" line is none
    // of them. `unitsLine` (0: none) gave the units of headings that name none.
    size_t headingLine = 1;
    size_t skippedFrom = 0;
    size_t unitsLine = 0;
    // Of a file refused for want of headings: the line its numbers start on (0: none were seen).
    size_t numbersLine = 0;
    // A row starts with a field that holds a digit, its time. Lines under the headings that do
    // not, above the first row and after the last (a summary: "Mean", "Max"...), are not read
    // as data: the first and the last of each lot, by line of the file (0: none).
    size_t underFrom = 0, underTo = 0;
    size_t summaryFrom = 0, summaryTo = 0;
    // Places in the rows past the headings' (from 1), which no column takes, with the first
    // field of each that is not empty.
    struct UnheadedStruct {
        size_t place = 0;
        FieldStruct first;
    };
    std::vector<UnheadedStruct> unheaded;
    // Columns of a file whose decimal mark is the comma, where "1.234" may be a decimal or
    // 1234 and no field of the column or the file tells which: read as decimals. The heading
    // and the first such field.
    struct UntoldStruct {
        std::string heading;
        FieldStruct first;
    };
    std::vector<UntoldStruct> untold;
};

constexpr size_t kFieldTextMost = 40;

// Bytes in: UTF-8 (a byte-order mark dropped), UTF-16 of either byte order by its byte-order
// mark, or, when not valid UTF-8, Windows-1252. Lines end in LF, CRLF or CR; quoted fields may
// hold the separator, doubled quotes and line breaks. A first line "sep=X" declares the
// separator X. The first line is the first row when each of its fields is a number (see
// `headed`); else the header is the line of names that the first rows follow, with the line
// right under it as their units when it holds units only, the first the time's. Lines above it
// are skipped. The rows are the lines from the first that starts with a digit to the last.
// `listSeparator` and `decimalSymbol` are the document's; the separator is the list separator
// when the first line holds it outside quotes, else the first of ",", ";" and tab that it holds,
// unless another of them alone splits the lines ahead into headings and rows.
// With ";" between fields a "," is a decimal mark too, as a decimal-comma desktop writes it.
// Empty headings at the header's end with no values under them make no column. A refused file
// (no value column, no number in any, no rows, more than kMaxColumns) comes back with no columns.
// With "," the decimal mark, a "." alone before three digits is decided as FileStruct::untold
// says; in a tab-separated file on a desktop of decimal points, a "," alone is decided by its
// column (see LeftOutStruct). `today` dates the times of modes 4 and 5. The bytes are read in
// one pass: memory follows the values, never the whole text.
FileStruct Parse(std::string_view bytes, std::string_view listSeparator,
                 std::string_view decimalSymbol, const CPreciseDateTime& today = DefaultStart());
// Where a file's bytes come from, in order: up to `size` of them into `to`, and how many; 0 at
// the end. It may throw; Parse lets it through.
using ReadBytes = std::function<size_t(char* to, size_t size)>;
// The same, read from `read` a window at a time; `size` (what the file is expected to hold)
// sizes the columns ahead.
FileStruct Parse(const ReadBytes& read, ULONGLONG size, std::string_view listSeparator,
                 std::string_view decimalSymbol, const CPreciseDateTime& today);

// One line's fields, unquoted, split at `separator` outside quotes.
std::vector<std::string> SplitLine(std::string_view line, char separator);

// A field read as a number: blanks trimmed, all of it a number with "." or `decimal` (0 for
// none) as the decimal point. A minus may be U+2212, a dash (U+2013, 0x96 of Windows-1252,
// U+2012) or a small or full-width hyphen-minus (U+FE63, U+FF0D); a "%" may follow ("40%" is
// 40), and digits may be grouped by three: by "," before a decimal point, by "." before a
// decimal comma, by "," alone where "," is not the decimal mark. Below a double's least (about
// 4.9e-324) it is 0. False for empty, text and non-finite fields, and past a double's range.
bool ParseNumber(std::string_view field, char decimal, double& value);

// Header field parts: the name is the text before the first "(" without surrounding blanks, the
// unit the rest without leading "(" and trailing ")". A field without "(" is all unit.
std::string ColumnName(std::string_view field);
std::string ColumnUnit(std::string_view field);

// 2 ms, 3 s, 4 mm:ss, 5 hh:mm:ss, 6 Date; anything else 3.
WORD TimeModeFromUnit(std::string_view unit);
// The unit a time heading names in parentheses when it is none of those five ("min", "\xC2\xB5s");
// empty for those and for a heading without one ("Time").
std::string UnreadTimeUnit(std::string_view heading);

// A time field of modes 4 to 6 (`today` gives the date in modes 4 and 5); the status is invalid
// when the text does not read as a date and time. A date reads day, month, year ("25/12/08
// 10:00:00", "25-12-2008 10:00:00") unless it starts with four digits: then year, month, day,
// with a blank or a "T" before the time ("2026-12-13T10:00:00").
CPreciseDateTime ParseTime(std::string_view text, WORD mode, const CPreciseDateTime& today);

// The largest sample number a timed file's jumps may reach: far more rows than the largest file
// holds, and a table of that many rows still scrolls.
constexpr double kMaxSampleNumber = double(1 << 26);

// The rate code of the step from t0 to t1: 0 for a zero step, else the first code (1 to 255)
// whose interval is the step within kStepTolerance relative; none when no code's is, and the
// samples are then numbered. Mode 2 steps are milliseconds.
constexpr double kStepTolerance = 1e-5;
std::optional<WORD> RateCodeFromStep(double t1, double t0, WORD mode);
// Whole seconds between two time texts as the step; none also when either text does not read.
std::optional<WORD> RateCodeFromTimes(std::string_view text0, std::string_view text1, WORD mode,
                                      const CPreciseDateTime& today);

}  // namespace csv

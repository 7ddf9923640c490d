#include "logger/csv_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

#include "models/graph_axis.h"

namespace {

using csv::ColumnStruct;
using csv::FileStruct;
using csv::Result;

FileStruct Read(std::string_view bytes, std::string_view list = ",", std::string_view dec = ".") {
    return csv::Parse(bytes, list, dec);
}

// The file read through reads of at most `piece` bytes, as a slow or network file system hands it.
FileStruct ReadInPieces(const std::string& text, size_t piece, std::string_view list = ",",
                        std::string_view dec = ".") {
    size_t at = 0;
    const csv::ReadBytes read = [&](char* to, size_t size) {
        const size_t n = std::min({size, text.size() - at, piece});
        std::memcpy(to, text.data() + at, n);
        at += n;
        return n;
    };
    return csv::Parse(read, text.size(), list, dec, csv::DefaultStart());
}

void ExpectColumn(const ColumnStruct& c, std::vector<double> samples, std::vector<double> values) {
    EXPECT_EQ(c.samples, samples);
    ASSERT_EQ(c.values.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_DOUBLE_EQ(c.values[i], values[i]) << i;
}

TEST(CsvImport, SpreadsheetExportsReadToTheSameColumns) {
    // Windows-1252 "°" (0xB0), CRLF, the program's list separator.
    const FileStruct ansi = Read(
        "Time (s),Temperature (\xB0"
        "C),Light (%)\r\n0,21.5,40\r\n0.1,21.75,41\r\n0.2,22,42\r\n");
    // A German-locale export: UTF-8 with BOM, ";" and decimal commas, read in that locale.
    const FileStruct german = Read(
        "\xEF\xBB\xBFTime (s);Temperature (\xC2\xB0"
        "C);Light (%)\r\n0;21,5;40\r\n"
        "0,1;21,75;41\r\n0,2;22;42\r\n",
        ";", ",");
    // The same file opened in a "." locale whose list separator is ",": the separator is found.
    const FileStruct germanInComma = Read(
        "\xEF\xBB\xBFTime (s);Temperature (\xC2\xB0"
        "C);Light (%)\r\n0;21,5;40\r\n"
        "0,1;21,75;41\r\n0,2;22;42\r\n",
        ",", ",");
    for (const FileStruct* f : {&ansi, &german, &germanInComma}) {
        ASSERT_EQ(f->result, Result::ok);
        ASSERT_EQ(f->columns.size(), 2u);
        EXPECT_EQ(csv::ColumnName(f->header[1]), "Temperature");
        EXPECT_EQ(csv::ColumnUnit(f->header[1]),
                  "\xC2\xB0"
                  "C");
        EXPECT_EQ(csv::ColumnUnit(f->header[2]), "%");
        EXPECT_EQ(f->rowCount, 3u);
        ExpectColumn(f->columns[0], {0, 1, 2}, {21.5, 21.75, 22});
        ExpectColumn(f->columns[1], {0, 1, 2}, {40, 41, 42});
        for (const auto& field : f->header)
            EXPECT_EQ(field.find('\r'), std::string::npos);
    }
    double t0 = 0, t1 = 0;
    ASSERT_TRUE(csv::ParseNumber(german.time1, ',', t1));
    ASSERT_TRUE(csv::ParseNumber(german.time0, ',', t0));
    EXPECT_EQ(csv::RateCodeFromStep(t1, t0, 3), WORD(49));
}

TEST(CsvImport, QuotedFieldsHoldSeparatorsQuotesAndLineBreaks) {
    const FileStruct f = Read(
        "Time (s),\"Force, left (N)\",\"Note \"\"A\"\" (V)\",\"Two\r\nlines (m)\"\n"
        "0,\"1,5\",\"2\",3\n1,4,5,6\n",
        ",", ",");
    ASSERT_EQ(f.result, Result::ok);
    ASSERT_EQ(f.columns.size(), 3u);
    EXPECT_EQ(csv::ColumnName(f.header[1]), "Force, left");
    EXPECT_EQ(csv::ColumnUnit(f.header[1]), "N");
    EXPECT_EQ(csv::ColumnName(f.header[2]), "Note \"A\"");
    EXPECT_EQ(csv::ColumnUnit(f.header[2]), "V");
    EXPECT_EQ(csv::ColumnName(f.header[3]), "Two\nlines");
    // "," is the separator, so it is no decimal point: the quoted "1,5" is text.
    ExpectColumn(f.columns[0], {1}, {4});
    ExpectColumn(f.columns[1], {0, 1}, {2, 5});

    // Text after a closing quote joins the field, and starts none of its own.
    const FileStruct joined = Read("Time (s),\"Temp\"(C),B (V)\n0,\"1\"2,3\n1,4,\"5\"\n");
    ASSERT_EQ(joined.result, Result::ok);
    EXPECT_EQ(joined.header, (std::vector<std::string>{"Time (s)", "Temp(C)", "B (V)"}));
    ASSERT_EQ(joined.columns.size(), 2u);
    ExpectColumn(joined.columns[0], {0, 1}, {12, 4});
    ExpectColumn(joined.columns[1], {0, 1}, {3, 5});
    EXPECT_EQ(csv::SplitLine("\"a\"b,c", ','), (std::vector<std::string>{"ab", "c"}));
}

TEST(CsvImport, GapsStayGapsAndTrailingBlankLinesAreNoRows) {
    const FileStruct f =
        Read("Time (s),A (V),B (V)\n0,1,2\n1,,3\n2,#N/A,4\n\n4,5\n5, 6 ,7\n\n  \n");
    ASSERT_EQ(f.result, Result::ok);
    EXPECT_EQ(f.rowCount, 6u);
    ExpectColumn(f.columns[0], {0, 4, 5}, {1, 5, 6});
    ExpectColumn(f.columns[1], {0, 1, 2, 5}, {2, 3, 4, 7});
}

TEST(CsvImport, RefusedFilesYieldNoColumns) {
    EXPECT_EQ(Read("Time\n0\n1\n").result, Result::noColumns);
    EXPECT_EQ(Read("").result, Result::noColumns);
    const FileStruct headerOnly = Read("Time (s),A (V)\r\n\r\n");
    EXPECT_EQ(headerOnly.result, Result::noData);
    EXPECT_TRUE(headerOnly.columns.empty());
    const FileStruct one = Read("Time (s),A (V)\n0,1\n");
    ASSERT_EQ(one.result, Result::ok);
    EXPECT_EQ(one.rowCount, 1u);
    // A line of more fields than a header may have is taken as the headings, wherever it is.
    const std::string wide = "Time (s)" + std::string(csv::kMaxColumns, ',') + "\n0,1\n";
    std::string junk;
    for (int i = 0; i < 100; ++i)
        junk += "Note\n";
    for (const std::string& text : {wide, "Run 4\n" + wide, junk + wide}) {
        for (size_t piece : {size_t(3), text.size()}) {
            const FileStruct f = ReadInPieces(text, piece);
            EXPECT_EQ(f.result, Result::tooManyColumns) << text.size() << " in " << piece;
        }
    }
}

// A first line of numbers only is the first row, and the columns are named by their places; a
// first line with any text in it is the header, as always.
TEST(CsvImport, AFirstLineOfNumbersIsTheFirstRow) {
    const FileStruct bare = Read("1000,512,3\n1100,531,4\n1200,540,\n");
    ASSERT_EQ(bare.result, Result::ok);
    EXPECT_FALSE(bare.headed);
    EXPECT_EQ(bare.header, (std::vector<std::string>{"Time (s)", "Column 2 ()", "Column 3 ()"}));
    EXPECT_EQ(csv::ColumnName(bare.header[1]), "Column 2");
    EXPECT_EQ(csv::ColumnUnit(bare.header[1]), "");
    EXPECT_EQ(bare.rowCount, 3u);
    EXPECT_EQ(bare.time0, "1000");
    EXPECT_EQ(bare.time1, "1100");
    EXPECT_TRUE(bare.irregular);  // 100 s is no logger's rate
    ExpectColumn(bare.columns[0], {0, 1, 2}, {512, 531, 540});
    ExpectColumn(bare.columns[1], {0, 1}, {3, 4});

    const FileStruct timed = Read("0;1,5\r\n0,1;2,5\r\n0,2;3\r\n", ";", ",");
    ASSERT_EQ(timed.result, Result::ok);
    EXPECT_FALSE(timed.headed);
    EXPECT_EQ(timed.rateCode, 49);  // a sample every tenth of a second
    ExpectColumn(timed.columns[0], {0, 1, 2}, {1.5, 2.5, 3});

    for (const char* text : {"0,A\n1,2\n", "Time,1\n1,2\n", "0,\n1,2\n", "0,1 V\n1,2\n"}) {
        const FileStruct f = Read(text);
        EXPECT_TRUE(f.headed) << text;
        EXPECT_EQ(f.rowCount, 1u) << text;
    }
    EXPECT_EQ(Read("5\n6\n").result, Result::noColumns);
}

// UTF-16 with its byte-order mark reads as the same text in UTF-8 does, in either byte order:
// characters of two units, a unit split between reads, a stray half of a pair.
TEST(CsvImport, Utf16ReadsAsUtf8) {
    const std::u16string text =
        u"Time (s)\tTemperature (\u00B0C)\tNote (\U0001F600)\r\n0\t20.5\t1\r\n1\t\"21\"\t2\r\n"
        u"2\t22\t\xD800\r\n";
    const std::string utf8 =
        "Time (s)\tTemperature (\xC2\xB0"
        "C)\tNote (\xF0\x9F\x98\x80)\r\n0\t20.5\t1\r\n1\t\"21\"\t2\r\n2\t22\t\xEF\xBF\xBD\r\n";
    const FileStruct expected = Read(utf8);
    ASSERT_EQ(expected.result, Result::ok);
    for (bool little : {true, false}) {
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        for (char16_t unit : text) {
            const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
            bytes += little ? low : high;
            bytes += little ? high : low;
        }
        for (size_t piece : {size_t(1), size_t(3), bytes.size()}) {
            SCOPED_TRACE(testing::Message() << (little ? "little" : "big") << " " << piece);
            for (const FileStruct& f : {Read(bytes), ReadInPieces(bytes, piece)}) {
                ASSERT_EQ(f.result, Result::ok);
                EXPECT_EQ(f.header, expected.header);
                EXPECT_EQ(f.rateCode, 41);
                ASSERT_EQ(f.columns.size(), 2u);
                ExpectColumn(f.columns[0], {0, 1, 2}, {20.5, 21, 22});
                ExpectColumn(f.columns[1], {0, 1}, {1, 2});
            }
        }
    }
    // An odd byte at the end reads as a character that does not read: its row stays.
    std::string oddBytes = "\xFF\xFE";
    for (char c : std::string("T,A\n0,1\n1,2"))
        oddBytes += {c, '\0'};
    oddBytes += '!';
    const FileStruct odd = Read(oddBytes);
    ASSERT_EQ(odd.result, Result::ok);
    ExpectColumn(odd.columns[0], {0}, {1});
    EXPECT_EQ(odd.rowCount, 2u);
}

TEST(CsvImport, LineEndsOfEveryKind) {
    for (std::string_view text :
         {"T (s),A (V)\r1,2\r3,4\r", "T (s),A (V)\n1,2\n3,4", "T (s),A (V)\r\n1,2\r\n3,4\r\n"}) {
        const FileStruct f = Read(text);
        ASSERT_EQ(f.result, Result::ok) << text;
        ExpectColumn(f.columns[0], {0, 1}, {2, 4});
        EXPECT_EQ(f.time1, "3");
    }
}

TEST(CsvImport, NumbersParseWholeOrNotAtAll) {
    struct Case {
        const char* text;
        char decimal;
        bool ok;
        double value;
    } cases[] = {
        {" 21.5 ", 0, true, 21.5},
        {"21,5", ',', true, 21.5},
        {"21,5", 0, false, 0},
        {"1e3", 0, true, 1000},
        {"-0.25", 0, true, -0.25},
        {"+2", 0, true, 2},
        {"12abc", 0, false, 0},
        {"", 0, false, 0},
        {"#N/A", 0, false, 0},
        {"nan", 0, false, 0},
        {"inf", 0, false, 0},
        {"1.5.2", 0, false, 0},
        // U+2212 as a minus, before the number and in its exponent.
        {"\xE2\x88\x92"
         "4.5",
         0, true, -4.5},
        {" \xE2\x88\x92"
         "21,5 ",
         ',', true, -21.5},
        {"1.5e\xE2\x88\x92"
         "3",
         0, true, 0.0015},
        {"\xE2\x88\x92", 0, false, 0},
        {"4\xE2\x88\x92"
         "5",
         0, false, 0},
        // A percentage is its number.
        {"40%", 0, true, 40},
        {"41.5 %", 0, true, 41.5},
        {"%", 0, false, 0},
        {"40%%", 0, false, 0},
        // Digits grouped by three, the other mark the decimal one.
        {"99,800.0", 0, true, 99800},
        {"99,800.0", '.', true, 99800},
        {"-1,234,567", 0, true, -1234567},
        {"99.800,0", ',', true, 99800},
        {"1.234.567", ',', true, 1234567},
        {"99,800.0", ',', true, 99800},
        {"1,234", 0, true, 1234},
        {"1,234", ',', true, 1.234},
        {"1,23", 0, false, 0},
        {"1,2345", 0, false, 0},
        {"1234,567.5", 0, false, 0},
        {"1,234.5,6", 0, false, 0},
        {",234", 0, false, 0},
        {"1,,234", 0, false, 0},
        // Past a double's range: none; below its least: 0.
        {"1e400", 0, false, 0},
        {"-1e400", 0, false, 0},
        {"1e-400", 0, true, 0},
        // The dashes word processors put for "-", and the small and full-width hyphen-minus.
        {"\xE2\x80\x93"
         "3",
         0, true, -3},
        {"\x96"
         "3.5",
         0, true, -3.5},
        {"\xE2\x80\x92"
         "4",
         ',', true, -4},
        {"\xEF\xB9\xA3"
         "6",
         0, true, -6},
        {"\xEF\xBC\x8D"
         "7%",
         0, true, -7},
        {"2e\xE2\x80\x93"
         "3",
         0, true, 0.002},
        {"\xE2\x80\x93", 0, false, 0},
        // 0x96 inside a UTF-8 character ("\xC3\x96" is a capital O with two dots) is no dash.
        {"\xC3\x96"
         "5",
         0, false, 0},
    };
    for (const Case& c : cases) {
        double v = 0;
        EXPECT_EQ(csv::ParseNumber(c.text, c.decimal, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    // The least doubles are the values written; only below them is a number 0.
    for (const auto& [text, value] :
         {std::pair{"5e-324", 5e-324}, std::pair{"-4e-320", -4e-320}, std::pair{"2e-324", 0.0}}) {
        double v = 1;
        ASSERT_TRUE(csv::ParseNumber(text, 0, v)) << text;
        EXPECT_EQ(v, value) << text;
    }
}

// A minus written as U+2212, or as a dash word processors put for "-" (U+2013, U+2012, 0x96 in
// Windows-1252) or as a small or full-width hyphen-minus, reads in the values, the time column
// and a first line without headings, in UTF-8, UTF-16 and Windows-1252, however the reads split
// its bytes.
TEST(CsvImport, MinusesAndDashesReadInPieces) {
    // "-" stands for the minus of each file.
    const std::u16string texts[] = {
        u"Time (s),T (\u00B0C)\r\n-2,5.0\r\n-1,0.5\r\n0,-1.5\r\n1,-4.5\r\n",
        u"-2,-5\n-1,-4.5\n0,1\n1,-1e-1\n",
    };
    const auto utf8 = [](char16_t unit) {
        std::string out;
        if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (unit < 0x800) {
            out += static_cast<char>(0xC0 | unit >> 6);
            out += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | unit >> 12);
            out += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        }
        return out;
    };
    for (const std::u16string& text : texts) {
        const bool headed = &text == &texts[0];
        std::vector<std::string> files;
        for (char16_t minus : {u'\u2212', u'\u2013', u'\u2012', u'\uFE63', u'\uFF0D'}) {
            std::u16string written = text;
            std::replace(written.begin(), written.end(), u'-', minus);
            std::string bytes;
            for (char16_t unit : written)
                bytes += utf8(unit);
            files.push_back(bytes);
            for (bool little : {true, false}) {
                bytes = little ? "\xFF\xFE" : "\xFE\xFF";
                for (char16_t unit : written) {
                    const char low = static_cast<char>(unit & 0xFF),
                               high = static_cast<char>(unit >> 8);
                    bytes += little ? low : high;
                    bytes += little ? high : low;
                }
                files.push_back(bytes);
            }
        }
        std::string ansi;
        for (char16_t unit : text)
            ansi += unit == u'-' ? '\x96' : static_cast<char>(unit);  // and 0xB0 for the degree
        files.push_back(ansi);
        for (const std::string& bytes : files) {
            for (size_t piece : {size_t(1), size_t(2), size_t(4), size_t(5), bytes.size()}) {
                SCOPED_TRACE(testing::Message() << bytes.size() << " bytes in " << piece);
                const FileStruct f = ReadInPieces(bytes, piece);
                ASSERT_EQ(f.result, Result::ok);
                EXPECT_EQ(f.headed, headed);
                EXPECT_EQ(f.rateCode, 41);  // the times read, -2 s to 1 s
                EXPECT_FALSE(f.irregular);
                EXPECT_EQ(f.unreadNumbers, 0u);
                ExpectColumn(f.columns[0], {0, 1, 2, 3},
                             headed ? std::vector<double>{5, 0.5, -1.5, -4.5}
                                    : std::vector<double>{-5, -4.5, 1, -0.1});
                if (headed) {
                    EXPECT_EQ(f.header[1],
                              "T (\xC2\xB0"
                              "C)");
                }
            }
        }
    }
}

// A field that starts like a number (a sign, a digit, a point) and does not read whole, or lies
// past a double's range, is counted and the first named by its line; words, empty fields and a
// sign or point alone are plain gaps. Lines count the file's, a quoted line break among them.
TEST(CsvImport, FieldsThatLookLikeNumbersAndDoNotReadAreCounted) {
    struct Case {
        std::string text;
        size_t count;
        size_t line;
        const char* first;
        std::vector<double> values;  // of the first column
    } cases[] = {
        {"Time (s),A (V)\n0,1\n1,#N/A\n2,\n3,NaN\n4,-\n5,.\n6,inf\n7,x1\n", 0, 0, "", {1}},
        {"Time (s),A (V)\n0,1\n1,2 V\n2,1e400\n3,-1e400\n", 3, 3, "2 V", {1}},
        {"Time (s),A (V)\n0,1e-400\n1,+.5\n2,5.\n", 0, 0, "", {0, 0.5, 5}},
        {"Time (s),\"A\r\n(V)\"\n0,\"note\nmore\"\n1,1\n\n2,1.2.3\n", 1, 7, "1.2.3", {1}},
        // The quick reading of plain rows stops at a field it does not take.
        {"Time (s),A (V),B (V)\n0,1,1\n1,2,2\n2,3,3\n3,4,0x1F\n4,5,5\n",
         1,
         5,
         "0x1F",
         {1, 2, 3, 4, 5}},
        // Without headings the first line is line 1.
        {"0,1\n1,2.5.1\n2,3\n", 1, 2, "2.5.1", {1, 3}},
        // Lines above the headings, and a line of units under them, count as the file's lines.
        {"Meter,HM-2\n\"Serial\nnumber\",7\n\nTime,A\ns,V\n0,1\n1,2.5.1\n", 1, 8, "2.5.1", {1}},
        {"sep=,\n0,1\n1,2.5.1\n", 1, 3, "2.5.1", {1}},
        {"Time (s),A (V)\n0,1\n1," + std::string(100, '7') + "\n",
         1,
         3,
         "7777777777777777777777777777777777777777...",
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (size_t piece : {size_t(1), size_t(3), c.text.size()}) {
            const FileStruct f = ReadInPieces(c.text, piece);
            ASSERT_EQ(f.result, Result::ok);
            EXPECT_EQ(f.unreadNumbers, c.count);
            EXPECT_EQ(f.firstUnread.line, c.line);
            EXPECT_EQ(f.firstUnread.text, c.first);
            ExpectColumn(f.columns[0], f.columns[0].samples, c.values);
        }
    }
}

// In a tab-separated file from a point desktop a column's other fields tell whether its "," alone
// is a decimal comma or groups thousands; a column they do not tell is left out and named, and
// a file of such columns only is refused. Other separators read "," as before.
TEST(CsvImport, TabColumnsDecideTheirComma) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::vector<double>> columns;  // values of the columns read
        std::vector<std::string> leftOut;          // headings of the ambiguous columns
        const char* list = ",";
        const char* decimal = ".";
    } cases[] = {
        {"decimal commas",
         "T\tA\tB\n0\t1,5\t1,234\n1\t2,25\t1,5\n",
         {{1.5, 2.25}, {1.234, 1.5}},
         {}},
        {"points elsewhere group", "T\tA\n0\t1,234\n1\t2.5\n", {{1234, 2.5}}, {}},
        {"a point and a decimal comma",
         "T\tA\tB\n0\t1,234\t1\n1\t2.5\t2\n2\t1,5\t3\n",
         {{1, 2, 3}},
         {"A"}},
        {"grouped twice", "T\tA\n0\t1,234,567\n1\t1,234\n", {{1234567, 1234}}, {}},
        {"a decimal comma after a point", "T\tA\n0\t1.234,5\n1\t1,234\n", {{1234.5, 1.234}}, {}},
        {"a point late", "T\tA\n0\t1,234\n1\t7\n2\t0.5\n", {{1234, 7, 0.5}}, {}},
        {"ambiguous", "T\tA\tB\n0\t1,234\t1\n1\t5\t2\n", {{1, 2}}, {"A"}},
        {"both marks both ways",
         "T\tA\tB\n0\t1,5\t1\n1\t1,234.5\t2\n2\t1.234,5\t3\n",
         {{1, 2, 3}},
         {"A"}},
        {"words tell nothing", "T\tA\n0\t1,5\n1\tN.A.\n2\t1.234,5x\n", {{1.5}}, {}},
        {"on a comma desktop", "T\tA\n0\t1,234\n1\t2,5\n", {{1.234, 2.5}}, {}, ",", ","},
        {"semicolons", "T;A\n0;1,234\n1;2,5\n", {{1.234, 2.5}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileStruct f = Read(c.text, c.list, c.decimal);
        std::vector<std::string> leftOut;
        for (const FileStruct::LeftOutStruct& column : f.leftOut) {
            EXPECT_TRUE(column.ambiguous);
            leftOut.push_back(column.heading);
        }
        EXPECT_EQ(leftOut, c.leftOut);
        ASSERT_EQ(f.columns.size(), c.columns.size());
        for (size_t k = 0; k < c.columns.size(); ++k)
            ExpectColumn(f.columns[k], f.columns[k].samples, c.columns[k]);
        EXPECT_EQ(f.header.size(), c.columns.size() + 1);
    }
    const FileStruct refused = Read("T\tA\n0\t1,234\n1\t2,500\n");
    EXPECT_EQ(refused.result, Result::noData);
    ASSERT_EQ(refused.leftOut.size(), 1u);
    EXPECT_EQ(refused.leftOut[0].first.line, 2u);
    EXPECT_EQ(refused.leftOut[0].first.text, "1,234");
}

// Where "," is the decimal mark, "1.234" may be a decimal or 1234: its column decides, then the
// rest of the file ("1.234,5", "1.234.567" or a decimal comma say the point groups thousands;
// "21.5" or "0.123" that it is a decimal point); where nothing tells, it stays a decimal and the
// column is named. Read whole and in pieces.
TEST(CsvImport, APointThatMayGroupThousandsIsDecidedByItsColumnThenTheFile) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::vector<double>> columns;
        std::vector<std::string> untold;  // headings of the columns nothing decided
        const char* list = ";";
        const char* decimal = ",";
    } cases[] = {
        {"grouping in the column",
         "Time (s);P (Pa)\n0;1.234\n1;2.345\n2;1.234,5\n3;1.234.567\n4;999,5\n",
         {{1234, 2345, 1234.5, 1234567, 999.5}},
         {}},
        {"a decimal comma beside",
         "Zeit (s);Masse (g);Temp (C)\n0;1.234;20,5\n1;2.345;20,6\n2;3.609;20,7\n",
         {{1234, 2345, 3609}, {20.5, 20.6, 20.7}},
         {}},
        {"decimal commas in the times", "T;A\n0,5;1.234\n1,0;2.345\n", {{1234, 2345}}, {}},
        {"decimal points in the column", "T;A\n0;1.234\n1;0.5\n", {{1.234, 0.5}}, {}},
        {"decimal points beside",
         "T;A;B\n0;1.234;21.5\n1;2.345;0.123\n",
         {{1.234, 2.345}, {21.5, 0.123}},
         {}},
        {"nothing tells", "T;A;B\n0;21.345;7\n1;21.350;8\n", {{21.345, 21.35}, {7, 8}}, {"A"}},
        {"the file tells both ways", "T;A;B;C\n0;1.234;1,5;2.5\n", {{1.234}, {1.5}, {2.5}}, {"A"}},
        {"the column tells both ways", "T;A\n0;1.234\n1;2.5\n2;3,5\n", {{1.234, 2.5, 3.5}}, {"A"}},
        {"a tab file on a comma desktop", "T\tA\n0\t1.234\n1\t2,5\n", {{1234, 2.5}}, {}, ",", ","},
        // As they always read.
        {"points of one digit", "Time (s);Force (N)\n0.0;1.5\n0.1;2.5\n", {{1.5, 2.5}}, {}},
        {"commas", "T;A\n0;1,234\n1;2,5\n", {{1.234, 2.5}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t piece : {size_t(1), size_t(3), c.text.size()}) {
            const FileStruct f = ReadInPieces(c.text, piece, c.list, c.decimal);
            ASSERT_EQ(f.result, Result::ok);
            ASSERT_EQ(f.columns.size(), c.columns.size());
            for (size_t k = 0; k < c.columns.size(); ++k)
                ExpectColumn(f.columns[k], f.columns[k].samples, c.columns[k]);
            std::vector<std::string> untold;
            for (const FileStruct::UntoldStruct& column : f.untold)
                untold.push_back(column.heading);
            EXPECT_EQ(untold, c.untold);
        }
    }
    const FileStruct told = Read("T;A\n0;7\n1;21.345\n2;21.350\n", ";", ",");
    ASSERT_EQ(told.untold.size(), 1u);
    EXPECT_EQ(told.untold[0].first.line, 3u);
    EXPECT_EQ(told.untold[0].first.text, "21.345");
}

// Text of billions of bytes in a few megabytes of memory: every 2 MB of the address space is one
// of a few pieces of memory, each filled once.
class AliasedText {
public:
    static constexpr size_t kPiece = 2u << 20;

    // `pieces`: the distinct pieces' texts, each padded to kPiece with `fill`; `order`: which piece
    // each 2 MB of the text is. The text is `size` bytes long.
    AliasedText(const std::vector<std::pair<std::string, char>>& pieces,
                const std::vector<std::pair<size_t, size_t>>& order, size_t size)
        : m_size(size) {
        const int fd = memfd_create("csv-text", 0);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(pieces.size() * kPiece)) != 0) return;
        for (size_t i = 0; i < pieces.size(); ++i) {
            std::string piece = pieces[i].first;
            piece.resize(kPiece, pieces[i].second);
            if (pwrite(fd, piece.data(), kPiece, static_cast<off_t>(i * kPiece)) != off_t(kPiece))
                return;
        }
        size_t count = 0;
        for (const auto& [piece, times] : order)
            count += times;
        m_length = count * kPiece;
        void* base =
            mmap(nullptr, m_length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED) return;
        m_base = static_cast<char*>(base);
        size_t at = 0;
        for (const auto& [piece, times] : order)
            for (size_t k = 0; k < times; ++k, at += kPiece)
                if (mmap(m_base + at, kPiece, PROT_READ, MAP_SHARED | MAP_FIXED, fd,
                         static_cast<off_t>(piece * kPiece)) == MAP_FAILED)
                    m_ok = false;
        close(fd);
        m_ok = m_ok && at >= size;
    }
    ~AliasedText() {
        if (m_base) munmap(m_base, m_length);
    }
    bool Ok() const { return m_base && m_ok; }
    std::string_view Text() const { return {m_base, m_size}; }

private:
    size_t m_size;
    size_t m_length = 0;
    char* m_base = nullptr;
    bool m_ok = true;
};

// A field of 2^32 + 3 digits is no number of 3 digits: the quick reading of plain rows counts
// digits in a type as wide as the text. It meets the field whole after a row longer than 8 GB
// has widened the window, as a fuzzer or a benchmark may hand the parser a text in memory.
TEST(CsvImport, DigitsPastFourBillionDoNotWrap) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A scan of 13 GB through checked loads would take minutes and proves only a count's width.
    GTEST_SKIP() << "too slow under the sanitizers";
#endif
    constexpr size_t kPiece = AliasedText::kPiece;
    const std::string head = "Time (s),A (V)\n0,";
    const std::string turn = "\n1,1\n2,";  // row 1 ends, row 2, row 3's time
    // Row 1's field: past 8 GB of "x". Row 3's: the rest of its piece, 2047 pieces and 10 more.
    constexpr size_t kDigitPieces = (size_t(1) << 32) / kPiece - 1;
    const size_t lastDigits =
        (size_t(1) << 32) + 3 - (kPiece - turn.size()) - kDigitPieces * kPiece;
    const AliasedText text({{head, 'x'},
                            {"", 'x'},
                            {turn, '7'},
                            {"", '7'},
                            {std::string(lastDigits, '7') + "\n", ' '}},
                           {{0, 1}, {1, 4096}, {2, 1}, {3, kDigitPieces}, {4, 1}},
                           (kPiece * (2 + 4096 + kDigitPieces)) + lastDigits + 1);
    if (!text.Ok()) GTEST_SKIP() << "no room for 13 GB of address space";
    const FileStruct f = Read(text.Text());
    ASSERT_EQ(f.result, Result::ok);
    EXPECT_EQ(f.rowCount, 3u);
    ExpectColumn(f.columns[0], {1}, {1});
    EXPECT_EQ(f.unreadNumbers, 1u);
    EXPECT_EQ(f.firstUnread.line, 4u);
}

TEST(CsvImport, PlainDecimalsReadExactlyAsTheGeneralRoutine) {
    for (const char* text : {"0.1", "123.456", "-4.013", "0.000000000000001", "999999999999999",
                             "9999999999999999", "1.7976931348623157", "5.", ".5"}) {
        double v = 0;
        ASSERT_TRUE(csv::ParseNumber(text, 0, v)) << text;
        EXPECT_EQ(v, std::strtod(text, nullptr)) << text;
    }
}

// Plain rows are read in one pass; every other row goes the general way. Both must give what
// the field-by-field reading gives.
TEST(CsvImport, EveryRowReadsAsItsFieldsDo) {
    const std::vector<std::string> rows = {
        "0,1,2",
        "1,3,4",
        "2, 5 ,-6.5",
        "3,,7",
        "4,#N/A,8",
        "5,+6,1e3",
        "6,\"8\",9",
        "7,-,.",
        "8,1.2.3,2",
        "9,21;5,3",
        "10,12345678901234567,1",
        "11,1,2,3,4",
        "12,  ,  ",
        "13,7\r14,8",
        "15,0.5 x,1",
        "16,9,10",
    };
    std::string text = "Time (s),A (V),B (V)\n";
    for (const std::string& r : rows)
        text += r + "\n";
    const FileStruct file = Read(text);
    ASSERT_EQ(file.result, Result::ok);
    std::vector<ColumnStruct> expect(2);
    double row = 0;
    for (const std::string& r : rows) {
        for (const std::string& line :
             {r.substr(0, r.find('\r')),
              r.find('\r') == std::string::npos ? std::string() : r.substr(r.find('\r') + 1)}) {
            if (line.empty()) continue;
            const std::vector<std::string> fields = csv::SplitLine(line, ',');
            for (size_t c = 0; c < 2 && c + 1 < fields.size(); ++c) {
                double v = 0;
                if (csv::ParseNumber(fields[c + 1], 0, v)) {
                    expect[c].samples.push_back(row);
                    expect[c].values.push_back(v);
                }
            }
            ++row;
        }
    }
    EXPECT_EQ(file.rowCount, static_cast<size_t>(row));
    for (size_t c = 0; c < 2; ++c) {
        EXPECT_EQ(file.columns[c].samples, expect[c].samples) << c;
        EXPECT_EQ(file.columns[c].values, expect[c].values) << c;
    }
}

TEST(CsvImport, ColumnNamesAndUnits) {
    struct Case {
        const char* field;
        const char* name;
        const char* unit;
    } cases[] = {
        {"Time (s)", "Time", "s"},
        {"(((kPa)))", "", "kPa"},
        {"Time", "", "Time"},
        {"Pressure (kPa)", "Pressure", "kPa"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(csv::ColumnName(c.field), c.name) << c.field;
        EXPECT_EQ(csv::ColumnUnit(c.field), c.unit) << c.field;
    }
    EXPECT_EQ(csv::TimeModeFromUnit("ms"), 2);
    EXPECT_EQ(csv::TimeModeFromUnit("s"), 3);
    EXPECT_EQ(csv::TimeModeFromUnit("mm:ss"), 4);
    EXPECT_EQ(csv::TimeModeFromUnit("hh:mm:ss"), 5);
    EXPECT_EQ(csv::TimeModeFromUnit("Date"), 6);
    EXPECT_EQ(csv::TimeModeFromUnit("date"), 3);
    EXPECT_EQ(csv::TimeModeFromUnit("Time"), 3);
}

TEST(CsvImport, ParseTime) {
    const CPreciseDateTime today(2026, 3, 9, 15, 4, 5);
    struct Case {
        const char* text;
        WORD mode;
        CPreciseDateTime expect;  // invalid when the text must not read
    } cases[] = {
        {"25/12/08 10:00:00", 6, CPreciseDateTime(2008, 12, 25, 10, 0, 0)},
        {"25-12-2008 10:00:00:500", 6, CPreciseDateTime(2008, 12, 25, 10, 0, 0, 500)},
        {"25/12/0810:00:01", 6, CPreciseDateTime(2008, 12, 25, 10, 0, 1)},
        {"03:07", 4, CPreciseDateTime(2026, 3, 9, 0, 3, 7)},
        {"10:20:30", 5, CPreciseDateTime(2026, 3, 9, 10, 20, 30)},
        {"25/12/08", 6, CPreciseDateTime(0, CPreciseDateTime::invalid)},
        {"3:7", 4, CPreciseDateTime(0, CPreciseDateTime::invalid)},
        {"31/02/08 10:00:00", 6, CPreciseDateTime(0, CPreciseDateTime::invalid)},
        {"ab:cd:ef", 5, CPreciseDateTime(0, CPreciseDateTime::invalid)},
        {"10:00:00", 3, CPreciseDateTime(0, CPreciseDateTime::invalid)},
        // Four digits first: the year, as ISO 8601 writes it, with a blank or a "T".
        {"2026-12-13 10:00:00", 6, CPreciseDateTime(2026, 12, 13, 10, 0, 0)},
        {"2026-12-13T10:00:01", 6, CPreciseDateTime(2026, 12, 13, 10, 0, 1)},
        {"2026/01/02 03:04", 6, CPreciseDateTime(2026, 1, 2, 3, 4, 0)},
        {"2026-02-30 10:00:00", 6, CPreciseDateTime(0, CPreciseDateTime::invalid)},
        {"2026-13-01T10:00:00", 6, CPreciseDateTime(0, CPreciseDateTime::invalid)},
        {"2026-12-13", 6, CPreciseDateTime(0, CPreciseDateTime::invalid)},
        {"13.12.2026 10:00:00", 6, CPreciseDateTime(0, CPreciseDateTime::invalid)},
    };
    for (const Case& c : cases) {
        const CPreciseDateTime got = csv::ParseTime(c.text, c.mode, today);
        if (c.expect.GetStatus() == CPreciseDateTime::valid) {
            EXPECT_EQ(got, c.expect) << c.text;
        } else {
            EXPECT_NE(got.GetStatus(), CPreciseDateTime::valid) << c.text;
        }
    }
}

// Dates that do not read are told apart from times that step at no rate: the user is told which.
TEST(CsvImport, TimesThatDoNotReadAreTheReasonGiven) {
    struct Case {
        const char* text;
        bool irregular, unread;
    } cases[] = {
        {"Time (Date),T (C)\n13.12.2026 10:00:00,1\n13.12.2026 10:00:01,2\n", true, true},
        {"Time (Date),T (C)\n2026-12-13 10:00:00,1\n2026-12-13 10:00:01,2\n", false, false},
        {"Time (Date),T (C)\n25/12/08 10:00:00,1\n25/12/08 10:00:00,2\n", true, false},
        {"Time (hh:mm:ss),T (C)\n10:00:00,1\n10:00:01,2\n10h00,3\n", true, true},
        {"Time (s),T (C)\n0,1\nstart,2\n2,3\n", true, false},
        {"Time (Date),T (C)\n13.12.2026 10:00:00,1\n", false, false},
    };
    for (const Case& c : cases) {
        const FileStruct f = Read(c.text);
        ASSERT_EQ(f.result, Result::ok) << c.text;
        EXPECT_EQ(f.irregular, c.irregular) << c.text;
        EXPECT_EQ(f.unreadTimes, c.unread) << c.text;
    }
}

TEST(CsvImport, RateCodes) {
    constexpr std::optional<WORD> kNone;  // no rate's interval: the samples are numbered
    struct Step {
        double t1, t0;
        WORD mode;
        std::optional<WORD> code;
    } steps[] = {
        {0.1, 0, 3, 49},        // 0.1 s: 49 is the first code of that interval (128 the basic's)
        {1, 0, 3, 41},          // 1 s: 41 before 64
        {0.4, 0.3, 3, 49},      // 0.1 s less a rounding in the last digit
        {0.1000001, 0, 3, 49},  // a time written to 7 digits: 1e-6 off, within the tolerance
        {0.1001, 0, 3, kNone},  // 1e-3 off is another step
        {1.5, 1, 3, kNone},     // 0.5 s: no code has it
        {3, 0, 3, kNone},      {0, 1, 3, kNone},  // backwards
        {5, 5, 3, 0},                             // no step at all
        {1, 0, 2, 255},                           // 1 ms
        {100, 0, 2, 49},                          // 100 ms
        {500, 0, 2, kNone},
    };
    for (const Step& s : steps)
        EXPECT_EQ(csv::RateCodeFromStep(s.t1, s.t0, s.mode), s.code) << s.t1 << " " << s.t0;
    const CPreciseDateTime today(2026, 3, 9, 0, 0, 0);
    EXPECT_EQ(csv::RateCodeFromTimes("25/12/08 10:00:00", "25/12/08 10:00:01", 6, today), 41);
    EXPECT_EQ(csv::RateCodeFromTimes("25/12/08 10:00:00", "25/12/08 10:00:03", 6, today), kNone);
    // Whole seconds: half a second apart is no step.
    EXPECT_EQ(csv::RateCodeFromTimes("25/12/08 10:00:00:000", "25/12/08 10:00:00:500", 6, today),
              0);
    EXPECT_EQ(csv::RateCodeFromTimes("x", "25/12/08 10:00:01", 6, today), kNone);
}

// Every row's time is read: a timed file numbers its samples by their times in steps of the
// rate, so a jump of whole steps keeps its times and leaves gaps; any other step numbers them by
// row, and the file says so.
TEST(CsvImport, EveryRowsTimeNumbersItsSamples) {
    const CPreciseDateTime today(2026, 3, 9, 15, 4, 5);
    struct Case {
        const char* name;
        std::string text;
        WORD rate;
        bool irregular;
        std::vector<double> samples;  // of the first value column
    } cases[] = {
        {"jump",
         "Time (s),A (V)\n0,1\n1,2\n2,3\n3,4\n10,5\n11,6\n12,7\n",
         41,
         false,
         {0, 1, 2, 3, 10, 11, 12}},
        {"jump of milliseconds",
         "Time (ms),A (V)\n0,1\n100,2\n200,3\n500,4\n",
         49,
         false,
         {0, 1, 2, 5}},
        {"a blank line takes no place",
         "Time (s),A (V)\n0,1\n1,2\n\n2,3\n3,4\n",
         41,
         false,
         {0, 1, 2, 3}},
        {"gaps after the jump", "Time (s),A (V),B (V)\n0,1,1\n1,,2\n5,3,3\n", 41, false, {0, 5}},
        {"over midnight",
         "Time (hh:mm:ss),A (V)\n23:59:58,1\n23:59:59,2\n00:00:00,3\n00:00:02,4\n",
         41,
         false,
         {0, 1, 2, 4}},
        {"first step over midnight",
         "Time (hh:mm:ss),A (V)\n23:59:59,1\n00:00:00,2\n00:00:01,3\n",
         41,
         false,
         {0, 1, 2}},
        {"over the hour",
         "Time (mm:ss),A (V)\n59:58,1\n59:59,2\n00:00,3\n00:01,4\n",
         41,
         false,
         {0, 1, 2, 3}},
        {"dates",
         "Time (Date),A (V)\n31/12/25 23:59:59,1\n01/01/26 00:00:00,2\n01/01/26 00:00:03,3\n",
         41,
         false,
         {0, 1, 4}},
        {"seven digits",
         "Time (s),A (V)\n0,1\n0.1000001,2\n0.2000002,3\n0.3000003,4\n",
         49,
         false,
         {0, 1, 2, 3}},
        {"one row", "Time (s),A (V)\n5,1\n", 0, false, {0}},
        {"two and a half steps",
         "Time (s),A (V)\n0,1\n1,2\n2,3\n4.5,4\n5.5,5\n",
         0,
         true,
         {0, 1, 2, 3, 4}},
        {"back", "Time (s),A (V)\n0,1\n1,2\n2,3\n1.5,4\n", 0, true, {0, 1, 2, 3}},
        {"repeated", "Time (s),A (V)\n0,1\n1,2\n1,3\n2,4\n", 0, true, {0, 1, 2, 3}},
        {"repeated first", "Time (s),A (V)\n5,1\n5,2\n6,3\n", 0, true, {0, 1, 2}},
        {"unreadable", "Time (s),A (V)\n0,1\n1,2\nlater,3\n3,4\n", 0, true, {0, 1, 2, 3}},
        // Numbered by row, a blank line keeps its place.
        {"numbered with a blank line", "Time (s),A (V)\n0,1\n0.5,2\n\n1,3\n", 0, true, {0, 1, 3}},
        {"off the steps late",
         "Time (s),A (V)\n0,1\n1,2\n2,3\n3,4\n4.2,5\n",
         0,
         true,
         {0, 1, 2, 3, 4}},
        {"dates back",
         "Time (Date),A (V)\n01/01/26 10:00:01,1\n01/01/26 10:00:02,2\n"
         "01/01/26 10:00:00,3\n",
         0,
         true,
         {0, 1, 2}},
        {"milliseconds off the whole seconds",
         "Time (Date),A (V)\n01/01/26 10:00:00:000,1\n01/01/26 10:00:01:000,2\n"
         "01/01/26 10:00:02:500,3\n",
         0,
         true,
         {0, 1, 2}},
        {"a jump past any table", "Time (s),A (V)\n0,1\n1,2\n1e9,3\n", 0, true, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileStruct f = csv::Parse(c.text, ",", ".", today);
        ASSERT_EQ(f.result, Result::ok);
        EXPECT_EQ(f.rateCode, c.rate);
        EXPECT_EQ(f.irregular, c.irregular);
        EXPECT_EQ(f.columns[0].samples, c.samples);
        EXPECT_EQ(f.sampleCount, c.rate ? size_t(c.samples.back()) + 1 : f.rowCount);
    }
    const FileStruct midnight = csv::Parse(cases[4].text, ",", ".", today);
    EXPECT_EQ(midnight.start, CPreciseDateTime(2026, 3, 9, 23, 59, 58));
}

// Long runs as the program's own export writes their times stay timed to the last row.
TEST(CsvImport, LongExportsStayTimed) {
    struct Case {
        const char* header;
        double interval;
        int mode;
        CPreciseDateTime start;
        WORD rate;
    } cases[] = {
        {"Time (s)", 0.02, 3, CPreciseDateTime(2002, 7, 18, 0, 0, 0), 51},
        {"Time (hh:mm:ss)", 1, 5, CPreciseDateTime(2026, 3, 9, 23, 0, 0), 41},
    };
    constexpr int kRows = 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        std::string text = std::string(c.header) + ",A (V)\r\n";
        for (int r = 0; r < kRows; ++r)
            text +=
                graph_axis::TimeValueText(c.start, c.interval, c.interval, c.mode, 0, r, 0).str() +
                "," + std::to_string(r % 7) + "\r\n";
        const FileStruct f = csv::Parse(text, ",", ".", c.start);
        ASSERT_EQ(f.result, Result::ok);
        EXPECT_EQ(f.rateCode, c.rate);
        EXPECT_FALSE(f.irregular);
        ASSERT_EQ(f.columns[0].samples.size(), size_t(kRows));
        EXPECT_EQ(f.columns[0].samples.back(), kRows - 1);
        EXPECT_EQ(f.sampleCount, size_t(kRows));
    }
}

TEST(CsvImport, EmptyHeadingsAtTheEndMakeNoColumns) {
    struct Case {
        const char* text;
        size_t columns;
        Result result;
    } cases[] = {
        {"Time (s),Temp (C),Volt (V),\n0,1,2,\n1,2,3,\n", 2, Result::ok},
        {"Time (s),Temp (C),, ,\"\"\n0,1\n1,2\n", 1, Result::ok},
        // Values under an empty heading are a column still.
        {"Time (s),Temp (C),\n0,1,5\n1,2,6\n", 2, Result::ok},
        {"Time (s),\n0,\n1,\n", 0, Result::noColumns},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FileStruct f = Read(c.text);
        EXPECT_EQ(f.result, c.result);
        EXPECT_EQ(f.columns.size(), c.columns);
        if (c.result == Result::ok) {
            EXPECT_EQ(f.header.size(), c.columns + 1);
        }
    }
}

TEST(CsvImport, SemicolonsSeparateFieldsWithDecimalCommas) {
    // The text a decimal-comma desktop's export writes, in Windows-1252.
    const std::string europe =
        "Zeit (s);Temperatur (\xB0"
        "C);Spannung (V)\r\n0;20,0;3,3\r\n0,1;20,5;3,4\r\n0,2;21;3.5\r\n";
    using Desktop = std::pair<const char*, const char*>;  // list separator, decimal symbol
    for (auto [list, decimal] : {Desktop{",", "."}, Desktop{";", ","}, Desktop{",", ","}}) {
        SCOPED_TRACE(std::string(list) + decimal);
        const FileStruct f = Read(europe, list, decimal);
        ASSERT_EQ(f.result, Result::ok);
        EXPECT_EQ(f.separator, ';');
        EXPECT_EQ(f.rateCode, 49);
        EXPECT_FALSE(f.irregular);
        ExpectColumn(f.columns[0], {0, 1, 2}, {20, 20.5, 21});
        ExpectColumn(f.columns[1], {0, 1, 2}, {3.3, 3.4, 3.5});
        EXPECT_EQ(csv::ColumnUnit(f.header[1]),
                  "\xC2\xB0"
                  "C");
    }
    EXPECT_EQ(Read("Time (s);Note\n0;start\n1;stop\n").result, Result::noData);
    EXPECT_EQ(Read("Time (s),A (V)\n0,#N/A\n1,\n").result, Result::noData);
}

TEST(CsvImport, TimeUnitsNotRead) {
    struct Case {
        const char* heading;
        const char* unit;
    } cases[] = {
        {"Time (\xC2\xB5s)", "\xC2\xB5s"},
        {"Time (min)", "min"},
        {"Time", ""},
        {"Time ()", ""},
        {"Time (s)", ""},
        {"Time (ms)", ""},
        {"Zeit (Date)", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(csv::UnreadTimeUnit(c.heading), c.unit) << c.heading;
}

void ExpectSameFile(const FileStruct& f, const FileStruct& whole) {
    ASSERT_EQ(f.result, whole.result);
    EXPECT_EQ(f.header, whole.header);
    EXPECT_EQ(f.time0, whole.time0);
    EXPECT_EQ(f.time1, whole.time1);
    EXPECT_EQ(f.rowCount, whole.rowCount);
    EXPECT_EQ(f.rateCode, whole.rateCode);
    ASSERT_EQ(f.columns.size(), whole.columns.size());
    for (size_t c = 0; c < f.columns.size(); ++c) {
        EXPECT_EQ(f.columns[c].samples, whole.columns[c].samples) << c;
        EXPECT_EQ(f.columns[c].values, whole.columns[c].values) << c;
    }
}

// A file read a few bytes at a time, as a slow device gives it, reads as it does whole: records,
// quotes, line ends and the encoding's verdict across the pieces' edges.
TEST(CsvImport, ReadInPiecesAsWhole) {
    std::string long1252 = "Time (s),T (\xB0)\r\n";
    for (int r = 0; r < 3000; ++r)
        long1252 += std::to_string(r) + "," + std::to_string(r % 13) + ".25\r\n";
    long1252 += "3000,\"1\xB0\"\r\n";  // the one byte that is no UTF-8 comes last
    const std::string texts[] = {
        "\xEF\xBB\xBFTime (s),\"Force, left (N)\",\"Two\r\nlines (m)\"\r\n0,\"1,5\",2\r\n"
        "1,3,\"4\"\"\"\r\n2,  5 ,6 \r\n\r\n3,7\r8,9\n",
        "Time (s);A (V);B (V)\n0;1,5;2\n0,1;\"3\";4,25\n0,2;;\n",
        "Time (s),A (V)\n0,1\n1,2\n2,3\n10,4\n11,5\n",
        "Time (s),A (V)\r\r\n0,1\r\n\r\n1,2",
        long1252,
        // Tabs between fields are no blanks, however many rows read the quick way.
        "Time (s)\tA (V)\tB (V)\n0\t\t2.5\n1\t1\t\n2\t\t3\n3\t \"4\"\t\t\n",
        // A file refused for its header is judged by its header's bytes, not by the window's.
        std::string("\xEF\xBB\xBF\n\n,-\xEF\xBB\xBF\r\n\xEF\xBB\xBF;\t", 17),
        // As many lines as the headings are first looked for in, and no row: whether more
        // follow is the file's, not the window's.
        [] {
            std::string text = "A,B\n";
            for (int i = 1; i < 64; ++i)
                text += "x,y\n";
            return text;
        }(),
    };
    for (const std::string& text : texts) {
        const FileStruct whole = Read(text);
        for (size_t piece : {1, 2, 3, 7, 64, 100000}) {
            SCOPED_TRACE(piece);
            ExpectSameFile(ReadInPieces(text, piece), whole);
        }
    }
    EXPECT_EQ(Read(long1252).header[1], "T (\xC2\xB0)");
    const FileStruct tabs = Read(texts[5]);
    ASSERT_EQ(tabs.columns.size(), 2u);
    ExpectColumn(tabs.columns[0], {1, 3}, {1, 4});
    ExpectColumn(tabs.columns[1], {0, 2}, {2.5, 3});
    EXPECT_EQ(Read(texts[6]).header.back(), ",-\xEF\xBB\xBF");
}

// Instruments and spreadsheets write lines above the headings: a title, settings, a "sep="
// line, and some write the units in a line of their own. The header is the line of names the rows
// of numbers follow, its units from the line under it; what stood above is skipped and named.
// Files whose first line is the header read as they always did, read whole or in pieces.
TEST(CsvImport, TheHeadingsAreTheLineTheRowsFollow) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> header;
        size_t headingLine, skippedFrom, unitsLine;
        std::vector<std::vector<double>> values;  // of each value column
        char separator = ',';
    };
    const std::string degrees =
        "\xC2\xB0"
        "C";
    const Case cases[] = {
        {"settings above",
         "Instrument,Handheld meter HM-2\nSerial,000123\nInterval (s),1\n\n"
         "Time (s),Temperature (" +
             degrees + "),Humidity (%)\n0,20.5,45\n1,20.625,46\n2,20.75,47\n",
         {"Time (s)", "Temperature (" + degrees + ")", "Humidity (%)"},
         5,
         1,
         0,
         {{20.5, 20.625, 20.75}, {45, 46, 47}}},
        {"settings as wide as the rows",
         "Instrument,HM-2\nSerial,000123\nInterval (s),1\nTime (s),T (C)\n0,20\n1,21\n",
         {"Time (s)", "T (C)"},
         4,
         1,
         0,
         {{20, 21}}},
        {"sep=",
         "sep=;\nTime (s);T (C)\n0;20,5\n1;21\n",
         {"Time (s)", "T (C)"},
         2,
         0,
         0,
         {{20.5, 21}},
         ';'},
        {"sep= and a title",
         "sep=,\r\nCooling\r\nTime (s),T (C)\r\n0,20\r\n1,21\r\n",
         {"Time (s)", "T (C)"},
         3,
         2,
         0,
         {{20, 21}}},
        {"units under the names",
         "Time;Temperature;Humidity\ns;" + degrees + ";%\n0;20,5;50\n1;21;51\n",
         {"Time (s)", "Temperature (" + degrees + ")", "Humidity (%)"},
         1,
         0,
         2,
         {{20.5, 21}, {50, 51}},
         ';'},
        {"units in brackets, one missing",
         "Run 4\nTime,Force,Mass\n[s],[N],\n0,1,7\n1,2,8\n",
         {"Time (s)", "Force (N)", "Mass"},
         2,
         1,
         3,
         {{1, 2}, {7, 8}}},
        {"a title over tabs",
         "Run 1 - Cooling of water\r\nTime (s)\tT (C)\r\n0\t20.5\r\n1\t20\r\n",
         {"Time (s)", "T (C)"},
         2,
         1,
         0,
         {{20.5, 20}},
         '\t'},
        {"a title with a comma over tabs",
         "Run 1, cooling\nTime (s)\tT (C)\n0\t20\n1\t21\n",
         {"Time (s)", "T (C)"},
         2,
         1,
         0,
         {{20, 21}},
         '\t'},
        {"a quoted title",
         "\"Run 1, cooling\"\nTime (s),T (C)\n0,1\n1,2\n",
         {"Time (s)", "T (C)"},
         2,
         1,
         0,
         {{1, 2}}},
        {"a title over numbered headings",
         "Logger 7\nChannel,1,2\n0,5,6\n1,7,8\n",
         {"Channel", "1", "2"},
         2,
         1,
         0,
         {{5, 7}, {6, 8}}},
        {"the table's export",
         ",Exp. 1,Exp. 1\r\nTime (s),Big (V),Comment\r\n0,0,\r\n1,0.5,\r\n",
         // The empty Comment column is left out, and named to the user.
         {"Time (s)", "Big (V)"},
         2,
         1,
         0,
         {{0, 0.5}}},
        // As they always read.
        {"the first line", "Time (s),A (V)\n0,1\n1,2\n", {"Time (s)", "A (V)"}, 1, 0, 0, {{1, 2}}},
        {"ragged rows",
         "Time (s),A (V),B (V)\n0,1\n1,,3\n2,#N/A,4\n\n4,5\n5, 6 ,7\n",
         {"Time (s)", "A (V)", "B (V)"},
         1,
         0,
         0,
         {{1, 5, 6}, {3, 4, 7}}},
        {"rows wider than the headings",
         "Time (s),A (V)\n0,1,9\n1,2,9\n",
         {"Time (s)", "A (V)"},
         1,
         0,
         0,
         {{1, 2}}},
        {"empty headings at the end",
         "Time (s),Temp (C),, ,\"\"\n0,1\n1,2\n",
         {"Time (s)", "Temp (C)"},
         1,
         0,
         0,
         {{1, 2}}},
        {"text rows first",
         "Time (s),Force (N)\nstart,go\n0.1,2\n0.2,3\n",
         {"Time (s)", "Force (N)"},
         1,
         0,
         0,
         {{2, 3}}},
        {"a line of units under headings that have theirs",
         "Time (s),A (V)\ns,V\n0,1\n1,2\n",
         {"Time (s)", "A (V)"},
         1,
         0,
         0,
         {{1, 2}}},
        {"numbers among the headings", "Time,1\n1,2\n2,3\n", {"Time", "1"}, 1, 0, 0, {{2, 3}}},
        {"two runs side by side",
         "\xEF\xBB\xBFTime(s),A(V),B(V)\r\n0.0,1.5,10\r\n0.5,2,\r\n1.0,,\r\n1.5,,\r\n",
         {"Time(s)", "A(V)", "B(V)"},
         1,
         0,
         0,
         {{1.5, 2}, {10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileStruct whole = Read(c.text);
        ASSERT_EQ(whole.result, Result::ok);
        EXPECT_TRUE(whole.headed);
        EXPECT_EQ(whole.header, c.header);
        EXPECT_EQ(whole.separator, c.separator);
        EXPECT_EQ(whole.headingLine, c.headingLine);
        EXPECT_EQ(whole.skippedFrom, c.skippedFrom);
        EXPECT_EQ(whole.unitsLine, c.unitsLine);
        ASSERT_EQ(whole.columns.size(), c.values.size());
        for (size_t k = 0; k < c.values.size(); ++k)
            EXPECT_EQ(whole.columns[k].values, c.values[k]) << k;
        for (size_t piece : {1, 3}) {
            SCOPED_TRACE(piece);
            const FileStruct f = ReadInPieces(c.text, piece);
            ExpectSameFile(f, whole);
            EXPECT_EQ(f.headingLine, whole.headingLine);
            EXPECT_EQ(f.skippedFrom, whole.skippedFrom);
        }
    }
}

// A row starts with a field that holds a digit, its time: the rows run from the first such line
// under the headings to the last. Settings alone are no rows; lines between the headings and the
// first row and under the last (a summary) are named, not read; the headings are found however
// far down, and a logger's lines under them (units, what each value is) are told from names.
// Each file is read whole and in pieces.
TEST(CsvImport, TheRowsAreTheLinesThatStartWithATime) {
    struct Case {
        const char* name;
        std::string text;
        Result result;
        std::vector<std::string> header;
        size_t headingLine, skippedFrom, unitsLine;
        std::pair<size_t, size_t> under, summary;  // lines not read as data, first and last
        std::vector<std::vector<double>> values;   // of each value column
        WORD rate = 0;
        std::vector<size_t> unheaded = {};  // places of fields past the headings
    };
    std::string twenty = "Time (s),Temperature (C),Pressure (kPa)\n";
    std::vector<double> temperatures, pressures;
    for (int i = 0; i < 20; ++i) {
        temperatures.push_back(21 + i / 10.0);
        pressures.push_back(100 + i / 20.0);
        twenty += std::to_string(i) + "," + std::to_string(temperatures.back()) + "," +
                  std::to_string(pressures.back()) + "\n";
    }
    std::string channels;
    for (int k = 1; k <= 100; ++k)
        channels += "Channel " + std::to_string(k) + " name,Probe " + char('A' + k % 26) + "\n";
    const std::string degrees =
        "\xC2\xB0"
        "C";
    const std::string probes =
        "Time (s),Temperature (" + degrees + "),Humidity (%)\n0,21.5,40\n1,22,41\n2,22.5,43\n";
    std::string textTimes = "Time (s),A (V)\n0,1\n1,2\n";
    std::vector<double> textValues = {1, 2};
    for (int i = 0; i < 70; ++i) {
        textTimes += "n/a,3\n";
        textValues.push_back(3);
    }
    const Case cases[] = {
        {"settings only",
         "Title: My run\nDate,2024-01-01\nOperator,Ann\nInterval (s),1\n",
         Result::noRows,
         {},
         1,
         0,
         0,
         {},
         {},
         {}},
        {"settings under a line of names",
         "Experiment,Cooling\nDate,2024-05-01\nInterval (s),10\n",
         Result::noRows,
         {},
         1,
         0,
         0,
         {},
         {},
         {}},
        {"a summary under the data",
         twenty + "\nSummary,,\nMean,21.33,100.83\nMin,21.00,100.00\nMax,22.90,100.95\n"
                  "Samples,20,20\n\n\n",
         Result::ok,
         {"Time (s)", "Temperature (C)", "Pressure (kPa)"},
         1,
         0,
         0,
         {},
         {23, 27},
         {temperatures, pressures},
         41},
        {"the end of the data",
         twenty + "End of data,,\nRecords,20,\n",
         Result::ok,
         {"Time (s)", "Temperature (C)", "Pressure (kPa)"},
         1,
         0,
         0,
         {},
         {22, 23},
         {temperatures, pressures},
         41},
        {"a label above the first row",
         "Time (s),Force (N)\nstart,1\n0.1,2\n0.2,3\n",
         Result::ok,
         {"Time (s)", "Force (N)"},
         1,
         0,
         0,
         {2, 2},
         {},
         {{2, 3}},
         49},
        {"headings under a hundred lines",
         channels + probes,
         Result::ok,
         {"Time (s)", "Temperature (" + degrees + ")", "Humidity (%)"},
         101,
         1,
         0,
         {},
         {},
         {{21.5, 22, 22.5}, {40, 41, 43}},
         41},
        {"headings under a megabyte of settings",
         "Configuration: " + std::string(1070000, 'x') + "\n" + probes,
         Result::ok,
         {"Time (s)", "Temperature (" + degrees + ")", "Humidity (%)"},
         2,
         1,
         0,
         {},
         {},
         {{21.5, 22, 22.5}, {40, 41, 43}},
         41},
        {"an oscilloscope's",
         "Record Length,2500\nSample Interval,4e-06\nTrigger Point,0\nVertical Units,V\n"
         "TIME,CH1\n-0.005,0.04\n-0.004996,0.08\n-0.004992,0.04\n",
         Result::ok,
         {"TIME", "CH1"},
         5,
         1,
         0,
         {},
         {},
         {{0.04, 0.08, 0.04}}},
        {"a logger's names, units and kinds",
         "\"TOA5\",\"CR1000\",\"1234\",\"Table1\"\n\"TIMESTAMP\",\"RECORD\",\"Temp_C\"\n"
         "\"TS\",\"RN\",\"Deg C\"\n\"\",\"\",\"Avg\"\n\"2024-01-01 00:00:00\",0,21.5\n"
         "\"2024-01-01 00:00:10\",1,21.6\n",
         Result::ok,
         {"TIMESTAMP (TS)", "RECORD (RN)", "Temp_C (Deg C)"},
         2,
         1,
         3,
         {4, 4},
         {},
         {{0, 1}, {21.5, 21.6}}},
        {"a logger's kinds in every column",
         "TOA5,CR1000,Table1\nTIMESTAMP,RECORD,Temp_C\nTS,RN,Deg C\nSmp,Smp,Avg\n"
         "2024-01-01 00:00:00,0,21.5\n2024-01-01 00:00:10,1,21.6\n",
         Result::ok,
         {"TIMESTAMP (TS)", "RECORD (RN)", "Temp_C (Deg C)"},
         2,
         1,
         3,
         {4, 4},
         {},
         {{0, 1}, {21.5, 21.6}}},
        {"rows wider than the headings",
         "Time (s),A (V)\n0,1,9\n1,2,\n2,3,9,\n",
         Result::ok,
         {"Time (s)", "A (V)"},
         1,
         0,
         0,
         {},
         {},
         {{1, 2, 3}},
         41,
         {3}},
        // Too many to hold: rows, as they always were.
        {"a long run of times that do not read",
         textTimes,
         Result::ok,
         {"Time (s)", "A (V)"},
         1,
         0,
         0,
         {},
         {},
         {textValues}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t piece : {size_t(1), size_t(3), c.text.size()}) {
            SCOPED_TRACE(piece);
            const FileStruct f = ReadInPieces(c.text, piece);
            ASSERT_EQ(f.result, c.result);
            if (c.result != Result::ok) continue;
            EXPECT_EQ(f.header, c.header);
            EXPECT_EQ(f.headingLine, c.headingLine);
            EXPECT_EQ(f.skippedFrom, c.skippedFrom);
            EXPECT_EQ(f.unitsLine, c.unitsLine);
            EXPECT_EQ(std::pair(f.underFrom, f.underTo), c.under);
            EXPECT_EQ(std::pair(f.summaryFrom, f.summaryTo), c.summary);
            EXPECT_EQ(f.rateCode, c.rate);
            ASSERT_EQ(f.columns.size(), c.values.size());
            for (size_t k = 0; k < c.values.size(); ++k)
                ExpectColumn(f.columns[k], f.columns[k].samples, c.values[k]);
            std::vector<size_t> unheaded;
            for (const FileStruct::UnheadedStruct& u : f.unheaded)
                unheaded.push_back(u.place);
            EXPECT_EQ(unheaded, c.unheaded);
        }
    }
}

// Refused only for want of a line of two or more fields above the numbers: the line the numbers
// start on is given.
TEST(CsvImport, AFileWithNoHeadingsAboveItsNumbersSaysWhereTheyStart) {
    struct Case {
        const char* text;
        size_t numbersLine;
    } cases[] = {
        {"Time\n0\n1\n", 2},        {"5\n6\n", 1},
        {"Time (s),\n0,\n1,\n", 2}, {"sep=,\nTime\n\n7\n", 4},
        {"Title\nMore words\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FileStruct f = Read(c.text);
        EXPECT_EQ(f.result, Result::noColumns);
        EXPECT_EQ(f.numbersLine, c.numbersLine);
    }
}

// A record is read again from its start when a read ends inside it: however short the reads, that
// must stay a few times per byte. A megabyte's header and a megabyte's row, four bytes a read,
// take milliseconds; read again from the start after every read they took minutes.
TEST(CsvImport, LongRecordsReadInSmallPiecesInLinearTime) {
    const std::string name(1u << 20, 'F');
    const std::string field(1u << 20, '7');
    const std::string texts[] = {
        "Time (s)," + name + " (N),Light (%)\n0,1,40\n1,2,41\n",
        "Time (s),Force (N)\n0,\"" + field + "\"\n1," + field + ".5\n2,3\n",
    };
    const auto started = std::chrono::steady_clock::now();
    for (const std::string& text : texts) {
        const FileStruct whole = Read(text);
        ASSERT_EQ(whole.result, Result::ok);
        ExpectSameFile(ReadInPieces(text, 4), whole);
    }
    EXPECT_EQ(Read(texts[0]).header[1], name + " (N)");
    EXPECT_EQ(Read(texts[1]).columns[0].samples, (std::vector<double>{2}));
    // Generous for a loaded, sanitized build; the quadratic reading missed it by minutes.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

}  // namespace

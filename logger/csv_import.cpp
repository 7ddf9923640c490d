#include "logger/csv_import.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <memory>
#include <numeric>
#include <utility>

#include <sys/mman.h>

#include "logger/helpers.h"
#include "platform/base/codepage.h"

namespace csv {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool HasDigit(std::string_view s) {
    for (const char c : s)
        if (IsDigit(c)) return true;
    return false;
}

// The length of a minus written otherwise than "-" at `i`, 0 for none: U+2212 as typesetting
// writes it, the dashes word processors put in place of "-" (U+2013, in Windows-1252 0x96, and
// U+2012), and the small and the full-width hyphen-minus (U+FE63, U+FF0D). A 0x96 after a byte
// of ASCII or at the start is Windows-1252's: in UTF-8 it only continues a character.
size_t MinusAt(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c == 0x96) return i == 0 || byte(i - 1) < 0x80 ? 1 : 0;
    if ((c != 0xE2 && c != 0xEF) || i + 3 > s.size()) return 0;
    const unsigned char b = byte(i + 1), d = byte(i + 2);
    if (c == 0xE2 && ((b == 0x88 && d == 0x92) || (b == 0x80 && (d == 0x92 || d == 0x93))))
        return 3;
    if (c == 0xEF && ((b == 0xB9 && d == 0xA3) || (b == 0xBC && d == 0x8D))) return 3;
    return 0;
}

// Drops the marks that group a number's digits by three ("99,800.0", "99.800,0", "1,234,567"):
// `group` between them, `point` after them if any. False when they do not group by three.
bool Ungroup(std::string& text, char group, char point) {
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    size_t run = 0;
    while (i + run < text.size() && IsDigit(text[i + run]))
        ++run;
    if (run < 1 || run > 3 || i + run >= text.size() || text[i + run] != group) return false;
    std::string out = text.substr(0, i + run);
    for (i += run; i < text.size() && text[i] == group; i += 4) {
        if (i + 4 > text.size() || !IsDigit(text[i + 1]) || !IsDigit(text[i + 2]) ||
            !IsDigit(text[i + 3]))
            return false;
        out.append(text, i + 1, 3);
    }
    if (i < text.size() && text[i] != point && text[i] != 'e' && text[i] != 'E') return false;
    if (i < text.size() && text.find(group, i) != std::string::npos) return false;
    out.append(text, i);
    text = std::move(out);
    return true;
}

// The general reading, for what PlainDecimal does not take: a minus written otherwise, a
// trailing "%", digits grouped by three, exponents, values past a double's range.
bool GeneralNumber(std::string_view field, char decimal, double& value) {
    // Most fields that come here are words: a byte no number holds tells so before any copy.
    static constexpr auto kNumberBytes = [] {
        std::array<bool, 256> bytes{};
        for (unsigned char c : std::string_view("0123456789+-.,eE% \t"))
            bytes[c] = true;
        for (size_t c = 0x80; c < 256; ++c)
            bytes[c] = true;  // a dash for a minus
        return bytes;
    }();
    for (char c : field)
        if (!kNumberBytes[static_cast<unsigned char>(c)] && c != decimal) return false;
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        const size_t minus = static_cast<unsigned char>(field[i]) >= 0x80 ? MinusAt(field, i) : 0;
        if (minus) {
            text += '-';
            i += minus - 1;
        } else {
            text += field[i];
        }
    }
    // "40%" is 40, as the percentages a spreadsheet formats.
    if (text.size() > 1 && text.back() == '%') {
        text.pop_back();
        while (!text.empty() && IsBlank(text.back()))
            text.pop_back();
    }
    if (text.empty()) return false;
    const size_t comma = text.rfind(',');
    const size_t point = text.rfind('.');
    const bool commaDecimal = decimal == ',';
    if (comma != std::string::npos && point != std::string::npos) {
        // Both marks: the last is the decimal one, and the other groups the digits.
        const bool commaLast = comma > point;
        if (!Ungroup(text, commaLast ? '.' : ',', commaLast ? ',' : '.')) return false;
        if (commaLast) text[text.find(',')] = '.';
    } else if (comma != std::string::npos) {
        if (!commaDecimal || text.find(',') != comma) {
            if (!Ungroup(text, ',', '.')) return false;
        } else {
            text[comma] = '.';
        }
    } else if (point != std::string::npos && commaDecimal && text.find('.') != point) {
        if (!Ungroup(text, '.', ',')) return false;
    } else if (decimal && decimal != '.' && decimal != ',') {
        std::replace(text.begin(), text.end(), decimal, '.');
    }
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    // from_chars takes no leading "+"; spreadsheets may write one.
    if (*begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ptr != end) return false;
    if (ec == std::errc::result_out_of_range) {
        // Below a double's least it is 0, as the C library reads it; above its most, none.
        value = std::strtod(begin, nullptr);
        return std::isfinite(value);
    }
    return ec == std::errc() && std::isfinite(value);
}

bool LooksLikeNumber(std::string_view field, char decimal) {
    field = Trim(field);
    if (field.empty()) return false;
    const char c = field[0];
    const bool start = c == '+' || c == '-' || c == '.' || IsDigit(c) ||
                       (decimal && c == decimal) || MinusAt(field, 0);
    // A sign or a point alone ("-", "."), as tables mark a missing value, is no number.
    return start && HasDigit(field);
}

bool IsValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        // Most of a data file is ASCII: skip it eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ull) break;
            p += 8;
        }
        if (p >= end) break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more;
        unsigned min;
        unsigned code;
        if ((c & 0xE0) == 0xC0) {
            more = 1, min = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, min = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, min = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= more) return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            code = code << 6 | (p[i] & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        p += more + 1;
    }
    return true;
}

// The bytes the header's first record holds outside quotes; false while its line end is not in
// the text.
bool HeaderBytes(std::string_view text, bool (&held)[256]) {
    std::fill(std::begin(held), std::end(held), false);
    bool quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (c == '\n' || c == '\r') return true;
            held[static_cast<unsigned char>(c)] = true;
        }
    }
    return false;
}

char ChooseSeparator(const bool (&held)[256], std::string_view listSeparator) {
    if (listSeparator.size() == 1 && listSeparator[0] != '"' &&
        held[static_cast<unsigned char>(listSeparator[0])])
        return listSeparator[0];
    for (char c : {',', ';', '\t'})
        if (held[static_cast<unsigned char>(c)]) return c;
    return 0;
}

bool Digits(std::string_view s, int& value) {
    if (s.empty() || s.size() > 9) return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

std::vector<std::string_view> Split(std::string_view s, char c) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t at = s.find(c);
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + 1);
    }
}

// Plain decimals ("-12.345") are most of a data file: read them without the general routine
// when their digits fit a double exactly, so that one division rounds them as it would.
bool PlainDecimal(const char* p, const char* end, char decimal, double& value) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool point = false;
    for (; p < end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            if (++digits > 15) return false;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            if (point) ++fraction;
        } else if (!point && (c == '.' || (decimal && c == decimal))) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0) return false;
    value = static_cast<double>(mantissa) / kPowers[fraction];
    if (negative) value = -value;
    return true;
}

// The column arrays of a big file are written once from start to end: in large pages the
// kernel faults them in a few hundred times instead of tens of thousands.
void PreferLargePages(std::vector<double>& array) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kLarge = 2u << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(array.data());
    const std::uintptr_t end = begin + array.capacity() * sizeof(double);
    const std::uintptr_t from = (begin + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t to = end & ~(kLarge - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)array;
#endif
}

enum class Got { record, more, end };

// Reads one record at a time from a window of the text. Unquoted fields point into the window;
// quoted ones into scratch strings owned by the reader, valid until the next record. A record
// that runs past the window's end, when more text follows, is left unread: `more`.
class Reader {
public:
    explicit Reader(char separator) { SetSeparator(separator); }

    void SetSeparator(char separator) {
        m_separator = separator;
        std::memset(m_stop, 0, sizeof m_stop);
        m_stop[static_cast<unsigned char>('\n')] = m_stop[static_cast<unsigned char>('\r')] = true;
        m_stop[static_cast<unsigned char>(separator)] = true;
        std::memcpy(m_plainStop, m_stop, sizeof m_stop);
        m_plainStop[static_cast<unsigned char>('"')] = true;
    }

    void SetText(std::string_view text, bool final) {
        m_text = text;
        m_final = final;
        m_pos = 0;
    }
    size_t Pos() const { return m_pos; }
    // The line breaks inside the quotes of the record Next read last: its lines are one more.
    size_t Breaks() const { return m_breaks; }
    void Seek(size_t pos) { m_pos = pos; }

    // `blank`: the line holds nothing but blanks. A record of more than `most` fields stops
    // after its first `most` + 1.
    Got Next(std::vector<std::string_view>& fields, bool& blank, size_t most = SIZE_MAX) {
        fields.clear();
        m_breaks = 0;
        if (m_pos >= m_text.size()) return m_final ? Got::end : Got::more;
        const size_t start = m_pos;
        const auto more = [&] {
            m_pos = start;
            fields.clear();
            return Got::more;
        };
        blank = true;
        const size_t size = m_text.size();
        for (;;) {
            size_t i = m_pos;
            while (i < size && Blank(m_text[i]))
                ++i;
            if (i < size && m_text[i] == '"') {
                blank = false;
                std::string_view field;
                if (!ReadQuoted(i + 1, fields.size(), field)) return more();
                fields.push_back(field);
            } else {
                const char* base = m_text.data();
                // The separator, or a line end, whichever is first.
                size_t j = FieldEnd(m_pos);
                if (j >= size && !m_final) return more();
                std::string_view field(base + m_pos, j - m_pos);
                if (blank && !Trim(field).empty()) blank = false;
                fields.push_back(field);
                m_pos = j;
            }
            if (fields.size() > most) return Got::record;
            const auto ends = [&](char c) { return c == m_separator || c == '\n' || c == '\r'; };
            if (m_pos < size && !ends(m_text[m_pos])) {
                // Text after a closing quote: it joins the field, as spreadsheets read it.
                size_t j = m_pos;
                while (j < size && !ends(m_text[j]))
                    ++j;
                if (j >= size && !m_final) return more();
                std::string& scratch = Scratch(fields.size() - 1);
                scratch.assign(fields.back());
                scratch.append(m_text.substr(m_pos, j - m_pos));
                fields.back() = scratch;
                m_pos = j;
            }
            if (m_pos >= size) return m_final ? Got::record : more();
            const char c = m_text[m_pos];
            if (c == m_separator) {
                blank = false;
                ++m_pos;
                continue;
            }
            if (c == '\r') {
                // A CRLF may be split between two windows.
                if (m_pos + 1 >= size && !m_final) return more();
                ++m_pos;
                if (m_pos < size && m_text[m_pos] == '\n') ++m_pos;
                return Got::record;
            }
            ++m_pos;
            return Got::record;
        }
    }

    // A row of nothing but plain decimals and empty fields after its first field, read in one
    // pass straight into the columns as row `row`, on line `line`; `time` is its first field.
    // False, with nothing consumed or kept, for any other row (quotes, text, blanks only, more
    // than the columns' fields, a first field without a digit, one that runs past the
    // window...), which Next reads. With `numbers`, its mark is a point too, and each field
    // read whole tells it what its point is.
    template <bool kMarks, class Columns, class Numbers>
    bool NextPlain(Columns& columns, char decimal, double row, size_t line, std::string_view& time,
                   Numbers* numbers) {
        const char* const begin = m_text.data();
        const char* const end = begin + m_text.size();
        const char* p = begin + m_pos;
        while (p < end && !m_plainStop[static_cast<unsigned char>(*p)])
            ++p;
        if (p >= end || *p != m_separator) return false;
        time = std::string_view(begin + m_pos, static_cast<size_t>(p - begin) - m_pos);
        if (!HasDigit(time)) return false;
        ++p;
        const size_t n = columns.Count();
        const char mark = kMarks ? numbers->Mark() : 0;
        size_t c = 0;
        const auto undo = [&] {
            for (size_t k = 0; k < c; ++k) {
                columns.Unappend(k, row);
                if constexpr (kMarks) numbers->Unmark(k, columns.Size(k));
            }
            return false;
        };
        for (;; ++c) {
            if (c >= n) return undo();
            while (p < end && Blank(*p))
                ++p;
            const char* const start = p;
            const bool negative = p < end && *p == '-';
            if (negative) ++p;
            // The whole digits, then the fraction's, each in a loop of one test a byte.
            std::uint64_t mantissa = 0;
            const char* const first = p;
            p = Digits(p, end, mantissa);
            // Counted in a type as wide as the text: a count that wrapped would take a field of
            // 2^32 + 3 digits for one of 3.
            const size_t whole = static_cast<size_t>(p - first);
            size_t digits = whole, fraction = 0;
            const char pointMark = p < end ? *p : 0;
            const bool point =
                p < end && (*p == '.' || (decimal && *p == decimal) || (kMarks && *p == mark));
            if (point) {
                const char* const after = ++p;
                p = Digits(p, end, mantissa);
                fraction = static_cast<size_t>(p - after);
                digits += fraction;
            }
            if (digits > 15) return undo();
            const char* const stop = p;
            while (p < end && Blank(*p))
                ++p;
            if (p >= end && !m_final) return undo();
            if (digits > 0) {
                const double v = static_cast<double>(mantissa) / kPowers[fraction];
                if constexpr (kMarks) {
                    // Only a field read whole tells: "1.234,5" is no "1.234".
                    if (point && (p >= end || *p == m_separator || *p == '\r' || *p == '\n'))
                        numbers->Plain(c, columns.Size(c), pointMark, whole, *first, fraction, line,
                                       std::string_view(start, static_cast<size_t>(stop - start)));
                }
                columns.Append(c, row, negative ? -v : v);
            } else if (negative || point) {
                return undo();
            }
            if (p >= end) break;
            const char stopByte = *p;
            if (stopByte == m_separator) {
                ++p;
                continue;
            }
            if (stopByte == '\r') {
                if (p + 1 >= end && !m_final) {
                    ++c;
                    return undo();
                }
                ++p;
                if (p < end && *p == '\n') ++p;
                break;
            }
            if (stopByte == '\n') {
                ++p;
                break;
            }
            ++c;
            return undo();
        }
        m_pos = static_cast<size_t>(p - begin);
        return true;
    }

private:
    // The first separator or line end from `j` on, or the text's end. Eight bytes at a time
    // while none of them is one: a field of text is mostly long.
    size_t FieldEnd(size_t j) const {
        const char* base = m_text.data();
        const size_t size = m_text.size();
        constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
        const std::uint64_t separator = kOnes * static_cast<unsigned char>(m_separator);
        const auto holds = [&](std::uint64_t word, std::uint64_t byte) {
            const std::uint64_t x = word ^ byte;
            return (x - kOnes) & ~x & kHighs;
        };
        for (; j + 8 <= size; j += 8) {
            std::uint64_t word;
            std::memcpy(&word, base + j, 8);
            if (holds(word, separator) | holds(word, kOnes * '\n') | holds(word, kOnes * '\r'))
                break;
        }
        while (j < size && !m_stop[static_cast<unsigned char>(base[j])])
            ++j;
        return j;
    }

    // A blank around a field; a tab between fields is none.
    bool Blank(char c) const { return c != m_separator && IsBlank(c); }

    // Reads decimal digits into `mantissa` up to the first other byte, which it returns; past 19
    // digits the mantissa wraps, and the caller refuses more than 15.
    static const char* Digits(const char* p, const char* end, std::uint64_t& mantissa) {
        for (; p < end; ++p) {
            const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
            if (digit > 9) break;
            mantissa = mantissa * 10 + digit;
        }
        return p;
    }

    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

    std::string& Scratch(size_t index) {
        while (m_scratch.size() <= index)
            m_scratch.push_back(std::make_unique<std::string>());
        return *m_scratch[index];
    }

    // False when the field runs past the window and more text follows.
    bool ReadQuoted(size_t from, size_t index, std::string_view& field) {
        std::string& out = Scratch(index);
        out.clear();
        size_t i = from;
        const size_t size = m_text.size();
        bool closed = false;
        while (i < size) {
            const char c = m_text[i];
            if (c == '"') {
                if (i + 1 >= size && !m_final) return false;
                if (i + 1 < size && m_text[i + 1] == '"') {
                    out += '"';
                    i += 2;
                    continue;
                }
                ++i;
                closed = true;
                break;
            }
            if (c == '\r') {
                if (i + 1 >= size && !m_final) return false;
                out += '\n';
                ++m_breaks;
                i += (i + 1 < size && m_text[i + 1] == '\n') ? 2 : 1;
                continue;
            }
            if (c == '\n') ++m_breaks;
            out += c;
            ++i;
        }
        if (!closed && !m_final) return false;
        // Blanks after the closing quote are no part of the field.
        while (i < size && Blank(m_text[i]))
            ++i;
        if (i >= size && !m_final) return false;
        m_pos = i;
        field = out;
        return true;
    }

    std::string_view m_text;
    bool m_final = true;
    char m_separator;
    bool m_stop[256] = {};       // the bytes that end an unquoted field
    bool m_plainStop[256] = {};  // and a quote, which a plain row does not hold
    size_t m_pos = 0;
    size_t m_breaks = 0;
    // Each its own: growing the list keeps the strings earlier fields point into where they are.
    std::vector<std::unique_ptr<std::string>> m_scratch;
};

// The file's bytes, a window at a time: the window holds what is not yet consumed and grows
// when one record is longer than it, so the text is never held whole. Consumed bytes are
// checked for UTF-8 as long as the verdict may be wanted. UTF-16, known by its byte-order mark,
// comes into the window as UTF-8, so the reader sees one kind of text.
class Source {
public:
    static constexpr size_t kWindow = 1u << 20;

    explicit Source(std::string_view bytes)
        : m_view(bytes), m_total(bytes.size()), m_end(std::min(bytes.size(), kWindow)) {
        if (Wide(bytes)) {
            m_end = 0;
            m_viewAt = 2;
            Widen(std::string_view());
        }
    }
    Source(const ReadBytes& read, ULONGLONG size) : m_read(&read), m_total(size) {
        m_buffer.resize(size < kWindow ? static_cast<size_t>(size) + 1 : kWindow);
        do
            Fill();
        while (m_end < 2 && !m_final && m_end < m_buffer.size());
        if (Wide(Window())) {
            const std::string_view read = Window().substr(2);
            m_end = 0;
            Widen(read);
        }
    }

    std::string_view Window() const { return {Data() + m_begin, m_end - m_begin}; }
    bool Final() const { return Buffered() ? m_final : m_end == m_view.size(); }
    // Bytes consumed, and what the file was expected to hold.
    ULONGLONG Consumed() const { return m_consumed; }
    ULONGLONG Total() const { return m_total; }

    // The window's first `n` bytes are done with; they end at a record's end, which is never
    // inside a character.
    void Consume(size_t n) {
        if (m_check && m_utf8) m_utf8 = IsValidUtf8(Window().substr(0, n));
        m_begin += n;
        m_consumed += n;
    }
    // More text in the window; false at the end.
    bool More() {
        if (!Buffered()) {
            if (m_end == m_view.size()) return false;
            m_end = std::min(m_view.size(), m_end + std::max(kWindow, m_end - m_begin));
            return true;
        }
        if (m_final) return false;
        if (m_begin > 0) {
            std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
            m_end -= m_begin;
            m_begin = 0;
        }
        if (Full()) m_buffer.resize(m_buffer.size() * 2);
        // The record the reader stopped in is read again from its start: reading on until the
        // window holds twice what it held (or the buffer is full) keeps that to a bounded number
        // of times per byte, however short the reads.
        const size_t held = m_end;
        do
            Fill();
        while (!m_final && (m_end == held || m_end < 2 * held) && !Full());
        return true;
    }
    void StopChecking() { m_check = false; }
    // Whether every byte consumed while checking is UTF-8. Only consumed bytes count: how far
    // the window reaches past them depends on how the file was read, and the verdict must not.
    bool Utf8() const { return m_utf8; }

private:
    enum class Order { none, little, big };

    bool Buffered() const { return m_read || m_order != Order::none; }
    const char* Data() const { return Buffered() ? m_buffer.data() : m_view.data(); }
    // UTF-16 takes up to three bytes a character in the window, four for a pair.
    bool Full() const { return m_buffer.size() - m_end < (m_order == Order::none ? 1 : 4); }

    // Whether the text starts with UTF-16's byte-order mark, and which.
    bool Wide(std::string_view text) {
        if (text.substr(0, 2) == "\xFF\xFE") m_order = Order::little;
        if (text.substr(0, 2) == "\xFE\xFF") m_order = Order::big;
        return m_order != Order::none;
    }
    // From here on the bytes are UTF-16, `read` the first of them after the mark. The window's
    // figures count its UTF-8; mostly ASCII, that is half the bytes.
    void Widen(std::string_view read) {
        m_total /= 2;
        m_pending.assign(read);
        m_rawEnd = m_final;
        m_final = false;
        m_buffer.resize(std::min<size_t>(kWindow, static_cast<size_t>(m_total) * 3 + 8));
        Fill();
    }

    // Up to `size` bytes of the file as it is.
    size_t ReadRaw(char* to, size_t size) {
        if (m_read) return (*m_read)(to, size);
        const size_t n = std::min(size, m_view.size() - m_viewAt);
        std::memcpy(to, m_view.data() + m_viewAt, n);
        m_viewAt += n;
        return n;
    }

    // One read: a window ends where the reads fall.
    void Fill() {
        if (m_order != Order::none) return FillWide();
        const size_t n = ReadRaw(m_buffer.data() + m_end, m_buffer.size() - m_end);
        if (n == 0) m_final = true;
        m_end += n;
    }

    void FillWide() {
        const size_t room = m_buffer.size() - m_end;
        const size_t want = std::max<size_t>(room / 3 * 2, 4);
        if (!m_rawEnd && m_pending.size() < want) {
            const size_t had = m_pending.size();
            m_pending.resize(want);
            const size_t n = ReadRaw(m_pending.data() + had, want - had);
            m_pending.resize(had + n);
            if (n == 0) m_rawEnd = true;
        }
        const auto unit = [&](size_t i) {
            const auto a = static_cast<unsigned char>(m_pending[i]);
            const auto b = static_cast<unsigned char>(m_pending[i + 1]);
            return m_order == Order::little ? unsigned(b) << 8 | a : unsigned(a) << 8 | b;
        };
        size_t i = 0;
        while (m_buffer.size() - m_end >= 4) {
            const size_t left = m_pending.size() - i;
            unsigned code;
            if (left >= 2) {
                code = unit(i);
                if (code >= 0xD800 && code < 0xDC00) {
                    // Half of a pair: the other half may be in the next read.
                    if (left < 4 && !m_rawEnd) break;
                    const unsigned low = left >= 4 ? unit(i + 2) : 0;
                    if (low >= 0xDC00 && low < 0xE000) {
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                        i += 2;
                    } else {
                        code = 0xFFFD;
                    }
                } else if (code >= 0xDC00 && code < 0xE000) {
                    code = 0xFFFD;
                }
                i += 2;
            } else if (left == 1 && m_rawEnd) {
                code = 0xFFFD;  // an odd byte at the end
                i += 1;
            } else {
                break;
            }
            m_end += AppendUtf8(code, m_buffer.data() + m_end);
        }
        m_pending.erase(0, i);
        if (m_rawEnd && m_pending.empty()) m_final = true;
    }

    static size_t AppendUtf8(unsigned code, char* to) {
        const auto byte = [](unsigned b) { return static_cast<char>(b); };
        if (code < 0x80) {
            to[0] = byte(code);
            return 1;
        }
        if (code < 0x800) {
            to[0] = byte(0xC0 | code >> 6);
            to[1] = byte(0x80 | (code & 0x3F));
            return 2;
        }
        if (code < 0x10000) {
            to[0] = byte(0xE0 | code >> 12);
            to[1] = byte(0x80 | (code >> 6 & 0x3F));
            to[2] = byte(0x80 | (code & 0x3F));
            return 3;
        }
        to[0] = byte(0xF0 | code >> 18);
        to[1] = byte(0x80 | (code >> 12 & 0x3F));
        to[2] = byte(0x80 | (code >> 6 & 0x3F));
        to[3] = byte(0x80 | (code & 0x3F));
        return 4;
    }

    std::string_view m_view;
    size_t m_viewAt = 0;  // of a view read through the buffer
    const ReadBytes* m_read = nullptr;
    Order m_order = Order::none;
    std::string m_pending;  // UTF-16 read, not yet in the window
    bool m_rawEnd = false;  // the file's own end, before its last UTF-16 is in the window
    std::string m_buffer;
    ULONGLONG m_total;
    size_t m_begin = 0;
    size_t m_end = 0;
    bool m_final = false;
    ULONGLONG m_consumed = 0;
    bool m_check = true;
    bool m_utf8 = true;
};

// The value columns as they fill. Their arrays are sized from how fast the file fills them, so
// that they hold little more than the values: doubling would leave up to half unused and copy
// everything over again. A column with a value in every row so far keeps no sample numbers, which
// are then its values' indexes: they are written at the end in one sweep, not one beside every
// value, which leaves the reading of a logger's file half the stores.
class Columns {
public:
    Columns(size_t n, const Source& source, const Reader& reader)
        : m_list(n), m_dense(n, true), m_source(source), m_reader(reader) {}

    size_t Count() const { return m_list.size(); }
    size_t Size(size_t c) const { return m_list[c].values.size(); }
    // The columns as they are: a dense column's sample numbers not yet written.
    std::vector<ColumnStruct>& Values() { return m_list; }
    // The columns with every sample number written.
    std::vector<ColumnStruct>& List() {
        for (size_t c = 0; c < m_list.size(); ++c)
            WriteSamples(c, m_list[c].values.size());
        return m_list;
    }

    [[gnu::always_inline]] void Append(size_t c, double sample, double value) {
        ColumnStruct& column = m_list[c];
        if (column.values.size() == column.values.capacity()) [[unlikely]]
            Grow(c);
        if (m_dense[c]) [[likely]] {
            if (sample == static_cast<double>(column.values.size())) [[likely]] {
                column.values.push_back(value);
                return;
            }
            WriteSamples(c, column.values.capacity());
        }
        column.samples.push_back(sample);
        column.values.push_back(value);
    }
    // Takes back the value of row `sample`, if it has one.
    void Unappend(size_t c, double sample) {
        ColumnStruct& column = m_list[c];
        if (m_dense[c]) {
            if (!column.values.empty() && static_cast<double>(column.values.size() - 1) == sample)
                column.values.pop_back();
        } else if (!column.samples.empty() && column.samples.back() == sample) {
            column.samples.pop_back();
            column.values.pop_back();
        }
    }

    // What an estimate reserved past the values is given back, one column at a time.
    void Fit() {
        for (ColumnStruct& column : m_list) {
            const size_t size = column.values.size();
            if (column.values.capacity() > size + size / 8 + 4096) {
                column.samples.shrink_to_fit();
                column.values.shrink_to_fit();
            }
        }
    }

private:
    // Past the first megabyte the rows so far tell how many more the rest of the file holds.
    static constexpr ULONGLONG kJudgeAfter = 1u << 20;

    [[gnu::noinline]] void Grow(size_t c) {
        ColumnStruct& column = m_list[c];
        const size_t size = column.values.size();
        const ULONGLONG done = m_source.Consumed() + m_reader.Pos();
        const ULONGLONG total = m_source.Total();
        size_t want = std::max<size_t>(size * 2, 256);
        if (done >= kJudgeAfter && total > done) {
            const double expected = static_cast<double>(size + 1) * static_cast<double>(total) /
                                    static_cast<double>(done);
            // A value takes two bytes at least, its digit and what ends it.
            const double most = static_cast<double>(total / 2 + 256);
            want = std::max<size_t>(size + size / 8 + 256,
                                    static_cast<size_t>(std::min(expected * 1.03 + 256, most)));
        }
        if (!m_dense[c]) {
            column.samples.reserve(want);
            PreferLargePages(column.samples);
        }
        column.values.reserve(want);
        PreferLargePages(column.values);
    }

    // A dense column's sample numbers, its values' indexes, from now on kept beside its values
    // in an array of room for `room`.
    [[gnu::noinline]] void WriteSamples(size_t c, size_t room) {
        if (!m_dense[c]) return;
        m_dense[c] = false;
        ColumnStruct& column = m_list[c];
        column.samples.reserve(room);
        PreferLargePages(column.samples);
        column.samples.resize(column.values.size());
        std::iota(column.samples.begin(), column.samples.end(), 0.0);
    }

    std::vector<ColumnStruct> m_list;
    std::vector<bool> m_dense;
    const Source& m_source;
    const Reader& m_reader;
};

// A field's text as the user is shown it: its first kFieldTextMost bytes, not cut inside a
// character.
std::string FieldText(std::string_view field) {
    field = Trim(field);
    if (field.size() <= kFieldTextMost) return std::string(field);
    size_t n = kFieldTextMost;
    while (n > 0 && (static_cast<unsigned char>(field[n]) & 0xC0) == 0x80)
        --n;
    return std::string(field.substr(0, n)) + "...";
}

// What a number's marks tell of `mark`, the one that may be a decimal mark or may group digits by
// three: a "," in a file whose decimal mark is the point, a "." in one whose decimal mark is the
// comma. `either`: the mark once, one to three digits before it (not a leading 0) and three after.
enum class Tells : unsigned char { nothing, decimal, groups, either };

// A plain number's: `point` the mark it is written with, `whole` its digits before it, the
// first of them `lead`, and `fraction` after it.
Tells TellsOfPlain(char point, char mark, size_t whole, char lead, size_t fraction) {
    if (point != mark) return Tells::groups;  // the other mark is the decimal one
    return fraction == 3 && whole >= 1 && whole <= 3 && lead != '0' ? Tells::either
                                                                    : Tells::decimal;
}

// Of a field that reads as a number. `alone`: the mark is in it, the other not.
Tells TellsOf(std::string_view field, char mark, bool& alone) {
    const char other = mark == ',' ? '.' : ',';
    size_t marks = 0, others = 0, at = 0, otherAt = 0;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == mark) {
            ++marks;
            at = i;
        } else if (field[i] == other) {
            ++others;
            otherAt = i;
        }
    }
    alone = marks == 1 && others == 0;
    // With both, the last is the decimal mark; the other alone is it once, and groups repeated.
    if (marks && others) return at > otherAt ? Tells::decimal : Tells::groups;
    if (others) return others == 1 ? Tells::groups : Tells::decimal;
    if (marks == 0) return Tells::nothing;
    if (marks > 1) return Tells::groups;
    size_t whole = 0, fraction = 0;
    while (whole < at && IsDigit(field[at - 1 - whole]))
        ++whole;
    while (at + 1 + fraction < field.size() && IsDigit(field[at + 1 + fraction]))
        ++fraction;
    // Nobody groups the digits of an exponent's number.
    const std::string_view rest = Trim(field.substr(at + 1 + fraction));
    if (!rest.empty() && rest != "%") return Tells::decimal;
    return TellsOfPlain(mark, mark, whole, whole ? field[at - whole] : '0', fraction);
}

// The value fields that do not read the quick way, and what the fields tell of a mark that may
// be a decimal mark or group thousands. One that looks like a number and does not read is
// counted. A field that may be either is read as a decimal; a bit per value keeps which, so the
// column can be decided at the end without holding its fields:
// - In a tab-separated file from a desktop whose decimal mark is a point, a "," alone is
//   decided by its column's other fields, and a column that cannot decide is left out.
// - Where "," is the decimal mark, "1.234" is decided by its column, else by the rest of the
//   file; where nothing tells, it stays a decimal and the user is told.
class Numbers {
public:
    Numbers(size_t n, char separator, char decimal)
        : m_decimal(decimal),
          m_mark(decimal == ','      ? '.'
                 : separator == '\t' ? ','
                                     : 0),
          m_columns(n) {}

    // The mark to decide, 0 for none.
    char Mark() const { return m_mark; }

    // A plain number the quick reading read whole, written with `point`, as the value `index`
    // of column `c`; `text` is the field.
    void Plain(size_t c, size_t index, char point, size_t whole, char lead, size_t fraction,
               size_t line, std::string_view text) {
        Tell(c, TellsOfPlain(point, m_mark, whole, lead, fraction), point == m_mark, index, line,
             text);
    }
    // Value `index` of column `c` was taken back.
    void Unmark(size_t c, size_t index) {
        std::vector<std::uint64_t>& bits = m_columns[c].eithers;
        if (index / 64 < bits.size()) bits[index / 64] &= ~(std::uint64_t{1} << index % 64);
    }

    template <class Columns>
    void Field(Columns& columns, size_t c, double row, std::string_view field, size_t line) {
        field = Trim(field);
        if (field.empty()) return;
        double value;
        char decimal = m_decimal;
        Tells tells = Tells::nothing;
        bool alone = false;
        if (m_mark && field.find_first_of(".,") != std::string_view::npos) {
            tells = TellsOf(field, m_mark, alone);
            if (m_mark == ',' && (tells == Tells::decimal || tells == Tells::either)) decimal = ',';
        }
        if (ParseNumber(field, decimal, value)) {
            if (tells != Tells::nothing) Tell(c, tells, alone, columns.Size(c), line, field);
            columns.Append(c, row, value);
            return;
        }
        Column& column = m_columns[c];
        if (column.first.line == 0) column.first = {line, FieldText(field)};
        if (LooksLikeNumber(field, m_decimal)) Unread(line, field);
    }

    // A time field, where "," is the decimal mark: what it tells of the point counts for the
    // file.
    void Time(std::string_view field) {
        if (m_mark != '.' || (m_fileDecimal && m_fileGroups) ||
            field.find_first_of(".,") == std::string_view::npos)
            return;
        double value;
        bool alone;
        if (!ParseNumber(field, m_decimal, value)) return;
        const Tells tells = TellsOf(Trim(field), m_mark, alone);
        m_fileDecimal = m_fileDecimal || tells == Tells::decimal;
        m_fileGroups = m_fileGroups || tells == Tells::groups;
    }

    // Each column's mark decided and its values set right, before its sample numbers are
    // written: a column left out needs none.
    void Decide(FileStruct& file, std::vector<ColumnStruct>& list) {
        for (const Column& column : m_columns) {
            m_fileDecimal = m_fileDecimal || column.decimal;
            m_fileGroups = m_fileGroups || column.groups;
        }
        for (size_t c = 0; c < list.size() && m_mark; ++c)
            Decide(file, c, list[c]);
    }

    // The counts and the columns that read no value into `file`, whose header still names every
    // column. Texts are as the file has them.
    void Finish(FileStruct& file, std::vector<ColumnStruct>& list) {
        file.unreadNumbers = m_unread;
        file.firstUnread = m_firstUnread;
        const bool anyValue = std::any_of(list.begin(), list.end(),
                                          [](const ColumnStruct& c) { return !c.values.empty(); });
        // A file with values keeps its columns with values; a file with none is refused, and
        // all its columns are named.
        size_t to = 0;
        for (size_t c = 0; c < list.size(); ++c) {
            if (list[c].values.empty()) {
                const Column& column = m_columns[c];
                file.leftOut.push_back({file.header[c + 1],
                                        column.ambiguous ? column.named : column.first,
                                        column.ambiguous});
                if (anyValue) continue;
            }
            if (to != c) {
                list[to] = std::move(list[c]);
                file.header[to + 1] = std::move(file.header[c + 1]);
            }
            ++to;
        }
        list.resize(to);
        file.header.resize(to + 1);
    }

private:
    struct Column {
        // What its fields tell: the mark is a decimal one, it groups digits, it stands alone
        // in a field, a field may read either way.
        bool decimal = false, groups = false, alone = false, either = false;
        bool ambiguous = false;
        FileStruct::FieldStruct first;  // the first field that did not read
        FileStruct::FieldStruct eitherField, aloneField, named;
        std::vector<std::uint64_t> eithers;  // a bit per value read from a field of either kind
    };

    void Tell(size_t c, Tells tells, bool alone, size_t index, size_t line, std::string_view text) {
        Column& column = m_columns[c];
        column.decimal = column.decimal || tells == Tells::decimal;
        column.groups = column.groups || tells == Tells::groups;
        if (alone && !column.alone) {
            column.alone = true;
            column.aloneField = {line, FieldText(text)};
        }
        if (tells != Tells::either) return;
        if (!column.either) {
            column.either = true;
            column.eitherField = {line, FieldText(text)};
        }
        std::vector<std::uint64_t>& bits = column.eithers;
        if (index / 64 >= bits.size()) bits.resize(std::max(index / 64 + 1, bits.size() * 2));
        bits[index / 64] |= std::uint64_t{1} << index % 64;
    }

    void Unread(size_t line, std::string_view field) {
        if (m_unread++ == 0 || line < m_firstUnread.line) m_firstUnread = {line, FieldText(field)};
    }

    // Each value that may read either way, read as its digits grouped: "1,234" is 1234.
    static void Group(const Column& column, std::vector<double>& values) {
        for (size_t i = 0; i < values.size(); ++i)
            if (i / 64 < column.eithers.size() && column.eithers[i / 64] >> i % 64 & 1)
                values[i] = std::round(values[i] * 1000);
    }

    void Decide(FileStruct& file, size_t c, ColumnStruct& values) {
        Column& column = m_columns[c];
        if (m_mark == '.') {
            if (!column.either) return;
            // The column's own fields first, then the file's; what neither tells stays as read.
            if (column.groups != column.decimal) {
                if (column.groups) Group(column, values.values);
            } else if (!column.groups && m_fileGroups != m_fileDecimal) {
                if (m_fileGroups) Group(column, values.values);
            } else {
                file.untold.push_back({file.header[c + 1], column.eitherField});
            }
            return;
        }
        // A "," alone: a decimal mark where a field says so ("1,5", "1.234,5") and none says it
        // groups thousands, or where none says either and none may be either; a thousands
        // separator where a field has a decimal point ("2.5", "1,234.5", "1,234,567") and none a
        // decimal comma; else the column is left out, as either reading may be wrong.
        if (!column.alone) return;
        if (!column.groups && (column.decimal || !column.either)) return;
        if (column.groups && !column.decimal) return Group(column, values.values);
        column.ambiguous = true;
        column.named = column.either ? column.eitherField : column.aloneField;
        values.values.clear();
        values.samples.clear();
    }

    char m_decimal;
    char m_mark;
    bool m_fileDecimal = false, m_fileGroups = false;
    size_t m_unread = 0;
    FileStruct::FieldStruct m_firstUnread;
    std::vector<Column> m_columns;
};

// Every row's time against the step of the first two: a timed file numbers its samples by their
// times, in whole steps from the first row's; any other step numbers them by row.
class Timing {
public:
    Timing(WORD mode, char decimal, const CPreciseDateTime& today)
        : m_mode(mode), m_decimal(decimal), m_today(today) {}

    // A row that is not blank, with its time field, on line `line` of the file; `row` counts
    // every row.
    void Row(double row, std::string_view field, size_t line) {
        ++m_seen;
        if (m_numbered) return;
        double seconds = 0;
        LONGLONG whole = 0;
        if (!Elapsed(field, seconds, whole)) {
            m_unread = TextTimes();
            if (!TextTimes() && m_firstNotNumber.line == 0)
                m_firstNotNumber = {line, FieldText(field)};
            return Number();
        }
        if (m_rows++ == 0) {
            m_lastRow = row;
            m_segments.push_back({row, 0});
            return;
        }
        if (m_rows == 2) {
            // Clock times step in whole seconds, as the rate of two texts always did.
            const std::optional<WORD> rate =
                TextTimes() ? RateCodeFromStep(static_cast<double>(whole), 0, 3)
                            : RateCodeFromStep(seconds, 0, 3);
            if (!rate || *rate == 0) return Number();
            m_rate = *rate;
            m_interval = RateInfo(m_rate).intervalSeconds;
        }
        const double steps = seconds / m_interval;
        if (!(steps > m_lastK) || steps > kMaxSampleNumber) return Number();
        const double k = std::round(steps);
        // Relative to the time from the first row, as the rate's own step is judged; never as
        // much as a tenth of a step, so that a time off the steps is found however late.
        const double tolerance = std::min(kStepTolerance * k, 0.1) * m_interval;
        if (k <= m_lastK || std::fabs(seconds - k * m_interval) > tolerance) return Number();
        if (k - m_lastK != row - m_lastRow) m_segments.push_back({row, k});
        m_lastK = k;
        m_lastRow = row;
    }

    // The rate, the message and the sample numbers of a timed file.
    void Finish(FileStruct& file, std::vector<ColumnStruct>& columns) {
        file.irregular = m_numbered && m_seen >= 2;
        file.unreadTimes = file.irregular && m_unread;
        // A heading without "(unit)" such as "timestamp" may name times of any form.
        if (file.irregular && m_firstNotNumber.line &&
            file.header[0].find('(') == std::string::npos) {
            file.timesNotNumbers = true;
            file.firstTime = m_firstNotNumber;
        }
        if (m_numbered || m_rows < 2) {
            file.rateCode = 0;
            file.sampleCount = file.rowCount;
            return;
        }
        file.rateCode = m_rate;
        file.sampleCount = static_cast<size_t>(m_lastK) + 1;
        if (m_segments.size() == 1 && m_segments[0].row == m_segments[0].sample) return;
        for (ColumnStruct& column : columns) {
            size_t s = 0;
            for (double& sample : column.samples) {
                while (s + 1 < m_segments.size() && m_segments[s + 1].row <= sample)
                    ++s;
                sample = m_segments[s].sample + (sample - m_segments[s].row);
            }
        }
    }

private:
    bool TextTimes() const { return m_mode >= 4 && m_mode <= 6; }

    void Number() {
        m_numbered = true;
        m_segments = {};
    }

    // Seconds after the first row's time; for clock times also its whole seconds.
    bool Elapsed(std::string_view field, double& seconds, LONGLONG& whole) {
        if (!TextTimes()) {
            double t = 0;
            if (!ParseNumber(field, m_decimal, t)) return false;
            if (m_rows == 0) m_origin = t;
            seconds = t - m_origin;
            if (m_mode == 2) seconds /= 1000.0;
            return true;
        }
        const CPreciseDateTime t = ParseTime(field, m_mode, m_today);
        if (t.GetStatus() != CPreciseDateTime::valid) return false;
        const LONGLONG ticks = t.GetTicks();
        if (m_rows == 0) m_originTicks = m_previousTicks = ticks;
        // A clock time before the last one is of the next day (of the next hour in mm:ss), as
        // the program's own exports wrap.
        if ((m_mode == 4 || m_mode == 5) && ticks < m_previousTicks)
            m_wrap +=
                m_mode == 4 ? CPreciseTimeSpan::kTicksPerHour : CPreciseTimeSpan::kTicksPerDay;
        m_previousTicks = ticks;
        const LONGLONG elapsed = ticks + m_wrap - m_originTicks;
        whole = elapsed / CPreciseTimeSpan::kTicksPerSecond;
        seconds = static_cast<double>(elapsed) / CPreciseTimeSpan::kTicksPerSecond;
        return true;
    }

    // From `row` on, sample numbers run on from `sample`: one entry per jump.
    struct Segment {
        double row, sample;
    };

    WORD m_mode;
    char m_decimal;
    CPreciseDateTime m_today;
    size_t m_seen = 0;
    size_t m_rows = 0;
    bool m_numbered = false;
    bool m_unread = false;  // numbered for a time text that does not read
    FileStruct::FieldStruct m_firstNotNumber;
    double m_origin = 0;
    LONGLONG m_originTicks = 0, m_previousTicks = 0, m_wrap = 0;
    WORD m_rate = 0;
    double m_interval = 0;
    double m_lastK = 0, m_lastRow = 0;
    std::vector<Segment> m_segments;
};

}  // namespace

std::vector<std::string> SplitLine(std::string_view line, char separator) {
    Reader reader(separator);
    reader.SetText(line, true);
    std::vector<std::string_view> fields;
    bool blank = false;
    reader.Next(fields, blank);
    return {fields.begin(), fields.end()};
}

bool ParseNumber(std::string_view field, char decimal, double& value) {
    field = Trim(field);
    if (field.empty() || field.size() > 64) return false;
    if (PlainDecimal(field.data(), field.data() + field.size(), decimal, value)) return true;
    return GeneralNumber(field, decimal, value);
}

namespace {

bool Ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
}

// ---- Where the headings are: files from instruments and spreadsheets put a title, a
// "sep=" line or lines of settings above them, and some put the units in a line of their own.
// One rule tells the rows: a row starts with a field that holds a digit, its time.

// How far ahead the headings are looked for: the first lines of the file, or, where none of them
// may be a row, the lines around the first one further down that may be.
constexpr size_t kLookAheadLines = 64;
constexpr size_t kLookAheadBytes = 1u << 20;
// Of the lines skipped on the way to that one, the last are looked at again: so few that the
// look-ahead reaches well past it.
constexpr size_t kKeptLines = 16;
constexpr size_t kKeptBytes = kLookAheadBytes / 4;
// Longer than any unit a line of units holds.
constexpr size_t kUnitLength = 16;

// A line read ahead, as the headings are looked for.
struct AheadStruct {
    size_t line = 0;    // of the file, from 1, where the record starts
    size_t fields = 0;  // as split
    size_t filled = 0;  // not empty
    bool blank = false;
    bool numbers = false;     // some field is a number
    bool allNumbers = false;  // each is
    bool timed = false;       // the first field is a number, or in two or more a clock time or date
    bool digitFirst = false;  // the first field holds a digit
    bool named = false;       // some field is "name (unit)"
    bool unitsOnly = false;   // each filled field may be a unit
    bool timeUnit = false;    // the first field may be the time column's unit, or is empty
};

// A unit of the time column as a line of units writes it: "s", "[ms]", "(hh:mm:ss)", a
// logger's "TS" (its time stamps), or none.
bool TimeUnitLike(std::string_view field) {
    field = Trim(field);
    while (!field.empty() && (field.front() == '(' || field.front() == '['))
        field.remove_prefix(1);
    while (!field.empty() && (field.back() == ')' || field.back() == ']'))
        field.remove_suffix(1);
    field = Trim(field);
    if (field.size() > 8) return false;
    static constexpr std::string_view kUnits[] = {"",         "s",         "sec", "secs", "ms",
                                                  "us",       "\xC2\xB5s", "min", "h",    "mm:ss",
                                                  "hh:mm:ss", "date",      "ts"};
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return std::any_of(std::begin(kUnits), std::end(kUnits), [&](std::string_view unit) {
        return unit.size() == field.size() &&
               std::equal(unit.begin(), unit.end(), field.begin(),
                          [&](char a, char b) { return a == lower(b); });
    });
}

// Whether a field is a number: only whether, not its value, so "," reads as a decimal mark
// wherever it is no separator. A number holds a digit.
bool NumberLike(std::string_view f) {
    size_t i = 0;
    while (i < f.size() && IsBlank(f[i]))
        ++i;
    if (i == f.size()) return false;
    const char c = f[i];
    const bool start = IsDigit(c) || c == '-' || c == '+' || c == '.' || c == ',' ||
                       (static_cast<unsigned char>(c) >= 0x80 && MinusAt(f, i));
    double value;
    return start && ParseNumber(f, ',', value);
}

// Whether a first field that is no number is a clock time or a date. Only a text that may be
// one is read: digits and ":" with a ":" ("10:00:01"), or digits then "-" or "/" ("2024-05-01").
bool TimeLike(std::string_view f, const CPreciseDateTime& today) {
    f = Trim(f);
    size_t digits = 0;
    while (digits < f.size() && IsDigit(f[digits]))
        ++digits;
    bool clock = digits < f.size() && f[digits] == ':';
    for (size_t i = digits; clock && i < f.size(); ++i)
        clock = IsDigit(f[i]) || f[i] == ':';
    const bool date = digits > 0 && digits < f.size() && (f[digits] == '-' || f[digits] == '/');
    return (clock && ParseTime(f, 5, today).GetStatus() == CPreciseDateTime::valid) ||
           (date && ParseTime(f, 6, today).GetStatus() == CPreciseDateTime::valid);
}

// `first`: one of the first lines (the first after a "sep=" line), of which it matters whether
// each field is a number; of the others, whether one is. Whether the fields are names with
// units is told only of a line that may be a line of names: two filled fields, no number.
AheadStruct Describe(const std::vector<std::string_view>& fields, bool blank,
                     const CPreciseDateTime& today, bool first) {
    AheadStruct a;
    a.fields = fields.size();
    a.blank = blank;
    if (fields.empty()) return a;
    const std::string_view time = fields[0];
    a.digitFirst = HasDigit(time);
    // A number holds a digit.
    const bool firstNumber = a.digitFirst && NumberLike(time);
    a.timed = firstNumber || (a.digitFirst && fields.size() >= 2 && TimeLike(time, today));
    a.numbers = firstNumber;
    a.allNumbers = first && firstNumber;
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string_view f = Trim(fields[i]);
        if (f.empty()) {
            a.allNumbers = false;
            continue;
        }
        ++a.filled;
        if (i > 0 && (!a.numbers || a.allNumbers)) {
            const bool number = NumberLike(f);
            a.numbers = a.numbers || number;
            a.allNumbers = a.allNumbers && number;
        }
    }
    if (a.numbers || a.filled < 2) return a;
    a.unitsOnly = true;
    for (size_t i = 0; !a.named && i < fields.size(); ++i) {
        const std::string_view f = Trim(fields[i]);
        const size_t open = f.find('(');
        a.named = open != std::string_view::npos && !Trim(f.substr(0, open)).empty();
        if (a.named || f.size() > kUnitLength) a.unitsOnly = false;
    }
    a.timeUnit = a.unitsOnly && TimeUnitLike(time);
    return a;
}

// Whether a line may be a row: two fields or more, the first a time, or in a file of none, one
// holding a digit in a line with a number (a time that does not read, "10h00").
bool MayBeRow(const AheadStruct& a, bool timed) {
    return !a.blank && a.fields >= 2 && (timed ? a.timed : a.digitFirst && a.numbers);
}

// A line of settings: words first, then a number ("Interval (s),1").
bool Setting(const AheadStruct& a) {
    return a.fields >= 2 && a.numbers && !a.digitFirst;
}

// Why a look-ahead stopped: at the file's end, at its bounds, or at a line of more fields than a
// header may have, which it does not read.
enum class Stop { end, bound, wide };

// Reads the lines from the window's start split at one separator after another, without
// consuming anything: the window grows as they need, so that the parse reads them again from
// the start. A line that holds no separator tried reads the same at each, as one field: it is
// described once. Where it holds no quote either, it is not read again at all: its end is known.
class LookAhead {
public:
    explicit LookAhead(const CPreciseDateTime& today) : m_today(today) {}

    // The window's start moved: what was read of it is gone.
    void Reset() {
        m_known.clear();
        m_known.reserve(kLookAheadLines);
    }

    // Up to `most` lines, those that start within `bytes`, into `lines`; `line` is the file's
    // line of the first, and becomes that of the line after them.
    void Read(Source& source, char separator, size_t& line, size_t most, size_t bytes, Stop& stop,
              std::vector<AheadStruct>& lines) {
        lines.clear();
        const char split = separator ? separator : '\n';
        m_reader.SetSeparator(split);
        m_reader.SetText(source.Window(), source.Final());
        bool blank = false;
        stop = Stop::bound;
        size_t at = 0;  // the first line known that starts here or after
        while (lines.size() < most && m_reader.Pos() < bytes) {
            const size_t start = m_reader.Pos();
            const bool first = lines.size() < 2;
            const char* const text = source.Window().data();
            while (at < m_known.size() && m_known[at].start < start)
                ++at;
            if (at < m_known.size() && m_known[at].start == start &&
                !std::memchr(text + start, split, m_known[at].end - start)) {
                Known& k = m_known[at];
                if (!k.whole) {
                    // No quote: the one field is the line.
                    std::string_view field(text + start, k.end - start);
                    while (!field.empty() && (field.back() == '\n' || field.back() == '\r'))
                        field.remove_suffix(1);
                    m_fields.assign(1, field);
                    k.a = Describe(m_fields, Trim(field).empty(), m_today, true);
                    k.whole = true;
                }
                Add(lines, k.a, first, line);
                line += k.lines;
                m_reader.Seek(k.end);
                continue;
            }
            const Got got = m_reader.Next(m_fields, blank, kMaxColumns);
            if (got == Got::more && source.More()) {
                m_reader.SetText(source.Window(), source.Final());
                m_reader.Seek(start);
                continue;
            }
            if (got != Got::record) {
                stop = Stop::end;
                return;
            }
            if (m_fields.size() > kMaxColumns) {
                stop = Stop::wide;
                return;
            }
            const size_t end = m_reader.Pos();
            const size_t spans = 1 + m_reader.Breaks();
            const char* const record = source.Window().data() + start;
            if (!std::memchr(record, split, end - start)) {
                // One field, as at any separator it does not hold; of the first lines, whether
                // each field is a number is whether the one is.
                const AheadStruct a = Describe(m_fields, blank, m_today, true);
                Remember({start, end, spans, true, a}, at);
                Add(lines, a, first, line);
            } else {
                lines.push_back(Describe(m_fields, blank, m_today, first));
                lines.back().line = line;
                if (!std::memchr(record, '"', end - start))
                    Remember({start, end, 1, false, {}}, at);
            }
            line += spans;
        }
        // At a bound: whether any text follows, however far the window happens to reach.
        const size_t end = m_reader.Pos();
        while (end >= source.Window().size() && source.More()) {
        }
        if (end >= source.Window().size() && source.Final()) stop = Stop::end;
    }

private:
    // A line read as one field, or one that holds no quote, which reads as one field at any
    // separator it does not hold.
    struct Known {
        size_t start, end;  // in the window
        size_t lines;       // it spans
        bool whole;         // `a` describes it as one field
        AheadStruct a;
    };

    void Remember(const Known& k, size_t at) {
        if (at == m_known.size()) {
            m_known.push_back(k);
        } else if (m_known[at].start != k.start) {
            m_known.insert(m_known.begin() + static_cast<std::ptrdiff_t>(at), k);
        }
    }

    static void Add(std::vector<AheadStruct>& lines, const AheadStruct& a, bool first,
                    size_t line) {
        lines.push_back(a);
        lines.back().allNumbers = first && a.allNumbers;
        lines.back().line = line;
    }

    const CPreciseDateTime& m_today;
    Reader m_reader{','};
    std::vector<std::string_view> m_fields;
    std::vector<Known> m_known;  // by where they start
};

// Reads on past the look-ahead, which found no line that may be a row, to the first line that
// may be one at any of `separators`, and drops the lines above it but the last few (the last
// two however long: the headings and their units): the look-ahead reads those again, and the
// rest. Memory holds them and one more. `dropped` counts the file's lines dropped, `kept` the
// records kept, and `offset` is where the line found starts in the window. On the way,
// `numbersLine` becomes the first line that starts with a number, and `settings` tells whether a
// line of settings was seen. False at the file's end.
bool SkipToRow(Source& source, const std::vector<char>& separators, const CPreciseDateTime& today,
               size_t& dropped, size_t& kept, size_t& offset, size_t& numbersLine, bool& settings) {
    Reader reader(separators.front());
    std::vector<Reader> splits;
    for (size_t k = 1; k < separators.size(); ++k)
        splits.emplace_back(separators[k]);
    reader.SetText(source.Window(), source.Final());
    std::vector<std::string_view> fields;
    bool blank = false;
    struct Kept {
        size_t start, size, lines;
    };
    std::deque<Kept> last;
    size_t keptBytes = 0;
    size_t line = 1;
    for (;;) {
        const size_t start = reader.Pos();
        const Got got = reader.Next(fields, blank, kMaxColumns);
        if (got == Got::end) return false;
        if (got == Got::more) {
            // The lines above the kept ones are done with.
            const size_t done = last.empty() ? start : last.front().start;
            source.Consume(done);
            for (Kept& k : last)
                k.start -= done;
            if (!source.More()) return false;
            reader.SetText(source.Window(), source.Final());
            reader.Seek(start - done);
            continue;
        }
        const std::string_view record = source.Window().substr(start, reader.Pos() - start);
        // A line wider than a header may be is where the look-ahead starts again, and stops. A
        // line without a digit is neither a row nor a setting, however it is split.
        bool row = fields.size() > kMaxColumns;
        const bool digits = HasDigit(record);
        // Split at any separator it does not hold, the line is one field: looked at once.
        bool whole = !std::memchr(record.data(), separators[0], record.size());
        // Whether the line, split so, may be a row; on the way what it tells of the file.
        const auto glance = [&] {
            const AheadStruct a = Describe(fields, blank, today, false);
            settings = settings || Setting(a);
            if (!numbersLine && a.numbers && a.digitFirst) numbersLine = line;
            return MayBeRow(a, a.timed);
        };
        if (!row && digits) row = glance();
        for (size_t k = 1; k < separators.size() && !row && digits; ++k) {
            if (!std::memchr(record.data(), separators[k], record.size())) {
                if (whole) continue;
                whole = true;
            }
            splits[k - 1].SetText(record, true);
            splits[k - 1].Next(fields, blank, kMaxColumns);
            row = glance();
        }
        if (row) {
            const size_t done = last.empty() ? start : last.front().start;
            source.Consume(done);
            kept = last.size();
            offset = start - done;
            return true;
        }
        const size_t lines = 1 + reader.Breaks();
        line += lines;
        last.push_back({start, record.size(), lines});
        keptBytes += record.size();
        while (last.size() > kKeptLines || (keptBytes > kKeptBytes && last.size() > 2)) {
            dropped += last.front().lines;
            keptBytes -= last.front().size;
            last.pop_front();
        }
    }
}

struct HeadingStruct {
    size_t index;  // of the heading among the lines read ahead
    bool units;    // the line under it holds the units
    bool names;    // it holds names only; else two fields or more, not starting with a number
};

// The line of names that the first rows follow. The rows are the lines that may be rows (see
// MayBeRow), and the first of them with the field count most have is where the data starts:
// lines of settings above it ("Interval (s),1") hold numbers too, but neither a time first nor,
// mostly, as many fields. Under the names a line of units may stand, its first field the time's
// unit ("s", "[ms]"), and under those another line, as a logger writes what each value is
// ("Smp,Avg"). `top`: the lines start at the file's start. `rows`: some line may be a row;
// `numbers` becomes the index of the first line of the data, or with none, of the first line
// that starts with a number.
std::optional<HeadingStruct> FindHeading(const std::vector<AheadStruct>& lines, bool top,
                                         bool& rows, std::optional<size_t>& numbers) {
    const bool timed = std::any_of(lines.begin(), lines.end(),
                                   [&](const AheadStruct& a) { return MayBeRow(a, true); });
    std::vector<std::pair<size_t, size_t>> counts;  // field count, rows
    for (const AheadStruct& a : lines) {
        if (!MayBeRow(a, timed)) continue;
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const auto& c) { return c.first == a.fields; });
        if (it == counts.end()) {
            counts.emplace_back(a.fields, 1);
        } else {
            ++it->second;
        }
    }
    rows = !counts.empty();
    if (counts.empty()) {
        const auto it = std::find_if(lines.begin(), lines.end(), [](const AheadStruct& a) {
            return a.numbers && a.digitFirst;
        });
        if (it != lines.end()) numbers = static_cast<size_t>(it - lines.begin());
        return std::nullopt;
    }
    // Of as many rows, the wider.
    const size_t width = std::max_element(counts.begin(), counts.end(), [](auto a, auto b) {
                             return a.second != b.second ? a.second < b.second : a.first < b.first;
                         })->first;
    size_t first = 0;
    while (!MayBeRow(lines[first], timed) || lines[first].fields != width)
        ++first;
    numbers = first;

    const auto names = [&](size_t i) {
        return !lines[i].blank && !lines[i].numbers && lines[i].filled >= 2;
    };
    // Names that say no unit, with a line of units under them.
    const auto withUnits = [&](size_t i) {
        return names(i) && !lines[i].named && names(i + 1) && lines[i + 1].unitsOnly &&
               lines[i + 1].timeUnit;
    };
    std::optional<size_t> nearest;
    for (size_t i = first; i-- > 0 && !nearest;)
        if (names(i)) nearest = i;
    if (nearest) {
        const size_t n = *nearest;
        // A first line of "name (unit)" headings stays the header, as it always was, over lines
        // of names under it that say no unit.
        if (top && n > 0 && names(0) && lines[0].named && !lines[n].named)
            return HeadingStruct{0, false, true};
        if (n > 0 && withUnits(n - 1)) return HeadingStruct{n - 1, true, true};
        if (n > 1 && withUnits(n - 2)) return HeadingStruct{n - 2, true, true};
        return HeadingStruct{n, false, true};
    }
    for (size_t i = first; i-- > 0;)
        if (!lines[i].blank && lines[i].filled >= 2 && !lines[i].timed)
            return HeadingStruct{i, false, false};
    return std::nullopt;
}

// Where the parse finds the header, and how it splits the fields.
struct LayoutStruct {
    char separator = 0;
    size_t skip = 0;  // records before the header, a "sep=" line among them
    bool units = false;
    size_t headingLine = 1, skippedFrom = 0, unitsLine = 0, numbersLine = 0;
    // No header is taken: the file is refused for want of headings, or of rows when lines of
    // settings are all it holds of numbers.
    bool refused = false;
    bool noRows = false;
};

// Headings that name no unit take theirs from the line of units under them: "Temperature" over
// "\xC2\xB0C" (or "(\xC2\xB0C)", "[\xC2\xB0C]") reads as "Temperature (\xC2\xB0C)".
void AddUnits(std::vector<std::string>& header, const std::vector<std::string_view>& units) {
    for (size_t c = 0; c < header.size() && c < units.size(); ++c) {
        std::string_view unit = Trim(units[c]);
        while (!unit.empty() && (unit.front() == '(' || unit.front() == '['))
            unit.remove_prefix(1);
        while (!unit.empty() && (unit.back() == ')' || unit.back() == ']'))
            unit.remove_suffix(1);
        unit = Trim(unit);
        if (unit.empty() || header[c].empty() || header[c].find('(') != std::string::npos) continue;
        header[c].append(" (").append(unit).append(")");
    }
}

// `held`: the bytes of the first line outside quotes. The separator the first line holds is
// tried first; another one is taken only where it finds the headings and that one does not, so a
// file whose first line is its header splits as it always did. Where no line of the look-ahead
// may be a row and the file goes on, the headings are looked for around the first line further
// down that may be one.
LayoutStruct FindLayout(Source& source, const bool (&held)[256], std::string_view listSeparator,
                        const CPreciseDateTime& today) {
    LayoutStruct layout;
    const std::string_view window = source.Window();
    const std::string_view first = window.substr(0, window.find_first_of("\r\n"));
    // A spreadsheet's declaration of its separator, as its first line.
    char declared = 0;
    if (first.size() == 5 && (first.substr(0, 4) == "sep=" || first.substr(0, 4) == "SEP=") &&
        first[4] != '"')
        declared = first[4];
    const char own = declared ? declared : ChooseSeparator(held, listSeparator);
    std::vector<char> separators;
    if (own) separators.push_back(own);
    if (!declared) {
        const char list =
            listSeparator.size() == 1 && listSeparator[0] != '"' ? listSeparator[0] : 0;
        for (char c : {list, ',', ';', '\t'})
            if (c && std::find(separators.begin(), separators.end(), c) == separators.end())
                separators.push_back(c);
    }
    layout.separator = own;
    size_t firstLine = 1;  // of the window's start
    bool top = true;       // the window starts at the file's start
    bool scanned = false;  // further down
    size_t aheadLines = kLookAheadLines, aheadBytes = kLookAheadBytes;
    bool settings = false;
    LookAhead ahead(today);
    std::vector<AheadStruct> ownLines, lines, looseLines;
    for (;;) {
        ahead.Reset();
        const size_t base = top && declared ? 1 : 0;
        layout.skip = base;
        bool cut = false;
        // The first read that stopped at a line too wide for a header: its separator, the
        // records before that line and its line.
        char wide = 0;
        size_t wideSkip = 0, wideLine = 0;
        const auto read = [&](char c, std::vector<AheadStruct>& into) {
            Stop stop = Stop::end;
            size_t line = firstLine;
            ahead.Read(source, c, line, aheadLines, aheadBytes, stop, into);
            cut = cut || stop == Stop::bound;
            if (stop == Stop::wide && !wide) {
                wide = c;
                wideSkip = into.size();
                wideLine = line;
            }
            if (base && !into.empty()) into.erase(into.begin());
        };
        ownLines.clear();
        if (own) read(own, ownLines);
        if (!ownLines.empty()) layout.headingLine = ownLines[0].line;
        // The heading-less rule first: a first line of numbers is the first row.
        if (top && !ownLines.empty() && ownLines[0].fields >= 2 && ownLines[0].allNumbers)
            return layout;

        const auto take = [&](const std::vector<AheadStruct>& lines, const HeadingStruct& h,
                              char c) {
            layout.separator = c;
            layout.skip = base + h.index;
            layout.headingLine = lines[h.index].line;
            if (!top) {
                layout.skippedFrom = declared ? 2 : 1;
            } else if (h.index > 0) {
                layout.skippedFrom = lines[0].line;
            }
            layout.units = h.units;
            if (h.units) layout.unitsLine = lines[h.index + 1].line;
            return layout;
        };
        std::optional<std::pair<HeadingStruct, char>> loose;
        bool rows = false;
        // Lines split at a separator the whole file does not hold are lines of one field, the
        // same for each such separator: they hold no row, setting or header, only maybe the first
        // line that starts with a number. They are read once, and only for that, or, where no
        // line may be a row, for whether they reach past the look-ahead's bounds.
        bool absentRead = false;
        char absentUnread = 0;
        for (char c : separators) {
            const bool absent =
                c != own && source.Final() && source.Window().find(c) == std::string_view::npos;
            if (absent && absentRead) continue;
            if (absent && layout.numbersLine) {
                absentUnread = absentUnread ? absentUnread : c;
                continue;
            }
            absentRead = absentRead || absent;
            if (c != own) read(c, lines);
            std::vector<AheadStruct>& seen = c == own ? ownLines : lines;
            std::optional<size_t> numbers;
            bool found = false;
            const std::optional<HeadingStruct> h = FindHeading(seen, top, found, numbers);
            rows = rows || found;
            settings = settings || std::any_of(seen.begin(), seen.end(), Setting);
            if (numbers && !layout.numbersLine) layout.numbersLine = seen[*numbers].line;
            if (h && h->names) return take(seen, *h, c);
            if (h && !loose) {
                loose.emplace(*h, c);
                if (c == own) {
                    looseLines = ownLines;
                } else {
                    looseLines.swap(lines);
                }
            }
        }
        // A line of more fields than a header may have can only be meant as the headings: it is
        // taken as the header, which the parse refuses.
        if (wide) {
            layout.separator = wide;
            layout.skip = wideSkip;
            layout.headingLine = wideLine;
            return layout;
        }
        if (!rows && !cut && !scanned && absentUnread && !absentRead) read(absentUnread, lines);
        if (!rows && cut && !scanned) {
            scanned = true;
            size_t dropped = 0, kept = 0, offset = 0;
            const bool found = SkipToRow(source, separators, today, dropped, kept, offset,
                                         layout.numbersLine, settings);
            firstLine += dropped;
            top = dropped == 0;
            if (found) {
                aheadLines = kept + kLookAheadLines;
                aheadBytes = offset + kLookAheadBytes;
                continue;
            }
        }
        // No line may be a row, and lines of settings hold numbers: the file holds settings only.
        layout.noRows = !rows && !layout.numbersLine && settings;
        if (layout.noRows) {
            layout.refused = true;
            return layout;
        }
        if (top) {
            // No line of names: the first line is the header where it can be, as it always was.
            if (own && !ownLines.empty() && ownLines[0].fields >= 2) return layout;
            if (loose) return take(looseLines, loose->first, loose->second);
            return layout;
        }
        if (loose) return take(looseLines, loose->first, loose->second);
        layout.refused = true;
        return layout;
    }
}

// Lines after rows whose first field holds no digit, held until it is known whether rows follow.
struct HeldLine {
    std::vector<std::string> fields;
    size_t line;
    size_t blanks = 0;  // blank lines after it
};
// No more are held: a longer run of them is rows.
constexpr size_t kHeldLines = kLookAheadLines;
constexpr size_t kHeldBytes = kLookAheadBytes;

FileStruct ParseSource(Source& source, std::string_view listSeparator,
                       std::string_view decimalSymbol, const CPreciseDateTime& today) {
    FileStruct file;
    while (source.Window().size() < 3 && source.More()) {
    }
    if (source.Window().substr(0, 3) == "\xEF\xBB\xBF") source.Consume(3);
    // Only the header and the time texts are kept as text, and ASCII reads the same either way:
    // whether the file is UTF-8 is asked once one of them holds anything else.
    int utf8 = -1;
    const auto text = [&](std::string& s) {
        if (Ascii(s)) return;
        if (utf8 < 0) utf8 = source.Utf8() ? 1 : 0;
        if (!utf8) s = platform::Cp1252ToUtf8(s);
    };
    // The result, with the header in UTF-8. It fills `file`, which goes back as it is: a copy
    // would hold the values twice.
    const auto finish = [&](Result result) {
        file.result = result;
        for (std::string& field : file.header)
            text(field);
        text(file.firstUnread.text);
        text(file.firstTime.text);
        for (FileStruct::LeftOutStruct& column : file.leftOut) {
            text(column.heading);
            text(column.first.text);
        }
        for (FileStruct::UntoldStruct& column : file.untold) {
            text(column.heading);
            text(column.first.text);
        }
        for (FileStruct::UnheadedStruct& column : file.unheaded)
            text(column.first.text);
    };

    bool held[256];
    while (!HeaderBytes(source.Window(), held) && source.More()) {
    }
    const LayoutStruct layout = FindLayout(source, held, listSeparator, today);
    const char separator = layout.separator;
    file.separator = separator ? separator : ',';
    file.headingLine = layout.headingLine;
    file.skippedFrom = layout.skippedFrom;
    file.unitsLine = layout.unitsLine;
    file.numbersLine = layout.numbersLine;
    if (layout.refused) {
        finish(layout.noRows ? Result::noRows : Result::noColumns);
        return file;
    }
    Reader reader(separator ? separator : '\n');
    reader.SetText(source.Window(), source.Final());
    std::vector<std::string_view> fields;
    bool blank = false;
    const auto next = [&](size_t most) {
        for (;;) {
            const Got got = reader.Next(fields, blank, most);
            if (got != Got::more) return got == Got::record;
            source.Consume(reader.Pos());
            source.More();
            reader.SetText(source.Window(), source.Final());
        }
    };
    for (size_t i = 0; i < layout.skip; ++i)
        next(SIZE_MAX);
    if (!next(kMaxColumns)) return file;
    const size_t headerBreaks = reader.Breaks();
    // A file refused for its header is judged UTF-8 or not by its header alone.
    const auto refuse = [&](Result result) {
        source.Consume(reader.Pos());
        finish(result);
        return file;
    };
    if (fields.size() > kMaxColumns) return refuse(Result::tooManyColumns);
    if (!separator || fields.size() < 2) {
        for (std::string_view f : fields)
            file.header.emplace_back(Trim(f));
        return refuse(Result::noColumns);
    }

    char decimal = 0;
    if (decimalSymbol.size() == 1 && decimalSymbol[0] != separator) decimal = decimalSymbol[0];
    // Fields apart by ";" are what a decimal-comma desktop writes: there "," is a decimal mark.
    if (separator == ';' && (decimal == 0 || decimal == '.')) decimal = ',';
    // A first line of nothing but numbers is data, as a small device logs it without headings:
    // its columns are named by their places, and its times read as seconds.
    file.headed = !std::all_of(fields.begin(), fields.end(), [&](std::string_view f) {
        double value;
        return ParseNumber(f, decimal, value);
    });
    if (file.headed) {
        for (std::string_view f : fields)
            file.header.emplace_back(Trim(f));
    } else {
        file.header.emplace_back("Time (s)");
        for (size_t c = 2; c <= fields.size(); ++c)
            file.header.push_back("Column " + std::to_string(c) + " ()");
    }
    // The line of the file the next record starts on.
    size_t line = layout.headingLine + 1 + headerBreaks;
    if (layout.units && next(SIZE_MAX)) {
        AddUnits(file.header, fields);
        line += 1 + reader.Breaks();
    }
    file.timeMode = TimeModeFromUnit(ColumnUnit(file.header[0]));
    Timing timing(file.timeMode, decimal, today);
    Columns columns(file.header.size() - 1, source, reader);
    const size_t n = columns.Count();
    Numbers numbers(n, separator, decimal);
    Numbers* const marks = numbers.Mark() ? &numbers : nullptr;
    // The first non-empty field of each place past the headings'.
    std::vector<FileStruct::FieldStruct> unheaded;
    size_t row = 0;
    size_t rows = 0;  // taken, not blank
    const auto take = [&](const auto& record, size_t at) {
        const std::string_view time = Trim(std::string_view(record[0]));
        if (rows < 2) {
            (rows == 0 ? file.time0 : file.time1) = time;
            // The texts that are kept are known now: if all are ASCII, no verdict is wanted.
            if (rows == 1 && Ascii(file.time0) && Ascii(file.time1) &&
                std::all_of(file.header.begin(), file.header.end(),
                            [](const std::string& s) { return Ascii(s); }))
                source.StopChecking();
        }
        ++rows;
        timing.Row(static_cast<double>(row), time, at);
        numbers.Time(time);
        const size_t count = std::min(record.size() - 1, n);
        for (size_t c = 0; c < count; ++c)
            numbers.Field(columns, c, static_cast<double>(row), record[c + 1], at);
        for (size_t c = n + 1; c < record.size() && c <= kMaxColumns; ++c) {
            const std::string_view field = Trim(std::string_view(record[c]));
            if (field.empty()) continue;
            if (unheaded.size() <= c - n - 1) unheaded.resize(c - n);
            if (unheaded[c - n - 1].line == 0) unheaded[c - n - 1] = {at, FieldText(field)};
        }
        file.rowCount = ++row;
    };
    // A row starts with a field that holds a digit, its time. Lines without one above the first
    // row are no rows; after rows they are held until a row follows, which makes them rows, or
    // the end, which makes them lines under the data (a summary: "Mean", "Max"...). A run longer
    // than can be held is rows.
    bool anyRow = false;
    bool longRun = false;
    std::vector<HeldLine> heldLines;
    size_t heldBytes = 0;
    const auto release = [&] {
        for (const HeldLine& h : heldLines) {
            take(h.fields, h.line);
            row += h.blanks;
        }
        heldLines.clear();
        heldBytes = 0;
    };
    std::string_view plainTime;
    // The first line's fields are the first row's when it was no header.
    bool firstRow = !file.headed;
    for (;;) {
        // The first two rows give the time texts: those are read in full.
        if (rows >= 2 && heldLines.empty() &&
            (marks ? reader.NextPlain<true>(columns, decimal, static_cast<double>(row), line,
                                            plainTime, marks)
                   : reader.NextPlain<false>(columns, decimal, static_cast<double>(row), line,
                                             plainTime, marks))) {
            timing.Row(static_cast<double>(row), plainTime, line);
            numbers.Time(plainTime);
            ++line;
            longRun = false;
            file.rowCount = ++row;
            continue;
        }
        size_t at = layout.headingLine;
        if (!std::exchange(firstRow, false)) {
            if (!next(SIZE_MAX)) break;
            at = line;
            line += 1 + reader.Breaks();
        }
        if (blank) {
            if (heldLines.empty()) {
                ++row;
            } else {
                ++heldLines.back().blanks;
            }
            continue;
        }
        if (HasDigit(Trim(fields[0]))) {
            release();
            anyRow = true;
            longRun = false;
        } else if (!longRun) {
            if (!anyRow) {
                if (!file.underFrom) file.underFrom = at;
                file.underTo = at;
                continue;
            }
            size_t bytes = 0;
            for (std::string_view f : fields)
                bytes += sizeof(std::string) + f.size();
            if (heldLines.size() < kHeldLines && heldBytes + bytes <= kHeldBytes) {
                heldLines.push_back({{fields.begin(), fields.end()}, at});
                heldBytes += bytes;
                continue;
            }
            release();
            longRun = true;
        }
        take(fields, at);
    }
    source.Consume(reader.Pos());
    if (!heldLines.empty()) {
        file.summaryFrom = heldLines.front().line;
        file.summaryTo = heldLines.back().line;
        heldLines.clear();
    }
    for (size_t c = 0; c < unheaded.size(); ++c)
        if (unheaded[c].line) file.unheaded.push_back({n + 2 + c, unheaded[c]});

    std::vector<ColumnStruct>& list = columns.Values();
    // Lines under the headings, and no row: the file holds no data in rows.
    if (!anyRow && file.underFrom) {
        list.clear();
        file.rowCount = 0;
        finish(Result::noRows);
        return file;
    }
    // Empty headings at the end, with nothing under them, are no columns.
    while (file.header.size() > 1 && file.header.back().empty() && list.back().values.empty()) {
        file.header.pop_back();
        list.pop_back();
    }
    numbers.Decide(file, list);
    columns.List();
    numbers.Finish(file, list);
    const bool anyValue = std::any_of(list.begin(), list.end(),
                                      [](const ColumnStruct& c) { return !c.values.empty(); });
    if (file.header.size() < 2 || !anyValue) {
        file.rowCount = 0;
        finish(file.header.size() < 2 ? Result::noColumns : Result::noData);
        return file;
    }
    timing.Finish(file, list);
    text(file.time0);
    text(file.time1);
    if (file.timeMode >= 4 && file.timeMode <= 6) {
        const CPreciseDateTime first = ParseTime(file.time0, file.timeMode, today);
        if (first.GetStatus() == CPreciseDateTime::valid) file.start = first;
    }
    columns.Fit();
    file.columns = std::move(list);
    finish(Result::ok);
    return file;
}

}  // namespace

FileStruct Parse(std::string_view bytes, std::string_view listSeparator,
                 std::string_view decimalSymbol, const CPreciseDateTime& today) {
    Source source(bytes);
    return ParseSource(source, listSeparator, decimalSymbol, today);
}

FileStruct Parse(const ReadBytes& read, ULONGLONG size, std::string_view listSeparator,
                 std::string_view decimalSymbol, const CPreciseDateTime& today) {
    Source source(read, size);
    return ParseSource(source, listSeparator, decimalSymbol, today);
}

std::string ColumnName(std::string_view field) {
    const size_t open = field.find('(');
    if (open == std::string_view::npos) return {};
    return std::string(Trim(field.substr(0, open)));
}

std::string ColumnUnit(std::string_view field) {
    const size_t open = field.find('(');
    std::string_view unit = open == std::string_view::npos ? field : field.substr(open);
    while (!unit.empty() && unit.front() == '(')
        unit.remove_prefix(1);
    while (!unit.empty() && unit.back() == ')')
        unit.remove_suffix(1);
    return std::string(unit);
}

WORD TimeModeFromUnit(std::string_view unit) {
    if (unit == "ms") return 2;
    if (unit == "mm:ss") return 4;
    if (unit == "hh:mm:ss") return 5;
    if (unit == "Date") return 6;
    return 3;
}

std::string UnreadTimeUnit(std::string_view heading) {
    if (heading.find('(') == std::string_view::npos) return {};
    std::string unit = ColumnUnit(heading);
    for (const char* read : {"ms", "s", "mm:ss", "hh:mm:ss", "Date"})
        if (unit == read) return {};
    return unit;
}

CPreciseDateTime ParseTime(std::string_view text, WORD mode, const CPreciseDateTime& today) {
    CPreciseDateTime bad;
    bad.SetStatus(CPreciseDateTime::invalid);
    text = Trim(text);
    int day = today.GetDay();
    int month = today.GetMonth();
    int year = today.GetYear();
    std::string_view time;
    std::string minutesSeconds;
    if (mode == 4) {
        if (text.size() < 5) return bad;
        minutesSeconds = "00:";
        minutesSeconds.append(text.substr(0, 2)).append(":").append(text.substr(3, 2));
        time = minutesSeconds;
    } else if (mode == 5) {
        time = text;
    } else if (mode == 6) {
        std::string_view date;
        size_t space = text.find(' ');
        // A date written year first is ISO 8601's, which may put a "T" before the time.
        int first = 0;
        const bool yearFirst = text.size() > 4 && Digits(text.substr(0, 4), first) &&
                               (text[4] == '-' || text[4] == '/');
        if (space == std::string_view::npos && yearFirst) space = text.find('T');
        if (space != std::string_view::npos) {
            date = text.substr(0, space);
            time = Trim(text.substr(space + 1));
        } else {
            if (text.size() < 16) return bad;
            date = text.substr(0, 8);
            time = text.substr(text.size() - 8);
        }
        const char mark = date.find('-') != std::string_view::npos ? '-' : '/';
        const std::vector<std::string_view> parts = Split(date, mark);
        int* const order[3] = {yearFirst ? &year : &day, &month, yearFirst ? &day : &year};
        if (parts.size() != 3 || !Digits(parts[0], *order[0]) || !Digits(parts[1], *order[1]) ||
            !Digits(parts[2], *order[2]))
            return bad;
        if (year < 100) year += 2000;
    } else {
        return bad;
    }
    if (today.GetStatus() != CPreciseDateTime::valid && mode != 6) return bad;
    const std::vector<std::string_view> parts = Split(time, ':');
    int t[4] = {0, 0, 0, 0};
    const int limits[4] = {23, 59, 59, 999};
    if (parts.size() > 4) return bad;
    for (size_t i = 0; i < parts.size(); ++i)
        if (!Digits(parts[i], t[i]) || t[i] > limits[i]) return bad;
    if (day < 1 || day > 31 || month < 1 || month > 12) return bad;
    CPreciseDateTime result(year, month, day, t[0], t[1], t[2], t[3]);
    // A day past the month's end would carry into the next month.
    if (result.GetStatus() != CPreciseDateTime::valid || result.GetDay() != day) return bad;
    return result;
}

std::optional<WORD> RateCodeFromStep(double t1, double t0, WORD mode) {
    double step = t1 - t0;
    if (step == 0) return WORD(0);
    if (mode == 2) step /= 1000.0;
    if (!(step > 0) || !std::isfinite(step)) return std::nullopt;
    for (WORD code = 1; code <= 255; ++code) {
        const double interval = RateInfo(code).intervalSeconds;
        if (interval > 0 && std::fabs(interval - step) <= kStepTolerance * interval) return code;
    }
    return std::nullopt;
}

std::optional<WORD> RateCodeFromTimes(std::string_view text0, std::string_view text1, WORD mode,
                                      const CPreciseDateTime& today) {
    const CPreciseDateTime a = ParseTime(text0, mode, today);
    const CPreciseDateTime b = ParseTime(text1, mode, today);
    if (a.GetStatus() != CPreciseDateTime::valid || b.GetStatus() != CPreciseDateTime::valid)
        return std::nullopt;
    return RateCodeFromStep(static_cast<double>((b - a).GetTotalSeconds()), 0, mode);
}

CPreciseDateTime DefaultStart() {
    return CPreciseDateTime(2002, 7, 18, 0, 0, 0);
}

}  // namespace csv

/*
 * Reads and rewrites the script command object in an ASF file's header, and rewrites short length
 * fields in fixed-size data packets. SplitHeader checks the top-level header and lists its child
 * objects by offset and size. The readers parse the first script command object from that list.
 * RewriteAsfHeader copies every other child, appends a freshly built script object, and patches
 * the header size, object count and recorded file size; WriteAsfScriptCommands then streams the
 * rest of the file behind it through QSaveFile. CompleteAsfDataPackets edits data packets in
 * place, and Reader is the bounds-checked little-endian cursor the parsers share.
 */
#include "platform/mediafile/asf_script.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/base/log.h"

namespace media {
namespace {

using Guid = std::array<uint8_t, 16>;

// GUIDs as ASF stores them: the first three fields little-endian.
constexpr Guid MakeGuid(uint32_t a, uint16_t b, uint16_t c, uint64_t d) {
    Guid g{};
    for (int i = 0; i < 4; ++i)
        g[i] = uint8_t(a >> (8 * i));
    for (int i = 0; i < 2; ++i)
        g[4 + i] = uint8_t(b >> (8 * i));
    for (int i = 0; i < 2; ++i)
        g[6 + i] = uint8_t(c >> (8 * i));
    // The last field goes in most significant byte first, so 0xA6D900AA0062CE6C puts 0xA6 at g[8]
    // and 0x6C at g[15], while a = 0x75B22630 fills g[0..3] with 30 26 B2 75.
    for (int i = 0; i < 8; ++i)
        g[8 + i] = uint8_t(d >> (8 * (7 - i)));
    return g;
}

constexpr Guid kHeaderObject = MakeGuid(0x75B22630, 0x668E, 0x11CF, 0xA6D900AA0062CE6Cull);
constexpr Guid kFilePropertiesObject = MakeGuid(0x8CABDCA1, 0xA947, 0x11CF, 0x8EE400C00C205365ull);
constexpr Guid kScriptCommandObject = MakeGuid(0x1EFB1A30, 0x0B62, 0x11D0, 0xA39B00A0C90348F6ull);
constexpr Guid kDataObject = MakeGuid(0x75B22636, 0x668E, 0x11CF, 0xA6D900AA0062CE6Cull);
constexpr Guid kScriptCommandReserved = MakeGuid(0x4B1ACBE3, 0x100B, 0x11D0, 0xA39B00A0C90348F6ull);

constexpr int kHeaderFixed = 30;      // GUID, size, count, two reserved bytes
constexpr int kObjectFixed = 24;      // GUID, size
constexpr int kFileSizeOffset = 40;   // in the File Properties Object
constexpr int kMinPacketOffset = 92;  // then the largest packet size, 4 bytes each
// 16 + 8 + 16 + 8 + 2 = 50 bytes come before the first data packet.
constexpr int kDataObjectFixed = 50;  // GUID, size, file id, packet count, reserved

// Always returns false, so callers can write `return Fail(...)` or `ok || Fail(...)`; the reason
// is stored only when error is non-null.
bool Fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

// Every read first checks Left(), and on failure returns false without moving, so m_pos never
// passes m_n and Left() cannot wrap.
class Reader {
public:
    Reader(const char* data, size_t size)
        : m_p(reinterpret_cast<const uint8_t*>(data)), m_n(size) {}
    size_t Left() const { return m_n - m_pos; }
    bool Guid(media::Guid& g) {
        if (Left() < 16) return false;
        std::memcpy(g.data(), m_p + m_pos, 16);
        m_pos += 16;
        return true;
    }
    template <typename T>
    bool Int(T& v) {
        // Little-endian: the bytes 1E 00 read as uint16_t give 30.
        if (Left() < sizeof(T)) return false;
        v = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            v |= T(m_p[m_pos + i]) << (8 * i);
        m_pos += sizeof(T);
        return true;
    }
    // `chars` UTF-16 code units; a trailing null is not part of the text.
    bool Text(uint16_t chars, QString& s) {
        // Comparing against Left() / 2 avoids computing 2 * chars and ignores a final odd byte.
        if (Left() / 2 < chars) return false;
        s.resize(chars);
        for (uint16_t i = 0; i < chars; ++i)
            s[i] = QChar(char16_t(m_p[m_pos + 2 * i] | (m_p[m_pos + 2 * i + 1] << 8)));
        m_pos += 2 * size_t(chars);
        // Every trailing null is dropped, not just one, so a text of only nulls becomes empty.
        while (!s.isEmpty() && s.back() == QChar(0))
            s.chop(1);
        return true;
    }

private:
    const uint8_t* m_p;
    size_t m_n;
    size_t m_pos = 0;
};

void PutGuid(QByteArray& out, const Guid& g) {
    out.append(reinterpret_cast<const char*>(g.data()), 16);
}
template <typename T>
void PutInt(QByteArray& out, T v) {
    for (size_t i = 0; i < sizeof(T); ++i)
        out.append(char(uint8_t(uint64_t(v) >> (8 * i))));
}
template <typename T>
void SetInt(QByteArray& out, qsizetype at, T v) {
    for (size_t i = 0; i < sizeof(T); ++i)
        out[at + qsizetype(i)] = char(uint8_t(uint64_t(v) >> (8 * i)));
}
void PutText(QByteArray& out, const QString& s) {
    // Length in code units with the terminating null; longer texts are cut to fit the count.
    const qsizetype n = std::min<qsizetype>(s.size(), 0xFFFE);
    PutInt<uint16_t>(out, uint16_t(n + 1));
    for (qsizetype i = 0; i < n; ++i)
        PutInt<uint16_t>(out, s[i].unicode());
    PutInt<uint16_t>(out, 0);
}

// offset is from the header's start, and size includes the object's 24-byte GUID and size prefix.
struct HeaderObject {
    qsizetype offset;
    qsizetype size;
    Guid id;
};

// Splits a header object into its children, checking every size against the header.
bool SplitHeader(const QByteArray& bytes, uint64_t& headerSize, std::vector<HeaderObject>& objects,
                 QString* error) {
    Reader r(bytes.constData(), size_t(bytes.size()));
    Guid id{};
    uint32_t count = 0;
    uint8_t r1 = 0, r2 = 0;
    if (!r.Guid(id) || !r.Int(headerSize) || !r.Int(count) || !r.Int(r1) || !r.Int(r2))
        return Fail(error, "the file is shorter than an ASF header");
    if (id != kHeaderObject) return Fail(error, "not an ASF file");
    // headerSize must also fit within bytes, so every later child read stays inside the buffer.
    if (headerSize < kHeaderFixed || headerSize > kMaxAsfHeaderSize ||
        headerSize > uint64_t(bytes.size()))
        return Fail(error, "the ASF header's size is past the end of the file");
    // Each child takes at least 24 bytes: a count above that is a lie, refused before reserving.
    if (count > (headerSize - kHeaderFixed) / kObjectFixed)
        return Fail(error, "the ASF header counts more objects than it holds");
    objects.clear();
    objects.reserve(count);
    qsizetype pos = kHeaderFixed;
    for (uint32_t i = 0; i < count; ++i) {
        // The reader is bounded by the header's end, not the buffer's, so a child cannot reach
        // into what follows the header.
        Reader o(bytes.constData() + pos, size_t(headerSize) - size_t(pos));
        HeaderObject obj{pos, 0, {}};
        uint64_t size = 0;
        if (!o.Guid(obj.id) || !o.Int(size)) return Fail(error, "an ASF header object is cut");
        // Keeping pos + size within headerSize holds pos inside the header for the next child;
        // bytes left after the last child are not examined here.
        if (size < kObjectFixed || size > headerSize - uint64_t(pos))
            return Fail(error, "an ASF header object's size is past the header's end");
        obj.size = qsizetype(size);
        objects.push_back(obj);
        pos += obj.size;
    }
    return true;
}

bool ParseScriptObject(const char* data, size_t size, std::vector<AsfScriptCommand>& commands,
                       QString* error) {
    Reader r(data, size);
    Guid id{}, reserved{};
    uint64_t objSize = 0;
    uint16_t commandCount = 0, typeCount = 0;
    // objSize and the reserved GUID are read only to move past them.
    if (!r.Guid(id) || !r.Int(objSize) || !r.Guid(reserved) || !r.Int(commandCount) ||
        !r.Int(typeCount))
        return Fail(error, "the script command object is cut");
    // A type takes at least 2 bytes, a command at least 8.
    if (typeCount > r.Left() / 2 || commandCount > (r.Left() - 2 * size_t(typeCount)) / 8)
        return Fail(error, "the script command object counts more than it holds");
    // The check above bounds these allocations by the bytes present: with 100 bytes left, a
    // typeCount of 60 is refused because 60 > 50.
    std::vector<QString> types(typeCount);
    for (auto& t : types) {
        uint16_t n = 0;
        if (!r.Int(n) || !r.Text(n, t)) return Fail(error, "a script command type is cut");
    }
    std::vector<AsfScriptCommand> read;
    read.reserve(commandCount);
    for (uint16_t i = 0; i < commandCount; ++i) {
        AsfScriptCommand c;
        uint16_t typeIndex = 0, n = 0;
        // Each command is a 4-byte time, a 2-byte type index, then a 2-byte length and that many
        // UTF-16 units.
        if (!r.Int(c.timeMs) || !r.Int(typeIndex) || !r.Int(n) || !r.Text(n, c.text))
            return Fail(error, "a script command is cut");
        if (typeIndex >= types.size()) return Fail(error, "a script command names no type");
        c.type = types[typeIndex];
        read.push_back(std::move(c));
    }
    // commands is replaced only once the whole object has parsed.
    commands = std::move(read);
    return true;
}

}  // namespace

// fileStart must hold the whole header. Only the first script command object is parsed; with none,
// the result is true with an empty list.
bool ReadAsfScriptCommands(const QByteArray& fileStart, std::vector<AsfScriptCommand>& commands,
                           QString* error) {
    uint64_t headerSize = 0;
    std::vector<HeaderObject> objects;
    if (!SplitHeader(fileStart, headerSize, objects, error)) return false;
    commands.clear();
    for (const auto& o : objects)
        if (o.id == kScriptCommandObject)
            return ParseScriptObject(fileStart.constData() + o.offset, size_t(o.size), commands,
                                     error);
    return true;
}

bool ReadAsfScriptCommandsFromFile(const QString& path, std::vector<AsfScriptCommand>& commands,
                                   QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Fail(error, file.errorString());
    QByteArray start = file.read(kHeaderFixed);
    if (start.size() < kHeaderFixed) return Fail(error, "the file is shorter than an ASF header");
    uint64_t headerSize = 0;
    // The header size is the 8 little-endian bytes after the 16-byte GUID.
    for (int i = 0; i < 8; ++i)
        headerSize |= uint64_t(uint8_t(start[16 + i])) << (8 * i);
    if (headerSize < kHeaderFixed || headerSize > kMaxAsfHeaderSize ||
        headerSize > uint64_t(file.size()))
        return Fail(error, "the ASF header's size is past the end of the file");
    // A short read leaves start smaller than headerSize, which SplitHeader then refuses.
    start += file.read(qint64(headerSize) - kHeaderFixed);
    return ReadAsfScriptCommands(start, commands, error);
}

QByteArray BuildAsfScriptCommandObject(const std::vector<AsfScriptCommand>& all) {
    // Commands past kMaxAsfScriptCommands are dropped with a warning rather than failing.
    const size_t count = std::min(all.size(), kMaxAsfScriptCommands);
    if (count < all.size())
        qCWarning(lcMedia, "%zu script commands past the %zu an ASF header holds are not kept",
                  all.size() - count, count);
    // Types are listed once, in order of first use: commands typed URL, CAPTION, URL give types
    // [URL, CAPTION] and indices 0, 1, 0.
    std::vector<QString> types;
    std::vector<uint16_t> typeIndex(count);
    for (size_t i = 0; i < count; ++i) {
        auto it = std::find(types.begin(), types.end(), all[i].type);
        if (it == types.end()) it = types.insert(types.end(), all[i].type);
        typeIndex[i] = uint16_t(it - types.begin());
    }
    QByteArray out;
    PutGuid(out, kScriptCommandObject);
    PutInt<uint64_t>(out, 0);  // size, set below
    PutGuid(out, kScriptCommandReserved);
    PutInt<uint16_t>(out, uint16_t(count));
    PutInt<uint16_t>(out, uint16_t(types.size()));
    for (const auto& t : types)
        PutText(out, t);
    for (size_t i = 0; i < count; ++i) {
        PutInt<uint32_t>(out, all[i].timeMs);
        PutInt<uint16_t>(out, typeIndex[i]);
        PutText(out, all[i].text);
    }
    // The size counts everything appended, the 24-byte prefix included.
    SetInt<uint64_t>(out, 16, uint64_t(out.size()));
    return out;
}

bool RewriteAsfHeader(const QByteArray& header, const std::vector<AsfScriptCommand>& commands,
                      QByteArray& newHeader, int64_t& sizeChange, QString* error) {
    uint64_t headerSize = 0;
    std::vector<HeaderObject> objects;
    if (!SplitHeader(header, headerSize, objects, error)) return false;
    // The fixed part is copied as is, reserved bytes included; its size and count are patched once
    // the children are known.
    QByteArray out = header.left(kHeaderFixed);
    uint32_t count = 0;
    qsizetype fileProps = -1;
    for (const auto& o : objects) {
        if (o.id == kScriptCommandObject) continue;
        // fileProps is the object's offset in out, not in header; 48 bytes are needed so the
        // 8-byte file size lies inside it.
        if (o.id == kFilePropertiesObject && o.size >= kFileSizeOffset + 8) fileProps = out.size();
        out.append(header.constData() + o.offset, o.size);
        ++count;
    }
    // Bytes after the last object (padding some writers leave) stay at the header's end.
    const qsizetype pos =
        objects.empty() ? kHeaderFixed : objects.back().offset + objects.back().size;
    const QByteArray tail = header.mid(pos, qsizetype(headerSize) - pos);
    out += BuildAsfScriptCommandObject(commands);
    ++count;
    out += tail;
    // Checked only after building, but newHeader and sizeChange are still left untouched on this
    // failure.
    if (fileProps < 0) return Fail(error, "the ASF header has no file properties");
    // A 5000-byte header whose 200-byte script object becomes 350 bytes gives out.size() 5150 and
    // a sizeChange of +150.
    sizeChange = int64_t(out.size()) - int64_t(headerSize);
    SetInt<uint64_t>(out, 16, uint64_t(out.size()));
    SetInt<uint32_t>(out, 24, count);
    uint64_t fileSize = 0;
    for (int i = 0; i < 8; ++i)
        fileSize |= uint64_t(uint8_t(out[fileProps + kFileSizeOffset + i])) << (8 * i);
    // A writer that could not seek back leaves 0 (unknown); that stays unknown.
    // Unsigned, so that a size no writer would give cannot overflow.
    if (fileSize != 0)
        SetInt<uint64_t>(out, fileProps + kFileSizeOffset, fileSize + uint64_t(sizeChange));
    newHeader = std::move(out);
    return true;
}

bool WriteAsfScriptCommands(const QString& path, const std::vector<AsfScriptCommand>& commands,
                            QString* error) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return Fail(error, in.errorString());
    QByteArray start = in.read(kHeaderFixed);
    uint64_t headerSize = 0;
    // On a short read headerSize stays 0, and the check below refuses the file.
    if (start.size() == kHeaderFixed)
        for (int i = 0; i < 8; ++i)
            headerSize |= uint64_t(uint8_t(start[16 + i])) << (8 * i);
    if (headerSize < kHeaderFixed || headerSize > kMaxAsfHeaderSize ||
        headerSize > uint64_t(in.size()))
        return Fail(error, "not a whole ASF file");
    // in is now positioned just past the old header, so the copy below carries the data object and
    // everything after it.
    start += in.read(qint64(headerSize) - kHeaderFixed);
    QByteArray header;
    int64_t change = 0;
    if (!RewriteAsfHeader(start, commands, header, change, error)) return false;
    // QSaveFile writes to a temporary file and replaces path only on commit, so reading in while
    // writing leaves the original intact until then.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return Fail(error, out.errorString());
    bool ok = out.write(header) == header.size();
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        // An empty read before atEnd() means a read error, and it also stops the loop from
        // spinning.
        if (chunk.isEmpty()) {
            ok = false;
            break;
        }
        ok = out.write(chunk) == chunk.size();
    }
    if (!ok) {
        out.cancelWriting();
        return Fail(error, "the recording could not be copied: " + out.errorString());
    }
    if (!out.commit()) return Fail(error, out.errorString());
    return true;
}

namespace {

// The width of a field of the payload parsing information by its two-bit length type.
int FieldWidth(int type) {
    // The two-bit length types 0, 1, 2 and 3 give widths of 0, 1, 2 and 4 bytes.
    return type == 3 ? 4 : type;
}

// Little-endian over at most 4 bytes; callers keep at + width within b.
uint32_t GetInt(const QByteArray& b, qsizetype at, int width) {
    uint32_t v = 0;
    for (int i = 0; i < width; ++i)
        v |= uint32_t(uint8_t(b[at + i])) << (8 * i);
    return v;
}

}  // namespace

// Only files whose packets all share one size are touched. Where a packet's length plus padding
// equals that size but the length field holds less, the field is rewritten to the full size in
// place. mended counts the packets changed.
bool CompleteAsfDataPackets(const QString& path, int* mended, QString* error) {
    if (mended) *mended = 0;
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return Fail(error, f.errorString());
    QByteArray start = f.read(kHeaderFixed);
    uint64_t headerSize = 0;
    if (start.size() == kHeaderFixed)
        headerSize = GetInt(start, 16, 4) | uint64_t(GetInt(start, 20, 4)) << 32;
    if (headerSize < kHeaderFixed || headerSize > kMaxAsfHeaderSize ||
        headerSize + kDataObjectFixed > uint64_t(f.size()))
        return Fail(error, "not a whole ASF file");
    // The data object's fixed part is read along with the header; the size check above guarantees
    // the file holds it.
    start += f.read(qint64(headerSize) - kHeaderFixed + kDataObjectFixed);
    std::vector<HeaderObject> objects;
    if (!SplitHeader(start, headerSize, objects, error)) return false;
    uint32_t packetSize = 0;
    for (const auto& o : objects)
        if (o.id == kFilePropertiesObject && o.size >= kMinPacketOffset + 8) {
            const uint32_t least = GetInt(start, o.offset + kMinPacketOffset, 4);
            const uint32_t most = GetInt(start, o.offset + kMinPacketOffset + 4, 4);
            // Differing minimum and maximum sizes leave packetSize 0.
            if (least == most) packetSize = least;
        }
    // Packets of varying size carry their own lengths: nothing to pad to.
    if (packetSize == 0) return true;
    const qsizetype dataAt = qsizetype(headerSize);
    // SplitHeader has ensured headerSize <= start.size(), so this range is not negative, and a cut
    // data object makes the reads below fail.
    Reader r(start.constData() + dataAt, size_t(start.size() - dataAt));
    Guid id{};
    uint64_t dataSize = 0;
    if (!r.Guid(id) || !r.Int(dataSize) || id != kDataObject)
        return Fail(error, "no data object after the ASF header");
    // A writer that could not seek back leaves the size 0: the packets then run to the file's end.
    uint64_t end = uint64_t(f.size());
    // dataSize includes the 50-byte fixed part: with a header of 5000 and a dataSize of 9650,
    // packets of 3200 begin at 5050, 8250 and 11450, ending at 14650; a trailing partial packet is
    // never visited.
    if (dataSize >= kDataObjectFixed) end = std::min(end, headerSize + dataSize);
    // The longest packet head: error correction, both flag bytes and three fields of 4 bytes.
    constexpr int kHeadMost = 1 + 15 + 2 + 12;
    for (uint64_t at = headerSize + kDataObjectFixed; at + packetSize <= end; at += packetSize) {
        if (!f.seek(qint64(at))) return Fail(error, f.errorString());
        // Near the file's end the head may be shorter than kHeadMost, and the checks below catch
        // that.
        QByteArray head = f.read(std::min<qint64>(kHeadMost, packetSize));
        qsizetype p = 0;
        const uint8_t first = head.isEmpty() ? 0 : uint8_t(head[0]);
        // Error correction data comes first when its flag is set.
        if (first & 0x80) p += 1 + (first & 0x0F);
        if (p + 2 > head.size()) return Fail(error, "a data packet is cut");
        const uint8_t lengthTypes = uint8_t(head[p]);
        p += 2;  // and the property flags
        // Bits 5-6 give the packet length type, 1-2 the sequence type and 3-4 the padding type;
        // 0x10 means a 2-byte padding field and no length field.
        const int lengthWidth = FieldWidth((lengthTypes >> 5) & 3);
        const int sequenceWidth = FieldWidth((lengthTypes >> 1) & 3);
        const int paddingWidth = FieldWidth((lengthTypes >> 3) & 3);
        // With no length field, the packet takes its size from the header.
        if (lengthWidth == 0) continue;  // the packet size holds
        if (p + lengthWidth + sequenceWidth + paddingWidth > head.size())
            return Fail(error, "a data packet is cut");
        const uint32_t length = GetInt(head, p, lengthWidth);
        if (length == packetSize) continue;
        const uint32_t padding =
            paddingWidth ? GetInt(head, p + lengthWidth + sequenceWidth, paddingWidth) : 0;
        // Only the length is short: the padding already fills the packet, and the field holds
        // the packet size.
        if (uint64_t(length) + padding != packetSize ||
            (lengthWidth < 4 && (packetSize >> (8 * lengthWidth)) != 0))
            return Fail(error, QString("the data packet at %1 is %2 bytes with %3 of padding, not "
                                       "%4")
                                   .arg(at)
                                   .arg(length)
                                   .arg(padding)
                                   .arg(packetSize));
        // The field is rewritten with the same width, so no other byte of the packet moves.
        QByteArray field(lengthWidth, 0);
        for (int i = 0; i < lengthWidth; ++i)
            field[i] = char(uint8_t(packetSize >> (8 * i)));
        // p still points at the start of the length field, just past both flag bytes.
        if (!f.seek(qint64(at) + p) || f.write(field) != field.size())
            return Fail(error, f.errorString());
        if (mended) ++*mended;
    }
    // A failed flush reports the device's error.
    return f.flush() || Fail(error, f.errorString());
}

}  // namespace media

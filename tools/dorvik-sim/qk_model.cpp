/*
 * Simulates a QK logger at the far end of a Line. OnReceived assembles the program's bytes into
 * 8-byte command frames, or into one 23-byte regime frame after a BD command. OnFrame and
 * OnRegimeFrame record what arrived and answer through Answer, which can prepend garbage, double
 * the answer or hold it back for a delay. OnTick, called repeatedly on the line's thread, sends
 * held answers once due, run records at the regime's period, sensor-change and end markers, and
 * timing events, and asks for a hang-up after a set number of records. The public counters and
 * queues are fault knobs that each answer uses up one at a time.
 */
#include "tools/dorvik-sim/qk_model.h"

#include <algorithm>
#include <cstring>

namespace dorvik_sim {
namespace {

// A partly assembled command frame older than this is thrown away when the next call delivers more
// bytes; bytes within one call all share one time stamp, so only a pause between calls can split a
// frame.
constexpr auto kFrameTimeout = std::chrono::milliseconds(100);
// How long OnTick keeps waiting for the regime frame after BD; past it, the bytes gathered so far
// are dropped and later bytes are read as commands again.
constexpr auto kRegimeTimeout = std::chrono::milliseconds(500);
// 22 bytes of settings followed by their 8-bit sum.
constexpr size_t kRegimeSize = 23;
// Leads every record the logger sends unasked: AA 01 and a 13-byte run record, AA 00 to end a run
// or timing, AA 02 for a sensor change.
constexpr BYTE kRecordLead = 0xAA;

// Adds into a DWORD and keeps the low byte, so the result is the sum modulo 256: {0xFF, 0x02} from
// 0 gives 0x01.
BYTE Sum8(const BYTE* bytes, size_t count, DWORD start = 0) {
    DWORD sum = start;
    for (size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<BYTE>(sum);
}

// Copies the float's bits out with memcpy and writes them most significant byte first; on the
// usual IEEE-754 float, 1.0f gives 3F 80 00 00.
void PutFloat(std::vector<BYTE>& out, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<BYTE>(bits >> shift));
}

// Big-endian: 0x1234 goes out as 12 34.
void PutWord(std::vector<BYTE>& out, WORD value) {
    out.push_back(static_cast<BYTE>(value >> 8));
    out.push_back(static_cast<BYTE>(value));
}

// Every sensor gets the raw range 0..1023, the 10-bit range that the 0x3FF masks keep.
QkSensor Sensor(const char* name, const char* unit, float minimum, float maximum) {
    return {name, unit, minimum, maximum, 0, 1023};
}

// The sensors a QK reports when nothing else is plugged in: its own and two external inputs.
std::array<QkSensor, 7> DefaultSensors() {
    // The unit is split into two literals so that the hex escape ends before the C, which is
    // itself a hex digit.
    return {Sensor("Temperature",
                   "\xDF"
                   "C",
                   -10, 110),
            Sensor("Sound", "db", 50, 105.2f),
            Sensor("Light", "lx", 0, 138.09765625f),
            Sensor("Humidity", "%", 0, 100),
            Sensor("Pressure", "KPa", 0, 200),
            Sensor("Voltage", "V", -2.5f, 2.5f),
            Sensor("No Sensor", "", 0, 0)};
}

}  // namespace

// Builds the 24-byte set header that BA returns; bytes not set stay zero. mode keeps its low two
// bits in the upper nibble of byte 12 (mode 2 gives 0x20), and the sample count is big-endian in
// bytes 22 and 23. Period and mask sit at the same offsets that OnRegimeFrame reads from a regime
// frame.
std::array<BYTE, 24> QkStoredSet::Header() const {
    std::array<BYTE, 24> h{};
    std::memcpy(h.data(), start, 6);
    h[12] = static_cast<BYTE>((mode & 3) << 4);
    h[13] = kind;
    h[15] = period[0];
    h[16] = period[1];
    h[19] = mask;
    h[22] = static_cast<BYTE>(sampleCount >> 8);
    h[23] = static_cast<BYTE>(sampleCount);
    return h;
}

// Only channels whose mask bit is set get samples, raw(ch, i) being called for each in sample
// order; mask 0x05 fills channels 0 and 2. Channel 3 is cut to 8 bits, the others to 10.
QkStoredSet MakeStoredSet(BYTE mask, WORD sampleCount,
                          const std::function<WORD(int channel, DWORD sample)>& raw) {
    QkStoredSet set;
    set.mask = mask;
    set.sampleCount = sampleCount;
    set.sensors = DefaultSensors();
    for (int ch = 0; ch < 7; ++ch) {
        if (!((mask >> ch) & 1)) continue;
        std::vector<WORD>& samples = set.samples[size_t(ch)];
        samples.reserve(sampleCount);
        for (DWORD i = 0; i < sampleCount; ++i)
            samples.push_back(static_cast<WORD>(raw(ch, i) & (ch == 3 ? 0xFF : 0x3FF)));
    }
    return set;
}

// Kind 5 with mask 0x60 marks channels 5 and 6 as the photogate inputs; the sample count is the
// event count cut to a WORD, and the set holds events instead of samples.
QkStoredSet MakeTimingSet(std::vector<QkTimingEvent> events) {
    QkStoredSet set;
    set.kind = 5;
    set.mask = 0x60;
    set.sampleCount = static_cast<WORD>(events.size());
    set.events = std::move(events);
    set.sensors = DefaultSensors();
    set.sensors[5] = set.sensors[6] = Sensor("Photogate", "V", 0, 5);
    return set;
}

// The default reading is 100 * channel + sample, masked like stored samples: channel 2, sample 5
// gives 205; channel 3, sample 200 gives 500 & 0xFF = 244.
QkModel::QkModel(BYTE variantByte) : variant(variantByte), liveSensors(DefaultSensors()) {
    rawValue = [](int channel, DWORD sample) {
        const DWORD value = 100 * DWORD(channel) + sample;
        return static_cast<WORD>(channel == 3 ? value & 0xFF : value & 0x3FF);
    };
}

// The low nibble of timer[0] and all of timer[1] form a 12-bit count; the high nibble picks its
// unit, 0 microseconds, 1 milliseconds, anything else seconds. {0x11, 0xF4} gives 500 ms; {0x01,
// 0xF4} gives 0.5 ms.
double QkModel::PeriodMs(const BYTE timer[2]) {
    const double value = (timer[0] & 0x0F) * 256.0 + timer[1];
    switch (timer[0] >> 4) {
        case 0:
            return value / 1000;
        case 1:
            return value;
        default:
            return value * 1000;
    }
}

// The 1-based record number is split into its bits 4 to 9 in r[0] and its low four bits in the top
// of r[1], so numbers above 1023 wrap; sample 20 gives number 0x15, r[0] = 1, r[1] = 0x50.
// Channels 0 to 4 put their low bytes in r[2..6] and the top two bits of 0, 1, 2 and 4 are packed
// into r[7]; channel 3 is 8-bit and has none.
std::array<BYTE, 13> QkModel::RunRecord(DWORD sample, const std::array<WORD, 7>& raw) {
    const DWORD number = sample + 1;  // the logger counts from 1
    std::array<BYTE, 13> r{};
    r[0] = static_cast<BYTE>((number >> 4) & 63);
    r[1] = static_cast<BYTE>((number & 15) << 4);
    r[2] = static_cast<BYTE>(raw[0]);
    r[3] = static_cast<BYTE>(raw[1]);
    r[4] = static_cast<BYTE>(raw[2]);
    r[5] = static_cast<BYTE>(raw[3]);
    r[6] = static_cast<BYTE>(raw[4]);
    r[7] = static_cast<BYTE>(((raw[0] >> 8) & 3) | ((raw[1] >> 8) & 3) << 2 |
                             ((raw[2] >> 8) & 3) << 4 | ((raw[4] >> 8) & 3) << 6);
    r[8] = static_cast<BYTE>(raw[5]);
    r[9] = static_cast<BYTE>(((raw[5] >> 8) & 3) << 6);
    r[10] = static_cast<BYTE>(raw[6]);
    r[11] = static_cast<BYTE>(((raw[6] >> 8) & 3) << 6);
    // Starting at 0xAA + 1 makes the checksum also cover the lead bytes AA 01 that go out before
    // the record.
    r[12] = Sum8(r.data(), 12, kRecordLead + 1);
    return r;
}

// Commands with a bad checksum are listed too, since OnFrame records every frame before checking
// it.
std::vector<std::string> QkModel::Letters() const {
    std::vector<std::string> out;
    for (const QkCommand& c : commands)
        out.push_back(c.letters);
    return out;
}

size_t QkModel::CountOf(const std::string& letters) const {
    return static_cast<size_t>(
        std::count_if(commands.begin(), commands.end(),
                      [&](const QkCommand& c) { return c.letters == letters; }));
}

void QkModel::Trace(const std::string& text) const {
    if (trace) trace(text);
}

// While a regime frame is expected every byte goes into it, zeros included; otherwise a zero is
// skipped and counted only when no frame has started, and a zero inside a frame is kept.
void QkModel::OnReceived(Line& line, const BYTE* data, size_t size) {
    const Clock::time_point now = Clock::now();
    for (size_t i = 0; i < size; ++i) {
        const BYTE b = data[i];
        if (m_regimeExpected) {
            m_regimeBytes.push_back(b);
            if (m_regimeBytes.size() == kRegimeSize) OnRegimeFrame(line);
            continue;
        }
        if (!m_frame.empty() && now - m_frameStarted > kFrameTimeout) m_frame.clear();
        if (m_frame.empty()) {
            if (b == 0) {
                ++zeroBytesSkipped;
                continue;
            }
            m_frameStarted = now;
        }
        m_frame.push_back(b);
        // Two letters, five parameter bytes and a checksum.
        if (m_frame.size() == 8) {
            std::array<BYTE, 8> frame;
            std::copy(m_frame.begin(), m_frame.end(), frame.begin());
            m_frame.clear();
            OnFrame(line, frame);
        }
    }
}

// Garbage is put in front once and then cleared, before the doubling, so with both set the garbage
// goes out twice: garbage {0} and SACK give 0 S A C K 0 S A C K. Held answers are queued in order
// and sent by OnTick.
void QkModel::Answer(Line& line, std::vector<BYTE> bytes) {
    if (!garbageBeforeAnswer.empty()) {
        bytes.insert(bytes.begin(), garbageBeforeAnswer.begin(), garbageBeforeAnswer.end());
        garbageBeforeAnswer.clear();
    }
    if (duplicateAnswers) {
        const std::vector<BYTE> copy = bytes;
        bytes.insert(bytes.end(), copy.begin(), copy.end());
    }
    if (answerDelay.count() > 0)
        m_delayed.push_back({Clock::now() + answerDelay, std::move(bytes)});
    else
        line.Send(bytes);
}

// Token answers are 'S' and the token's text with no checksum, such as SACK.
void QkModel::AnswerToken(Line& line, const char* token) {
    std::vector<BYTE> bytes = {'S'};
    bytes.insert(bytes.end(), token, token + std::strlen(token));
    Answer(line, std::move(bytes));
}

// The checksum is 'S' plus extraSum plus the body, modulo 256; a nonzero extraSum shifts it on
// purpose, and corruptAnswerChecksums adds one more per answer while it lasts.
void QkModel::AnswerData(Line& line, const std::vector<BYTE>& body, DWORD extraSum) {
    std::vector<BYTE> bytes = {'S'};
    bytes.insert(bytes.end(), body.begin(), body.end());
    BYTE checksum = Sum8(body.data(), body.size(), 'S' + extraSum);
    if (corruptAnswerChecksums > 0) {
        --corruptAnswerChecksums;
        ++checksum;
    }
    bytes.push_back(checksum);
    Answer(line, std::move(bytes));
}

// Body: four zero bytes, minimum and maximum as floats, raw limits shifted into the top 10 bits of
// a word (1023 << 6 = 0xFFC0), then name and unit each closed by CR. Voltage gives a 26-byte body
// and length 29. Only the low byte of the sum is kept, so adding the whole length counts just its
// low byte.
void QkModel::AnswerSensor(Line& line, const QkSensor& sensor) {
    std::vector<BYTE> body(4, 0);
    PutFloat(body, sensor.minimum);
    PutFloat(body, sensor.maximum);
    PutWord(body, static_cast<WORD>(sensor.rawMinimum << 6));
    PutWord(body, static_cast<WORD>(sensor.rawMaximum << 6));
    body.insert(body.end(), sensor.name.begin(), sensor.name.end());
    body.push_back('\r');
    body.insert(body.end(), sensor.unit.begin(), sensor.unit.end());
    body.push_back('\r');
    // The length counts itself, the body and the checksum; the checksum counts its value.
    const WORD length = static_cast<WORD>(body.size() + 3);
    std::vector<BYTE> withLength;
    PutWord(withLength, length);
    withLength.insert(withLength.end(), body.begin(), body.end());
    std::vector<BYTE> bytes = {'S'};
    bytes.insert(bytes.end(), withLength.begin(), withLength.end());
    BYTE checksum = Sum8(body.data(), body.size(), 'S' + DWORD(length));
    if (corruptAnswerChecksums > 0) {
        --corruptAnswerChecksums;
        ++checksum;
    }
    bytes.push_back(checksum);
    Answer(line, std::move(bytes));
}

// Answers NAK for an empty set, a channel outside the set's mask, a reversed range or a last
// sample past the end; the range is inclusive. Channel 3 goes out as its byte then 0, the others
// shifted left 6 in a big-endian word: 205 goes out as 33 40.
void QkModel::AnswerStoredData(Line& line, int set, int channel, WORD first, WORD last) {
    const auto& stored = storedSets[set];
    if (!stored || !((stored->mask >> channel) & 1) || last < first ||
        last >= stored->samples[channel].size()) {
        AnswerToken(line, "NAK");
        return;
    }
    std::vector<BYTE> body;
    for (DWORD i = first; i <= last; ++i) {
        const WORD raw = stored->samples[channel][i];
        if (channel == 3) {
            body.push_back(static_cast<BYTE>(raw));
            body.push_back(0);
        } else {
            PutWord(body, static_cast<WORD>(raw << 6));
        }
    }
    AnswerDataRead(line, body);
}

// ignoreDataReads swallows the read with no answer at all and returns false; corruptDataChecksums
// adds one through extraSum, which adds up with corruptAnswerChecksums to put the checksum off by
// two.
bool QkModel::AnswerDataRead(Line& line, const std::vector<BYTE>& body) {
    if (ignoreDataReads > 0) {
        --ignoreDataReads;
        return false;
    }
    DWORD offBy = 0;
    if (corruptDataChecksums > 0) {
        --corruptDataChecksums;
        offBy = 1;
    }
    AnswerData(line, body, offBy);
    return true;
}

// Each event is five bytes, its state then its ticks big-endian. Only the event count bounds the
// range, so a sample set, which has no events, answers NAK.
void QkModel::AnswerTimingData(Line& line, int set, WORD first, WORD last) {
    const auto& stored = storedSets[set];
    if (!stored || last < first || last >= stored->events.size()) {
        AnswerToken(line, "NAK");
        return;
    }
    std::vector<BYTE> body;
    for (DWORD i = first; i <= last; ++i) {
        const QkTimingEvent& e = stored->events[i];
        body.push_back(e.state);
        for (int shift = 24; shift >= 0; shift -= 8)
            body.push_back(static_cast<BYTE>(e.ticks >> shift));
    }
    AnswerDataRead(line, body);
}

// Order of precedence: a bad checksum answers CKS even while ignoreCommands lasts, then
// ignoreCommands swallows the frame, then a scripted token answers in place of the real reply.
void QkModel::OnFrame(Line& line, const std::array<BYTE, 8>& frame) {
    QkCommand command;
    command.letters = std::string(reinterpret_cast<const char*>(frame.data()), 2);
    command.frame = frame;
    command.checksumOk = Sum8(frame.data(), 7) == frame[7];
    commands.push_back(command);
    Trace(command.letters);
    if (!command.checksumOk) {
        AnswerToken(line, "CKS");
        return;
    }
    if (ignoreCommands > 0) {
        --ignoreCommands;
        return;
    }
    if (!tokenAnswers.empty()) {
        const std::string token = tokenAnswers.front();
        tokenAnswers.pop_front();
        AnswerToken(line, token.c_str());
        return;
    }
    // p holds the five parameters: p[0] the set or flag, the first sample in p[1..2] and the last
    // in p[3..4], both big-endian; AJ reads its channel from p[1], the byte that is also first's
    // high byte.
    const BYTE* p = frame.data() + 2;
    const WORD first = static_cast<WORD>(p[1] << 8 | p[2]);
    const WORD last = static_cast<WORD>(p[3] << 8 | p[4]);
    const std::string& l = command.letters;
    if (l == "AA") {
        AnswerData(line, {'V', variant, 0});
    } else if (l == "AS") {
        // 'C', then the seven live readings for sample 0 in the top 10 bits of a word, channel 3
        // shifted like the rest, then two zero bytes.
        std::vector<BYTE> body = {'C'};
        for (int ch = 0; ch < 7; ++ch) {
            PutWord(body, static_cast<WORD>(rawValue(ch, 0) << 6));
        }
        body.push_back(0);
        body.push_back(0);
        AnswerData(line, body);
    } else if (l == "AJ") {
        // Set 255 asks for the live sensors; sets 0 to 3 need a stored set.
        const BYTE set = p[0];
        const BYTE channel = p[1];
        if (channel >= 7 || (set != 255 && (set >= 4 || !storedSets[set]))) {
            AnswerToken(line, "NAK");
        } else {
            AnswerSensor(line,
                         set == 255 ? liveSensors[channel] : storedSets[set]->sensors[channel]);
        }
    } else if (l == "BA") {
        if (p[0] >= 4 || !storedSets[p[0]]) {
            AnswerToken(line, "NAK");
        } else {
            const auto header = storedSets[p[0]]->Header();
            AnswerData(line, std::vector<BYTE>(header.begin(), header.end()));
        }
    } else if (l == "BB") {
        AnswerData(line, {dateSet[0], dateSet[1], dateSet[2], timeSet[0], timeSet[1], timeSet[2]});
    } else if (l == "BF") {
        // BF and BG keep p[0..2] as given, and BB sends them back unchecked.
        std::memcpy(dateSet, p, 3);
        AnswerToken(line, "ACK");
    } else if (l == "BG") {
        std::memcpy(timeSet, p, 3);
        AnswerToken(line, "ACK");
    } else if (l == "BD") {
        // WDN answers at once; the next 23 bytes, whatever they hold, are the regime frame unless
        // OnTick's timeout ends the wait first.
        m_regimeExpected = true;
        m_regimeAsked = Clock::now();
        m_regimeBytes.clear();
        AnswerToken(line, "WDN");
    } else if (l == "AQ") {
        // With 1 the stored sets are erased; any other value stops a run and timing. Both answer
        // ACK.
        if (p[0] == 1) {
            for (auto& set : storedSets)
                set.reset();
        } else {
            running = false;
            timing = false;
        }
        AnswerToken(line, "ACK");
    } else if (l == "AK" && p[0] == 1) {
        timing = true;
        m_endTiming = false;
        Answer(line, {'S'});
    } else if (l == "CS") {
        if (p[0] >= 4) {
            AnswerToken(line, "NAK");
        } else {
            AnswerTimingData(line, p[0], first, last);
        }
    } else if (l[0] == 'C' && l[1] >= 'A' && l[1] <= 'G' && p[0] < 4) {
        AnswerStoredData(line, p[0], l[1] - 'A', first, last);
    } else {
        AnswerToken(line, "INV");
    }
}

// The frame is recorded even when its checksum fails. Byte 6 equal to 0x10 starts a run; timer,
// mask and the big-endian run length come from bytes 15 to 21. A queued reply wins over the
// standing one; CKS and NAK start nothing, while ACK and None go on to start the run.
void QkModel::OnRegimeFrame(Line& line) {
    m_regimeExpected = false;
    QkRegime regime;
    regime.bytes = m_regimeBytes;
    regime.checksumOk = Sum8(m_regimeBytes.data(), 22) == m_regimeBytes[22];
    regime.startsRun = m_regimeBytes[6] == 0x10;
    regime.timer[0] = m_regimeBytes[15];
    regime.timer[1] = m_regimeBytes[16];
    regime.mask = m_regimeBytes[19];
    regime.runLength = static_cast<WORD>(m_regimeBytes[20] << 8 | m_regimeBytes[21]);
    regimes.push_back(regime);
    Trace("regime frame");
    if (!regime.checksumOk) {
        AnswerToken(line, "CKS");
        return;
    }
    RegimeReply reply = regimeReply;
    if (!regimeReplies.empty()) {
        reply = regimeReplies.front();
        regimeReplies.pop_front();
    }
    switch (reply) {
        case RegimeReply::Cks:
            AnswerToken(line, "CKS");
            return;  // refused: nothing taken
        case RegimeReply::Nak:
            AnswerToken(line, "NAK");
            return;
        case RegimeReply::Ack:
            AnswerToken(line, "ACK");
            break;
        case RegimeReply::None:
            break;
    }
    if (regime.startsRun) {
        running = true;
        timing = false;
        m_runLength = regime.runLength;
        m_runMask = regime.mask;
        m_nextSample = 0;
        // A zero timer would give a zero period; at least 1 ms keeps records from going out on
        // every tick. The first record is due one period after the frame.
        m_periodMs = std::max(1.0, PeriodMs(regime.timer));
        m_nextRecordAt = Clock::now() + std::chrono::microseconds(long(m_periodMs * 1000));
    }
}

void QkModel::SendRunRecords(Line& line) {
    const Clock::time_point now = Clock::now();
    // A starved line thread stops the logger's clock, as it holds the program's: records it
    // fell behind with are not sent in a burst, which would queue them ahead of an answer that
    // the program times.
    if (running && now - m_nextRecordAt > std::chrono::microseconds(long(m_periodMs * 1000)))
        m_nextRecordAt = now;
    while (running && now >= m_nextRecordAt) {
        if (m_nextSample >= m_runLength) {
            const BYTE end[] = {kRecordLead, 0};
            line.Send(end, sizeof end);
            running = false;
            break;
        }
        std::array<WORD, 7> raw{};
        for (int ch = 0; ch < 7; ++ch)
            if ((m_runMask >> ch) & 1) raw[ch] = rawValue(ch, m_nextSample);
        std::array<BYTE, 13> record = RunRecord(m_nextSample, raw);
        if (corruptRecordChecksums > 0) {
            --corruptRecordChecksums;
            ++record[12];
        }
        std::vector<BYTE> bytes = {kRecordLead, 1};
        bytes.insert(bytes.end(), record.begin(), record.end());
        line.Send(bytes);
        ++m_nextSample;
        ++recordsSent;
        m_nextRecordAt += std::chrono::microseconds(long(m_periodMs * 1000));
        if (m_nextSample >= m_runLength) m_nextRecordAt = now;  // the end record at once
        // A negative count never hangs up; recordsSent is never reset here, so it counts across
        // runs. The run stops without its end marker.
        if (hangUpAfterRecords >= 0 && recordsSent >= DWORD(hangUpAfterRecords)) {
            running = false;
            m_hangUpPending = true;
            break;
        }
    }
}

// Only the front entry, the oldest held answer, is checked.
bool QkModel::HoldsOutputDueBefore(Clock::time_point time) const {
    return !m_delayed.empty() && m_delayed.front().due < time;
}

void QkModel::OnTick(Line& line) {
    const Clock::time_point now = Clock::now();
    // The bytes gathered so far are dropped; later bytes start command frames again.
    if (m_regimeExpected && now - m_regimeAsked > kRegimeTimeout) {
        m_regimeExpected = false;
        m_regimeBytes.clear();
    }
    // Held answers go out in queue order; one already due waits behind any earlier entry not yet
    // due.
    while (!m_delayed.empty() && m_delayed.front().due <= now) {
        line.Send(m_delayed.front().bytes);
        m_delayed.pop_front();
    }
    if (m_sensorChange) {
        m_sensorChange = false;
        const BYTE change[] = {kRecordLead, 2};
        line.Send(change, sizeof change);
    }
    SendRunRecords(line);
    // RequestHangUpOnceRead does not wait, which the line allows from a model's own calls.
    if (m_hangUpPending && line.PendingOutput() == 0) {
        // Once the last record is on the wire.
        m_hangUpPending = false;
        line.RequestHangUpOnceRead();
    }
    // Queued events go out as five raw bytes each, with no lead byte; the AA 00 end goes out only
    // once m_endTiming is set.
    if (timing) {
        while (!m_timingEvents.empty()) {
            const QkTimingEvent e = m_timingEvents.front();
            m_timingEvents.pop_front();
            const BYTE record[] = {e.state, BYTE(e.ticks >> 24), BYTE(e.ticks >> 16),
                                   BYTE(e.ticks >> 8), BYTE(e.ticks)};
            line.Send(record, sizeof record);
        }
        if (m_endTiming) {
            m_endTiming = false;
            timing = false;
            const BYTE end[] = {kRecordLead, 0};
            line.Send(end, sizeof end);
        }
    }
}

}  // namespace dorvik_sim

/*
 * Simulates a serial data logger at the byte level: OnReceived frames commands from the line,
 * OnCommand logs and answers them, and OnTick drives a run that streams records and keeps them for
 * a later download. Each command opens with the lead byte and the command byte, then one code
 * byte, with ten set-up bytes after a set-up code; each answer opens with the lead byte and the
 * answer byte. Values taken from a set-up (mask, rate code, run length, clock) fill the 12-byte
 * status and shape the run that a run command starts. Public knobs such as ignoreCommands,
 * dropBlock, corruptBlock and the hang-up counters make the logger misbehave on purpose.
 */
#include "tools/dorvik-sim/basic_model.h"

#include <algorithm>
#include <cstdio>

namespace dorvik_sim {
namespace {

// A partly received command older than this is dropped when the next byte arrives, so a stray lead
// byte cannot swallow a later command.
constexpr auto kCommandTimeout = std::chrono::milliseconds(200);
constexpr BYTE kLead = 0xEB;
constexpr BYTE kCommandByte = 0x92;
constexpr BYTE kAnswerByte = 0x90;
// Rate code that puts a run into fast mode: a lone running status first, then bare records, each
// waiting until the line has drained.
constexpr BYTE kFastModeRate = 255;
constexpr size_t kSetupBytes = 10;

enum Code : BYTE {
    CODE_STATUS = 0xF0,
    CODE_RUN = 0xAA,
    CODE_SETUP = 0x0F,
    CODE_DOWNLOAD = 0x55,
    CODE_STOP = 0x44,
    CODE_LIVE_POLL = 0xFA,
    CODE_SENSOR_QUERY = 0xC8,
};

// Name passed to the trace callback; an unknown code comes out in hex, e.g. 0x3C gives "code 3C",
// which fits the 16-byte buffer.
std::string NameOf(BYTE code) {
    switch (code) {
        case CODE_STATUS:
            return "status";
        case CODE_RUN:
            return "run";
        case CODE_SETUP:
            return "set-up";
        case CODE_DOWNLOAD:
            return "download";
        case CODE_STOP:
            return "stop";
        case CODE_LIVE_POLL:
            return "live poll";
        case CODE_SENSOR_QUERY:
            return "sensor query";
        default: {
            char text[16];
            std::snprintf(text, sizeof text, "code %02X", code);
            return text;
        }
    }
}

}  // namespace

BasicModel::BasicModel() {
    // Default sample value: 30 times the channel plus the sample number, wrapped to a byte, e.g.
    // channel 2 at sample 5 gives 65 and channel 7 at sample 50 gives 260, wrapped to 4.
    rawValue = [](int channel, DWORD sample) { return static_cast<BYTE>(30 * channel + sample); };
}

// Seconds between records for a rate code; a code outside the table gives 0, which SendRunRecords
// raises to 1 ms.
double BasicModel::PeriodSeconds(BYTE code) {
    switch (code) {
        case 1:
            return 1800;
        case 2:
            return 600;
        case 4:
            return 120;
        case 8:
            return 60;
        case 16:
            return 10;
        case 32:
            return 2;
        case 64:
            return 1;
        case 128:
            return 0.1;
        case 255:
            return 0.001;
        default:
            return 0;
    }
}

// Number of set bits in a channel mask, e.g. 0x0B (channels 0, 1 and 3) gives 3.
size_t BasicModel::ChannelCount(BYTE m) {
    size_t n = 0;
    for (int ch = 0; ch < 8; ++ch)
        n += (m >> ch) & 1;
    return n;
}

// How many framed commands had this code, ignored ones included.
size_t BasicModel::CountOf(BYTE code) const {
    return static_cast<size_t>(std::count(commands.begin(), commands.end(), code));
}

// Layout: state, mask, rate code, run length high then low byte, six clock bytes, version.
std::array<BYTE, 12> BasicModel::Status(BYTE state) const {
    return {state,           mask,     rateCode, BYTE(runLength >> 8),
            BYTE(runLength), clock[0], clock[1], clock[2],
            clock[3],        clock[4], clock[5], version};
}

// Splits a stored run into download blocks: lead, answer, the 12-byte status, a one-byte block
// number, kBlockSize data bytes (zero-padded in the last block) and a checksum that is the low
// byte of the sum of every byte before it. The status carries the stored run's mask, rate and
// length but the current clock and version; block numbers wrap past 255.
std::vector<std::vector<BYTE>> BasicModel::Blocks(const BasicStoredRun& run) const {
    std::array<BYTE, 12> status = Status(kBlockFollows);
    status[1] = run.mask;
    status[2] = run.rateCode;
    status[3] = BYTE(run.runLength >> 8);
    status[4] = BYTE(run.runLength);
    std::vector<std::vector<BYTE>> blocks;
    // Rounds up, so a partly filled last block still goes out.
    const size_t count = (run.data.size() + kBlockSize - 1) / kBlockSize;
    for (size_t i = 0; i < count; ++i) {
        std::vector<BYTE> block = {kLead, kAnswerByte};
        block.insert(block.end(), status.begin(), status.end());
        block.push_back(BYTE(i));
        const size_t from = i * kBlockSize;
        const size_t to = std::min(run.data.size(), from + kBlockSize);
        block.insert(block.end(), run.data.begin() + ptrdiff_t(from),
                     run.data.begin() + ptrdiff_t(to));
        block.resize(2 + status.size() + 1 + kBlockSize, 0);  // the padding
        DWORD sum = 0;
        for (BYTE b : block)
            sum += b;
        block.push_back(BYTE(sum));
        blocks.push_back(std::move(block));
    }
    return blocks;
}

void BasicModel::OnReceived(Line& line, const BYTE* data, size_t size) {
    const Clock::time_point now = Clock::now();
    for (size_t i = 0; i < size; ++i) {
        const BYTE b = data[i];
        // The time is taken once per call, so every byte of one read is judged against the same
        // instant and against when its command began.
        if (!m_command.empty() && now - m_commandStarted > kCommandTimeout) m_command.clear();
        // Outside a command only the lead byte matters; anything else is skipped.
        if (m_command.empty()) {
            if (b != kLead) continue;
            m_commandStarted = now;
        } else if (m_command.size() == 1 && b != kCommandByte) {
            m_command.clear();
            if (b == kLead) {
                m_command.push_back(b);
                m_commandStarted = now;
            }
            continue;
        }
        m_command.push_back(b);
        if (m_command.size() < 3) continue;
        const BYTE code = m_command[2];
        // A set-up is dispatched only once its ten parameter bytes are in, 13 bytes in all.
        if (code == CODE_SETUP && m_command.size() < 3 + kSetupBytes) continue;
        // A moved-from vector is left in an unspecified state, so m_command is cleared before
        // OnCommand runs and before the next byte is framed.
        const std::vector<BYTE> command = std::move(m_command);
        m_command.clear();
        OnCommand(line, code, code == CODE_SETUP ? command.data() + 3 : nullptr);
    }
}

void BasicModel::Answer(Line& line, std::vector<BYTE> bytes) {
    // Junk bytes go in front of the next answer only, then are forgotten.
    if (!garbageBeforeAnswer.empty()) {
        bytes.insert(bytes.begin(), garbageBeforeAnswer.begin(), garbageBeforeAnswer.end());
        garbageBeforeAnswer.clear();
    }
    line.Send(bytes);
}

void BasicModel::AnswerStatus(Line& line, BYTE state) {
    const std::array<BYTE, 12> status = Status(state);
    std::vector<BYTE> bytes = {kLead, kAnswerByte};
    bytes.insert(bytes.end(), status.begin(), status.end());
    Answer(line, std::move(bytes));
}

void BasicModel::OnCommand(Line& line, BYTE code, const BYTE* setup) {
    // Logged and traced before the ignore check, so commands the logger does not act on are still
    // seen.
    commands.push_back(code);
    if (trace) trace(NameOf(code));
    if (code == CODE_SETUP) {
        std::array<BYTE, 10> bytes;
        std::copy(setup, setup + kSetupBytes, bytes.begin());
        setups.push_back(bytes);
    }
    // Each ignored command uses up one count with no answer and no change of state, set-up values
    // included.
    if (ignoreCommands > 0) {
        --ignoreCommands;
        return;
    }
    switch (code) {
        case CODE_STATUS:
            if (!running) AnswerStatus(line, kIdle);
            break;
        case CODE_SETUP:
            // While running, a set-up is kept in setups but changes nothing and gets no answer.
            if (running) break;
            mask = setup[0];
            rateCode = setup[1];
            runLength = static_cast<WORD>(setup[2] << 8 | setup[3]);
            std::copy(setup + 4, setup + 10, clock.begin());
            // The echo reports setupEchoState, so the state it shows can be chosen freely.
            AnswerStatus(line, setupEchoState);
            break;
        // Starting a run sends no answer; the records that follow are the reply.
        case CODE_RUN:
            if (!running) StartRun();
            break;
        case CODE_STOP:
            // Stop is always answered with an idle status, even when no run was going.
            if (running) EndRun();
            AnswerStatus(line, kIdle);
            break;
        case CODE_LIVE_POLL:
            if (!running) {
                // A live poll answers with the eight channel values for sample 0 and no status.
                const std::array<BYTE, 8> record = Record(0);
                std::vector<BYTE> bytes = {kLead, kAnswerByte};
                bytes.insert(bytes.end(), record.begin(), record.end());
                Answer(line, std::move(bytes));
            }
            break;
        case CODE_SENSOR_QUERY:
            if (!running) AnswerStatus(line, kAcknowledged);
            break;
        case CODE_DOWNLOAD:
            if (!running) SendDownload(line);
            break;
        default:
            break;
    }
}

// Sends the stored run as blocks, or an idle status when there is none or it holds no data.
void BasicModel::SendDownload(Line& line) {
    if (!storedRun || storedRun->data.empty()) {
        AnswerStatus(line, kIdle);
        return;
    }
    const std::vector<std::vector<BYTE>> blocks = Blocks(*storedRun);
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (int(i) == dropBlock) continue;
        std::vector<BYTE> block = blocks[i];
        // Index of the block number: after the two header bytes and the 12 status bytes.
        const size_t numberAt = 2 + 12;
        if (int(i) == misnumberBlock) {
            // The checksum is shifted by the change in the number, so the block still sums right
            // and only its number is wrong; e.g. number 3 with checksum 0x40, made 7, gives
            // checksum 0x44.
            block.back() = BYTE(block.back() - block[numberAt] + misnumberAs);
            block[numberAt] = misnumberAs;
        }
        // One more than the right checksum, so the block fails its check.
        if (int(i) == corruptBlock) ++block.back();
        Answer(line, std::move(block));
        ++blocksSent;
        // Once the set number of blocks is out the rest are not sent; OnTick hangs up only after
        // the line has written them.
        if (hangUpAfterBlocks >= 0 && blocksSent >= size_t(hangUpAfterBlocks)) {
            m_hangUpPending = true;
            return;
        }
    }
}

std::array<BYTE, 8> BasicModel::Record(DWORD sample) const {
    std::array<BYTE, 8> record{};
    for (int ch = 0; ch < 8; ++ch)
        record[size_t(ch)] = rawValue(ch, sample);
    return record;
}

void BasicModel::StartRun() {
    running = true;
    // The first fast-mode answer is the status alone, hence m_statusDue.
    fastMode = rateCode == kFastModeRate;
    m_nextSample = 0;
    m_statusDue = fastMode;
    // The first record is due at once.
    m_nextRecordAt = Clock::now();
    // Records go to a fresh run with the mask and rate in force now; storedRun keeps the previous
    // run until EndRun.
    m_recording = BasicStoredRun{mask, rateCode, 0, {}};
}

void BasicModel::EndRun() {
    running = false;
    fastMode = false;
    storedRun = m_recording;
}

void BasicModel::SendRunRecords(Line& line) {
    const Clock::time_point now = Clock::now();
    // Time between records divided by timeScale, e.g. rate code 32 (2 s) with timeScale 10 gives
    // 0.2 s; an unknown code gives 1 ms before scaling.
    const double seconds = std::max(PeriodSeconds(rateCode), 0.001) / std::max(timeScale, 1e-6);
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // A starved line thread stops the logger's clock, as it holds the program's: records it
    // fell behind with are not sent in a burst, which would queue them ahead of an answer that
    // the program times.
    if (running && now - m_nextRecordAt > period) m_nextRecordAt = now;
    // After the reset above, at most two records fall due in one call.
    while (running && now >= m_nextRecordAt) {
        // At 1 ms the line is the limit: the next record waits until the last is out.
        if (rateCode == 255 && line.PendingOutput() > 0) return;
        std::vector<BYTE> bytes = {kLead, kAnswerByte};
        // Outside fast mode each record travels behind a running status: 2 + 12 + 8 = 22 bytes.
        if (m_statusDue || !fastMode) {
            const std::array<BYTE, 12> status = Status(kRunning);
            bytes.insert(bytes.end(), status.begin(), status.end());
        }
        if (m_statusDue) {
            // Fast mode: the running status alone, then the records.
            m_statusDue = false;
            line.Send(bytes);
            continue;
        }
        const std::array<BYTE, 8> record = Record(m_nextSample);
        bytes.insert(bytes.end(), record.begin(), record.end());
        line.Send(bytes);
        // Only channels in the run's mask are stored, e.g. mask 0x05 keeps channels 0 and 2, two
        // bytes per sample, although all eight go out on the line.
        for (int ch = 0; ch < 8; ++ch)
            if ((m_recording.mask >> ch) & 1) m_recording.data.push_back(record[size_t(ch)]);
        ++m_nextSample;
        // The stored length follows the samples taken, so a run cut short downloads with its true
        // length.
        m_recording.runLength = static_cast<WORD>(m_nextSample);
        ++recordsSent;
        m_nextRecordAt += period;
        // A run length of 0 still sends one record before the run ends.
        if (m_nextSample >= runLength) {
            const bool fast = fastMode;
            EndRun();
            // Only fast mode announces the end with an idle status.
            if (fast) {
                const std::array<BYTE, 12> status = Status(kIdle);
                std::vector<BYTE> end = {kLead, kAnswerByte};
                end.insert(end.end(), status.begin(), status.end());
                line.Send(end);
            }
        }
        // Ends the run without EndRun, so storedRun is not replaced, and leaves the hang-up for
        // OnTick.
        if (hangUpAfterRecords >= 0 && recordsSent >= DWORD(hangUpAfterRecords)) {
            running = false;
            m_hangUpPending = true;
        }
    }
}

// Called by the line thread each round with the model lock held; the hang-up waits until no output
// is pending, so the last block or record is written first.
void BasicModel::OnTick(Line& line) {
    SendRunRecords(line);
    if (m_hangUpPending && line.PendingOutput() == 0) {
        // Once the last bytes are on the wire.
        m_hangUpPending = false;
        line.RequestHangUpOnceRead();
    }
}

}  // namespace dorvik_sim

// Downloads of stored data: the QK's stored sets and timing sets, and the basic model's stored run,
// end to end against the simulated loggers over pseudo-terminals; the basic model's block download
// and the data read's retry timing on the virtual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "tests/logger/dorvik_fixture.h"
#include "tests/support/core/sim_port.h"
#include "tools/dorvik-sim/basic_model.h"
#include "tools/dorvik-sim/qk_model.h"

namespace {

using namespace dorvik_test;
using dorvik_sim::BasicModel;
using dorvik_sim::BasicStoredRun;
using dorvik_sim::QkModel;
using dorvik_sim::QkStoredSet;
using dorvik_sim::QkTimingEvent;
using testing_support::SimulatedComPort;
using Progress = std::vector<std::pair<WPARAM, LPARAM>>;

// The COM number for the simulated QK in this file; the link tests use 9.
constexpr int kCom = 10;

// The logger object with the few inner fields a test sets up: the basic run, and the status
// record that state 3 of the answer machine hands on before each block.
class TestDorvik : public CDorvik {
public:
    using CDorvik::CDorvik;

    // One header read of the memory survey that comes before the user's choice.
    void QueueSurveyOf(BYTE set) {
        // Appends a read-memory command for a single set index straight to the queue, as the
        // survey would.
        CommandParametersStruct command;
        command.code = QK_COMMAND_READ_MEMORY;
        command.setIndex = set;
        AppendCommand(command);
    }
    // Create without the port search: the test makes the link.
    void Attach(CWnd* host) {
        // Only the host window handle is taken and the answer machine reset; nothing is searched
        // for or opened.
        m_hostWindow = host->GetSafeHwnd();
        ResetAnswerMachine();
    }

    void SetBasicRun(std::vector<BYTE> channels, DWORD runLength) {
        // Sets just the fields a basic download reads: connected, the channel count and list, and
        // the run length.
        m_connected = 1;
        m_channelCount = BYTE(channels.size());
        std::copy(channels.begin(), channels.end(), m_channelList);
        m_runLength = runLength;
    }
    // What the status record of a block leaves behind: the record kept, state 4.
    void EnterBlock(const Bytes& status) {
        // The status bytes are kept because the block checksum is summed over them; the state and
        // expected length then make the next bytes be read as one block.
        std::copy(status.begin(), status.end(), m_lastBasicStatus);
        m_answerState = BASIC_DOWNLOAD;
        m_expectedBasicLength = short(kBasicBlockLength);
    }
};

// The document's progress box as the logger sees it: the cancel flag, which the box's Cancel sets
// (the box itself is tested with the other dialogs).
struct ProgressBox {
    BYTE* cancelFlag = nullptr;
    // Setting the logger's flag is all the box's Cancel does; the logger reads it as it downloads.
    void Cancel() { *cancelFlag = 1; }
};

// The document's side of UM_FETCH_PROGRESS: it owns the progress box, gives it the logger's
// cancel flag, and destroys it when told.
class ProgressDocument {
public:
    ProgressDocument(HostWindow& host, CDorvik& dorvik) : m_host(host), m_dorvik(dorvik) {
        // Only progress messages are handled, and their parameters are taken from the message the
        // host has just recorded.
        host.onMessage = [this](UINT message) {
            if (message != UM_FETCH_PROGRESS) return;
            const HostMessage& m = m_host.messages.back();
            progress.push_back({m.wParam, m.lParam});
            OnProgress(m.wParam);
        };
    }
    // The hook is removed so the host never calls into a document that has been destroyed.
    ~ProgressDocument() { m_host.onMessage = nullptr; }

    std::unique_ptr<ProgressBox> box;
    Progress progress;
    int created = 0;

private:
    // Mode 0 closes the box, mode 1 opens it unless one is already open, and other modes leave it
    // as it is; created counts the boxes opened, so a second open shows up in the tests.
    void OnProgress(WPARAM mode) {
        switch (mode) {
            case 0:
                box.reset();
                break;
            case 1:
                if (box) break;
                box = std::make_unique<ProgressBox>();
                ++created;
                // The box gets the logger's own cancel flag, so Cancel reaches the download
                // directly.
                box->cancelFlag = m_dorvik.GetDownloadCancelFlag();
                break;
            default:
                break;
        }
    }

    HostWindow& m_host;
    CDorvik& m_dorvik;
};

// ---- on the virtual clock

class DownloadUnit : public testing_support::CoreHarnessTest {
protected:
    CSettings settings{env.File("Settings.vns")};
    HostWindow host;
    RecordingPort* port = nullptr;
    std::unique_ptr<TestDorvik> dorvik;

    void SetUp() override {
        ASSERT_TRUE(host.CreateMessageTarget());
        Remake();
    }
    // The host's pointer is cleared before the old logger is destroyed so nothing reaches a
    // deleted object; port keeps a raw pointer into the recording port, which the new logger owns
    // after the move.
    void Remake() {
        host.dorvik = nullptr;
        dorvik.reset();
        auto link = std::make_unique<RecordingPort>();
        port = link.get();
        dorvik = std::make_unique<TestDorvik>(&settings, std::move(link));
        host.dorvik = dorvik.get();
        dorvik->Attach(&host);
        host.messages.clear();
    }
    void TearDown() override {
        host.dorvik = nullptr;
        dorvik.reset();
    }
    void Feed(const Bytes& bytes) {
        // Every byte fed must be accepted; a shorter count fails the test here.
        ASSERT_EQ(dorvik->AcceptReceivedBytes(bytes.data(), DWORD(bytes.size())), bytes.size());
    }
    size_t CountOf(const char* letters) const {
        size_t n = 0;
        // Counts the commands the logger wrote with the given letters, since the recording port
        // was last cleared.
        for (const std::string& l : port->Letters())
            n += l == letters;
        return n;
    }
    Progress ProgressSent() const {
        Progress out;
        for (const HostMessage& m : host.messages)
            if (m.message == UM_FETCH_PROGRESS) out.push_back({m.wParam, m.lParam});
        return out;
    }
};

// A data read's answer as the QK sends it: two bytes per sample, 10 bits in the top.
Bytes SetDataAnswer(DWORD count, WORD (*raw)(DWORD)) {
    // Each raw value is shifted up six bits into a 16-bit field and sent high byte first: raw 5
    // becomes 0x0140, sent as 0x01 then 0x40.
    Bytes body;
    for (DWORD i = 0; i < count; ++i) {
        const WORD field = WORD(raw(i) << 6);
        body.push_back(BYTE(field >> 8));
        body.push_back(BYTE(field));
    }
    return DataAnswer(body);
}

TEST_F(DownloadUnit, ADataReadWaitsForItsAnswerOnTheWireAndStartsOverOnARepeat) {
    dorvik->SendQKStatusRequest();
    Feed(Identification(0x80));
    ASSERT_TRUE(dorvik->IsQKModel());
    dorvik->QueueReadDataHeader(1);
    dorvik->StartCommandTimer(100);
    Bytes header(24, 0);
    header[19] = 0x02;  // channel 1, sound: its conversion is the QK's own
    // The set's sample count, 400, goes in the last two header bytes, high byte first.
    header[22] = 400 >> 8, header[23] = 400 & 0xFF;
    // Earlier writes are dropped so the counts below cover only the data reads that follow the
    // header.
    port->writes.clear();
    Feed(DataAnswer(header));
    // The header answer makes the logger send the channel's data read once.
    ASSERT_EQ(CountOf("CB"), 1u);
    auto raw = [](DWORD i) { return WORD((i * 7) & 0x3FF); };
    const Bytes answer = SetDataAnswer(400, raw);  // 802 bytes: 418 ms at 19200 baud

    // Not again while the answer could still be on its way...
    clock.Advance(700);
    EXPECT_EQ(CountOf("CB"), 1u);
    // ...and again once it is overdue.
    clock.Advance(100);
    ASSERT_EQ(CountOf("CB"), 2u);

    // Bytes that keep coming, however slowly, keep the read from going out again.
    size_t at = 0;
    // Twenty chunks of 20 bytes, 150 ms apart, cover three seconds with no silence long enough for
    // the read to be sent again.
    for (int i = 0; i < 20; ++i, at += 20) {
        Feed(Bytes(answer.begin() + long(at), answer.begin() + long(at + 20)));
        clock.Advance(150);
    }
    EXPECT_EQ(CountOf("CB"), 2u);
    EXPECT_EQ(dorvik->GetRunX(0)->size(), 199u);  // 400 bytes after the "S"
    // Once they stop, the read goes out again and what came of its answer is dropped.
    clock.Advance(300);
    // After 300 ms with no bytes the read goes out a third time and the part already stored is
    // cleared from both arrays.
    ASSERT_EQ(CountOf("CB"), 3u);
    EXPECT_TRUE(dorvik->GetRunX(0)->empty());
    EXPECT_TRUE(dorvik->GetRunY(0)->empty());

    // A whole answer with a bad checksum leaves nothing either.
    Bytes bad = answer;
    // Raising the last byte breaks the checksum; the answer is rejected and nothing is stored.
    ++bad.back();
    Feed(bad);
    EXPECT_FALSE(dorvik->IsCommandAnswered());
    EXPECT_TRUE(dorvik->GetRunX(0)->empty());
    // The bad answer counts as no answer, so the read goes out again once it is overdue.
    clock.Advance(800);
    ASSERT_EQ(CountOf("CB"), 4u);
    Feed(answer);
    EXPECT_TRUE(dorvik->IsCommandAnswered());
    const ChannelInfoStruct& sound = dorvik->GetStoredChannel(1);
    ASSERT_EQ(dorvik->GetRunY(0)->size(), 400u);
    for (DWORD i = 0; i < 400; ++i) {
        EXPECT_EQ((*dorvik->GetRunX(0))[i], i);
        // Each value is converted with the stored channel's gain and offset, and x is the sample
        // index.
        EXPECT_DOUBLE_EQ((*dorvik->GetRunY(0))[i], raw(i) * sound.gain + sound.offset) << i;
    }
    EXPECT_EQ(host.Count(UM_RUN_ENDED), 1u);
    // One box is opened, moved on twice and closed once over the whole download, retries included.
    EXPECT_EQ(ProgressSent(), (Progress{{1, 1}, {2, 0}, {2, 1}, {0, 0}}));
    // Once the read has been answered it is not sent again, and the user is not shown any message.
    clock.Advance(200);
    EXPECT_EQ(CountOf("CB"), 4u);
    EXPECT_TRUE(prompts.Shown().empty());
}

// ---- the basic model's stored run

// A basic block after its status record: number, 256 data bytes, checksum.
Bytes Block(const Bytes& status, BYTE number, const Bytes& data, size_t from, bool corrupt) {
    // The block number, 256 bytes from the data starting at from, padded with 0xEE where the data
    // runs out: for 300 bytes, block 1 holds 44 data bytes and 212 bytes of padding.
    Bytes block = {number};
    for (size_t i = 0; i < 256; ++i)
        block.push_back(from + i < data.size() ? data[from + i] : BYTE(0xEE));  // then padding
    // The checksum is the low byte of a sum that starts from these two constants and adds the
    // status record, the number and the data; corrupt adds one.
    DWORD sum = 0xEB + 0x90;
    for (BYTE b : status)
        sum += b;
    for (BYTE b : block)
        sum += b;
    block.push_back(BYTE(sum + (corrupt ? 1 : 0)));
    return block;
}

TEST_F(DownloadUnit, ABasicRunComesInNumberedBlocks) {
    struct Sent {
        BYTE number;
        bool corrupt = false;
        bool cancelFirst = false;  // the progress box's Cancel before this block
    };
    struct Case {
        const char* name;
        std::vector<BYTE> channels;
        DWORD runLength;
        std::vector<Sent> blocks;
        bool built;
        // A download that builds nothing tells the user by default; the cancelled case turns this
        // off.
        bool told = !built;
    };
    const Case cases[] = {
        {"300 bytes: the second block is 44 bytes and padding", {2, 5, 7}, 100, {{0}, {1}}, true},
        {"512 bytes: two full blocks", {0, 4}, 256, {{0}, {1}}, true},
        {"a repeat of the block just taken", {0, 4}, 256, {{0}, {0}, {1}}, true},
        {"a bad checksum in a middle block", {2, 5, 7}, 200, {{0}, {1, true}, {2}}, false},
        {"a bad checksum in the last block", {2, 5, 7}, 100, {{0}, {1, true}}, false},
        {"a block left out", {2, 5, 7}, 200, {{0}, {2}}, false},
        {"a number beyond the count", {2, 5, 7}, 100, {{0}, {7}, {1}}, false},
        {"no block 0", {2, 5, 7}, 100, {{1}, {2}}, false},
        {"cancelled", {2, 5, 7}, 200, {{0}, {1, false, true}, {2}}, false, false},
    };
    const Bytes status = {1, 0xA4, 0x08, 0, 100, 10, 20, 30, 26, 3, 14, 4};
    // prompts is not reset between cases, so the number of messages shown builds up across the
    // loop.
    size_t told = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Remake();
        dorvik->SetBasicRun(c.channels, c.runLength);
        // Three channels of 100 samples make 300 bytes, which need two blocks; two channels of 256
        // make 512, exactly two blocks.
        const DWORD size = DWORD(c.channels.size()) * c.runLength;
        Bytes data(size);
        for (size_t i = 0; i < size; ++i)
            data[i] = BYTE(i * 31 + 7);
        dorvik->QueueDownload();
        dorvik->StartCommandTimer(100);
        EXPECT_TRUE(dorvik->IsDownloadTimerOn());
        for (const Sent& s : c.blocks) {
            if (s.cancelFirst) *dorvik->GetDownloadCancelFlag() = 1;
            // No status record is fed, so each block is preceded by the state its status record
            // would leave, and every block returns the answer machine to waiting.
            dorvik->EnterBlock(status);
            Feed(Block(status, s.number, data, size_t(s.number) * 256, s.corrupt));
            EXPECT_EQ(dorvik->GetAnswerState(), WAIT_FOR_ANSWER);
        }
        if (c.told) prompts.ExpectMessage(CDorvik::kDownloadFailedText, IDOK);
        // 2.5 s of virtual time lets the download's two seconds of silence pass, so a failed case
        // has been given up and told by now.
        clock.Advance(2500);
        EXPECT_EQ(prompts.Pending(), 0u);
        if (c.told) ++told;
        EXPECT_EQ(prompts.Shown().size(), told) << "told once";
        EXPECT_EQ(host.Count(UM_RUN_ENDED), 1u);
        EXPECT_EQ(ProgressSent().back(), (std::pair<WPARAM, LPARAM>{0, 0}));
        EXPECT_FALSE(dorvik->IsDownloadTimerOn());
        EXPECT_TRUE(dorvik->IsSetDownloadFinished());
        // A failed download builds no experiment, sends one refresh and still ends with the
        // progress box closed.
        if (!c.built) {
            EXPECT_EQ(host.Count(UM_NEW_EXPERIMENT), 0u);
            EXPECT_EQ(host.Count(UM_REFRESH_RUN), 1u);
            continue;
        }
        EXPECT_EQ(host.Count(UM_NEW_EXPERIMENT), 1u);
        // Every built case has two blocks: the box opens with 2 and steps to 1 and then 2.
        EXPECT_EQ(ProgressSent(), (Progress{{1, 2}, {2, 1}, {2, 2}, {0, 0}}));
        for (size_t k = 0; k < c.channels.size(); ++k) {
            const CDataArray* x = dorvik->GetRunX(int(k));
            const CDataArray* y = dorvik->GetRunY(int(k));
            ASSERT_TRUE(x && y);
            ASSERT_EQ(x->size(), c.runLength);
            ASSERT_EQ(y->size(), c.runLength);
            // Samples are interleaved by channel: sample s of channel k is at s * channelCount +
            // k, so with channels {2, 5, 7} sample 1 of channel 5 is byte 4.
            for (DWORD s = 0; s < c.runLength; ++s) {
                EXPECT_EQ((*x)[s], s);
                EXPECT_DOUBLE_EQ(
                    (*y)[s], dorvik->RawToValue(c.channels[k], data[s * c.channels.size() + k]));
            }
        }
        EXPECT_EQ(dorvik->GetRunX(int(c.channels.size())), nullptr);
    }
}

TEST_F(DownloadUnit, ABasicDownloadFailsOnlyAfterTwoSecondsWithoutAByte) {
    const Bytes status = {1, 0x04, 0x08, 0, 200, 10, 20, 30, 26, 3, 14, 4};
    dorvik->SetBasicRun({2}, 512);
    Bytes data(512, 0x42);
    dorvik->QueueDownload();
    dorvik->StartCommandTimer(100);
    dorvik->EnterBlock(status);
    Feed(Block(status, 0, data, 0, false));
    // The second block trickles in, a byte now and then, over far more than two seconds.
    dorvik->EnterBlock(status);
    const Bytes second = Block(status, 1, data, 256, false);
    // The 258-byte block arrives in 26-byte chunks 1.5 s apart, ten chunks over 15 s; no gap
    // reaches two seconds, so the download is built.
    for (size_t i = 0; i < second.size(); i += 26) {
        clock.Advance(1500);
        Feed(Bytes(second.begin() + long(i),
                   second.begin() + long(std::min(i + 26, second.size()))));
    }
    EXPECT_EQ(host.Count(UM_NEW_EXPERIMENT), 1u);
    EXPECT_EQ(host.Count(UM_RUN_ENDED), 1u);

    // A download that stops short is given up two seconds after its last byte.
    Remake();
    dorvik->SetBasicRun({2}, 512);
    dorvik->QueueDownload();
    dorvik->StartCommandTimer(100);
    dorvik->EnterBlock(status);
    Feed(Block(status, 0, data, 0, false));
    dorvik->EnterBlock(status);
    // Only 100 bytes of the second block arrive, and then nothing more.
    Feed(Bytes(second.begin(), second.begin() + 100));
    // At 1.9 s after the last byte the download is still waiting; the 300 ms that follow take it
    // past two seconds and it fails.
    clock.Advance(1900);
    EXPECT_EQ(host.Count(UM_RUN_ENDED), 0u);
    prompts.ExpectMessage(CDorvik::kDownloadFailedText, IDOK);
    clock.Advance(300);
    EXPECT_EQ(host.Count(UM_RUN_ENDED), 1u);
    EXPECT_EQ(host.Count(UM_NEW_EXPERIMENT), 0u);
    // The failure returns the answer machine to waiting.
    EXPECT_EQ(dorvik->GetAnswerState(), WAIT_FOR_ANSWER);
    EXPECT_EQ(prompts.Shown().size(), 1u);
}

TEST_F(DownloadUnit, ACancelledTimingDownloadEndsAtOnceAndSwallowsTheRestOfItsStream) {
    dorvik->SendQKStatusRequest();
    Feed(Identification(0x80));
    dorvik->QueueReadDataHeader(0);
    dorvik->StartCommandTimer(100);
    Bytes header(24, 0);
    // Byte 13 set to 5 makes the header read be followed by a CS read instead of a channel's data
    // read, as checked below.
    header[13] = 5;
    header[23] = 40;
    Feed(DataAnswer(header));
    ASSERT_EQ(port->Letters().back(), "CS");
    // Records whose bytes would start answers and records of their own.
    Bytes records;
    // Forty five-byte records, matching the count in the header's last byte, each holding an S and
    // other bytes chosen to tempt the answer machine.
    for (int i = 0; i < 40; ++i)
        for (BYTE b : {BYTE(i % 2), BYTE('S'), BYTE(0xAA), BYTE(0x01), BYTE(0xEB)})
            records.push_back(b);
    const Bytes answer = DataAnswer(records);
    Feed(Bytes(answer.begin(), answer.begin() + 101));
    *dorvik->GetDownloadCancelFlag() = 1;
    // The cancel is taken up within one 150 ms tick: the run ends and the host is told to refresh.
    clock.Advance(150);
    EXPECT_EQ(host.Count(UM_RUN_ENDED), 1u);
    EXPECT_EQ(host.Count(UM_REFRESH_RUN), 1u);
    // The rest of the answer is swallowed: the machine returns to waiting with nothing buffered.
    Feed(Bytes(answer.begin() + 101, answer.end()));
    EXPECT_EQ(dorvik->GetAnswerState(), WAIT_FOR_ANSWER);
    EXPECT_EQ(dorvik->GetBufferedCount(), 0u);
    // No second end message, no experiment, no timing data and no prompt follow, even after the
    // silence timeout.
    clock.Advance(2500);
    EXPECT_EQ(host.Count(UM_RUN_ENDED), 1u);
    EXPECT_EQ(host.Count(UM_NEW_EXPERIMENT), 0u);
    EXPECT_TRUE(dorvik->GetTimingTimes().empty());
    EXPECT_FALSE(dorvik->IsDownloadTimerOn());
    EXPECT_TRUE(prompts.Shown().empty());
}

TEST_F(DownloadUnit, ASetDownloadRightAfterAFailedTimingDownloadIsNotJudgedByIt) {
    dorvik->SendQKStatusRequest();
    Feed(Identification(0x80));
    dorvik->QueueReadDataHeader(0);
    dorvik->StartCommandTimer(100);
    Bytes header(24, 0);
    header[13] = 5;
    header[23] = 2;
    Feed(DataAnswer(header));
    // The timing answer is rejected for its checksum, and the failure is shown within 200 ms.
    Bytes bad = DataAnswer({1, 0, 0, 0, 9, 0, 0, 0, 1, 9});
    ++bad.back();
    Feed(bad);
    prompts.ExpectMessage(CDorvik::kDownloadFailedText, IDOK);
    clock.Advance(200);
    EXPECT_EQ(prompts.Shown().size(), 1u);

    // The next download, within the old one's two seconds of silence.
    dorvik->QueueReadDataHeader(1);
    dorvik->StartCommandTimer(100);
    // Byte 13 is set back to 0 for an ordinary set of three samples on channel 1.
    header[13] = 0;
    header[19] = 0x02;
    header[23] = 3;
    Feed(DataAnswer(header));
    // The data comes 500 ms into the new download, while the failed one's two seconds of silence
    // would still be running.
    clock.Advance(500);
    Feed(SetDataAnswer(3, [](DWORD i) { return WORD(i); }));
    clock.Advance(2500);
    // The earlier failure is the only message, and the new download builds its experiment.
    EXPECT_EQ(prompts.Shown().size(), 1u);
    EXPECT_EQ(host.Count(UM_NEW_EXPERIMENT), 1u);
    ASSERT_NE(dorvik->GetRunY(0), nullptr);
    EXPECT_EQ(dorvik->GetRunY(0)->size(), 3u);
}

// ---- the QK against the simulator

class QkDownload : public testing_support::SimulatedQkTest<TestDorvik> {
protected:
    QkDownload() : SimulatedQkTest(kCom) {}

    // The model is attached and the link opened before identification; a fatal failure in either
    // stops the set-up.
    void SetUp() override {
        SimulatedQkTest::SetUp();
        if (HasFatalFailure()) return;
        dorvik->Attach(&host);
        OpenQkLink();
        if (HasFatalFailure()) return;
        dorvik->SendQKStatusRequest();
        ASSERT_TRUE(Wait([&] { return dorvik->IsQKModel(); }));
        // Identification messages are cleared so each test counts only its own.
        host.messages.clear();
    }
    // The set's header as the survey read it, then what the document does once the user chose
    // the set.
    void ChooseSet(BYTE set) {
        // The header from the survey, the set's four sensor descriptions, then the data header
        // that starts the download.
        dorvik->QueueSurveyOf(set);
        for (BYTE part : {0, 2, 5, 6})
            dorvik->QueueReadSensorInfo(set, part);
        dorvik->QueueReadDataHeader(set);
        dorvik->StartCommandTimer(100);
    }
    bool Ended() {
        return Wait([&] { return host.Count(UM_RUN_ENDED) >= 1; });
    }
    // The line hangs up while the set's answer is on the wire: the download ends once, and the
    // user hears of the lost link alone.
    void HangUpMidDownload(BYTE index, const QkStoredSet& set) {
        Qk([&](QkModel& m) { m.storedSets[index] = set; });
        ProgressDocument document(host, *dorvik);
        prompts.ExpectMessage(CDorvik::kLinkLostText, IDOK);
        ChooseSet(index);
        // Hanging up is left until the progress box exists and 300 ms more have passed, so the
        // set's answer is on the wire.
        ASSERT_TRUE(Wait([&] { return document.created == 1; }));
        Settle(300);
        ASSERT_EQ(host.Count(UM_RUN_ENDED), 0u) << "still downloading";
        sim.line.HangUp();
        ASSERT_TRUE(Ended());
        EXPECT_FALSE(dorvik->IsDownloadTimerOn());
        EXPECT_FALSE(dorvik->IsCommandTimerOn());
        Settle(2300);  // past the download's two seconds of silence
        EXPECT_EQ(prompts.Pending(), 0u);
        EXPECT_EQ(prompts.Shown().size(), 1u);
        EXPECT_EQ(host.Count(UM_RUN_ENDED), 1u);
        EXPECT_EQ(host.Count(UM_REFRESH_RUN), 1u);
        // The progress box is closed exactly once and deleted by the document.
        EXPECT_EQ(std::count(document.progress.begin(), document.progress.end(),
                             std::pair<WPARAM, LPARAM>{0, 0}),
                  1);
        EXPECT_EQ(document.box, nullptr);
        EXPECT_TRUE(dorvik->IsSetDownloadFinished());
        EXPECT_TRUE(dorvik->GetTimingTimes().empty());
        EXPECT_EQ(dorvik->GetAnswerState(), WAIT_FOR_ANSWER);
    }
    // The run pair's values against the set's raw samples, converted by the stored channel.
    void ExpectPair(int pair, int channel, const QkStoredSet& set) {
        // Pair n of the run holds one channel; its values must equal the set's raw samples through
        // that channel's stored gain and offset, with x as the sample index.
        SCOPED_TRACE(testing::Message() << "channel " << channel);
        const CDataArray* x = dorvik->GetRunX(pair);
        const CDataArray* y = dorvik->GetRunY(pair);
        ASSERT_TRUE(x && y);
        const std::vector<WORD>& raw = set.samples[size_t(channel)];
        ASSERT_EQ(x->size(), raw.size());
        ASSERT_EQ(y->size(), raw.size());
        const ChannelInfoStruct& r = dorvik->GetStoredChannel(channel);
        for (size_t i = 0; i < raw.size(); ++i) {
            ASSERT_EQ((*x)[i], double(i));
            ASSERT_DOUBLE_EQ((*y)[i], raw[i] * r.gain + r.offset) << i;
        }
    }
};

WORD StoredRaw(int channel, DWORD sample) {
    // Each channel gets different values: channel 3, sample 2 is 3 * 97 + 2 * 5 = 301.
    return WORD(channel * 97 + sample * 5);
}

TEST_F(QkDownload, AChosenSetBecomesOneRunOfItsEnabledChannelsInOrder) {
    QkStoredSet set = dorvik_sim::MakeStoredSet(0x3B, 60, StoredRaw);  // 0, 1, 3, 4, 5
    set.period[0] = 16, set.period[1] = 200;                           // 0.2 s
    Qk([&](QkModel& m) { m.storedSets[2] = set; });
    ProgressDocument document(host, *dorvik);
    ChooseSet(2);
    ASSERT_TRUE(Ended());
    Settle(300);
    // One data read per enabled channel, in channel order; each letter names a channel, so channel
    // 2's CC is absent.
    EXPECT_EQ(DataReads(), (std::vector<std::string>{"CA", "CB", "CD", "CE", "CF"}));
    EXPECT_EQ(host.Count(UM_NEW_EXPERIMENT), 1u);
    EXPECT_EQ(host.Count(UM_RUN_ENDED), 1u);
    EXPECT_EQ(host.Count(UM_REFRESH_RUN), 0u);
    const auto it =
        std::find_if(host.messages.begin(), host.messages.end(),
                     [](const HostMessage& m) { return m.message == UM_NEW_EXPERIMENT; });
    // The new experiment is announced as the stored run.
    EXPECT_EQ(it->lParam, CDorvik::kStoredRun);
    // The box opens with the five channels and steps from 0 to 5 as each channel's data arrives,
    // then closes.
    EXPECT_EQ(document.progress,
              (Progress{{1, 5}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {0, 0}}));
    EXPECT_EQ(document.created, 1);
    EXPECT_EQ(document.box, nullptr) << "closed by its owner";
    const int channels[] = {0, 1, 3, 4, 5};
    for (int pair = 0; pair < 5; ++pair)
        ExpectPair(pair, channels[pair], set);
    EXPECT_EQ(dorvik->GetRunX(5), nullptr);
    EXPECT_EQ(dorvik->GetChannelCount(CDorvik::kStoredRun), 5);
    EXPECT_EQ(dorvik->GetRateCode(CDorvik::kStoredRun), 48);
    EXPECT_EQ(dorvik->GetStartTime(), CPreciseDateTime(2026, 3, 14, 9, 30, 0));
    EXPECT_TRUE(dorvik->IsSetDownloadFinished());
    EXPECT_FALSE(dorvik->IsCommandFailed());
    EXPECT_TRUE(prompts.Shown().empty());
}

TEST_F(QkDownload, ALongSetIsReadWithoutARepeatedRequest) {
    // 4002 bytes: over two seconds on the wire.
    const QkStoredSet set = dorvik_sim::MakeStoredSet(0x08, 2000, StoredRaw);
    Qk([&](QkModel& m) { m.storedSets[0] = set; });
    ChooseSet(0);
    ASSERT_TRUE(Ended());
    // A single read for channel 3 even though the answer takes more than two seconds to arrive, so
    // bytes still arriving keep it from being sent again.
    EXPECT_EQ(DataReads(), (std::vector<std::string>{"CD"}));
    ExpectPair(0, 3, set);
    EXPECT_TRUE(prompts.Shown().empty());
}

TEST_F(QkDownload, AnUnreadableHeaderOrAnEmptySetEndsAtOnce) {
    struct Case {
        const char* name;
        std::optional<QkStoredSet> set;
        const char* text;
    };
    QkStoredSet noSamples = dorvik_sim::MakeStoredSet(0x03, 0, StoredRaw);
    const Case cases[] = {
        // Only its header is asked for: its sensors would have failed first.
        {"absent header", std::nullopt, CDorvik::kDownloadFailedText},
        {"mask 0", dorvik_sim::MakeStoredSet(0x00, 50, StoredRaw), CDorvik::kDataSetEmptyText},
        {"no samples", noSamples, CDorvik::kDataSetEmptyText},
        {"no timing events", dorvik_sim::MakeTimingSet({}), CDorvik::kDataSetEmptyText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.messages.clear();
        // The model's command log is cleared so each case's data reads are counted on their own.
        Qk([&](QkModel& m) {
            m.storedSets[1] = c.set;
            m.commands.clear();
        });
        prompts.ExpectMessage(c.text, IDOK);
        if (c.set) {
            ChooseSet(1);
        } else {
            dorvik->QueueReadDataHeader(1);
            dorvik->StartCommandTimer(100);
        }
        ASSERT_TRUE(Ended());
        Settle(300);
        EXPECT_EQ(prompts.Pending(), 0u);
        EXPECT_EQ(host.Count(UM_RUN_ENDED), 1u);
        EXPECT_EQ(host.Count(UM_NEW_EXPERIMENT), 0u);
        // No case reaches a data read: each ends after the header.
        EXPECT_TRUE(DataReads().empty());
        EXPECT_TRUE(dorvik->IsSetDownloadFinished());
        EXPECT_FALSE(dorvik->IsCommandTimerOn());
    }
    // Each of the four cases told the user exactly once.
    EXPECT_EQ(prompts.Shown().size(), 4u);
}

TEST_F(QkDownload, CancelHidesTheProgressAndStopsTheDownloadWithoutFailing) {
    const QkStoredSet set = dorvik_sim::MakeStoredSet(0x03, 1500, StoredRaw);
    Qk([&](QkModel& m) { m.storedSets[3] = set; });
    ProgressDocument document(host, *dorvik);
    ChooseSet(3);
    // Cancel is pressed only after more than 200 samples of the first channel are in, while the
    // answer is still arriving.
    ASSERT_TRUE(Wait([&] {
        const CDataArray* x = dorvik->GetRunX(0);
        return x && x->size() > 200;
    }));
    ASSERT_NE(document.box, nullptr);
    document.box->Cancel();
    ASSERT_TRUE(Ended());
    const size_t stored = dorvik->GetRunX(0)->size();
    EXPECT_LT(stored, 1500u);
    // The rest of the answer comes and is swallowed; on a slow machine it takes its time.
    ASSERT_TRUE(Wait([&] { return dorvik->GetAnswerState() == WAIT_FOR_ANSWER; }));
    Settle(200);
    EXPECT_EQ(dorvik->GetRunX(0)->size(), stored);
    // Cancelled partway through channel 0, the download never sends channel 1's read.
    EXPECT_EQ(dorvik->GetRunX(1)->size(), 0u);
    EXPECT_EQ(DataReads(), (std::vector<std::string>{"CA"}));
    EXPECT_EQ(host.Count(UM_RUN_ENDED), 1u);
    EXPECT_EQ(host.Count(UM_REFRESH_RUN), 1u);
    EXPECT_EQ(document.box, nullptr) << "deleted by its owner, once";
    EXPECT_EQ(document.created, 1);
    EXPECT_TRUE(prompts.Shown().empty()) << "no Download Failed";
    EXPECT_EQ(dorvik->GetAnswerState(), WAIT_FOR_ANSWER);
}

TEST_F(QkDownload, AnUnansweredReadFailsTheDownloadOnce) {
    Qk([](QkModel& m) {
        m.storedSets[0] = dorvik_sim::MakeStoredSet(0x05, 20, StoredRaw);
        m.ignoreDataReads = 1000;
    });
    prompts.ExpectMessage(CDorvik::kDownloadFailedText, IDOK);
    ChooseSet(0);
    ASSERT_TRUE(Ended());
    Settle(500);
    // With data reads ignored, the read is sent nine times before the download fails.
    EXPECT_EQ(DataReads(), std::vector<std::string>(9, "CA"));
    EXPECT_EQ(host.Count(UM_RUN_ENDED), 1u);
    EXPECT_EQ(host.Count(UM_REFRESH_RUN), 1u);
    EXPECT_EQ(prompts.Shown().size(), 1u);
    EXPECT_FALSE(dorvik->IsCommandTimerOn());
}

std::vector<QkTimingEvent> GateEvents(size_t count) {
    // The state follows the pattern 1, 0, 3, 0, repeating; the tick counts rise by 7919 from 1000.
    std::vector<QkTimingEvent> events;
    for (size_t i = 0; i < count; ++i)
        events.push_back({BYTE(i % 2 ? 0 : (i % 4 ? 3 : 1)), DWORD(1000 + 7919 * i)});
    return events;
}

TEST_F(QkDownload, ATimingSetLongerThanTwoSecondsIsConverted) {
    const std::vector<QkTimingEvent> events = GateEvents(900);  // 4502 bytes: 2.3 s
    Qk([&](QkModel& m) { m.storedSets[1] = dorvik_sim::MakeTimingSet(events); });
    ProgressDocument document(host, *dorvik);
    ChooseSet(1);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(Qk([](QkModel& m) { return m.CountOf("CS"); }), 1u);
    EXPECT_EQ(host.Count(UM_NEW_EXPERIMENT), 1u);
    const std::vector<double>& times = dorvik->GetTimingTimes();
    const std::vector<double>& a = dorvik->GetTimingInputA();
    const std::vector<double>& b = dorvik->GetTimingInputB();
    ASSERT_EQ(times.size(), events.size());
    ASSERT_EQ(a.size(), events.size());
    ASSERT_EQ(b.size(), events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        // Each tick is 2 µs; input A is bit 0 of the state and input B bit 1.
        EXPECT_DOUBLE_EQ(times[i], events[i].ticks * 0.000002) << i;
        EXPECT_EQ(a[i], events[i].state & 1) << i;
        EXPECT_EQ(b[i], events[i].state >> 1) << i;
    }
    EXPECT_EQ(dorvik->GetChannelCount(CDorvik::kStoredTimingRun), 1);
    ASSERT_NE(dorvik->GetRunY(0), nullptr);
    EXPECT_EQ(dorvik->GetRunY(0)->size(), 450u) << "one blocked time per pass of gate 1";
    ASSERT_FALSE(document.progress.empty());
    // 900 events of five bytes give 4500 bytes, which the box opens with and last steps to.
    EXPECT_EQ(document.progress.front(), (std::pair<WPARAM, LPARAM>{1, 4500}));
    EXPECT_EQ(document.progress[document.progress.size() - 2],
              (std::pair<WPARAM, LPARAM>{2, 4500}));
    EXPECT_EQ(document.progress.back(), (std::pair<WPARAM, LPARAM>{0, 0}));
    // The steps in between must rise strictly.
    for (size_t i = 2; i + 1 < document.progress.size(); ++i)
        EXPECT_GT(document.progress[i].second, document.progress[i - 1].second);
    Settle(2500);
    EXPECT_TRUE(prompts.Shown().empty());
    EXPECT_FALSE(dorvik->IsDownloadTimerOn());
}

TEST_F(QkDownload, ATimingSetWithABadChecksumFailsOnce) {
    Qk([](QkModel& m) {
        m.storedSets[2] = dorvik_sim::MakeTimingSet(GateEvents(40));
        // One corrupt data checksum fails the timing download, which is not read again.
        m.corruptDataChecksums = 1;
    });
    prompts.ExpectMessage(CDorvik::kDownloadFailedText, IDOK);
    ChooseSet(2);
    ASSERT_TRUE(Ended());
    Settle(2500);
    EXPECT_EQ(prompts.Shown().size(), 1u);
    EXPECT_EQ(host.Count(UM_NEW_EXPERIMENT), 0u);
    EXPECT_EQ(host.Count(UM_RUN_ENDED), 1u);
    EXPECT_EQ(Qk([](QkModel& m) { return m.CountOf("CS"); }), 1u);
}

TEST_F(QkDownload, AHangUpMidSetEndsTheDownloadOnce) {
    HangUpMidDownload(3, dorvik_sim::MakeStoredSet(0x03, 1500, StoredRaw));
}

TEST_F(QkDownload, AHangUpMidTimingSetEndsTheDownloadOnce) {
    // Neither a stored set nor a timing set builds an experiment when the line hangs up midway.
    HangUpMidDownload(1, dorvik_sim::MakeTimingSet(GateEvents(900)));
    EXPECT_EQ(host.Count(UM_NEW_EXPERIMENT), 0u);
}

// ---- the basic model against the simulator

class BasicDownload : public testing_support::CoreHarnessTest {
protected:
    // With no other ports, the search can only find the simulated logger.
    testing_support::NoComPorts noPorts;  // the search finds the simulated logger or nothing
    CSettings settings{env.File("Settings.vns")};
    HostWindow host;
    std::unique_ptr<SimulatedComPort> sim;
    std::unique_ptr<TestDorvik> dorvik;

    void SetUp() override { ASSERT_TRUE(host.CreateMessageTarget()); }
    void TearDown() override { Drop(); }
    // The host's pointer is cleared first; the logger is destroyed before the simulated port it
    // reads from.
    void Drop() {
        host.dorvik = nullptr;
        dorvik.reset();
        sim.reset();
    }
    template <class F>
    auto Basic(F&& f) {
        // Runs f on the simulated basic model and returns its result.
        return sim->line.WithModelAs<BasicModel>(std::forward<F>(f));
    }
    // A fresh logger keeping `run`, found on its remembered port as at start-up.
    void Connect(const BasicStoredRun& run) {
        // A new simulated port and logger are made for each case, so no state carries over between
        // cases.
        Drop();
        sim = std::make_unique<SimulatedComPort>(kCom, std::make_unique<BasicModel>());
        ASSERT_TRUE(sim->line.IsReady()) << sim->line.ErrorText();
        Basic([&](BasicModel& m) { m.storedRun = run; });
        // Remembering kCom makes Connect find the logger on that port.
        settings.m_rememberPort = 1;
        settings.m_comNumber = kCom;
        dorvik = std::make_unique<TestDorvik>(&settings);
        host.dorvik = dorvik.get();
        dorvik->Attach(&host);
        dorvik->Connect();
        // Start-up is over when the logger is connected, detection has finished, and the queue and
        // command timer are idle.
        ASSERT_TRUE(Wait([&] {
            return dorvik->IsConnected() && !dorvik->IsDetectionTimerOn() &&
                   dorvik->IsCommandQueueEmpty() && !dorvik->IsCommandTimerOn();
        }));
        host.messages.clear();
    }
    bool Wait(const std::function<bool()>& done) { return RunUntil(clock, done); }
    Progress ProgressSent() const {
        Progress out;
        for (const HostMessage& m : host.messages)
            if (m.message == UM_FETCH_PROGRESS) out.push_back({m.wParam, m.lParam});
        return out;
    }
};

TEST_F(BasicDownload, TheStoredRunComesInBlocksAndAnyBadBlockFailsItOnce) {
    struct Case {
        const char* name;
        BYTE mask;
        WORD samples;
        std::function<void(BasicModel&)> fault;
        bool built;
        // At the line's rate, over a second a block; else at once, in odd chunks.
        bool paced = false;
        // What the user is told of a download that built nothing.
        const char* told = CDorvik::kDownloadFailedText;
    };
    const auto none = [](BasicModel&) {};
    const Case cases[] = {
        {"300 bytes: the second block is 44 bytes and padding", 0x85, 100, none, true},
        {"512 bytes: two full blocks", 0x12, 256, none, true, true},
        {"a bad checksum in a middle block", 0x85, 200, [](BasicModel& m) { m.corruptBlock = 1; },
         false},
        {"a bad checksum in the last block", 0x85, 100, [](BasicModel& m) { m.corruptBlock = 1; },
         false},
        {"a block left out", 0x85, 200, [](BasicModel& m) { m.dropBlock = 1; }, false},
        {"a number beyond the count", 0x85, 100,
         [](BasicModel& m) {
             m.misnumberBlock = 1;
             m.misnumberAs = 2;
         },
         false},
        {"a hang-up after the first block", 0x85, 200,
         [](BasicModel& m) { m.hangUpAfterBlocks = 1; }, false, false, CDorvik::kLinkLostText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BasicStoredRun run;
        run.mask = c.mask;
        run.runLength = c.samples;
        // The mask gives the channels: 0x85 has bits 0, 2 and 7, three channels of 100 samples for
        // 300 bytes; 0x12 has bits 1 and 4, two channels of 256 samples for 512 bytes.
        const size_t channels = BasicModel::ChannelCount(c.mask);
        for (size_t i = 0; i < channels * c.samples; ++i)
            run.data.push_back(BYTE(i * 31 + 7));
        Connect(run);
        if (HasFatalFailure()) return;
        Basic(c.fault);
        // Unpaced cases send as fast as possible, in chunks of 37, 101 and 5 bytes, 1 ms apart, so
        // blocks split at awkward places.
        if (!c.paced) {
            sim->line.SetPacing(false);
            sim->line.SetChunks({37, 101, 5}, std::chrono::milliseconds(1));
        }
        if (!c.built) prompts.ExpectMessage(c.told, IDOK);
        // Messages already shown are counted so the check below looks only at this case's.
        const size_t shown = prompts.Shown().size();
        dorvik->QueueDownload();
        dorvik->StartCommandTimer(100);
        // The end alone is not enough: the line and the logger's buffer must both be empty before
        // the results are checked.
        ASSERT_TRUE(Wait([&] {
            return host.Count(UM_RUN_ENDED) >= 1 && sim->line.PendingOutput() == 0 &&
                   dorvik->GetBufferedCount() == 0;
        }));
        const bool lost = c.told == CDorvik::kLinkLostText;
        if (lost) {
            // When the link is lost the download timer is already off.
            EXPECT_FALSE(dorvik->IsDownloadTimerOn());
        }
        // A lost link is waited out past the two seconds that give a silent download up.
        LetPass(clock, std::chrono::milliseconds(lost ? 2300 : 300));
        EXPECT_EQ(prompts.Pending(), 0u);
        EXPECT_EQ(prompts.Shown().size(), shown + (c.built ? 0 : 1)) << "told once";
        EXPECT_EQ(host.Count(UM_RUN_ENDED), 1u);
        // The download request reaches the model once in every case, failed ones included.
        EXPECT_EQ(Basic([](BasicModel& m) { return m.CountOf(0x55); }), 1u) << "asked once";
        EXPECT_TRUE(dorvik->IsSetDownloadFinished());
        const Progress progress = ProgressSent();
        EXPECT_EQ(progress.back(), (std::pair<WPARAM, LPARAM>{0, 0}));
        // The box is closed exactly once, and that close is the last progress message.
        EXPECT_EQ(std::count(progress.begin(), progress.end(), std::pair<WPARAM, LPARAM>{0, 0}), 1);
        if (!c.built) {
            EXPECT_EQ(host.Count(UM_NEW_EXPERIMENT), 0u);
            EXPECT_EQ(host.Count(UM_REFRESH_RUN), 1u);
            continue;
        }
        ASSERT_EQ(host.Count(UM_NEW_EXPERIMENT), 1u);
        EXPECT_EQ(ProgressSent(), (Progress{{1, 2}, {2, 1}, {2, 2}, {0, 0}}));
        int pair = 0;
        // Pairs follow the set bits of the mask in channel order, and each sample's byte is taken
        // at s * channels + pair.
        for (int ch = 0; ch < 8; ++ch) {
            if (!((c.mask >> ch) & 1)) continue;
            SCOPED_TRACE(testing::Message() << "channel " << ch);
            const CDataArray* x = dorvik->GetRunX(pair);
            const CDataArray* y = dorvik->GetRunY(pair);
            ASSERT_TRUE(x && y);
            ASSERT_EQ(x->size(), c.samples);
            ASSERT_EQ(y->size(), c.samples);
            for (size_t s = 0; s < c.samples; ++s) {
                ASSERT_EQ((*x)[s], double(s));
                ASSERT_DOUBLE_EQ((*y)[s],
                                 dorvik->RawToValue(ch, run.data[s * channels + size_t(pair)]))
                    << s;
            }
            ++pair;
        }
        EXPECT_EQ(dorvik->GetRunX(pair), nullptr);
    }
}

}  // namespace

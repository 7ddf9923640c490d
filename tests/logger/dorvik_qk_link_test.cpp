// The logger object against the simulated QK over a pseudo-terminal, at real time: the real
// serial link and termios layer, the receive timer, the command queue and the answer machine.

#include <gtest/gtest.h>

#include <cstring>

#include "tests/logger/dorvik_fixture.h"
#include "tests/support/core/sim_port.h"
#include "tools/dorvik-sim/qk_model.h"

namespace {

using namespace dorvik_test;
using dorvik_sim::QkModel;
using dorvik_sim::RegimeReply;
using testing_support::SimulatedComPort;

constexpr int kCom = 9;

// Run record fields as the decoding reads them.
int SampleNumber(const Bytes& r) {
    // Takes the low six bits of byte 0 as the high part and the top nibble of byte 1 as the low
    // part, then subtracts one, so the first record reads as 0: r[0] = 0 and r[1] = 0x10 give 0 *
    // 16 + 1 - 1 = 0.
    return (r[0] & 63) * 16 + (r[1] >> 4) - 1;
}
int RawOfChannel0(const Bytes& r) {
    // A 10-bit raw value: the low two bits of byte 7 sit above byte 2, so r[7] = 0x01 and r[2] =
    // 0x2C give 256 + 44 = 300.
    return (r[7] & 3) * 256 + r[2];
}
int RawOfChannel2(const Bytes& r) {
    // The same 10-bit layout for channel 2, with its two high bits in bits 4 and 5 of byte 7 and
    // its low eight bits in byte 4.
    return ((r[7] >> 4) & 3) * 256 + r[4];
}

// Each test gets a fresh logger wired to the host window and a QK model behind a pseudo-terminal
// on kCom, with the link already open.
class QkLink : public testing_support::SimulatedQkTest<WatchedDorvik> {
protected:
    // Tests that don't choose a variant run against the full one; the parameterised suite passes
    // its own.
    explicit QkLink(BYTE variant = QkModel::kFullVariant)
        : SimulatedQkTest(kCom, std::make_unique<QkModel>(variant)) {}

    void SetUp() override {
        SimulatedQkTest::SetUp();
        // A fatal failure in the base set-up leaves no usable port, so the logger is neither
        // created nor linked.
        if (HasFatalFailure()) return;
        dorvik->Create(&host);
        OpenQkLink();
    }

    // Sends the wake block of zeros and a status request, waits until the logger knows it has a
    // QK, and checks that the model skipped exactly the wake bytes rather than reading them as a
    // command.
    void Identify() {
        dorvik->SendToDorvik(Bytes(CDorvik::kWakeBlockSize, 0));
        dorvik->SendQKStatusRequest();
        ASSERT_TRUE(Wait([&] { return dorvik->IsQKModel(); }));
        EXPECT_EQ(Qk([](QkModel& m) { return m.zeroBytesSkipped; }), CDorvik::kWakeBlockSize);
    }
    // Starts a run as the document's Run command does on a QK.
    void StartRun(WORD rateCode, BYTE mask, WORD length) {
        // The last argument 1 starts the run; the set-up test passes 0 and the model records no
        // run start. Nothing goes out until the command timer is started.
        dorvik->QueueWriteLoggingRegime(rateCode, mask, length, 1);
        dorvik->StartCommandTimer(50);
    }
};

class QkVariantLink : public QkLink, public testing::WithParamInterface<BYTE> {
protected:
    // The variant is read here, in the constructor, because the model is built with it before
    // SetUp runs.
    QkVariantLink() : QkLink(GetParam()) {}
};

TEST_P(QkVariantLink, IdentifiesTheVariantWithItsChannels) {
    Identify();
    const BYTE variant = GetParam();
    // Bit n of the expected mask is channel n: 0x60 enables channels 5 and 6, 0x67 channels 0, 1,
    // 2, 5 and 6, and 0x7F all seven.
    const BYTE enabled = variant == QkModel::kTimerVariant ? 0x60
                         : variant == QkModel::kVariant81  ? 0x67
                                                           : 0x7F;
    for (int ch = 0; ch < 7; ++ch)
        EXPECT_EQ(dorvik->GetLiveChannel(ch).enabled, (enabled >> ch) & 1) << ch;
    EXPECT_EQ(dorvik->IsTimerVariant(), variant == QkModel::kTimerVariant);
    // Only the full variant reports channel 3, and identification is announced to the host exactly
    // once.
    EXPECT_EQ(dorvik->HasChannel3(), variant == QkModel::kFullVariant);
    EXPECT_EQ(host.Count(UM_LOGGER_IDENTIFIED), 1u);
}

INSTANTIATE_TEST_SUITE_P(Variants, QkVariantLink,
                         testing::Values(QkModel::kFullVariant, QkModel::kVariant81,
                                         QkModel::kTimerVariant));

TEST_F(QkLink, TheFirstCommandsSetTheClockAndReadTheSensors) {
    Identify();
    dorvik->QueueQKSetDate();
    dorvik->QueueQKSetTime();
    for (BYTE ch : {0, 2, 5, 6})
        dorvik->QueueReadSensorInfo(255, ch);
    dorvik->StartCommandTimer(100);
    ASSERT_TRUE(QueueDone());
    EXPECT_FALSE(dorvik->IsCommandFailed());
    // AA is the status request from Identify; the date and time commands follow in queue order,
    // then one AJ for each of the four sensor reads.
    EXPECT_EQ(Qk([](QkModel& m) { return m.Letters(); }),
              (std::vector<std::string>{"AA", "BF", "BG", "AJ", "AJ", "AJ", "AJ"}));
    EXPECT_EQ(Qk([](QkModel& m) { return Bytes(m.dateSet, m.dateSet + 3); }), Bytes({26, 3, 14}));
    EXPECT_EQ(Qk([](QkModel& m) { return Bytes(m.timeSet, m.timeSet + 3); }), Bytes({9, 26, 53}));
    ASSERT_EQ(dorvik->sensorInfos.size(), 4u);
    // Each sensor description carries its name from byte 16 of the body, in the order the reads
    // were queued.
    const char* names[] = {"Temperature", "Light", "Voltage", "No Sensor"};
    for (size_t i = 0; i < 4; ++i) {
        const Bytes& body = dorvik->sensorInfos[i].body;
        // The reads went to channels 0, 2, 5 and 6: the first two are i * 2, the last two i + 3.
        EXPECT_EQ(dorvik->sensorInfos[i].channel, BYTE(i < 2 ? i * 2 : i + 3));
        EXPECT_EQ(std::string(body.begin() + 16, body.begin() + 16 + long(strlen(names[i]))),
                  names[i]);
    }
    // Once the last description is in, no sensor read is left pending.
    EXPECT_FALSE(dorvik->IsSensorReadUnderWay());
}

TEST_F(QkLink, ASetUpIsWrittenAndStartsNoRun) {
    Identify();
    dorvik->QueueWriteLoggingRegime(40, 0x07, 100, 0);
    dorvik->StartCommandTimer(50);
    ASSERT_TRUE(QueueDone());
    EXPECT_FALSE(dorvik->IsCommandFailed());
    // The regime reached the model once, with a good checksum, and with the mask and length as
    // written.
    const auto regimes = Qk([](QkModel& m) { return m.regimes; });
    ASSERT_EQ(regimes.size(), 1u);
    EXPECT_TRUE(regimes[0].checksumOk);
    EXPECT_FALSE(regimes[0].startsRun);
    EXPECT_EQ(regimes[0].mask, 0x07);
    EXPECT_EQ(regimes[0].runLength, 100);
    EXPECT_FALSE(Qk([](QkModel& m) { return m.running; }));
}

TEST_F(QkLink, ARunStreamsItsRecordsInOrderUntilItsLength) {
    // The run is repeated once with the model silent after the regime and once with it
    // acknowledging; host messages and records are cleared between passes, and the logger is
    // identified only on the first.
    for (RegimeReply reply : {RegimeReply::None, RegimeReply::Ack}) {
        SCOPED_TRACE(int(reply));
        host.messages.clear();
        dorvik->runRecords.clear();
        Qk([&](QkModel& m) { m.regimeReply = reply; });
        if (!dorvik->IsQKModel()) Identify();
        StartRun(51, 0x05, 25);  // 20 ms
        // The run-end record after the last sample ends nothing more.
        ASSERT_TRUE(Wait([&] {
            // Besides the end message, the model must have stopped and both the line and the
            // logger's buffer must be empty, so no record is still in flight when the records are
            // counted.
            return host.Count(UM_RUN_ENDED) >= 1 && !Qk([](QkModel& m) { return m.running; }) &&
                   sim.line.PendingOutput() == 0 && dorvik->GetBufferedCount() == 0;
        })) << dorvik->runRecords.size()
            << " records";
        EXPECT_EQ(host.Count(UM_RUN_ENDED), 1u);
        EXPECT_EQ(Qk([](QkModel& m) { return m.CountOf("BD"); }),
                  reply == RegimeReply::None ? 1u : 2u);
        // Mask 0x05 records channels 0 and 2; the model's samples count up from 0 on channel 0 and
        // from 200 on channel 2, and each record's sample number matches its place.
        ASSERT_EQ(dorvik->runRecords.size(), 25u);
        for (int i = 0; i < 25; ++i) {
            const Bytes& r = dorvik->runRecords[size_t(i)];
            EXPECT_EQ(SampleNumber(r), i);
            EXPECT_EQ(RawOfChannel0(r), i);
            EXPECT_EQ(RawOfChannel2(r), 200 + i);
        }
        EXPECT_EQ(host.Count(UM_NEW_EXPERIMENT), 1u);
        // The counter holds the last sample's number, 0-based, so 25 records leave it at 24.
        EXPECT_EQ(dorvik->GetSampleCounter(), 24u);
        EXPECT_FALSE(dorvik->IsCommandFailed());
    }
}

TEST_F(QkLink, AStopIsAcknowledgedAndEndsTheRun) {
    Identify();
    StartRun(51, 0x01, 1000);
    // Five records show the run is under way before the stop is queued behind it.
    ASSERT_TRUE(Wait([&] { return dorvik->runRecords.size() >= 5; }));
    dorvik->QueueQKStop();
    dorvik->StartCommandTimer(100);
    ASSERT_TRUE(Wait([&] { return host.Count(UM_RUN_ENDED) == 1; }));
    // The stop stays the current command and is marked answered when the run ends.
    EXPECT_EQ(dorvik->GetCurrentCommand().code, QK_COMMAND_STOP);
    EXPECT_TRUE(dorvik->IsCommandAnswered());
    EXPECT_FALSE(Qk([](QkModel& m) { return m.running; }));
    const size_t records = dorvik->runRecords.size();
    LetPass(clock, std::chrono::milliseconds(150));
    // A record already on the wire when the stop went out may still arrive, but no more than that.
    EXPECT_LE(dorvik->runRecords.size(), records + 1) << "nothing after the stop but one in flight";
}

TEST_F(QkLink, ARegimeRefusedWithChecksumFailedStartsAgainFromBD) {
    Identify();
    // Only the first regime is refused with a checksum failure; the logger sends the regime again,
    // so the model counts two BD commands and two regimes, and the run still delivers all five
    // records.
    Qk([](QkModel& m) { m.regimeReplies = {RegimeReply::Cks}; });
    StartRun(51, 0x01, 5);
    ASSERT_TRUE(Wait([&] { return host.Count(UM_RUN_ENDED) >= 1; }));
    EXPECT_EQ(Qk([](QkModel& m) { return m.CountOf("BD"); }), 2u);
    EXPECT_EQ(Qk([](QkModel& m) { return m.regimes.size(); }), 2u);
    EXPECT_EQ(dorvik->runRecords.size(), 5u);
}

TEST_F(QkLink, FaultsOnTheLineCostRetriesButNoAnswer) {
    struct Case {
        const char* name;
        std::function<void(QkModel&)> fault;
    };
    // Each case makes the model misbehave in one way; the logger is expected to retry until both
    // sensor reads are answered and report no failure.
    const Case cases[] = {
        {"bad checksums", [](QkModel& m) { m.corruptAnswerChecksums = 2; }},
        {"a token",
         [](QkModel& m) {
             m.tokenAnswers = {"NAK", "INV"};
         }},
        {"silence", [](QkModel& m) { m.ignoreCommands = 2; }},
        {"late answers", [](QkModel& m) { m.answerDelay = std::chrono::milliseconds(120); }},
        {"duplicated answers", [](QkModel& m) { m.duplicateAnswers = true; }},
        {"garbage",
         [](QkModel& m) {
             m.garbageBeforeAnswer = {0x01, 'S', 0x00, 0xAA, 0x07};
         }},
    };
    Identify();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dorvik->sensorInfos.clear();
        // Delay and duplication are reset before each fault is applied because they are plain
        // settings that would otherwise carry into the next case.
        Qk([&](QkModel& m) {
            m.answerDelay = std::chrono::milliseconds(0);
            m.duplicateAnswers = false;
            c.fault(m);
        });
        dorvik->QueueReadSensorInfo(255, 0);
        dorvik->QueueReadSensorInfo(255, 2);
        dorvik->StartCommandTimer(100);
        ASSERT_TRUE(QueueDone());
        EXPECT_FALSE(dorvik->IsCommandFailed());
        // Every description went to its own channel, in order.
        std::vector<BYTE> channels;
        // Duplicated answers can store the same channel twice in a row, so runs of the same
        // channel are collapsed before the order is compared.
        for (const auto& info : dorvik->sensorInfos)
            if (channels.empty() || channels.back() != info.channel)
                channels.push_back(info.channel);
        EXPECT_EQ(channels, Bytes({0, 2}));
        // Every stored body, duplicates included, must name the sensor of its own channel, so no
        // answer was paired with the wrong read.
        for (const auto& info : dorvik->sensorInfos) {
            const char* name = info.channel == 0 ? "Temperature" : "Light";
            EXPECT_EQ(
                std::string(info.body.begin() + 16, info.body.begin() + 16 + long(strlen(name))),
                name);
        }
        // Late copies come in before the next case.
        LetPass(clock, std::chrono::milliseconds(400));
    }
}

TEST_F(QkLink, TheSnapshotReachesTheMeters) {
    Identify();
    dorvik->SendQKSnapshot();
    ASSERT_TRUE(Wait([&] { return host.Count(UM_UPDATE_METERS) == 1; }));
    ASSERT_EQ(dorvik->snapshots.size(), 1u);
    const Bytes& s = dorvik->snapshots[0];
    // The snapshot is the letter C followed by seven 16-bit fields, high byte first, each holding
    // a 10-bit value in its top bits.
    ASSERT_EQ(s.size(), 17u);
    EXPECT_EQ(s[0], 'C');
    for (int ch = 0; ch < 7; ++ch)
        EXPECT_EQ(((s[1 + 2 * ch] << 8) | s[2 + 2 * ch]) >> 6, ch == 3 ? 44 : 100 * ch) << ch;
}

TEST_F(QkLink, StoredSetsAreSurveyedAndReadByChannel) {
    // The model keeps one stored set, number 2, with channels 0 and 2 and 50 samples each; sample
    // i of channel ch is ch * 300 + i.
    Qk([](QkModel& m) {
        dorvik_sim::QkStoredSet set;
        set.mask = 0x05;
        set.sampleCount = 50;
        for (int ch : {0, 2})
            for (WORD i = 0; i < 50; ++i)
                set.samples[size_t(ch)].push_back(WORD(ch * 300 + i));
        m.storedSets[2] = set;
    });
    Identify();
    dorvik->QueueReadMemory();
    dorvik->StartCommandTimer(100);
    // The memory survey ends with a request to the host to let the user choose a download.
    ASSERT_TRUE(Wait([&] { return host.Count(UM_SELECT_DOWNLOAD) == 1; }));
    ASSERT_EQ(dorvik->headers.size(), 1u);
    // Only set 2 has a header in the survey; the three empty sets all come back with mode 3.
    EXPECT_EQ(dorvik->headers[0].first, 2);
    for (int set : {0, 1, 3})
        EXPECT_EQ(dorvik->GetDataSetHeader(set).mode, 3) << set;

    // Reads samples 0 to 49 of set 2's channel 2: 50 samples of two bytes each make the 100 bytes
    // checked below, and their values are 2 * 300 + i.
    dorvik->QueueQKReadData(2, 2, 0, 49);
    dorvik->StartCommandTimer(100);
    ASSERT_TRUE(QueueDone());
    ASSERT_EQ(dorvik->setData.size(), 1u);
    const Bytes& data = dorvik->setData[0];
    ASSERT_EQ(data.size(), 100u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(((data[size_t(2 * i)] << 8) | data[size_t(2 * i + 1)]) >> 6, 600 + i) << i;
}

TEST_F(QkLink, ATimingRunHandsOnItsEventsUntilTheStop) {
    Identify();
    dorvik->QueueQKTiming();
    dorvik->StartCommandTimer(50);
    // The events are queued only after the model has entered timing mode, so none can arrive
    // before the logger expects them.
    ASSERT_TRUE(Wait([&] { return Qk([](QkModel& m) { return m.timing; }); }));
    Qk([](QkModel& m) {
        m.QueueTimingEvent(1, 1000);
        m.QueueTimingEvent(0, 0x4E414B00);  // a count that spells "NAK"
        m.QueueTimingEvent(2, 0x4E414C00);
    });
    ASSERT_TRUE(Wait([&] { return dorvik->timingEvents.size() == 3; }));
    // Each event is kept as five bytes, the state followed by the count high byte first, even when
    // those bytes spell a token.
    EXPECT_EQ(dorvik->timingEvents[1], Bytes({0, 'N', 'A', 'K', 0}));
    dorvik->QueueQKStop();
    dorvik->StartCommandTimer(100);
    ASSERT_TRUE(Wait([&] { return host.Count(UM_RUN_ENDED) == 1; }));
    EXPECT_EQ(dorvik->timingEvents.size(), 3u);
    // The timing run is reported through channel 5, which is enabled and first in the channel
    // list.
    EXPECT_EQ(dorvik->GetLiveChannel(5).enabled, 1);
    EXPECT_EQ(dorvik->GetChannelList()[0], 5);
}

TEST_F(QkLink, AHangUpMidRunEndsTheRunAndTellsTheUser) {
    Identify();
    // The model hangs up the line after sending four records; the user must be told the link is
    // lost, once, with OK.
    Qk([](QkModel& m) { m.hangUpAfterRecords = 4; });
    prompts.ExpectMessage(CDorvik::kLinkLostText, IDOK);
    StartRun(51, 0x01, 100);
    ASSERT_TRUE(Wait([&] { return host.Count(UM_RUN_ENDED) == 1; }));
    // Up to four records can arrive, depending on whether the last one was still on the line when
    // it hung up.
    EXPECT_GE(dorvik->runRecords.size(), 3u);  // the last may die in the line with it
    EXPECT_LE(dorvik->runRecords.size(), 4u);
    EXPECT_FALSE(dorvik->IsConnected());
    EXPECT_TRUE(dorvik->GetSerialPort().IsLinkLost());
    // A lost link leaves the logger disconnected, the port marked as lost and the command timer
    // stopped.
    EXPECT_FALSE(dorvik->IsCommandTimerOn());
    EXPECT_EQ(prompts.Shown().size(), 1u) << "shown once the receive tick had returned";
    // Told once.
    LetPass(clock, std::chrono::milliseconds(100));
    EXPECT_EQ(host.Count(UM_RUN_ENDED), 1u);
}

}  // namespace

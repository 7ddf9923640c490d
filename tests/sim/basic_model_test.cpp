// The simulated basic Dorvik seen from a raw COM port at 2400 baud: its commands, status records,
// run streams, stored run and faults.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "platform/comm/comm.h"
#include "tests/support/core/sim_port.h"
#include "tools/dorvik-sim/basic_model.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<BYTE>;
using dorvik_sim::BasicModel;
using dorvik_sim::BasicStoredRun;
using dorvik_sim::Line;
using testing_support::SimulatedComPort;

// The upper bound on every wait for the simulator in these tests.
constexpr auto kPatience = 10s;

// Puts the lead EB 92 and the code in front of any extra bytes. For example, Command(0xC8) gives
// EB 92 C8.
Bytes Command(BYTE code, Bytes extra = {}) {
    extra.insert(extra.begin(), {0xEB, 0x92, code});
    return extra;
}
// Builds the 14-byte status record when the clock has six bytes: EB 90, state, mask, rate, length
// high byte then low byte, the clock bytes, then the version. A length of 300 is sent as 01 2C.
Bytes Status(BYTE state, BYTE mask, BYTE rate, WORD length, const Bytes& clock, BYTE version) {
    Bytes s = {0xEB, 0x90, state, mask, rate, BYTE(length >> 8), BYTE(length)};
    s.insert(s.end(), clock.begin(), clock.end());
    s.push_back(version);
    return s;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
// EB 90 and the 8 raw bytes of a sample as the model's default makes them.
Bytes Record(DWORD sample) {
    Bytes r = {0xEB, 0x90};
    for (int ch = 0; ch < 8; ++ch)
        r.push_back(BYTE(30 * ch + sample));
    return r;
}

class SimBasic : public testing_support::RawPortTest {
protected:
    SimBasic() : RawPortTest(12, std::make_unique<BasicModel>(), 2400) {}

    // The clock bytes Setup sends, which also match the clock in the model's default status.
    const Bytes clock = {9, 30, 0, 26, 3, 14};

    // Runs f on the line's model as a BasicModel and returns f's result.
    template <class F>
    auto Basic(F&& f) {
        return sim.line.WithModelAs<BasicModel>(std::forward<F>(f));
    }
    // Sends the set-up command with mask, rate, length (high byte first) and the fixture's clock.
    // The answer must be the idle status (state 2) echoing those values, with version 4.
    void Setup(BYTE mask, BYTE rate, WORD length) {
        Write(Command(0x0F, {mask, rate, BYTE(length >> 8), BYTE(length), 9, 30, 0, 26, 3, 14}));
        ASSERT_EQ(Read(14), Status(2, mask, rate, length, clock, 4));
    }
};

TEST_F(SimBasic, AnswersStatusSetUpAndSensorQuery) {
    // The stray 0x00 is skipped, and so is a 0x92 that does not follow EB. The command split
    // across two writes is still recognised and answered with the default status.
    Write({0x00, 0x92, 0xEB});  // a stray byte, then a lead that begins the command
    Write({0x92, 0xF0});
    EXPECT_EQ(Read(14), Status(2, 0x07, 64, 10, clock, 4));
    // Length bytes 01 2C mean 300, as the status that comes back shows.
    Write(Command(0x0F, {0x83, 128, 0x01, 0x2C, 14, 9, 26, 26, 3, 6}));
    EXPECT_EQ(Read(14), Status(2, 0x83, 128, 300, {14, 9, 26, 26, 3, 6}, 4));
    Write(Command(0xC8));
    EXPECT_EQ(Read(14), Status(5, 0x83, 128, 300, {14, 9, 26, 26, 3, 6}, 4));
    Write(Command(0xFA));
    EXPECT_EQ(Read(10), Record(0));
    // The model logs only command codes, in the order they arrived.
    EXPECT_EQ(Basic([](BasicModel& m) { return m.commands; }), Bytes({0xF0, 0x0F, 0xC8, 0xFA}));
    EXPECT_EQ(Basic([](BasicModel& m) { return m.setups.size(); }), 1u);
}

TEST_F(SimBasic, ANormalRunSendsAStatusWithEachSampleAndIsKept) {
    Basic([](BasicModel& m) { m.timeScale = 10; });
    Setup(0x05, 64, 3);
    Write(Command(0xAA));
    const Bytes running = Status(0, 0x05, 64, 3, clock, 4);
    // Each sample arrives as 22 bytes: the 14-byte running status (state 0), then the 8 channel
    // bytes without the EB 90 lead.
    const Bytes got = Read(3 * 22);
    ASSERT_EQ(got.size(), 3u * 22);
    for (DWORD i = 0; i < 3; ++i) {
        const Bytes sample(got.begin() + 22 * i, got.begin() + 22 * (i + 1));
        const Bytes record = Record(i);
        EXPECT_EQ(sample, Cat({running, Bytes(record.begin() + 2, record.end())})) << i;
    }
    EXPECT_TRUE(Read(0, 150ms).empty()) << "the run ends silently";
    const auto stored = Basic([](BasicModel& m) { return m.storedRun; });
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->runLength, 3);
    EXPECT_EQ(stored->data, Bytes({0, 60, 1, 61, 2, 62})) << "channels 0 and 2 of each sample";
}

// At rate 255, samples come as 10-byte records between one running status and one idle status: 14
// + 4*10 + 14 = 68 bytes.
TEST_F(SimBasic, AFastRunSendsShortRecordsAndEndsWithTheIdleStatus) {
    Setup(0x01, 255, 4);
    Write(Command(0xAA));
    Bytes expected = Status(0, 0x01, 255, 4, clock, 4);
    for (DWORD i = 0; i < 4; ++i)
        expected = Cat({expected, Record(i)});
    expected = Cat({expected, Status(2, 0x01, 255, 4, clock, 4)});
    EXPECT_EQ(Read(expected.size()), expected);
    EXPECT_FALSE(Basic([](BasicModel& m) { return m.running; }));
}

TEST_F(SimBasic, AStopEndsARunAndKeepsWhatWasRecorded) {
    Basic([](BasicModel& m) { m.timeScale = 10; });
    Setup(0x01, 64, 1000);
    Write(Command(0xAA));
    // Two samples are taken before the stop, so the stored run holds at least two.
    Read(2 * 22);
    Write(Command(0x44));
    const Bytes idle = Status(2, 0x01, 64, 1000, clock, 4);
    ASSERT_TRUE(
        Line::WaitFor([&] { return !Basic([](BasicModel& m) { return m.running; }); }, kPatience));
    // The records in the line before the stop, then the idle status, however late they come.
    Bytes rest;
    const auto endsIdle = [&] {
        return rest.size() >= idle.size() &&
               Bytes(rest.end() - ptrdiff_t(idle.size()), rest.end()) == idle;
    };
    // Reads in 10 ms slices until the bytes end with the idle status or patience runs out. Records
    // that were already on the line may come in ahead of it.
    Line::WaitFor(
        [&] {
            const Bytes more = Read(0, 10ms);
            rest.insert(rest.end(), more.begin(), more.end());
            return endsIdle();
        },
        kPatience);
    EXPECT_TRUE(endsIdle()) << testing::PrintToString(rest);
    EXPECT_TRUE(Read(0, 100ms).empty()) << "nothing after the idle status";
    const auto stored = Basic([](BasicModel& m) { return m.storedRun; });
    ASSERT_TRUE(stored);
    EXPECT_GE(stored->runLength, 2);
    // The mask 0x01 selects one channel, so the stored run holds one byte per sample.
    EXPECT_EQ(stored->data.size(), stored->runLength);
}

// 3 channels of 100 samples: two blocks, the second with 44 data bytes and 212 of padding.
BasicStoredRun StoredRun() {
    BasicStoredRun run;
    run.mask = 0x07;
    run.rateCode = 16;
    run.runLength = 100;
    // 300 bytes, one per channel per sample. i*7 cut to a byte keeps neighbouring values apart.
    for (int i = 0; i < 300; ++i)
        run.data.push_back(BYTE(i * 7));
    return run;
}

TEST_F(SimBasic, ServesTheStoredRunAsNumberedBlocks) {
    sim.line.SetPacing(false);
    Basic([](BasicModel& m) { m.storedRun = StoredRun(); });
    Write(Command(0x55));
    // Each block is 272 bytes: the 14-byte status with state 1, the block number, 256 data bytes,
    // and a checksum. The 300 data bytes fill 256 in the first block and 44 in the second.
    const Bytes got = Read(2 * 272);
    ASSERT_EQ(got.size(), 2u * 272);
    const Bytes data = StoredRun().data;
    for (size_t b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        const Bytes block(got.begin() + ptrdiff_t(272 * b), got.begin() + ptrdiff_t(272 * (b + 1)));
        EXPECT_EQ(Bytes(block.begin(), block.begin() + 14), Status(1, 0x07, 16, 100, clock, 4));
        EXPECT_EQ(block[14], b);
        const size_t length = b == 0 ? 256 : 44;
        EXPECT_TRUE(std::equal(block.begin() + 15, block.begin() + 15 + ptrdiff_t(length),
                               data.begin() + ptrdiff_t(256 * b)));
        EXPECT_TRUE(std::all_of(block.begin() + 15 + ptrdiff_t(length), block.end() - 1,
                                [](BYTE x) { return x == 0; }));
        // The checksum is the low byte of the sum of the 271 bytes before it.
        DWORD sum = 0;
        for (size_t i = 0; i + 1 < block.size(); ++i)
            sum += block[i];
        EXPECT_EQ(block.back(), BYTE(sum));
    }
}

TEST_F(SimBasic, InjectsFaultsIntoTheDownload) {
    sim.line.SetPacing(false);
    // A fresh model's Blocks gives the well-formed blocks the fault cases are compared with.
    const std::vector<Bytes> blocks = [] {
        BasicModel model;
        return model.Blocks(StoredRun());
    }();
    // Sets a new block number and shifts the checksum by the same difference, so only the number
    // is wrong. For example, changing 1 to 0 lowers the checksum by 1.
    auto withNumber = [](Bytes block, BYTE number) {
        block.back() = BYTE(block.back() - block[14] + number);
        block[14] = number;
        return block;
    };
    Bytes badSum = blocks[1];
    ++badSum.back();
    struct Case {
        const char* name;
        std::function<void(BasicModel&)> fault;
        Bytes expected;
    };
    const Case cases[] = {
        {"bad checksum", [](BasicModel& m) { m.corruptBlock = 1; }, Cat({blocks[0], badSum})},
        {"block left out", [](BasicModel& m) { m.dropBlock = 0; }, blocks[1]},
        {"block misnumbered",
         [](BasicModel& m) {
             m.misnumberBlock = 1;
             m.misnumberAs = 0;
         },
         Cat({blocks[0], withNumber(blocks[1], 0)})},
        {"silence", [](BasicModel& m) { m.ignoreCommands = 1; }, {}},
        {"garbage",
         [](BasicModel& m) {
             m.garbageBeforeAnswer = {0xEB, 0x90, 7};
         },
         Cat({{0xEB, 0x90, 7}, blocks[0], blocks[1]})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Basic([&](BasicModel& m) {
            // The model is rebuilt before each case so faults from earlier cases do not carry
            // over.
            m = BasicModel();
            m.storedRun = StoredRun();
            c.fault(m);
        });
        Write(Command(0x55));
        // The silence case expects nothing at all within 300 ms. Every case then checks that no
        // extra bytes follow.
        EXPECT_EQ(c.expected.empty() ? Read(0, 300ms) : Read(c.expected.size()), c.expected);
        EXPECT_TRUE(Read(0, 50ms).empty());
    }
    // The first block must be fully readable before the line hangs up, and the model must count
    // exactly one block sent.
    Basic([](BasicModel& m) {
        m = BasicModel();
        m.storedRun = StoredRun();
        m.hangUpAfterBlocks = 1;
    });
    Write(Command(0x55));
    EXPECT_EQ(Read(blocks[0].size()), blocks[0]) << "the block is read before the line goes";
    EXPECT_TRUE(Line::WaitFor([&] { return sim.line.IsHungUp(); }, kPatience));
    EXPECT_EQ(Basic([](BasicModel& m) { return m.blocksSent; }), 1u);
}

}  // namespace

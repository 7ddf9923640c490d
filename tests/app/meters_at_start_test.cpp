// A program closed with its meters shown starts with them again. Until the logger has answered
// its model is unknown: nothing is sent on a guess, a QK keeps the set-up it had, and a basic
// logger goes live only once it has answered, and gets its set-up back when the meters go.

#include <gtest/gtest.h>

#include <QComboBox>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "RES/commands.h"
#include "app/main_frame.h"
#include "app/varnel_app.h"
#include "app/varnel_doc.h"
#include "experiment/setup_view.h"
#include "logger/dorvik.h"
#include "logger/settings.h"
#include "tests/support/core/logger_link.h"
#include "tests/support/core/sim_port.h"
#include "tests/support/harness.h"
#include "tests/support/user_commands.h"
#include "tools/dorvik-sim/basic_model.h"
#include "tools/dorvik-sim/qk_model.h"

namespace {

using dorvik_sim::BasicModel;
using dorvik_sim::QkModel;

class MetersAtStart : public testing_support::HarnessTest {
protected:
    bool Wait(const std::function<bool()>& done) {
        return testing_support::RunUntil(clock, done, std::chrono::seconds(60));
    }
    void Settle() { testing_support::LetPass(clock, std::chrono::milliseconds(800)); }
    static std::string Shown(CComboBox& combo) {
        auto* box = qobject_cast<QComboBox*>(combo.GetWidget());
        return box ? box->currentText().toStdString() : std::string();
    }
    // Starts the program, waits for the logger to be found and done, and closes it with the
    // meters shown, as a user does; `shown` is the rate and the recording time shown before.
    void CloseWithTheMetersShown(const char* detected,
                                 std::pair<std::string, std::string>* shown = nullptr) {
        CVarnelApp app;
        ASSERT_TRUE(app.InitInstance());
        CMainFrame& frame = *app.GetMainFrame();
        CVarnelDoc& doc = *app.GetDocument();
        ASSERT_TRUE(Wait([&] { return frame.GetMessageText() == detected; }));
        ASSERT_TRUE(Wait([&] { return doc.GetLogger()->IsCommandQueueEmpty(); }));
        if (shown)
            *shown = {Shown(doc.GetSetupView()->GetRateCombo()),
                      Shown(doc.GetSetupView()->GetTimeCombo())};
        ASSERT_TRUE(testing_support::UseCommand(frame, ID_METERS_TB));
        ASSERT_TRUE(Wait([&] {
            return doc.GetSetupView()->m_meterMode && doc.GetLogger()->IsCommandQueueEmpty();
        }));
        Settle();
        frame.SendMessage(WM_CLOSE);
        ASSERT_EQ(app.m_pMainWnd, nullptr);
        app.ExitInstance();
        ASSERT_NE(CSettings().m_meterMode, 0) << "the meters are kept for the next start";
    }

    testing_support::NoComPorts noPorts;
};

TEST_F(MetersAtStart, AQkKeepsItsSetUpOnScreenAndOnTheWire) {
    testing_support::SimulatedComPort qk{3, std::make_unique<QkModel>()};
    const auto commands = [&] {
        return qk.line.WithModelAs<QkModel>([](QkModel& m) { return m.commands; });
    };
    const auto regimes = [&] {
        return qk.line.WithModelAs<QkModel>([](QkModel& m) { return m.regimes; });
    };
    std::pair<std::string, std::string> first;
    CloseWithTheMetersShown("Dorvik QK was detected", &first);
    ASSERT_FALSE(first.first.empty());
    const size_t before = commands().size();

    CVarnelApp app;
    ASSERT_TRUE(app.InitInstance());
    CMainFrame& frame = *app.GetMainFrame();
    CVarnelDoc& doc = *app.GetDocument();
    CDorvik& logger = *doc.GetLogger();
    CSetupView& setup = *doc.GetSetupView();
    ASSERT_TRUE(Wait([&] { return frame.GetMessageText() == "Dorvik QK was detected"; }));
    ASSERT_TRUE(Wait([&] { return logger.IsCommandQueueEmpty(); }));
    Settle();
    EXPECT_TRUE(setup.m_meterMode);
    const std::vector<dorvik_sim::QkCommand> sent = commands();
    EXPECT_EQ(std::count_if(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end(),
                            [](const dorvik_sim::QkCommand& c) { return !c.checksumOk; }),
              0)
        << "frames the QK cannot read (a basic logger's set-up)";
    EXPECT_EQ(frame.GetMessageText(), "Dorvik QK was detected");
    const auto& [rate, length] = first;
    EXPECT_EQ(Shown(setup.GetRateCombo()), rate);
    EXPECT_EQ(Shown(setup.GetTimeCombo()), length);
    const WORD rateCode = logger.GetRegimeRateCode();
    const DWORD runLength = logger.GetRunLength();

    ASSERT_TRUE(testing_support::UseCommand(frame, ID_GRAPH_TB));
    ASSERT_TRUE(Wait([&] { return !setup.m_meterMode && logger.IsCommandQueueEmpty(); }));
    Settle();
    EXPECT_EQ(Shown(setup.GetRateCombo()), rate);
    EXPECT_EQ(Shown(setup.GetTimeCombo()), length);
    EXPECT_EQ(logger.GetRegimeRateCode(), rateCode);
    EXPECT_EQ(logger.GetRunLength(), runLength);

    ASSERT_TRUE(testing_support::UseCommand(frame, ID_LOGGER_RUN));
    ASSERT_TRUE(Wait([&] { return !regimes().empty() && doc.m_runInProgress; }));
    const dorvik_sim::QkRegime regime = regimes().back();
    EXPECT_TRUE(regime.startsRun);
    EXPECT_EQ(regime.runLength, runLength);
    EXPECT_EQ(frame.GetMessageText(), "Run");
    ASSERT_TRUE(testing_support::UseCommand(frame, ID_LOGGER_STOP));
    ASSERT_TRUE(Wait([&] { return !doc.m_runInProgress && logger.IsCommandQueueEmpty(); }));
    app.ExitInstance();
}

// The logger as the last start left it (at the meters' live readings), or set up elsewhere
// between the two starts: either way the meters read live once it has answered, and the set-up
// it had before the meters comes back when they go.
TEST_F(MetersAtStart, ABasicLoggerGoesLiveOnceItHasAnsweredAndGetsItsSetUpBack) {
    struct Case {
        const char* name;
        bool setUpElsewhere;
    };
    for (const Case c : {Case{"left at the meters' readings", false},
                         Case{"set up elsewhere between the starts", true}}) {
        SCOPED_TRACE(c.name);
        testing_support::SimulatedComPort basic{3, std::make_unique<BasicModel>()};
        const auto model = [&](auto read) { return basic.line.WithModelAs<BasicModel>(read); };
        // The user's own set-up: every 10 seconds, three sensors.
        model([](BasicModel& m) {
            m.rateCode = 16;
            m.mask = 0x07;
        });
        CloseWithTheMetersShown("Dorvik V.4 was detected");
        ASSERT_EQ(model([](BasicModel& m) { return m.rateCode; }), 64);
        if (c.setUpElsewhere)
            model([](BasicModel& m) {
                m.rateCode = 32;
                m.mask = 0x03;
            });
        const size_t before = model([](BasicModel& m) { return m.commands.size(); });
        const auto livePolls = [&] {
            return model([&](BasicModel& m) {
                return std::count(m.commands.begin() + static_cast<std::ptrdiff_t>(before),
                                  m.commands.end(), BYTE{0xFA});
            });
        };

        CVarnelApp app;
        ASSERT_TRUE(app.InitInstance());
        CMainFrame& frame = *app.GetMainFrame();
        CVarnelDoc& doc = *app.GetDocument();
        CSetupView& setup = *doc.GetSetupView();
        ASSERT_TRUE(Wait([&] { return livePolls() >= 3; })) << "the meters' live readings";
        EXPECT_TRUE(setup.m_meterMode);
        EXPECT_EQ(model([](BasicModel& m) { return m.rateCode; }), 64);
        EXPECT_EQ(model([](BasicModel& m) { return m.mask; }), 16);

        ASSERT_TRUE(testing_support::UseCommand(frame, ID_GRAPH_TB));
        const BYTE rate = c.setUpElsewhere ? 32 : 16;
        ASSERT_TRUE(Wait([&] { return model([&](BasicModel& m) { return m.rateCode == rate; }); }))
            << "the set-up the logger had before the meters";
        EXPECT_EQ(model([](BasicModel& m) { return m.mask; }), c.setUpElsewhere ? 0x03 : 0x07);
        app.ExitInstance();
    }
}

}  // namespace

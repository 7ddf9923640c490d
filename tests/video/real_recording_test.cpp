// The recording view on the GStreamer encoder with the test sources, at real time: one tied
// recording with its markers, one untied that leaves no file, and the file's length.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>

#include "app/main_frame.h"
#include "app/varnel_doc.h"
#include "logger/data_tree.h"
#include "logger/dorvik.h"
#include "logger/precise_time.h"
#include "platform/mediafile/asf_script.h"
#include "tests/support/core/failing_folder.h"
#include "tests/support/harness.h"
#include "video/recording_video_view.h"
#include "video/video_view.h"

namespace {

// Runs the recording view and the video view on the real encoder with its test sources, in real
// time. The test sources are switched on by an environment variable that is set before any view
// exists. The tests check three things: an untied recording leaves no file, a tied one writes
// ordered text markers that end at the run's sample count, and Stop returns quickly with a file
// whose length matches the time recorded. The constructor builds the document, a host window and
// both views on that one document. BeginRun fakes a run in progress so the next Record ties to it.
// Run moves real time and the harness clock together in 100 ms steps while pumping the Qt event
// loop.
class RealRecordingTest : public testing_support::HarnessTest {
protected:
    std::unique_ptr<CVarnelDoc> doc;
    CMainFrame mainFrame;
    CWnd host;
    std::unique_ptr<CRecordingVideoView> view;
    std::unique_ptr<CVideoView> video;

    RealRecordingTest() {
        // Cleared again only in the destructor, after every view is gone, so it holds for the
        // fixture's whole life.
        qputenv("VARNEL_MEDIA_TEST_SOURCES", "1");
        doc = std::make_unique<CVarnelDoc>();
        // The document keeps only a pointer to this frame, and the tests read the frame's caption
        // and command flags to see what the views told it.
        doc->m_mainFrame = &mainFrame;
        host.Create(nullptr, "host", WS_VISIBLE, CRect(0, 0, 320, 240), nullptr, 0);
        view = std::make_unique<CRecordingVideoView>();
        // The tests drive commands through the video view and read the results on this recording
        // view, so both views are created on the same document and host.
        view->Create(&host, doc.get());
        video = std::make_unique<CVideoView>();
        video->Create(&host, doc.get());
    }
    // The explicit resets drop the views before the document, and the document before the host
    // window and the frame. Without them, the document, which is declared first, would be
    // destroyed last, after the frame it points to.
    ~RealRecordingTest() override {
        video.reset();
        view.reset();
        doc.reset();
        host.DestroyWindow();
        qunsetenv("VARNEL_MEDIA_TEST_SOURCES");
    }
    // A run in progress, so that a recording started now is tied to it and kept.
    CDataTreeBrench* BeginRun() {
        doc->m_runInProgress = 1;
        CDataTreeBrench* exp = doc->m_dataList.AddExperiment("Exp. 1");
        // The x and y arrays start empty, so the set's sample count grows only through what Run
        // pushes.
        CDataTreeBrench* set = doc->m_dataList.InsertDataSet(
            exp->m_id, std::make_unique<CDataArray>(), std::make_unique<CDataArray>(), "A", 0, "V",
            CPreciseDateTime::GetCurrentTime(), 1, -1, 0, "", 0, 1, 0);
        // Slot 0 with a count of 1 makes this set the whole current run that a recording ties to.
        doc->m_currentRun[0] = set;
        doc->m_currentRunCount = 1;
        return set;
    }
    // Real time and the virtual clock go on together, so that the markers' media times grow.
    void Run(int ms, CDataArray* samples) {
        // One step per 100 ms, rounded up. Run(300) makes 3 steps, Run(2000) makes 20, and
        // Run(250) would also make 3.
        for (int t = 0; t < ms; t += 100) {
            QThread::msleep(100);
            // Each step adds one sample, so Run(2000, y) leaves 20 samples; a null array leaves
            // the count alone for an untied recording.
            if (samples) samples->push_back(t);
            clock.Advance(100);
            // Lets queued Qt events and timers, the pipeline's included, run between steps.
            QCoreApplication::processEvents();
        }
    }
};

}  // namespace

TEST_F(RealRecordingTest, ATiedRecordingKeepsItsMarkersAndAnUntiedOneLeavesNoFile) {
    // Here the first call switches the device on and a second call, at the test's end, switches it
    // off again.
    video->InitVideoDevice(true);
    ASSERT_TRUE(view->m_deviceReady);
    EXPECT_EQ(mainFrame.m_videoToggleCaption, "Disable video");

    // Record with no run, then Stop: the file goes at once.
    video->OnRecord();
    ASSERT_TRUE(view->m_recording);
    // The name is taken while recording, because the untied file is gone once Stop returns.
    const QString untied = view->GetRecordedFileName().ToQString();
    Run(300, nullptr);
    video->OnStop();
    EXPECT_FALSE(view->m_recording);
    EXPECT_FALSE(QFile::exists(untied));

    // A run in progress: Record ties it, and the sample counts follow "1".
    CDataTreeBrench* set = BeginRun();
    ASSERT_TRUE(set);
    video->OnRecord();
    ASSERT_TRUE(view->m_tiedToExperiment);
    const QString path = set->m_videoFile.ToQString();
    EXPECT_TRUE(path.startsWith((CRecordingVideoView::TempFolder()).ToQString()));
    // Twenty steps add twenty samples, and the markers follow the count as it grows.
    Run(2000, set->m_y.get());
    doc->m_runInProgress = 0;
    video->OnStop();
    EXPECT_FALSE(view->m_recording);
    EXPECT_TRUE(view->m_deviceReady) << "the live picture goes on";

    std::vector<media::AsfScriptCommand> markers;
    QString error;
    ASSERT_TRUE(media::ReadAsfScriptCommandsFromFile(path, markers, &error)) << error.toStdString();
    // Two seconds of recording must leave at least ten markers.
    ASSERT_GE(markers.size(), 10u);
    EXPECT_EQ(markers.front().text, "1");
    // After the first marker, both the counts and the media times may stay the same or grow, but
    // never fall back.
    for (size_t i = 1; i < markers.size(); ++i) {
        EXPECT_EQ(markers[i].type, "TEXT");
        EXPECT_GE(markers[i].text.toInt(), markers[i - 1].text.toInt());
        EXPECT_GE(markers[i].timeMs, markers[i - 1].timeMs);
    }
    // The last marker carries the final count, here 20 from the twenty Run steps.
    EXPECT_EQ(markers.back().text.toInt(), set->GetYCount());
    video->InitVideoDevice(true);
    EXPECT_FALSE(view->m_deviceReady);
}

TEST_F(RealRecordingTest, StopEndsTheRecordingAtOnceAndTheFileLastsAsLongAsRecorded) {
    video->InitVideoDevice(true);
    ASSERT_TRUE(view->m_deviceReady);
    CDataTreeBrench* set = BeginRun();
    ASSERT_TRUE(set);
    // Started just before Record, and read before Stop, so that `wanted` spans only the recorded
    // time.
    QElapsedTimer recorded;
    recorded.start();
    video->OnRecord();
    ASSERT_TRUE(view->m_tiedToExperiment);
    Run(3000, set->m_y.get());
    doc->m_runInProgress = 0;
    const qint64 wanted = recorded.elapsed();
    QElapsedTimer stopping;
    stopping.start();
    video->OnStop();
    // The bound shows that Stop ends the file without waiting for the pipeline to drain.
    EXPECT_LT(stopping.elapsed(), 2000) << "the file is ended, not waited for";
    EXPECT_FALSE(view->m_recording);
    EXPECT_TRUE(mainFrame.m_videoRecordAvailable) << "the Video commands are back at once";
    EXPECT_FALSE(mainFrame.m_videoStopAvailable);
    EXPECT_TRUE(mainFrame.m_videoPlayAvailable);

    QProcess probe;
    // These options make ffprobe print only the container duration in seconds, with no key or
    // section wrapper, so the output parses as one number.
    probe.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of",
                            "default=noprint_wrappers=1:nokey=1", set->m_videoFile.ToQString()});
    // Fails here when ffprobe cannot run, for example when it is not installed, which is why the
    // message names its package.
    ASSERT_TRUE(probe.waitForFinished(20000)) << "ffprobe (package ffmpeg)";
    bool ok = false;
    // `ok` is false on empty or non-numeric output; stderr is printed then to show ffprobe's
    // reason.
    const double seconds = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toDouble(&ok);
    ASSERT_TRUE(ok) << probe.readAllStandardError().toStdString();
    // A 500 ms margin: with wanted 3050, a duration of 2.9 s (2900) passes and 2.5 s (2500) fails.
    EXPECT_NEAR(seconds * 1000, double(wanted), 500.0);

    // Every packet read, as a player reads them: a malformed one is reported as an error.
    QProcess packets;
    // -count_packets makes ffprobe read every packet of each stream, and the CSV form prints the
    // count without a prefix.
    packets.start("ffprobe",
                  {"-v", "error", "-count_packets", "-show_entries", "stream=nb_read_packets",
                   "-of", "csv=p=0", set->m_videoFile.ToQString()});
    ASSERT_TRUE(packets.waitForFinished(20000));
    EXPECT_EQ(packets.exitCode(), 0);
    // At error level any stderr text means a packet failed to read, even when the exit code is 0.
    EXPECT_EQ(packets.readAllStandardError().toStdString(), "");
    EXPECT_FALSE(packets.readAllStandardOutput().trimmed().isEmpty());
}

TEST_F(RealRecordingTest, ARecordingOnAFullDiskIsLoggedWithTheSystemsReason) {
    // Makes the temporary folder fail on writes; the test is skipped where the helper cannot
    // produce that failure.
    testing_support::FailingFolder full(CRecordingVideoView::TempFolder().ToQString(), true);
    if (!full.Fails()) GTEST_SKIP() << "no full disk can be made here";
    video->InitVideoDevice(true);
    ASSERT_TRUE(view->m_deviceReady);
    // Stopped by the user, or ended by a new quality on its way.
    for (const bool byQualityChange : {false, true}) {
        SCOPED_TRACE(byQualityChange ? "quality change" : "stop");
        CDataTreeBrench* set = BeginRun();
        ASSERT_TRUE(set);
        // A capture per pass, so a message logged in the first pass cannot satisfy the second.
        testing_support::LogCapture docLog("varnel.doc");
        video->OnRecord();
        ASSERT_TRUE(view->m_tiedToExperiment);
        const QString path = set->m_videoFile.ToQString();
        Run(1000, set->m_y.get());
        doc->m_runInProgress = 0;
        if (byQualityChange)
            video->SetQualityCode(video->GetQualityCode() == 31 ? 33 : 31);
        else
            video->OnStop();
        EXPECT_FALSE(view->m_recording);
        // The file takes no data from its first packet: the start or the stop finds it out.
        const bool told = std::any_of(docLog.messages.begin(), docLog.messages.end(), [&](auto& m) {
            return m.startsWith("Error (CRecordingVideoView::") &&
                   m.endsWith(": " + path + ": " + full.Reason());
        });
        EXPECT_TRUE(told) << (docLog.messages.empty() ? std::string("nothing logged")
                                                      : docLog.messages.back().toStdString());
    }
    // Switches the device off again before the fixture tears down.
    video->InitVideoDevice(true);
}

// The encoder on GStreamer. The archive is made by rebuilding the pipeline: Start runs the
// sources into the preview only; Archive(start) replaces it by one that also encodes into the
// file, and Archive(stop) ends that file (end of stream awaited at the sink), writes the script
// commands into its header and goes back to the preview-only pipeline.

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/base/log.h"
#include "platform/media/capture_devices.h"
#include "platform/media/encoder.h"
#include "platform/media/frame_slot.h"
#include "platform/mediafile/asf_script.h"
#include "platform/mediafile/media_profile.h"

namespace media {

// CreateEncoder makes the built-in GstEncoder only when it is asked for this class id together
// with IID_IWMEncoder and no factory has been set.
const GUID CLSID_WMEncoder{
    0x632B606A, 0xBBC6, 0x11D2, {0xA3, 0x29, 0x00, 0x60, 0x97, 0xC4, 0xE4, 0x76}};
const GUID IID_IWMEncoder{
    0x632B607F, 0xBBC6, 0x11D2, {0xA3, 0x29, 0x00, 0x60, 0x97, 0xC4, 0xE4, 0x76}};
const GUID CLSID_WMEncPreview{
    0xC3043B13, 0xE649, 0x436A, {0x9C, 0xE7, 0x8D, 0xA8, 0xCB, 0x0B, 0xF7, 0xC8}};
const GUID IID_IWMEncDataView{
    0xBB406AA0, 0x2B2B, 0x11D3, {0xB3, 0x6B, 0x00, 0xC0, 0x4F, 0x61, 0x08, 0xFF}};

// Each element is paired with the package that supplies it. MissingMediaElements checks every name
// against the GStreamer registry and reports the pairs it cannot find. The list is built once and
// then shared.
const std::vector<MediaElement>& RequiredMediaElements() {
    static const std::vector<MediaElement> elements = {
        {"queue", "libgstreamer1.0-0"},
        {"tee", "libgstreamer1.0-0"},
        {"fakesink", "libgstreamer1.0-0"},
        {"filesink", "libgstreamer1.0-0"},
        {"videoconvert", "gstreamer1.0-plugins-base"},
        {"videoscale", "gstreamer1.0-plugins-base"},
        {"videorate", "gstreamer1.0-plugins-base"},
        {"audioconvert", "gstreamer1.0-plugins-base"},
        {"audioresample", "gstreamer1.0-plugins-base"},
        {"appsink", "gstreamer1.0-plugins-base"},
        {"videotestsrc", "gstreamer1.0-plugins-base"},
        {"audiotestsrc", "gstreamer1.0-plugins-base"},
        {"v4l2src", "gstreamer1.0-plugins-good"},
        {"asfmux", "gstreamer1.0-plugins-bad"},
        {"asfdemux", "gstreamer1.0-plugins-ugly"},
        {"avenc_wmv2", "gstreamer1.0-libav"},
        {"avenc_wmav2", "gstreamer1.0-libav"},
        {"pulsesrc", "gstreamer1.0-pulseaudio"},
        {"alsasrc", "gstreamer1.0-alsa"},
    };
    return elements;
}

namespace {

// Every call of the encoder and its views comes from the GUI thread; the pipeline's threads only
// fill the frame slot.
void AssertGuiThread() {
    // The check also passes when no application object exists yet. Q_ASSERT does nothing in
    // release builds.
    Q_ASSERT(!QCoreApplication::instance() ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
}

bool InitGst() {
    // The function-local static runs the setup once, even if several threads call at the same
    // moment. A failed start stays failed for the rest of the process: later calls return false
    // without trying again.
    static const bool ok = [] {
        GError* error = nullptr;
        if (gst_init_check(nullptr, nullptr, &error)) return true;
        qCWarning(lcMedia, "GStreamer does not start: %s", error ? error->message : "?");
        g_clear_error(&error);
        return false;
    }();
    return ok;
}

// The encoders' plugin takes a good part of a second to load the first time: loaded when the
// device comes on, it does not hold up the start of the first recording.
void LoadEncoderPlugins() {
    // Each named factory found in the registry has its plugin loaded once per process. Names that
    // are missing are skipped, and the new references from the find and load calls are dropped.
    static const bool loaded = [] {
        for (const char* name : {"avenc_wmv2", "avenc_wmav2", "asfmux"}) {
            GstElementFactory* factory = gst_element_factory_find(name);
            if (!factory) continue;
            if (GstPluginFeature* feature = gst_plugin_feature_load(GST_PLUGIN_FEATURE(factory)))
                gst_object_unref(feature);
            gst_object_unref(factory);
        }
        return true;
    }();
    (void)loaded;
}

// Looks the factory up in the registry and only reports whether it exists, dropping the reference
// the lookup returned.
bool HasElement(const char* name) {
    GstElementFactory* f = gst_element_factory_find(name);
    if (!f) return false;
    gst_object_unref(f);
    return true;
}

// The preview: the latest frame, aspect kept, on black, filling the window it was given.
class PreviewWidget : public QWidget {
public:
    // The parent must not be null, since it is dereferenced here. The widget filters the parent's
    // events so that it can follow every resize of the parent, and it attaches to the slot so that
    // the slot's notices reach event().
    PreviewWidget(QWidget* parent, std::shared_ptr<FrameSlot> slot)
        : QWidget(parent), m_slot(std::move(slot)) {
        // paintEvent fills the whole rectangle black before drawing, so Qt need not clear the
        // background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        parent->installEventFilter(this);
        setGeometry(parent->rect());
        m_slot->Attach(this);
    }
    // Detaching here matches the Attach in the constructor, so the shared slot is left without
    // this widget once the widget is gone.
    ~PreviewWidget() override { m_slot->Detach(); }

protected:
    // Runs on the GUI thread when a notice from the slot arrives. It copies the latest frame,
    // schedules a repaint and returns true so the base class does not handle the notice.
    bool event(QEvent* e) override {
        if (m_slot->IsNotice(e)) {
            AssertGuiThread();
            m_frame = m_slot->Latest();
            update();
            return true;
        }
        return QWidget::event(e);
    }
    // Always returns false, so the parent still receives its own resize and every other event.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == parentWidget() && e->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
    // Worked example: a 640x480 frame in an 800x480 widget scales to 640x480, because height is
    // the limit. It is drawn at x = (800-640)/2 = 80, y = 0, leaving black bars on both sides.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (m_frame.isNull()) return;
        QSize s = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
        p.drawImage(target, m_frame);
    }

private:
    std::shared_ptr<FrameSlot> m_slot;
    QImage m_frame;
};

// Runs on a streaming thread of the pipeline. data is the heap-held shared_ptr passed to
// gst_app_sink_set_callbacks. The function returns GST_FLOW_OK in every case, so a bad or missing
// sample never stops the pipeline.
GstFlowReturn OnSample(GstAppSink* sink, gpointer data) {
    auto* slot = static_cast<std::shared_ptr<FrameSlot>*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_OK;
    GstCaps* caps = gst_sample_get_caps(sample);
    GstStructure* s = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    int w = 0, h = 0;
    GstMapInfo map;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (s && gst_structure_get_int(s, "width", &w) && gst_structure_get_int(s, "height", &h) &&
        buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        // The stride is derived from the mapped size, for example 307200 bytes / 240 rows = 1280
        // bytes per row for a 320x240 BGRx frame. That passes the check of 4*320 = 1280. std::max
        // avoids dividing by zero when the height is 0.
        const int stride = int(map.size) / std::max(h, 1);
        if (w > 0 && h > 0 && stride >= 4 * w)
            (*slot)->Push(QImage(map.data, w, h, stride, QImage::Format_RGB32).copy());
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// The destroy notify for the callbacks' user data. It releases the appsink's own reference to the
// slot when the callbacks are replaced or the appsink goes away.
void FreeSlotRef(gpointer data) {
    delete static_cast<std::shared_ptr<FrameSlot>*>(data);
}

// A mux input: the segment its stream came in, and the running time its stream has reached, which
// the GUI thread reads at the end of a recording.
using StreamReach = std::shared_ptr<std::atomic<GstClockTime>>;
// One per mux sink pad, owned by that pad's probe and freed through FreeMuxInput.
struct MuxInput {
    GstSegment segment;
    // Shared so that the GUI thread, through m_streamReach, can still read the value after the
    // probe and its MuxInput have been freed.
    StreamReach reached = std::make_shared<std::atomic<GstClockTime>>(0);
};

// The mux takes buffer times as they come, but the video encoder starts its stream 1000 hours
// into its segment (room for negative decode times); beside a sound stream starting at zero, every
// picture then lies past the file's end and players drop the video. So each stream reaches the
// mux in running time, under a segment from zero.
GstPadProbeReturn ToRunningTime(GstPad*, GstPadProbeInfo* info, gpointer data) {
    // Runs on the streaming thread of the pad it probes, for buffers and for downstream events.
    auto* input = static_cast<MuxInput*>(data);
    GstSegment* segment = &input->segment;
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        // gst_buffer_make_writable may return a copy. That is why the result is put back into the
        // probe info further down.
        GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
        if (GST_BUFFER_PTS_IS_VALID(buffer)) {
            // Example: under a segment that starts at 1000 hours with base 0, a PTS of 1000 h + 2
            // s becomes a running time of 2 s.
            GST_BUFFER_PTS(buffer) =
                gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
            GstClockTime end = GST_BUFFER_PTS(buffer);
            if (GST_BUFFER_DURATION_IS_VALID(buffer)) end += GST_BUFFER_DURATION(buffer);
            // Keeps the furthest end seen, start plus duration where a duration is known. Each
            // input has its own counter, written only from its own pad's probe.
            if (end > input->reached->load()) input->reached->store(end);
        }
        if (GST_BUFFER_DTS_IS_VALID(buffer))
            GST_BUFFER_DTS(buffer) =
                gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_DTS(buffer));
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
    } else if (GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
               GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
        // A TIME segment is kept for converting later buffers and is replaced downstream by a
        // fresh segment starting at zero. The original event is unreffed because the probe hands
        // on the new one. Segments in other formats pass through unchanged.
        const GstSegment* incoming = nullptr;
        gst_event_parse_segment(event, &incoming);
        if (incoming->format == GST_FORMAT_TIME) {
            gst_segment_copy_into(incoming, segment);
            GstSegment fromZero;
            gst_segment_init(&fromZero, GST_FORMAT_TIME);
            gst_event_unref(event);
            GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_segment(&fromZero);
        }
    }
    // GST_PAD_PROBE_OK passes on the data, which may be the buffer or event replaced above.
    return GST_PAD_PROBE_OK;
}

void FreeMuxInput(gpointer data) {
    delete static_cast<MuxInput*>(data);
}

// Returns how far each input's stream has reached.
std::vector<StreamReach> MuxInRunningTime(GstElement* mux) {
    // Probes only the sink pads the mux has at this moment. These are the pads gst_parse_launch
    // requested for the "mux." links. Each probe owns its MuxInput through the FreeMuxInput
    // destroy notify.
    std::vector<StreamReach> reach;
    GstIterator* it = gst_element_iterate_sink_pads(mux);
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        auto* pad = static_cast<GstPad*>(g_value_get_object(&item));
        auto* input = new MuxInput;
        gst_segment_init(&input->segment, GST_FORMAT_TIME);
        reach.push_back(input->reached);
        gst_pad_add_probe(
            pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
            &ToRunningTime, input, &FreeMuxInput);
        // Releases the reference the iterator gave on this pad before the next step.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return reach;
}

// A non-null m_pipeline means the sources are running. m_archiving means that pipeline is the one
// writing the file. Every rebuild goes through TearDown and BuildAndPlay.
class GstEncoder : public IMediaEncoder {
public:
    // The slot is shared with every PreviewWidget and with the appsink callback, so it lives as
    // long as the last of them.
    GstEncoder() : m_slot(std::make_shared<FrameSlot>()) {}
    // Stop completes any open file first. The QPointers read null for widgets their windows
    // already destroyed, and deleting null does nothing.
    ~GstEncoder() override {
        Stop();
        for (auto& [cookie, view] : m_views)
            delete view.widget.data();
    }

    // Only one source group is allowed, and its name is ignored. A second add fails until the
    // group is removed.
    HRESULT AddSourceGroup(const CString&) override {
        if (m_group) return E_INVALIDARG;
        m_group = true;
        return S_OK;
    }
    // Only index 0 exists. Its sources are dropped, but the input names in m_inputs are kept.
    HRESULT RemoveSourceGroup(int index) override {
        if (!m_group || index != 0) return E_INVALIDARG;
        m_group = false;
        m_sources.clear();
        return S_OK;
    }
    // Each of the three source types can be added once, and never while a pipeline exists, since a
    // running pipeline would not pick it up.
    HRESULT AddSource(int type) override {
        if (!m_group || (type != kSourceAudio && type != kSourceVideo && type != kSourceScript) ||
            m_sources.count(type) || m_pipeline)
            return E_INVALIDARG;
        m_sources.insert(type);
        return S_OK;
    }
    // Forgetting the input means that a source added again falls back to the default device in
    // Description.
    HRESULT RemoveSource(int type, int index) override {
        if (index != 0 || !m_sources.count(type) || m_pipeline) return E_INVALIDARG;
        m_sources.erase(type);
        m_inputs.erase(type);
        return S_OK;
    }
    HRESULT SetSourceInput(int type, const CString& input) override {
        const QString in = input.ToQString();
        // A removed source still checks the name: a listed one is taken when the source comes back.
        if (!m_sources.count(type))
            return type == kSourceVideo && FindCamera(in) ? S_OK : E_INVALIDARG;
        if (type == kSourceVideo) {
            if (in != "Device://Default_Video_Device" && !FindCamera(in)) return E_INVALIDARG;
        } else if (type == kSourceAudio) {
            if (in != "Device://Default_Audio_Device") return E_INVALIDARG;
        } else if (in != "UserScript://") {
            return E_INVALIDARG;
        }
        m_inputs[type] = in;
        return S_OK;
    }
    // The path is only stored here. It is read and checked in Start, whose failure is the first
    // sign of a bad profile.
    HRESULT SetProfile(const CString& path) override {
        m_profilePath = path.ToQString();
        return S_OK;
    }
    // Every option is accepted and has no effect.
    HRESULT SetOption(int, bool) override { return S_OK; }

    // Calling Start again while running succeeds without doing anything. The profile is read on
    // every fresh start, and the encoder plugins are loaded only after the preview is already
    // playing.
    HRESULT Start() override {
        AssertGuiThread();
        if (m_pipeline) return S_OK;
        if (!InitGst()) return NS_E_DEVICE_NOT_READY;
        QString error;
        if (!ReadMediaProfile(m_profilePath, m_profile, &error)) {
            qCWarning(lcMedia, "profile %s: %s", qPrintable(m_profilePath), qPrintable(error));
            return NS_E_DEVICE_NOT_READY;
        }
        if (!BuildAndPlay(false)) return NS_E_DEVICE_NOT_READY;
        LoadEncoderPlugins();
        return S_OK;
    }
    // Archive stop runs before TearDown because ending the file needs the pipeline's clock and
    // bus.
    HRESULT Stop() override {
        AssertGuiThread();
        if (!m_pipeline) return S_OK;
        Archive(kArchiveLocal, kArchiveStop);
        // The views stay: a restarted encoder feeds them again, as the program expects.
        TearDown();
        return S_OK;
    }
    HRESULT SetLocalFileName(const CString& path) override {
        m_fileName = path.ToQString();
        return S_OK;
    }
    // Only local archiving is supported. Starting while already archiving succeeds without doing
    // anything, and stopping when not archiving succeeds the same way.
    HRESULT Archive(int type, int operation) override {
        AssertGuiThread();
        if (type != kArchiveLocal) return E_INVALIDARG;
        if (operation == kArchiveStart) {
            if (!m_pipeline) return NS_E_DEVICE_NOT_READY;
            if (m_archiving) return S_OK;
            if (m_fileName.isEmpty()) return E_INVALIDARG;
            // The preview pipeline is destroyed before the recording one is built, so the new
            // pipeline opens the sources itself.
            TearDown();
            m_commands.clear();
            m_archiveError.clear();
            if (!BuildAndPlay(true)) {
                // If the recording pipeline fails, the preview-only pipeline is rebuilt so the
                // sources keep running. Its own result is not checked, and the caller gets E_FAIL.
                BuildAndPlay(false);
                return E_FAIL;
            }
            // Set only after the recording pipeline is playing, so a failed start leaves the
            // encoder not archiving.
            m_archiving = true;
            return S_OK;
        }
        if (operation != kArchiveStop) return E_INVALIDARG;
        if (!m_archiving) return S_OK;
        // The order matters: end of stream while the pipeline exists, then TearDown closes the
        // file, then the closed file is rewritten, then the preview is rebuilt.
        m_archiving = false;
        EndFile();
        TearDown();
        // The muxer's last packet counts only its content in its length, which some players
        // refuse: every packet is made whole before anything else reads the file.
        QString packetError;
        if (!CompleteAsfDataPackets(m_fileName, nullptr, &packetError)) {
            qCWarning(lcMedia, "%s: %s", qPrintable(m_fileName), qPrintable(packetError));
            // A failure here is recorded only if the pipeline reported nothing earlier, so
            // m_archiveError keeps the first failure.
            if (m_archiveError.isEmpty()) m_archiveError = m_fileName + ": " + packetError;
        }
        // A failure to write the markers is only logged and does not change the result.
        if (!m_commands.empty()) {
            QString error;
            if (!WriteAsfScriptCommands(m_fileName, m_commands, &error))
                qCWarning(lcMedia, "markers not written to %s: %s", qPrintable(m_fileName),
                          qPrintable(error));
        }
        m_commands.clear();
        if (!BuildAndPlay(false)) {
            qCWarning(lcMedia, "the sources did not start again after the recording");
            HideViews();
        }
        // E_FAIL when either the pipeline or the packet rewrite failed. GetArchiveError then gives
        // the text with its file name.
        return m_archiveError.isEmpty() ? S_OK : E_FAIL;
    }
    CString GetArchiveError() const override { return CString(m_archiveError); }
    HRESULT SendScript(int stream, const CString& type, const CString& data) override {
        AssertGuiThread();
        if (stream != 0 || !m_archiving || !m_sources.count(kSourceScript)) return E_UNEXPECTED;
        // The time is the running time of the recording pipeline, which is built at Archive start,
        // so it counts from the start of the recording. It wraps in uint32_t after about 49.7 days
        // of milliseconds.
        m_commands.push_back({uint32_t(RunningTimeMs()), type.ToQString(), data.ToQString()});
        return S_OK;
    }

    // Requires a video source. Cookies start at 1 and increase. The new view has no window until
    // SetViewProperties gives it one.
    HRESULT AddPreview(LONG* cookie) override {
        if (!m_sources.count(kSourceVideo)) return E_INVALIDARG;
        *cookie = m_nextCookie++;
        m_views[*cookie] = {};
        return S_OK;
    }
    // Deletes every preview widget and forgets every cookie, so later calls with old cookies fail.
    HRESULT RemoveAllPreviews() override {
        for (auto& [cookie, view] : m_views)
            delete view.widget.data();
        m_views.clear();
        return S_OK;
    }
    // The widget is a child of its window, so moving the view to another window deletes the
    // widget. Setting the same window again keeps it.
    HRESULT SetViewProperties(LONG cookie, QWidget* window) override {
        AssertGuiThread();
        auto it = m_views.find(cookie);
        if (it == m_views.end()) return E_INVALIDARG;
        if (it->second.window != window) delete it->second.widget.data();
        it->second.window = window;
        return S_OK;
    }
    // Returns 1 when shown. Returns 0 for an unknown cookie, a view without a window, no pipeline,
    // or a pipeline without a camera branch.
    LONG StartView(LONG cookie) override {
        AssertGuiThread();
        auto it = m_views.find(cookie);
        if (it == m_views.end() || !it->second.window || !m_pipeline || !m_videoRunning) return 0;
        // One window shows the frames at a time.
        for (auto& [other, view] : m_views)
            if (other != cookie) delete view.widget.data();
        // An existing widget is reused. A new one fills its window and follows the window's size
        // from then on.
        if (!it->second.widget) it->second.widget = new PreviewWidget(it->second.window, m_slot);
        it->second.widget->show();
        return 1;
    }
    // Only the widget goes. The view and its window stay, so StartView can show it again.
    HRESULT StopView(LONG cookie) override {
        AssertGuiThread();
        auto it = m_views.find(cookie);
        if (it == m_views.end()) return E_INVALIDARG;
        delete it->second.widget.data();
        return S_OK;
    }
    // Null for an unknown cookie or for a window that has been destroyed since, as the QPointer
    // reports.
    QWidget* GetViewWindow(LONG cookie) const override {
        auto it = m_views.find(cookie);
        return it == m_views.end() ? nullptr : it->second.window.data();
    }

private:
    // QPointer lets a destroyed window, and the child widget destroyed with it, read as null
    // instead of leaving a dangling pointer.
    struct View {
        QPointer<QWidget> window;
        QPointer<PreviewWidget> widget;
    };

    // The device list is read again on every call. The default name takes the first listed camera,
    // and no camera gives nullopt.
    static std::optional<CaptureDevice> FindCamera(const QString& input) {
        const auto devices = ListVideoDevices();
        if (input == "Device://Default_Video_Device") {
            if (devices.empty()) return std::nullopt;
            return devices.front();
        }
        for (const auto& d : devices)
            if ("Device://" + d.friendlyName == input) return d;
        return std::nullopt;
    }

    // Used when the preview cannot be restarted after a recording, so no widget keeps showing a
    // stale last frame.
    void HideViews() {
        for (auto& [cookie, view] : m_views)
            delete view.widget.data();
    }

    // Builds the gst_parse_launch text. The video and audio flags report which branches are
    // included, and an empty result means the chosen camera was not found.
    QString Description(bool archive, const QString& audioSource, bool& video, bool& audio) const {
        video = m_profile.hasVideo && m_sources.count(kSourceVideo);
        audio = m_profile.hasAudio && m_sources.count(kSourceAudio);
        QStringList parts;
        if (video) {
            const auto camera =
                FindCamera(m_inputs.count(kSourceVideo) ? m_inputs.at(kSourceVideo)
                                                        : "Device://Default_Video_Device");
            if (!camera) return {};
            const QString src =
                camera->node.isEmpty()
                    ? QString("videotestsrc is-live=true pattern=%1").arg(camera->testPattern)
                    : QString("v4l2src device=%1").arg(camera->node);
            // The tee feeds the preview through a leaky queue of two buffers, so a slow GUI drops
            // frames instead of stalling the encoder. BGRx matches the 4 bytes per pixel that
            // OnSample reads as RGB32.
            parts << QString(
                         "%1 ! videoconvert ! videoscale ! videorate ! "
                         "video/x-raw,format=I420,width=%2,height=%3,framerate=%4/"
                         "1,pixel-aspect-ratio=1/1 ! "
                         "tee name=vt vt. ! queue leaky=downstream max-size-buffers=2 ! "
                         "videoconvert ! "
                         "video/x-raw,format=BGRx ! appsink name=preview max-buffers=1 drop=true "
                         "sync=false")
                         .arg(src)
                         .arg(m_profile.width)
                         .arg(m_profile.height)
                         .arg(m_profile.frameRate);
            // The recording branch takes the same I420 frames from the tee into the video encoder.
            // "mux." requests a sink pad on the mux named below.
            if (archive)
                parts << QString("vt. ! queue ! avenc_wmv2 bitrate=%1 ! queue ! mux.")
                             .arg(m_profile.videoBitRate);
        }
        if (audio) {
            QString chain =
                QString("%1 ! audioconvert ! audioresample ! audio/x-raw,rate=%2,channels=%3 ! ")
                    .arg(audioSource)
                    .arg(m_profile.audioSampleRate)
                    .arg(m_profile.audioChannels);
            // Without a recording, the audio ends in a fakesink so the source still runs.
            chain += archive ? QString("queue ! avenc_wmav2 bitrate=%1 ! queue ! mux.")
                                   .arg(m_profile.audioBitRate)
                             : QString("fakesink sync=false");
            parts << chain;
        }
        // The names "mux" and "file" are what TryPlay looks up to set the location and add the
        // probes.
        if (archive) parts << "asfmux name=mux preroll=0 ! filesink name=file";
        return parts.join(' ');
    }

    // The audio sources are tried in order, pulsesrc before alsasrc. A description without audio
    // is tried only once, because changing the audio source would not change it.
    bool BuildAndPlay(bool archive) {
        QStringList audioSources;
        if (UseTestSources())
            audioSources << "audiotestsrc is-live=true freq=440";
        else
            audioSources << "pulsesrc"
                         << "alsasrc";
        for (const QString& audioSource : audioSources) {
            bool video = false, audio = false;
            const QString description = Description(archive, audioSource, video, audio);
            if (description.isEmpty() || (!video && !audio)) {
                qCWarning(lcMedia,
                          "no source to start (camera missing or profile without sources)");
                return false;
            }
            if (TryPlay(description, archive)) {
                // Records whether the pipeline has the camera branch, which StartView needs.
                m_videoRunning = video;
                return true;
            }
            if (!audio) break;
        }
        return false;
    }

    bool TryPlay(const QString& description, bool archive) {
        GError* error = nullptr;
        // gst_parse_launch may return a pipeline together with a recoverable error. Here any error
        // discards the pipeline.
        GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
        if (error) {
            qCWarning(lcMedia, "pipeline not made: %s", error->message);
            g_clear_error(&error);
            if (pipeline) gst_object_unref(pipeline);
            return false;
        }
        // The filesink location is set in the local 8-bit encoding. The probes go on before
        // playing, so they see each stream's first segment.
        if (archive) {
            GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "file");
            g_object_set(sink, "location", m_fileName.toLocal8Bit().constData(), nullptr);
            gst_object_unref(sink);
            GstElement* mux = gst_bin_get_by_name(GST_BIN(pipeline), "mux");
            m_streamReach = MuxInRunningTime(mux);
            gst_object_unref(mux);
        }
        if (GstElement* preview = gst_bin_get_by_name(GST_BIN(pipeline), "preview")) {
            GstAppSinkCallbacks callbacks{};
            callbacks.new_sample = &OnSample;
            // The appsink gets its own heap-held shared_ptr, which keeps the slot alive until
            // FreeSlotRef runs.
            gst_app_sink_set_callbacks(GST_APP_SINK(preview), &callbacks,
                                       new std::shared_ptr<FrameSlot>(m_slot), &FreeSlotRef);
            gst_object_unref(preview);
        }
        // Set before waiting, because AwaitOnBus and TearDown both work on m_pipeline. m_writing
        // makes bus errors count as archive errors.
        m_pipeline = pipeline;
        m_writing = archive;
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        // On failure, TearDown leaves m_pipeline null, and BuildAndPlay may then try the next
        // audio source.
        if (!AwaitOnBus(GST_MESSAGE_STATE_CHANGED)) {
            TearDown();
            return false;
        }
        return true;
    }

    // Reads the bus on this (the GUI) thread until the pipeline is playing, or end of stream
    // reached the sink, for 3 s at most. False on an error or the time running out.
    bool AwaitOnBus(GstMessageType wanted) {
        GstBus* bus = gst_element_get_bus(m_pipeline);
        QElapsedTimer timer;
        timer.start();
        bool result = false;
        for (;;) {
            // Example: after 2400 ms have passed, left is 600, so the pop waits at most 600 ms
            // more.
            const qint64 left = 3000 - timer.elapsed();
            if (left <= 0) {
                qCWarning(lcMedia, "the pipeline did not answer within 3 s");
                break;
            }
            GstMessage* m = gst_bus_timed_pop_filtered(
                bus, GstClockTime(left) * GST_MSECOND,
                GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS | GST_MESSAGE_STATE_CHANGED));
            // A timed-out pop loops back, so the deadline check above ends the wait.
            if (!m) continue;
            bool done = false;
            if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR) {
                GError* error = nullptr;
                gchar* debug = nullptr;
                gst_message_parse_error(m, &error, &debug);
                // The debug text carries the system's reason where the element gives one.
                qCWarning(lcMedia, "pipeline error on %s: %s (%s)", qPrintable(m_fileName),
                          error ? error->message : "?", debug ? debug : "");
                if (m_writing && m_archiveError.isEmpty())
                    m_archiveError = m_fileName + ": " + SystemWords(error, debug);
                g_clear_error(&error);
                g_free(debug);
                done = true;
            } else if (GST_MESSAGE_TYPE(m) == wanted) {
                if (wanted == GST_MESSAGE_EOS) {
                    result = done = true;
                } else if (GST_MESSAGE_SRC(m) == GST_OBJECT(m_pipeline)) {
                    GstState now;
                    gst_message_parse_state_changed(m, nullptr, &now, nullptr);
                    if (now == GST_STATE_PLAYING) result = done = true;
                }
            }
            gst_message_unref(m);
            if (done) break;
        }
        gst_object_unref(bus);
        return result;
    }

    // The system's words sit on the debug text's last line ("system error: Permission denied");
    // a full disk gives only its code, and the message alone names only the file.
    static QString SystemWords(const GError* error, const gchar* debug) {
        // Example: debug text without a newline gives no words, so the error message is used. With
        // neither, the result is "unknown error".
        if (error && error->domain == GST_RESOURCE_ERROR &&
            error->code == GST_RESOURCE_ERROR_NO_SPACE_LEFT)
            return QString::fromUtf8(std::strerror(ENOSPC));
        const QString text = QString::fromUtf8(debug ? debug : "");
        QString words = text.contains('\n') ? text.section('\n', -1).trimmed() : QString();
        const QString lead = "system error: ";
        if (words.startsWith(lead)) words = words.mid(lead.size());
        if (words.isEmpty() && error) words = QString::fromUtf8(error->message);
        return words.isEmpty() ? QString("unknown error") : words;
    }

    // Waits until every stream has reached the moment of stopping, then sends end of stream to the
    // whole pipeline and waits for it on the bus.
    void EndFile() {
        if (!m_pipeline) return;
        AwaitStreamsAt(RunningTimeMs());
        gst_element_send_event(m_pipeline, gst_event_new_eos());
        if (!AwaitOnBus(GST_MESSAGE_EOS))
            qCWarning(lcMedia, "%s may be incomplete", qPrintable(m_fileName));
    }

    // A starved source delivers late, and the end of stream would cut off what it has yet to
    // deliver: the file would end before the last markers. Each stream is let reach the moment
    // the recording stops, for a second at most (a camera may have stopped for good).
    void AwaitStreamsAt(qint64 ms) {
        // Example: ms = 12500 gives a target of 12.5 s in nanoseconds.
        const GstClockTime target = GstClockTime(ms) * GST_MSECOND;
        const auto reached = [&] {
            for (const StreamReach& r : m_streamReach)
                if (r->load() < target) return false;
            return true;
        };
        QElapsedTimer timer;
        timer.start();
        // Sleeps on the GUI thread in 2 ms steps, so the window does not respond for up to one
        // second.
        while (!reached() && timer.elapsed() < 1000)
            QThread::msleep(2);
        if (!reached()) qCWarning(lcMedia, "a stream of %s ends early", qPrintable(m_fileName));
    }

    // The stream reaches are cleared even when no pipeline exists. Setting the state to NULL
    // before the unref stops the streaming threads and releases the sources.
    void TearDown() {
        m_streamReach.clear();
        if (!m_pipeline) return;
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
        m_videoRunning = false;
    }

    // Running time is the clock time minus the base time. It is 0 when the pipeline has no clock
    // yet or the clock is still before the base. m_pipeline must be non-null.
    qint64 RunningTimeMs() const {
        GstClock* clock = gst_element_get_clock(m_pipeline);
        if (!clock) return 0;
        const GstClockTime now = gst_clock_get_time(clock);
        gst_object_unref(clock);
        const GstClockTime base = gst_element_get_base_time(m_pipeline);
        return now > base ? qint64((now - base) / GST_MSECOND) : 0;
    }

    // Whether the single source group exists.
    bool m_group = false;
    // The kSource types added to the group, at most one of each.
    std::set<int> m_sources;
    // The chosen input name for each source type, kept across source removals.
    std::map<int, QString> m_inputs;
    QString m_profilePath, m_fileName;
    // Read from m_profilePath at each fresh Start. It sets sizes, rates and which branches exist.
    MediaProfile m_profile;
    GstElement* m_pipeline = nullptr;
    bool m_videoRunning = false;
    bool m_archiving = false;
    // The pipeline running writes the file; the first failure it reports, with its file.
    bool m_writing = false;
    QString m_archiveError;
    // The markers sent during the recording, with millisecond times, written into the file's
    // header after it closes.
    std::vector<AsfScriptCommand> m_commands;
    std::vector<StreamReach> m_streamReach;  // of the file being written
    std::shared_ptr<FrameSlot> m_slot;
    std::map<LONG, View> m_views;
    // The next cookie AddPreview hands out, starting at 1.
    LONG m_nextCookie = 1;
};

// A function-local static, so the factory exists before its first use. It is empty until
// SetEncoderFactory sets it.
EncoderFactory& Factory() {
    static EncoderFactory factory;
    return factory;
}

}  // namespace

std::vector<MediaElement> MissingMediaElements() {
    std::vector<MediaElement> missing;
    // When GStreamer cannot start, every required element is reported as missing.
    if (!InitGst()) return RequiredMediaElements();
    for (const auto& e : RequiredMediaElements())
        if (!HasElement(e.element)) missing.push_back(e);
    return missing;
}

std::unique_ptr<IMediaEncoder> CreateEncoder(const GUID& clsid, const GUID& iid, HRESULT* result) {
    std::unique_ptr<IMediaEncoder> made;
    // A set factory decides for every class id. Even a null result from it is final and gives
    // REGDB_E_CLASSNOTREG.
    if (Factory()) made = Factory()(clsid);
    // The preview lives inside the encoder here: previews are added through AddPreview.
    else if (clsid == CLSID_WMEncoder && iid == IID_IWMEncoder)
        made = std::make_unique<GstEncoder>();
    if (result) *result = made ? S_OK : REGDB_E_CLASSNOTREG;
    return made;
}

// Setting an empty factory brings back the built-in choice in CreateEncoder.
void SetEncoderFactory(EncoderFactory factory) {
    Factory() = std::move(factory);
}

}  // namespace media

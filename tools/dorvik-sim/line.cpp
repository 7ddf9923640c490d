/*
 * Simulates the program's serial port, either a pseudo-terminal whose slave path the program opens
 * or a socket handed over later, with a thread per Line moving bytes between it and a Model. Each
 * round of Run takes any handed-over socket, carries out a requested hang-up, samples the
 * program's termios settings, feeds input to the model while reading is on, writes queued output
 * in paced chunks, ticks the model and then sleeps on the eventfd and the master for at most a
 * tick. m_mutex guards the line's queues and flags and m_modelMutex the model; where both are
 * held, the model lock is taken first. Bytes crossing at a baud rate other than the model's are
 * counted as lost instead of delivered. Live lines sit in a global set so AnyBehind can ask
 * whether any still has work.
 */
#include "tools/dorvik-sim/line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "platform/comm/comm.h"

namespace dorvik_sim {
namespace {

// The longest the thread sleeps, so that the model's tick and a closed slave are seen in time.
constexpr int kTickMs = 2;
// Largest single read from the master.
constexpr size_t kReadChunk = 4096;
// Chunk size for unpaced output with no chunk list.
constexpr size_t kUnpacedChunk = 4096;

// Every line alive, for AnyBehind.
std::mutex g_linesMutex;
// Guarded by g_linesMutex; a line enters only once its thread runs and leaves before the thread is
// stopped.
std::set<const Line*> g_lines;

// Retries a poll interrupted by a signal, with the caller's full timeout each time.
int Poll(pollfd* fds, nfds_t count, int timeoutMs) {
    for (;;) {
        const int r = ::poll(fds, count, timeoutMs);
        if (r >= 0 || errno != EINTR) return r;
    }
}

}  // namespace

// Opens a pseudo-terminal master and starts the thread; on any failure m_error says why, m_ready
// is not set and no thread starts.
Line::Line(std::unique_ptr<Model> model) : m_model(std::move(model)) {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char name[128] = {};
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 ||
        ::ptsname_r(m_master, name, sizeof name) != 0) {
        m_error = std::string("no pseudo-terminal: ") + std::strerror(errno);
        if (m_master >= 0) ::close(m_master);
        m_master = -1;
        return;
    }
    // A serial port starts raw; the program's own settings follow when it opens the port.
    termios t{};
    if (::tcgetattr(m_master, &t) == 0) {
        cfmakeraw(&t);
        // CLOCAL ignores the modem lines and CREAD enables the receiver; 9600 stands until the
        // program sets its own rate.
        t.c_cflag |= CLOCAL | CREAD;
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        ::tcsetattr(m_master, TCSANOW, &t);
    }
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wake < 0) {
        m_error = std::string("no eventfd: ") + std::strerror(errno);
        ::close(m_master);
        m_master = -1;
        return;
    }
    // The slave path is what the program opens as its serial port.
    m_slavePath = name;
    m_ready = true;
    m_nextSend = Clock::now();
    m_thread = std::thread([this] { Run(); });
    std::lock_guard lines(g_linesMutex);
    g_lines.insert(this);
}

// Socket line: the thread starts with no connection, and bytes move only after AttachSocket hands
// one over.
Line::Line(std::unique_ptr<Model> model, OverSocket)
    : m_overSocket(true), m_model(std::move(model)) {
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wake < 0) {
        m_error = std::string("no eventfd: ") + std::strerror(errno);
        return;
    }
    m_ready = true;
    m_nextSend = Clock::now();
    m_thread = std::thread([this] { Run(); });
    std::lock_guard lines(g_linesMutex);
    g_lines.insert(this);
}

// Hands a connected socket to the thread, which takes it at its next round; a socket handed over
// earlier and not yet taken is closed and replaced. Non-blocking, so reads and sends never stall
// the thread.
void Line::AttachSocket(int socket) {
    if (!m_overSocket || socket < 0) return;
    ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) | O_NONBLOCK);
    {
        std::lock_guard lock(m_mutex);
        if (m_pendingSocket >= 0) ::close(m_pendingSocket);
        m_pendingSocket = socket;
    }
    Wake();
}

// Swaps the pending socket in as the master and clears the hang-up state, so a hung-up socket line
// comes back on a new connection; a chunk in progress is abandoned and the new peer starts on a
// fresh one. The old descriptor is closed outside the lock.
void Line::TakePendingSocket() {
    int old = -1;
    {
        std::lock_guard lock(m_mutex);
        if (m_pendingSocket < 0) return;
        old = m_master;
        m_master = m_pendingSocket;
        m_pendingSocket = -1;
        m_hungUp = false;
        m_hangUpAsked = false;
        m_slaveOpen = true;
        m_chunkLeft = 0;
    }
    if (old >= 0) ::close(old);
}

// Leaves the global set first, so AnyBehind never looks at a line being torn down, then stops and
// joins the thread before closing the descriptors it uses.
Line::~Line() {
    {
        std::lock_guard lines(g_linesMutex);
        g_lines.erase(this);
    }
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    if (m_thread.joinable()) {
        Wake();
        m_thread.join();
    }
    CloseMaster();
    if (m_pendingSocket >= 0) ::close(m_pendingSocket);
    if (m_busyFd >= 0) ::close(m_busyFd);
    if (m_readerFd >= 0) ::close(m_readerFd);
    if (m_wake >= 0) ::close(m_wake);
}

// True while any live line still has input to handle or output past due, so a caller can wait for
// it to turn false.
bool Line::AnyBehind() {
    std::lock_guard lines(g_linesMutex);
    return std::any_of(g_lines.begin(), g_lines.end(), [](const Line* l) { return l->IsBehind(); });
}

// Behind means work the thread should already have done: model output past due, input being
// handled or waiting in the master, or queued output more than the slack past its send time. A
// closed or hung-up line is never behind.
bool Line::IsBehind() const {
    // A little slack: the thread sleeps up to a tick between rounds.
    constexpr auto kSlack = std::chrono::milliseconds(kTickMs + 2);
    bool modelLate = false;
    {
        std::lock_guard modelLock(m_modelMutex);
        // The model lock is released before m_mutex is taken.
        modelLate = m_model->HoldsOutputDueBefore(Clock::now() - kSlack);
    }
    std::lock_guard lock(m_mutex);
    if (m_master < 0 || m_hungUp) return false;
    if (m_handling || modelLate) return true;
    if (m_reading) {
        // The program's bytes reach the master through a kernel hand-over that runs later; the
        // queue query does not count them until then, but a poll waits for it.
        pollfd master{m_master, POLLIN, 0};
        Poll(&master, 1, 0);
        int unread = 0;
        if (::ioctl(m_master, FIONREAD, &unread) == 0 && unread > 0) return true;
    }
    // kSlack is kTickMs + 2 = 4 ms; output with no open slave does not count, since WriteOutput
    // drops it.
    return !m_output.empty() && m_slaveOpen && Clock::now() > m_nextSend + kSlack;
}

// Adds one to the eventfd counter, which ends the thread's poll; the thread reads the counter back
// to zero.
void Line::Wake() {
    const uint64_t one = 1;
    if (m_wake >= 0) (void)!::write(m_wake, &one, sizeof one);
}

// Marking the slave closed stops IsBehind and HangUpWaitsForReader from waiting on output for a
// listener that is gone.
void Line::CloseMaster() {
    std::lock_guard lock(m_mutex);
    if (m_master >= 0) ::close(m_master);
    m_master = -1;
    m_slaveOpen = false;
}

// Output speed as set on the port, read through the master's termios; 0 with no master or when the
// read fails.
DWORD Line::ProgramBaudRate() const {
    std::lock_guard lock(m_mutex);
    if (m_master < 0) return 0;
    termios t{};
    if (::tcgetattr(m_master, &t) != 0) return 0;
    return platform::BaudOfTermiosSpeed(cfgetospeed(&t));
}

// Each rate SampleLine saw, in order, with runs of one rate folded, e.g. 9600, 9600, 19200, 9600
// gives 9600, 19200, 9600.
std::vector<DWORD> Line::SeenBaudRates() const {
    std::lock_guard lock(m_mutex);
    return m_seenBauds;
}

bool Line::IsSlaveOpen() const {
    std::lock_guard lock(m_mutex);
    return m_slaveOpen;
}

std::vector<BYTE> Line::Received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

// Returns the input so far and starts an empty record.
std::vector<BYTE> Line::TakeReceived() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_received, {});
}

// Bytes the program wrote at a rate other than the model's.
size_t Line::LostInput() const {
    std::lock_guard lock(m_mutex);
    return m_lostInput;
}

void Line::SetReading(bool reading) {
    {
        std::lock_guard lock(m_mutex);
        m_reading = reading;
    }
    Wake();
}

// Queues bytes for WriteOutput; null or empty data is ignored.
void Line::Send(const void* data, size_t size) {
    if (!data || size == 0) return;
    {
        std::lock_guard lock(m_mutex);
        const auto* bytes = static_cast<const BYTE*>(data);
        m_output.insert(m_output.end(), bytes, bytes + size);
    }
    Wake();
}

// Paced output goes out about a tick's worth at a time at the line's rate; unpaced output goes in
// chunks of up to 4096 bytes.
void Line::SetPacing(bool paced) {
    std::lock_guard lock(m_mutex);
    m_paced = paced;
}

// Used only on socket lines, with pacing on and a nonzero rate.
void Line::SetByteRate(DWORD bytesPerSecond) {
    std::lock_guard lock(m_mutex);
    m_byteRate = bytesPerSecond;
}

// Sets a repeating list of chunk sizes with a gap after each chunk; zero sizes are removed, so an
// empty or all-zero list turns chunking off. The list restarts from its first size.
void Line::SetChunks(std::vector<size_t> sizes, std::chrono::milliseconds gap) {
    sizes.erase(std::remove(sizes.begin(), sizes.end(), size_t(0)), sizes.end());
    std::lock_guard lock(m_mutex);
    m_chunkSizes = std::move(sizes);
    m_chunkGap = gap;
    m_chunkIndex = 0;
}

// Bytes queued and not yet written, the current chunk included.
size_t Line::PendingOutput() const {
    std::lock_guard lock(m_mutex);
    return m_output.size();
}

size_t Line::SentOutput() const {
    std::lock_guard lock(m_mutex);
    return m_sent;
}

size_t Line::LostOutput() const {
    std::lock_guard lock(m_mutex);
    return m_lostOutput;
}

// Holds the slave open with an exclusive flock so another locking open finds the port busy; while
// held, Run counts the slave as open. Fails with no slave path, after a hang-up, or when the slave
// cannot be opened or locked; releasing always succeeds.
bool Line::HoldBusy(bool busy) {
    std::lock_guard lock(m_mutex);
    if (!busy) {
        if (m_busyFd >= 0) ::close(m_busyFd);
        m_busyFd = -1;
        return true;
    }
    if (m_busyFd >= 0) return true;
    if (m_slavePath.empty() || m_hungUp) return false;
    const int fd = ::open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_busyFd = fd;
    return true;
}

// Asks for an immediate hang-up and blocks up to 30 s until the thread has done it; a line with no
// master returns at once.
void Line::HangUp() {
    {
        std::lock_guard lock(m_mutex);
        if (m_master < 0) return;
    }
    RequestHangUp();
    WaitFor([this] { return IsHungUp(); }, std::chrono::seconds(30));
}

// Hang-up without waiting for the program to read queued output; it replaces a pending once-read
// request.
void Line::RequestHangUp() {
    {
        std::lock_guard lock(m_mutex);
        if (m_master < 0) return;
        m_hangUpAsked = true;
        m_hangUpOnceRead = false;
    }
    Wake();
}

// Hang-up carried out once the program has read what was sent, or after 10 s at the latest; on a
// socket it does not wait.
void Line::RequestHangUpOnceRead() {
    {
        std::lock_guard lock(m_mutex);
        if (m_master < 0) return;
        m_hangUpAsked = true;
        m_hangUpOnceRead = !m_overSocket;  // a closed socket keeps what its peer has not read
        m_hangUpLatest = Clock::now() + std::chrono::seconds(10);
    }
    Wake();
}

// Called from Run with m_mutex held. Holds the hang-up back while output is queued, a write
// happened less than 500 ms ago, or the slave still has unread bytes; the reader descriptor opened
// on the slave is what lets FIONREAD ask about the slave's input queue.
bool Line::HangUpWaitsForReader() {
    if (!m_hangUpOnceRead || !m_slaveOpen || Clock::now() > m_hangUpLatest) return false;
    if (m_readerFd < 0)
        m_readerFd = ::open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Written bytes reach the slave's queue on a kernel worker, a moment later: until then the
    // queue looks empty. On a busy machine the worker waits its turn with every other thread.
    constexpr auto kKernelHandOver = std::chrono::milliseconds(500);
    if (!m_output.empty() || Clock::now() - m_lastWrite < kKernelHandOver) return true;
    int unread = 0;
    return m_readerFd >= 0 && ::ioctl(m_readerFd, FIONREAD, &unread) == 0 && unread > 0;
}

bool Line::IsHungUp() const {
    std::lock_guard lock(m_mutex);
    return m_hungUp;
}

// done is checked before the deadline each round, so a condition already true returns true even
// with a zero timeout; otherwise it is polled every millisecond.
bool Line::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Reads the program's frame format from the master; a socket line, or a failed read, gives a
// default LineState. frameBits counts start, data, parity and stop bits, e.g. 8N1 gives 10 and 7E2
// gives 1 + 7 + 1 + 2 = 11.
Line::LineState Line::SampleLine() {
    LineState state;
    termios t{};
    if (m_overSocket || ::tcgetattr(m_master, &t) != 0) return state;
    state.baud = platform::BaudOfTermiosSpeed(cfgetospeed(&t));
    unsigned dataBits = 8;
    switch (t.c_cflag & CSIZE) {
        case CS5:
            dataBits = 5;
            break;
        case CS6:
            dataBits = 6;
            break;
        case CS7:
            dataBits = 7;
            break;
        default:
            break;
    }
    state.frameBits =
        1 + dataBits + ((t.c_cflag & PARENB) ? 1 : 0) + ((t.c_cflag & CSTOPB) ? 2 : 1);
    std::lock_guard lock(m_mutex);
    // Records a rate only when it differs from the last one recorded.
    if (state.baud && (m_seenBauds.empty() || m_seenBauds.back() != state.baud))
        m_seenBauds.push_back(state.baud);
    return state;
}

// Reads until the master has nothing more, passing each read to the model when the program's rate
// matches the model's.
void Line::ReadInput() {
    BYTE buffer[kReadChunk];
    // m_handling stays true for the whole call, early returns included, so IsBehind reports the
    // line busy while input is handled.
    struct Handling {
        Line& line;
        explicit Handling(Line& l) : line(l) { Set(true); }
        ~Handling() { Set(false); }
        void Set(bool on) {
            std::lock_guard lock(line.m_mutex);
            line.m_handling = on;
        }
    } handling(*this);
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // On a socket, end of file or a real error means the peer closed; the master is closed so
        // Run treats the line as not open.
        if (m_overSocket && (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))) {
            // The program closed its end: this connection is over.
            CloseMaster();
            return;
        }
        if (n <= 0) return;  // nothing more, or EIO: the slave is closed
        // The rate once the bytes are in: the program sets its rate before it writes.
        const LineState state = SampleLine();
        // The model lock is held across OnReceived, which may call Send and so take m_mutex inside
        // it.
        std::lock_guard modelLock(m_modelMutex);
        const bool rateMatches = m_overSocket || state.baud == m_model->BaudRate();
        {
            std::lock_guard lock(m_mutex);
            // Input at a wrong rate is counted but never reaches the model.
            if (rateMatches)
                m_received.insert(m_received.end(), buffer, buffer + n);
            else
                m_lostInput += static_cast<size_t>(n);
        }
        if (rateMatches) m_model->OnReceived(*this, buffer, static_cast<size_t>(n));
    }
}

// Caller holds m_mutex. -1 when nothing is queued, 0 when a chunk may start now, otherwise the
// milliseconds to m_nextSend rounded up, e.g. 1.2 ms left gives 2.
int Line::OutputDueIn() const {
    if (m_output.empty()) return -1;
    const auto left = m_nextSend - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// Works in two steps: when no chunk is in progress and m_nextSend has come, it picks the next
// chunk size and schedules the chunk after it; then it writes as much of the current chunk as the
// master takes. A partly written chunk is finished in later calls with no new pacing.
void Line::WriteOutput() {
    {
        std::lock_guard lock(m_mutex);
        if (m_output.empty()) return;
    }
    // A socket handed over before the output was queued is the one to hear it.
    if (m_overSocket) TakePendingSocket();
    // Looked at once the output is queued: the program set its rate and opened its port before
    // the test or the model queued what it is meant to hear.
    const LineState state = SampleLine();
    pollfd master{m_master, POLLOUT, 0};
    Poll(&master, 1, 0);
    // A pseudo-terminal master shows POLLHUP while nobody has the slave open; a socket line counts
    // as closed with no socket or after an error or hang-up.
    const bool slaveOpen = m_overSocket ? m_master >= 0 && !(master.revents & (POLLHUP | POLLERR))
                                        : !(master.revents & POLLHUP);
    const bool writable = master.revents & POLLOUT;
    DWORD modelBaud = 0;
    {
        std::lock_guard modelLock(m_modelMutex);
        modelBaud = m_model->BaudRate();
    }
    std::lock_guard lock(m_mutex);
    if (m_output.empty()) return;
    if (!slaveOpen) {
        // Nobody listens: what the logger sends is gone.
        m_lostOutput += m_output.size();
        m_output.clear();
        m_chunkLeft = 0;
        return;
    }
    const Clock::time_point now = Clock::now();
    if (m_chunkLeft == 0) {
        if (now < m_nextSend) return;
        size_t size = m_output.size();
        const bool socketPaced = m_overSocket && m_paced && m_byteRate > 0;
        // Size is chosen from the chunk list first, then the socket byte rate, then the program's
        // baud, else 4096 bytes.
        if (!m_chunkSizes.empty()) {
            size = m_chunkSizes[m_chunkIndex++ % m_chunkSizes.size()];
        } else if (socketPaced) {
            // E.g. 5000 bytes per second gives 10 bytes per tick.
            size = std::max<size_t>(1, size_t(m_byteRate) * kTickMs / 1000);
        } else if (m_paced && state.baud) {
            // About one tick's worth, so the bytes arrive spread as on a wire.
            size = std::max<size_t>(1, state.baud / state.frameBits * kTickMs / 1000);
        } else {
            size = kUnpacedChunk;
        }
        size = std::min(size, m_output.size());
        // At a rate other than the model's the chunk is dropped and counted lost, yet it still
        // takes its wire time below.
        if (!m_overSocket && state.baud != modelBaud) {
            m_lostOutput += size;
            m_output.erase(m_output.begin(), m_output.begin() + static_cast<ptrdiff_t>(size));
        } else {
            m_chunkLeft = size;
        }
        // The wait covers the chunk's time on the wire plus the gap, e.g. at 115200 baud 8N1 a
        // paced chunk is 115200 / 10 * 2 / 1000 = 23 bytes and the next waits 23 * 10 / 115200 s,
        // about 2 ms; at 9600 baud it is 1 byte and about 1 ms.
        auto wait = std::chrono::duration_cast<Clock::duration>(m_chunkGap);
        if (socketPaced)
            wait += std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(double(size) / m_byteRate));
        else if (!m_overSocket && m_paced && state.baud)
            wait += std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(double(size) * state.frameBits / state.baud));
        // Counted from now when m_nextSend is already past, so idle time builds no allowance for a
        // burst.
        m_nextSend = std::max(m_nextSend, now) + wait;
        // A dropped chunk ends the call here.
        if (m_chunkLeft == 0) return;
    }
    if (!writable) return;
    const ssize_t n =
        m_overSocket ? ::send(m_master, m_output.data(), m_chunkLeft, MSG_NOSIGNAL | MSG_DONTWAIT)
                     : ::write(m_master, m_output.data(), m_chunkLeft);
    if (n <= 0) return;  // the program's input queue is full; try again later
    m_output.erase(m_output.begin(), m_output.begin() + n);
    m_chunkLeft -= static_cast<size_t>(n);
    m_sent += static_cast<size_t>(n);
    // m_lastWrite lets HangUpWaitsForReader allow for bytes still in the kernel.
    m_lastWrite = Clock::now();
}

// Thread loop; it ends only when m_stop is set.
void Line::Run() {
    for (;;) {
        TakePendingSocket();
        {
            std::unique_lock lock(m_mutex);
            if (m_stop) return;
            // Releases the busy hold and closes the master and the reader; CloseMaster takes
            // m_mutex itself, so the lock is dropped around it.
            if (m_hangUpAsked && !HangUpWaitsForReader()) {
                if (m_busyFd >= 0) ::close(m_busyFd);
                m_busyFd = -1;
                lock.unlock();
                CloseMaster();
                if (m_readerFd >= 0) ::close(m_readerFd);
                m_readerFd = -1;
                lock.lock();
                m_hungUp = true;
                m_hangUpAsked = false;
                m_hangUpOnceRead = false;
            }
        }
        // A hung-up line only waits on the eventfd, up to 50 ms at a time, so a stop or a new
        // socket is still noticed.
        if (IsHungUp()) {
            pollfd wake{m_wake, POLLIN, 0};
            Poll(&wake, 1, 50);
            uint64_t count = 0;
            (void)!::read(m_wake, &count, sizeof count);
            continue;
        }

        SampleLine();  // keeps the rates seen, also while nothing moves
        bool reading = false;
        {
            std::lock_guard lock(m_mutex);
            reading = m_reading;
        }
        pollfd now{m_master, short(POLLOUT | (reading ? POLLIN : 0)), 0};
        Poll(&now, 1, 0);
        // A closed slave shows as a hang-up on the master until it is opened again. A socket
        // without one, or whose peer is gone, has nobody listening.
        const bool slaveOpen = m_overSocket ? m_master >= 0 && !(now.revents & POLLERR)
                                            : !(now.revents & POLLHUP) || (now.revents & POLLIN);
        {
            std::lock_guard lock(m_mutex);
            // m_slaveOpen feeds IsBehind and HangUpWaitsForReader.
            m_slaveOpen = slaveOpen || m_busyFd >= 0;
        }
        // Input is read only while SetReading allows it; until then it waits in the kernel.
        if (reading && (now.revents & POLLIN)) ReadInput();
        WriteOutput();
        {
            std::lock_guard modelLock(m_modelMutex);
            // The model ticks every round, after the line's input and output, under the model
            // lock.
            m_model->OnTick(*this);
        }

        int dueIn = -1;
        {
            std::lock_guard lock(m_mutex);
            dueIn = OutputDueIn();
        }
        pollfd fds[2] = {{m_wake, POLLIN, 0}, {-1, 0, 0}};
        // Sleeps on the master only for what matters: input while reading, and writability only
        // when a chunk is due, since a writable master would otherwise end every poll at once.
        if (slaveOpen) {
            short events = reading ? POLLIN : 0;
            if (dueIn == 0) events |= POLLOUT;
            if (events) fds[1] = {m_master, events, 0};
        }
        // At most one tick, shorter when the next chunk is due sooner.
        int timeout = kTickMs;
        if (dueIn > 0 && dueIn < timeout) timeout = dueIn;
        // Output due with no open slave: no sleep, so the next WriteOutput drops it at once.
        if (dueIn == 0 && !(fds[1].events & POLLOUT)) timeout = 0;
        Poll(fds, 2, timeout);
        // Drains the eventfd counter so the next poll sleeps again.
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            (void)!::read(m_wake, &count, sizeof count);
        }
    }
}

}  // namespace dorvik_sim

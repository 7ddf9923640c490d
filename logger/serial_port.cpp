/*
 * Runs either a Windows COM port or an RFCOMM Bluetooth client behind one read and write
 * interface, and picks the path on every call from the communication type in the settings. COM
 * calls act directly on m_comHandle. Bluetooth data arrives through OnDataReceived into a buffer
 * guarded by m_receiveLock, and Read and GetBytesWaiting drain it; OnEventReceived drives the
 * m_connected flag that Send checks. A failure that means the device is gone closes the handle,
 * keeps the error in m_lastError and sets m_linkLost. SetOpen is the entry point: Open dispatches
 * by type, and Close undoes either kind.
 */
#include "logger/serial_port.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "bluetooth/sdk.h"
#include "logger/settings.h"
#include "platform/base/cstring.h"
#include "platform/base/log.h"
#include "platform/comm/comm.h"

namespace {

// {00001101-0000-1000-8000-00805F9B34FB}
constexpr GUID kSerialPortProfileGuid = {
    0x00001101, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
// Service name passed to SetSecurityLevel each time a Bluetooth channel is opened.
constexpr const char* kSecurityServiceName = "Mercant Tessmark";

}  // namespace

CSerialPort::CSerialPort() = default;

CSerialPort::~CSerialPort() {
    // The settings may already be gone: close whatever is open.
    if (m_comHandle != INVALID_HANDLE_VALUE) CloseHandle(m_comHandle);
    if (IsConnectionOpen()) CRfCommPort::Close();
}

LONG CSerialPort::CommunicationType() const {
    // -1 matches no case in the switches below, so every dispatching method does nothing and
    // returns 0 until settings are attached.
    return m_settings ? m_settings->m_communicationType : -1;
}

// Returns Open's result when opening, and 0 when the port is already open or when closing; the
// settings are saved after every open attempt, failed ones included.
BOOL CSerialPort::SetOpen(bool open) {
    if (open) {
        // Returning early keeps an open link from being torn down by the Close that OpenComPort
        // runs first.
        if (IsOpen()) return 0;
        const BOOL result = Open(m_baudRate);
        // The chosen port survives a crash.
        if (m_settings && !m_settings->Save())
            qCWarning(lcLogger) << "the settings could not be saved";
        return result;
    }
    if (IsOpen()) Close();
    // Close leaves m_open alone, so without this IsOpen would still report a closed Bluetooth link
    // as open.
    if (CommunicationType() == kBluetooth) m_open = FALSE;
    return 0;
}

// The argument is ignored: the COM path always uses m_baudRate, which SetBaudRate keeps current.
BOOL CSerialPort::Open(DWORD /*baudRate*/) {
    switch (CommunicationType()) {
        case kComPort:
            return OpenComPort(m_baudRate, 8, NOPARITY, ONESTOPBIT);
        case kBluetooth:
            return OpenBluetooth();
        default:
            return 0;
    }
}

// The device path comes from the settings, so port 12 gives "\\.\COM12"; the device-namespace
// prefix lets ports above COM9 open. Returns 1 only once the handle is configured and stored.
BOOL CSerialPort::OpenComPort(DWORD baudRate, BYTE byteSize, BYTE parity, BYTE stopBits) {
    // Closing first means a failed open leaves no port open instead of the previous one.
    Close();
    if (!m_settings) return 0;
    m_linkLost = false;
    const CString name = CString::Formatted("\\\\.\\COM%d", int(m_settings->m_comNumber));
    HANDLE handle = CreateFile(name.GetString(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        m_lastError = GetLastError();
        return 0;
    }
    DCB dcb;
    bool ok = GetCommState(handle, &dcb);
    if (ok) {
        dcb.BaudRate = baudRate;
        dcb.ByteSize = byteSize;
        dcb.Parity = parity;
        dcb.StopBits = stopBits;
        // All hardware and XON/XOFF handshaking is off and DTR and RTS start low, so those lines
        // change only through SetDTR and SetRTS.
        dcb.fOutxCtsFlow = 0;
        dcb.fOutxDsrFlow = 0;
        dcb.fDsrSensitivity = 0;
        dcb.fOutX = 0;
        dcb.fInX = 0;
        dcb.fDtrControl = DTR_CONTROL_DISABLE;
        dcb.fRtsControl = RTS_CONTROL_DISABLE;
        ok = SetCommState(handle, &dcb);
    }
    if (ok) {
        // With zero interval and multipliers, each ReadFile or WriteFile returns after at most
        // kIoTimeoutMs, carrying whatever bytes moved by then.
        COMMTIMEOUTS timeouts;
        timeouts.ReadIntervalTimeout = 0;
        timeouts.ReadTotalTimeoutMultiplier = 0;
        timeouts.ReadTotalTimeoutConstant = kIoTimeoutMs;
        timeouts.WriteTotalTimeoutMultiplier = 0;
        timeouts.WriteTotalTimeoutConstant = kIoTimeoutMs;
        ok = SetCommTimeouts(handle, &timeouts);
    }
    if (!ok) {
        // Not a serial port, or not one that takes these settings.
        m_lastError = GetLastError();
        CloseHandle(handle);
        return 0;
    }
    SetCommMask(handle, kCommEventMask);
    // Both queues are purged so bytes left from before this open are not read as new data.
    PurgeComm(handle, PURGE_TXCLEAR | PURGE_RXCLEAR);
    // The handle is stored only after every setting succeeded, so a valid m_comHandle always means
    // a configured port.
    m_comHandle = handle;
    return 1;
}

// Assigns the serial port profile channel, applies security and connects as a client to the
// address in the settings. m_open mirrors whether OpenClient returned kSuccess, while m_connected
// waits for kEventConnected.
BOOL CSerialPort::OpenBluetooth() {
    m_linkLost = false;
    // Up once this link says so: the last one's report would let a send reach a link not yet up.
    m_connected = false;
    m_serviceGuid = kSerialPortProfileGuid;
    m_channel.AssignChannel(&m_serviceGuid, m_settings->m_serverChannel, "");
    if (!m_channel.SetSecurityLevel(kSecurityServiceName, 0, false)) return 0;
    const DWORD result =
        OpenClient(m_channel.GetServerChannel(), m_settings->m_btAddress, CRfCommPort::kDefaultMtu);
    m_open = result == kSuccess ? TRUE : FALSE;
    {
        // Bytes buffered from an earlier link are discarded so Read cannot return them on this
        // one.
        std::lock_guard lock(m_receiveLock);
        m_receiveCount = 0;
    }
    return m_open;
}

BOOL CSerialPort::IsOpen() const {
    // Bluetooth openness is the m_open flag; COM openness is a valid handle.
    if (CommunicationType() == kBluetooth) return m_open;
    return m_comHandle != INVALID_HANDLE_VALUE;
}

void CSerialPort::Close() {
    if (CommunicationType() == kBluetooth) {
        CRfCommPort::Close();
        // The reader has ended with the connection: no event comes after this. A flag left set
        // would let the next open look connected before its link is up.
        m_connected = false;
    }
    // The handle is checked whatever the type, so a COM handle is closed even when the settings
    // now name Bluetooth.
    if (m_comHandle != INVALID_HANDLE_VALUE) {
        CloseHandle(m_comHandle);
        m_comHandle = INVALID_HANDLE_VALUE;
    }
}

// Only OpenComPort and OpenBluetooth clear m_linkLost again. The invalidated handle makes later
// COM calls return 0 without touching the device.
void CSerialPort::LoseLink(DWORD error) {
    if (m_comHandle != INVALID_HANDLE_VALUE) {
        CloseHandle(m_comHandle);
        m_comHandle = INVALID_HANDLE_VALUE;
    }
    m_lastError = error;
    m_linkLost = true;
}

bool CSerialPort::CheckLinkLoss(DWORD error) {
    // Only ERROR_DEVICE_REMOVED counts as a loss. Other errors leave the handle open and just make
    // the caller return 0.
    if (error != DWORD(ERROR_DEVICE_REMOVED)) return false;
    LoseLink(error);
    return true;
}

void CSerialPort::SetBaudRate(DWORD baudRate) {
    // The rate is kept even while closed so the next OpenComPort uses it; an open port is changed
    // in place without reopening.
    m_baudRate = baudRate;
    if (CommunicationType() != kComPort || m_comHandle == INVALID_HANDLE_VALUE) return;
    DCB dcb;
    if (!GetCommState(m_comHandle, &dcb)) {
        CheckLinkLoss(GetLastError());
        return;
    }
    dcb.BaudRate = baudRate;
    if (!SetCommState(m_comHandle, &dcb)) CheckLinkLoss(GetLastError());
}

DWORD CSerialPort::GetBytesWaiting() {
    switch (CommunicationType()) {
        case kComPort: {
            if (m_comHandle == INVALID_HANDLE_VALUE) return 0;
            DWORD errors = 0;
            COMSTAT status;
            // ClearCommError also clears the port's error state; cbInQue is the count of received
            // bytes not yet read.
            if (!ClearCommError(m_comHandle, &errors, &status)) {
                CheckLinkLoss(GetLastError());
                return 0;
            }
            return status.cbInQue;
        }
        case kBluetooth: {
            std::lock_guard lock(m_receiveLock);
            return m_receiveCount;
        }
        default:
            return 0;
    }
}

DWORD CSerialPort::Read(void* buffer, WORD length) {
    switch (CommunicationType()) {
        case kComPort: {
            if (m_comHandle == INVALID_HANDLE_VALUE || !buffer) return 0;
            DWORD read = 0;
            // Blocks for up to kIoTimeoutMs, so it may return fewer bytes than length, or none.
            if (!ReadFile(m_comHandle, buffer, length, &read, nullptr)) {
                CheckLinkLoss(GetLastError());
                return 0;
            }
            return read;
        }
        case kBluetooth: {
            if (!buffer) return 0;
            std::lock_guard lock(m_receiveLock);
            // A request smaller than the held data advances the offset. With 100 bytes held at
            // offset 0, length 30 returns 30 and leaves offset 30, count 70. A request of equal or
            // greater size empties the buffer and rewinds it to the front.
            if (length < m_receiveCount) {
                std::memcpy(buffer, m_receiveBuffer + m_receiveOffset, length);
                m_receiveOffset += length;
                m_receiveCount -= length;
                return length;
            }
            const WORD count = m_receiveCount;
            std::memcpy(buffer, m_receiveBuffer + m_receiveOffset, count);
            m_receiveOffset = 0;
            m_receiveCount = 0;
            return count;
        }
        default:
            return 0;
    }
}

DWORD CSerialPort::Receive(void* buffer, WORD length) {
    // Same as Read for both kinds of link.
    return Read(buffer, length);
}

// Keeps writing until the whole buffer is out or kWriteAllLimitMs passes, and returns the bytes
// sent. A partial frame is treated as a lost link.
DWORD CSerialPort::Write(const void* buffer, WORD length) {
    switch (CommunicationType()) {
        case kComPort: {
            if (m_comHandle == INVALID_HANDLE_VALUE || !buffer) return 0;
            using Clock = std::chrono::steady_clock;
            const Clock::time_point deadline =
                Clock::now() + std::chrono::milliseconds(kWriteAllLimitMs);
            const auto* bytes = static_cast<const BYTE*>(buffer);
            DWORD sent = 0;
            while (sent < length) {
                DWORD written = 0;
                if (!WriteFile(m_comHandle, bytes + sent, length - sent, &written, nullptr)) {
                    // Any WriteFile failure counts as a loss here, unlike the read paths, which
                    // drop the link only on device removal.
                    LoseLink(GetLastError());
                    return sent + written;
                }
                sent += written;
                // The deadline is checked only while bytes remain, so a write that completes is
                // never reported as timed out.
                if (sent < length && Clock::now() >= deadline) {
                    // A frame that cannot go out whole leaves the logger out of step.
                    LoseLink(ERROR_TIMEOUT);
                    return sent;
                }
            }
            return sent;
        }
        case kBluetooth: {
            if (!buffer) return 0;
            using Clock = std::chrono::steady_clock;
            const Clock::time_point deadline =
                Clock::now() + std::chrono::milliseconds(kWriteAllLimitMs);
            const auto* bytes = static_cast<const BYTE*>(buffer);
            WORD sent = 0;
            while (sent < length) {
                WORD written = 0;
                const DWORD result =
                    CRfCommPort::Write(bytes + sent, WORD(length - sent), &written);
                // The reported count is capped at what was asked, so sent can never pass length or
                // wrap the WORD.
                sent += std::min<WORD>(written, WORD(length - sent));
                if (result != kSuccess) {
                    // Not open is no loss: the link was never there or was closed on purpose.
                    if (result != kNotOpen) LoseLink(ERROR_GEN_FAILURE);
                    return sent;
                }
                if (sent < length && Clock::now() >= deadline) {
                    // Half a frame leaves the logger out of step, as over a COM port.
                    LoseLink(ERROR_TIMEOUT);
                    return sent;
                }
                // When no bytes moved, waiting 1 ms before retrying keeps the loop from spinning
                // until the deadline.
                if (written == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return sent;
        }
        default:
            return 0;
    }
}

DWORD CSerialPort::Send(const void* buffer, WORD length) {
    switch (CommunicationType()) {
        case kComPort:
            return Write(buffer, length);
        case kBluetooth:
            // Until kEventConnected arrives for this link, Bluetooth sends return 0 and write
            // nothing.
            return m_connected.load() ? Write(buffer, length) : 0;
        default:
            return 0;
    }
}

// Counts bytes that OnDataReceived discarded for lack of room; nothing here resets it.
DWORD CSerialPort::GetDroppedByteCount() const {
    std::lock_guard lock(m_receiveLock);
    return m_droppedBytes;
}

void CSerialPort::OnDataReceived(const void* data, WORD length) {
    if (!data || length == 0) return;
    std::lock_guard lock(m_receiveLock);
    // Data is compacted only when the new bytes cannot fit after the tail. Offset 900, count 100,
    // length 50 and a size of 1024 give 1050 > 1024, so the 100 bytes move to the front and 924
    // bytes are free.
    if (m_receiveOffset + m_receiveCount + length > kReceiveBufferSize) {
        std::memmove(m_receiveBuffer, m_receiveBuffer + m_receiveOffset, m_receiveCount);
        m_receiveOffset = 0;
    }
    const WORD room = kReceiveBufferSize - m_receiveOffset - m_receiveCount;
    // What does not fit is dropped rather than waited for, and the shortfall goes into
    // m_droppedBytes.
    const WORD take = std::min(length, room);
    std::memcpy(m_receiveBuffer + m_receiveOffset + m_receiveCount, data, take);
    m_receiveCount += take;
    m_droppedBytes += length - take;
}

void CSerialPort::OnEventReceived(DWORD eventBits) {
    if (eventBits & kEventConnected) m_connected = true;
    // When both bits arrive together, the error wins because it is applied second.
    if (eventBits & kEventConnectError) {
        m_connected = false;
        m_linkLost = true;
    }
}

// Returns 0 for Bluetooth, for a closed port and for a failed query, so 0 does not tell a low line
// from an unavailable one.
BOOL CSerialPort::ModemBit(DWORD bit) {
    if (CommunicationType() != kComPort || m_comHandle == INVALID_HANDLE_VALUE) return 0;
    DWORD status = 0;
    if (!GetCommModemStatus(m_comHandle, &status)) {
        CheckLinkLoss(GetLastError());
        return 0;
    }
    return (status & bit) ? 1 : 0;
}

BOOL CSerialPort::GetCTS() {
    return ModemBit(MS_CTS_ON);
}
BOOL CSerialPort::GetDSR() {
    return ModemBit(MS_DSR_ON);
}
BOOL CSerialPort::GetRing() {
    return ModemBit(MS_RING_ON);
}
BOOL CSerialPort::GetRLSD() {
    return ModemBit(MS_RLSD_ON);
}

void CSerialPort::Escape(DWORD function) {
    if (CommunicationType() != kComPort || m_comHandle == INVALID_HANDLE_VALUE) return;
    // Like ModemBit, this is a no-op unless a COM port is open; only device removal drops the
    // link.
    if (!EscapeCommFunction(m_comHandle, function)) CheckLinkLoss(GetLastError());
}

void CSerialPort::SetDTR(bool on) {
    Escape(on ? SETDTR : CLRDTR);
}
void CSerialPort::SetRTS(bool on) {
    Escape(on ? SETRTS : CLRRTS);
}
void CSerialPort::SetBreak(bool on) {
    Escape(on ? SETBREAK : CLRBREAK);
}

BOOL CSerialPort::IsBluetoothSdkPresent() {
    return BtSdkPresent() ? TRUE : FALSE;
}

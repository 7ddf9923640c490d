/*
 * Implements CFile over a POSIX descriptor, turning each failed call's errno into a CFileException
 * cause through CauseOf, and CMemFile, which serves the same virtual calls from a byte vector and
 * its own position. ReplaceFileAtomically writes a file without ever leaving half of it under its
 * name. CreateTemporary first sweeps dead temporaries, then makes a uniquely named temporary
 * beside the target and holds a flock on it. The caller's writer fills it through TemporaryFile.
 * The file is then given 0644, synced, offered to the test hook and renamed over the target while
 * still open. The lock taken at creation is what lets a later sweep tell a live save's temporary
 * from one a killed save left behind.
 */
#include "platform/base/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

// Unlisted errnos become genericException; the errno itself still travels in the exception.
CFileException::Cause CauseOf(int err) {
    switch (err) {
        case ENOENT:
            return CFileException::fileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
            return CFileException::badPath;
        case EMFILE:
        case ENFILE:
            return CFileException::tooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return CFileException::accessDenied;
        case ENOSPC:
            return CFileException::diskFull;
        case EIO:
            return CFileException::hardIO;
        case EBUSY:
            return CFileException::sharingViolation;
        default:
            return CFileException::genericException;
    }
}

// A function-local static, so it is built on first use; it stays empty, and is skipped, until
// SetAtomicReplaceHookForTests sets it.
std::function<bool()>& ReplaceHook() {
    static std::function<bool()> hook;
    return hook;
}

// A save's temporary file lies beside its target as ".<name>.XXXXXX.part": hidden, and named for
// what it is when a killed save leaves it behind.
constexpr std::string_view kPartEnding = ".part";
// Matches the six X characters that mkostemps replaces.
constexpr size_t kUniqueLength = 6;

// For name "a.txt" the prefix is 7 and an entry must be 18 characters long, such as
// ".a.txt.Ab12Cd.part": a dot, the name, a dot at index 6, six letters or digits at 7 to 12, then
// ".part".
bool IsTemporaryOf(std::string_view entry, std::string_view name) {
    const size_t prefix = name.size() + 2;
    if (entry.size() != prefix + kUniqueLength + kPartEnding.size() || entry[0] != '.' ||
        entry.substr(1, name.size()) != name || entry[prefix - 1] != '.' ||
        !entry.ends_with(kPartEnding))
        return false;
    const std::string_view unique = entry.substr(prefix, kUniqueLength);
    return std::all_of(unique.begin(), unique.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Removes the temporaries that earlier saves of `name` in `folder` left when they were killed.
// A live save holds a lock on its temporary until it is renamed, so only the dead ones go.
void RemoveStaleTemporaries(const std::string& folder, std::string_view name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryOf(entry->d_name, name)) continue;
        // O_NOFOLLOW makes the open fail on a symbolic link of that name, so the link is skipped
        // instead of being followed; read-only access is enough for flock.
        const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // The non-blocking lock fails while a live save holds its lock, so that temporary is kept.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlinkat(::dirfd(dir), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// A replacement's temporary, written through CFile under the target's name (which its errors
// carry); the descriptor stays its maker's.
class TemporaryFile : public CFile {
public:
    // Takes over the descriptor CreateTemporary made; the path is the target's, so write errors
    // name the file the user saves.
    TemporaryFile(int fd, const CString& path) {
        m_fd = fd;
        m_path = path;
    }
    // Clears the descriptor before ~CFile runs Abort, so it stays open for the fchmod, fsync,
    // rename and close that ReplaceFileAtomically still does.
    ~TemporaryFile() override { m_fd = -1; }
};

// Creates and locks a new temporary for `path`; -1 with errno set when none can be made.
int CreateTemporary(const std::string& path, std::string& tmp) {
    // "dir/a.txt" gives folder "dir/" and name "a.txt"; a bare "a.txt" gives an empty folder, and
    // the sweep then looks in ".".
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = path.substr(folder.size());
    RemoveStaleTemporaries(folder.empty() ? "." : folder, name);
    for (int tries = 0; tries < 100; ++tries) {
        tmp =
            folder + "." + name + "." + std::string(kUniqueLength, 'X') + std::string(kPartEnding);
        // mkostemps replaces the six X before the five-character suffix and creates the file
        // exclusively; a failure returns at once with its errno.
        const int fd = ::mkostemps(tmp.data(), static_cast<int>(kPartEnding.size()), O_CLOEXEC);
        if (fd < 0) return -1;
        int locked;
        // A blocking lock, retried only on EINTR; it waits out a sweep that holds the new file for
        // a moment.
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        struct stat st {};
        if (locked != 0 || ::fstat(fd, &st) != 0) {
            // Saved because unlink and close may overwrite errno.
            const int err = errno;
            ::unlink(tmp.c_str());
            ::close(fd);
            errno = err;
            return -1;
        }
        // A link count of 0 means a sweep unlinked the file before it was locked, so another name
        // is tried, up to 100 times in all.
        if (st.st_nlink > 0) return fd;
        // Another save's clean-up took it between its creation and the lock.
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

CFile::CFile(const char* path, UINT openFlags) {
    // Preset with the path so that the thrown exception names it even before Open fills it in.
    CFileException error(CFileException::none, 0, path);
    if (!Open(path, openFlags, &error)) throw error;
}

CFile::~CFile() {
    Abort();
}

BOOL CFile::Open(const char* path, UINT openFlags, CFileException* error) {
    // Any descriptor already held is closed first, so reopening never leaks one.
    Abort();
    m_path = path ? path : "";
    int flags = O_CLOEXEC;
    // The low two bits select the access mode; a value of 3 is treated as read-only.
    switch (openFlags & 3) {
        case modeWrite:
            flags |= O_WRONLY;
            break;
        case modeReadWrite:
            flags |= O_RDWR;
            break;
        default:
            flags |= O_RDONLY;
            break;
    }
    if (openFlags & modeCreate) {
        flags |= O_CREAT;
        if (!(openFlags & modeNoTruncate)) flags |= O_TRUNC;
    }
    // The 0666 mode applies only when the file is created, and the process umask narrows it.
    m_fd = ::open(m_path.GetString(), flags, 0666);
    if (m_fd < 0) {
        if (error) *error = CFileException(CauseOf(errno), errno, m_path);
        return FALSE;
    }
    struct stat st {};
    // On POSIX a directory can be opened read-only, so it is refused here as accessDenied with
    // EISDIR.
    if (::fstat(m_fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        if (error) *error = CFileException(CFileException::accessDenied, EISDIR, m_path);
        return FALSE;
    }
    return TRUE;
}

UINT CFile::Read(void* buffer, UINT count) {
    if (m_fd < 0) throw CFileException(CFileException::invalidFile, 0, m_path);
    auto* p = static_cast<char*>(buffer);
    UINT done = 0;
    // Loops over short reads and EINTR, so fewer than `count` bytes come back only at end of file.
    while (done < count) {
        const ssize_t n = ::read(m_fd, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw CFileException(CauseOf(errno), errno, m_path);
        if (n == 0) break;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count) {
    if (m_fd < 0) throw CFileException(CFileException::invalidFile, 0, m_path);
    const auto* p = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that moves no bytes while some remain is reported as diskFull.
        if (n <= 0)
            throw CFileException(n < 0 ? CauseOf(errno) : CFileException::diskFull, errno, m_path);
        done += static_cast<UINT>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    // Any value other than end or current seeks from the start.
    const int whence = from == end ? SEEK_END : from == current ? SEEK_CUR : SEEK_SET;
    const off_t r = ::lseek(m_fd, offset, whence);
    if (r < 0) throw CFileException(CFileException::badSeek, errno, m_path);
    return static_cast<ULONGLONG>(r);
}

ULONGLONG CFile::GetLength() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        throw CFileException(CFileException::invalidFile, errno, m_path);
    return static_cast<ULONGLONG>(st.st_size);
}

ULONGLONG CFile::GetPosition() const {
    const off_t r = ::lseek(m_fd, 0, SEEK_CUR);
    if (r < 0) throw CFileException(CFileException::badSeek, errno, m_path);
    return static_cast<ULONGLONG>(r);
}

void CFile::SetLength(ULONGLONG length) {
    if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0)
        throw CFileException(CauseOf(errno), errno, m_path);
}

void CFile::Flush() {
    // EINVAL is passed over because fsync returns it for a descriptor that does not support
    // syncing.
    if (m_fd >= 0 && ::fsync(m_fd) != 0 && errno != EINVAL)
        throw CFileException(CauseOf(errno), errno, m_path);
}

void CFile::Close() {
    if (m_fd < 0) return;
    const int fd = m_fd;
    // Cleared before close, so that a close that throws does not leave the descriptor to be closed
    // again by Abort.
    m_fd = -1;
    if (::close(fd) != 0) throw CFileException(CauseOf(errno), errno, m_path);
}

void CFile::Abort() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void CFile::Remove(const char* path) {
    if (::unlink(path) != 0) throw CFileException(CauseOf(errno), errno, path);
}

void CFile::Rename(const char* from, const char* to) {
    if (::rename(from, to) != 0) throw CFileException(CauseOf(errno), errno, from);
}

bool CFile::Exists(const char* path) {
    struct stat st {};
    return path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

UINT CMemFile::Read(void* buffer, UINT count) {
    // The position may lie past the end after a Seek; the inner min then makes the count 0, for
    // example 0 bytes at position 12 of 10.
    const size_t n = std::min<size_t>(count, m_bytes.size() - std::min(m_pos, m_bytes.size()));
    if (n) std::memcpy(buffer, m_bytes.data() + m_pos, n);
    m_pos += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* buffer, UINT count) {
    // Writing past the end grows the vector and fills any gap with zero bytes.
    if (m_pos + count > m_bytes.size()) m_bytes.resize(m_pos + count);
    if (count) std::memcpy(m_bytes.data() + m_pos, buffer, count);
    m_pos += count;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from) {
    const LONGLONG base = from == end       ? static_cast<LONGLONG>(m_bytes.size())
                          : from == current ? static_cast<LONGLONG>(m_pos)
                                            : 0;
    // Seeking beyond the end is allowed; only a negative position is refused.
    if (base + offset < 0) throw CFileException(CFileException::badSeek, 0, "memory file");
    m_pos = static_cast<size_t>(base + offset);
    return m_pos;
}

void CMemFile::SetLength(ULONGLONG length) {
    m_bytes.resize(static_cast<size_t>(length));
    // Keeps the position inside the shortened data.
    m_pos = std::min(m_pos, m_bytes.size());
}

namespace platform {

bool ReplaceFileAtomically(const CString& path, const std::vector<BYTE>& bytes) {
    return ReplaceFileAtomically(path, bytes, nullptr);
}

bool ReplaceFileAtomically(const CString& path, const std::vector<BYTE>& bytes,
                           CFileException* error) {
    return ReplaceFileAtomically(
        path,
        [&bytes](CFile& file) {
            // One GiB pieces, so that each count fits in the UINT that Write takes.
            constexpr size_t kPiece = 1u << 30;
            for (size_t done = 0; done < bytes.size(); done += kPiece)
                file.Write(bytes.data() + done,
                           static_cast<UINT>(std::min(kPiece, bytes.size() - done)));
        },
        error);
}

bool ReplaceFileAtomically(const CString& path, const std::function<void(CFile&)>& write,
                           CFileException* error) {
    int err = 0;
    // Keeps the first failure's errno; an errno of 0 becomes EIO, so every system failure has a
    // positive code.
    const auto failed = [&err] {
        if (!err) err = errno ? errno : EIO;
        return false;
    };
    std::string tmp;
    // Cleared so that a CreateTemporary failure that sets no errno is not blamed on an older
    // errno.
    errno = 0;
    const int fd = CreateTemporary(path.str(), tmp);
    if (fd < 0) {
        failed();
        if (error) *error = CFileException(CauseOf(err), err, path);
        return false;
    }
    bool ok = true;
    try {
        TemporaryFile file(fd, path);
        write(file);
    } catch (const CFileException& e) {
        ok = false;
        // An exception with no positive OS error is recorded as EIO.
        err = e.m_lOsError > 0 ? e.m_lOsError : EIO;
    } catch (...) {
        ::unlink(tmp.c_str());
        ::close(fd);
        // Any other exception removes the temporary and closes it, leaving the target untouched,
        // and then goes on to the caller.
        throw;
    }
    // mkostemps creates the file as 0600, and 0644 gives the saved file ordinary permissions. The
    // fsync puts the data on disk before the rename points the name at it.
    ok = ok && ((::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0) || failed());
    // A save stopped before its rename has no system error of its own.
    if (ok && ReplaceHook() && !ReplaceHook()()) {
        ok = false;
        // -1 marks a stop with no system error, so the report becomes genericException with code
        // 0.
        err = -1;
    }
    // Renamed while still open, so that its lock covers it until it has its real name.
    ok = ok && (::rename(tmp.c_str(), path.GetString()) == 0 || failed());
    // Any failure up to and including the rename removes the temporary, so the old file keeps its
    // name and contents.
    if (!ok) ::unlink(tmp.c_str());
    // The close always runs; if it fails, the result is false even when the rename has already
    // succeeded.
    ok = ((::close(fd) == 0) || failed()) && ok;
    if (!ok && error)
        *error = err > 0 ? CFileException(CauseOf(err), err, path)
                         : CFileException(CFileException::genericException, 0, path);
    return ok;
}

void SetAtomicReplaceHookForTests(std::function<bool()> beforeRename) {
    // Passing an empty function turns the hook off.
    ReplaceHook() = std::move(beforeRename);
}

}  // namespace platform

// File access on POSIX systems. There are no share modes: every open is shared.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/FileAccess.h"

namespace knv {

namespace {
// Asks the test seam about a call that moves no bytes.
int Fault(TFileOp op, const std::string& path) {
    std::size_t none = 0;
    return FileFault(op, path, none);
}
// Without share modes, an exclusive lock that every open "for this handle alone" takes stands in
// for them: the file descriptor, or -1 with error set.
int OpenLocked(const std::string& path, int flags, int& error) {
    // The mode 0666, less the umask, matters only with O_CREAT. LOCK_NB makes flock fail at once
    // with EWOULDBLOCK when another open holds the lock, which is the code IsSharingError knows.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read before close, which may change errno.
        error = errno;
        ::close(fd);
        return -1;
    }
    error = fd < 0 ? errno : 0;
    return fd;
}
} // namespace

TFileHandle::~TFileHandle() {
    if (fd_ >= 0) ::close(fd_);
}

// Close comes first, while path_ still names the file being given up, since Close passes path_ to
// the seam. A failure of that Close does not stop the open: error_ is overwritten by the seam's
// answer for the new path.
bool TFileHandle::BeginOpen(const TSystemPath& path, TFileOp op) {
    Close();
    path_ = path.Native();
    return (error_ = Fault(op, path_)) == 0;
}

bool TFileHandle::OpenExisting(const TSystemPath& path) {
    if (!BeginOpen(path, TFileOp::OpenExisting)) return false;
    fd_ = ::open(path.Native().c_str(), O_RDWR | O_CLOEXEC);
    error_ = fd_ < 0 ? errno : 0;
    return fd_ >= 0;
}

bool TFileHandle::OpenForReading(const TSystemPath& path) {
    Close();
    fd_ = ::open(path.Native().c_str(), O_RDONLY | O_CLOEXEC);
    error_ = fd_ < 0 ? errno : 0;
    return fd_ >= 0;
}

bool TFileHandle::Create(const TSystemPath& path) {
    if (!BeginOpen(path, TFileOp::Create)) return false;
    fd_ = ::open(path.Native().c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    error_ = fd_ < 0 ? errno : 0;
    return fd_ >= 0;
}

// Opens without O_TRUNC, so the contents stay even if the lock then turns out to be held by
// another.
bool TFileHandle::OpenAlone(const TSystemPath& path) {
    if (!BeginOpen(path, TFileOp::Create)) return false;
    fd_ = OpenLocked(path_, O_RDWR | O_CREAT, error_);
    return fd_ >= 0;
}

bool TFileHandle::CreateAlone(const TSystemPath& path) {
    if (!OpenAlone(path)) return false;
    // Emptied only once it is this handle's alone.
    struct stat st;
    // Only a regular file is cut to nothing; ftruncate would fail on a device such as /dev/null.
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd_, 0) != 0) {
        error_ = errno;
        Close();
        return false;
    }
    return true;
}

bool TFileHandle::OpenExistingAlone(const TSystemPath& path) {
    if (!BeginOpen(path, TFileOp::OpenExisting)) return false;
    fd_ = OpenLocked(path_, O_RDONLY, error_);
    return fd_ >= 0;
}

bool TFileHandle::IsOpen() const {
    return fd_ >= 0;
}

// Repeats read until n bytes are in or the file ends, so true with got below n means the end. With
// 10 asked and 6 left, the first read gives 6, the second 0, and got stays 6. On failure got still
// counts the bytes already stored.
bool TFileHandle::Read(void* buffer, std::size_t n, std::size_t& got) {
    got = 0;
    char* out = static_cast<char*>(buffer);
    while (got < n) {
        std::size_t ask = n - got;
        if ((error_ = FileFault(TFileOp::Read, path_, ask)) != 0) return false;
        ssize_t r = ::read(fd_, out + got, ask);
        if (r < 0) {
            // A signal came before any byte was read: asked again.
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

// Repeats write because one call may take only part. Of 10 bytes, a write that takes 4 moves in by
// 4 and leaves n at 6. On failure the parts already written stay in the file.
bool TFileHandle::Write(const void* buffer, std::size_t n) {
    const char* in = static_cast<const char*>(buffer);
    while (n > 0) {
        std::size_t ask = n;
        if ((error_ = FileFault(TFileOp::Write, path_, ask)) != 0) return false;
        ssize_t r = ::write(fd_, in, ask);
        if (r < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        // A write that stores nothing would be retried for ever.
        if (r == 0) {
            error_ = EIO;
            return false;
        }
        in += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

bool TFileHandle::Size(std::int64_t& size) {
    if ((error_ = Fault(TFileOp::Size, path_)) != 0) return false;
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
        error_ = errno;
        return false;
    }
    size = st.st_size;
    return true;
}

bool TFileHandle::Position(std::int64_t& pos) {
    if ((error_ = Fault(TFileOp::Position, path_)) != 0) return false;
    off_t r = ::lseek(fd_, 0, SEEK_CUR);
    if (r < 0) {
        error_ = errno;
        return false;
    }
    pos = r;
    return true;
}

bool TFileHandle::Flush() {
    if ((error_ = Fault(TFileOp::Flush, path_)) != 0) return false;
    if (::fsync(fd_) != 0) {
        error_ = errno;
        return false;
    }
    return true;
}

bool TFileHandle::Close() {
    if (fd_ < 0) return true;
    // The handle is given up even when the seam fails the call, as a failed close does.
    int fault = Fault(TFileOp::Close, path_);
    int r = ::close(fd_);
    // Cleared whatever close returned: the number may soon belong to another open, and a second
    // close would hit that one.
    fd_ = -1;
    if (fault != 0) {
        error_ = fault;
        return false;
    }
    if (r != 0) {
        error_ = errno;
        return false;
    }
    return true;
}

bool TFileHandle::SeekTo(std::int64_t pos) {
    if ((error_ = Fault(TFileOp::Position, path_)) != 0) return false;
    if (::lseek(fd_, static_cast<off_t>(pos), SEEK_SET) < 0) {
        error_ = errno;
        return false;
    }
    return true;
}

// Cuts the file at the current position, or lengthens it with zeros if the position lies beyond
// the end. At position 40 of 100 bytes, 40 remain.
bool TFileHandle::EndHere() {
    if ((error_ = Fault(TFileOp::Write, path_)) != 0) return false;
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0 || ::ftruncate(fd_, at) != 0) {
        error_ = errno;
        return false;
    }
    return true;
}

bool FileExists(const TSystemPath& path) {
    struct stat st;
    return ::stat(path.Native().c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DeleteFileAt(const TSystemPath& path) {
    if (Fault(TFileOp::Delete, path.Native()) != 0) return false;
    return ::unlink(path.Native().c_str()) == 0;
}

// link fails when the backup name is already taken, so an older backup is not overwritten. Between
// link and rename both names lead to the old file; after rename only backup does, and file is the
// new one.
bool ReplaceKeepingBackup(const std::string& replacement, const std::string& file,
                          const std::string& backup, int& error) {
    if ((error = Fault(TFileOp::Backup, file)) != 0) return false;
    // A second name for the old file first, then the new one takes the file's name in one step.
    if (::link(file.c_str(), backup.c_str()) != 0) {
        error = errno;
        return false;
    }
    // The seam is asked a second time, with the backup's path, so a failure can fall between the
    // two steps; file then still has its old contents.
    error = Fault(TFileOp::Backup, backup);
    if (error == 0 && ::rename(replacement.c_str(), file.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(backup.c_str());
        return false;
    }
    return true;
}

std::vector<std::string> FilesNamed(const std::string& folder, std::string_view prefix,
                                    std::string_view suffix) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        // The length test keeps prefix and suffix from sharing characters: with prefix "ab" and
        // suffix "ba", the name "aba" is refused. FileExists gets folder and name joined as they
        // are, so a folder that is not empty must end in a slash.
        if (name.size() >= prefix.size() + suffix.size() && name.starts_with(prefix) &&
            name.ends_with(suffix) && FileExists(folder + std::string(name)))
            names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

unsigned long ProcessNumber() {
    return static_cast<unsigned long>(::getpid());
}

bool ReplaceFileWith(const TSystemPath& from, const TSystemPath& to, int& error) {
    if ((error = Fault(TFileOp::Replace, to.Native())) != 0) return false;
    if (::rename(from.Native().c_str(), to.Native().c_str()) != 0) {
        error = errno;
        return false;
    }
    error = 0;
    return true;
}

bool IsFileNotFoundError(int code) {
    return code == ENOENT;
}

bool IsSharingError(int code) {
    return code == EWOULDBLOCK;
}

bool FileStamp(const std::string& path, std::int64_t& size, std::int64_t& time) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    size = static_cast<std::int64_t>(st.st_size);
    // Nanoseconds since 1970: 2 s and 5 ns give 2000000005.
    time = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

// Makes the missing parents first by calling itself: for "a/b/c/" with nothing there, "a", then
// "a/b", then "a/b/c". An empty path counts as done.
bool MakeFolders(const TSystemPath& path, int& error) {
    error = 0;
    std::string folder = path.Native();
    // A lone "/" is kept, or the root would become an empty path.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    struct stat st;
    if (folder.empty() || ::stat(folder.c_str(), &st) == 0) {
        if (folder.empty() || S_ISDIR(st.st_mode)) return true;
        error = EEXIST;
        return false;
    }
    const std::size_t up = folder.find_last_of('/');
    if (up != std::string::npos && up > 0 && !MakeFolders(folder.substr(0, up), error))
        return false;
    // Another process may have made the folder since the stat above, so EEXIST is no failure.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        error = errno;
        return false;
    }
    return true;
}

// Means something only right after a call that failed, before another call changes errno.
int LastSystemError() {
    return errno;
}

std::string SysErrorMessage(int code) {
    std::string text = ::strerror(code);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\r' || text.back() == '\n' || text.back() == '.'))
        text.pop_back();
    return text;
}

} // namespace knv

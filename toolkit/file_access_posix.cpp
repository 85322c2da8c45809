// File access on POSIX systems. There are no share modes: every open is shared.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "toolkit/FileAccess.h"

namespace knv {

// A failed close goes unnoticed here, so a caller that must know calls Close first; that leaves
// fd_ at -1 and nothing to do here.
TFileHandle::~TFileHandle() {
    if (fd_ >= 0) ::close(fd_);
}

// Whatever was open is closed first, even if the new open then fails. Without O_CREAT a missing
// file is a failure, with the reason in error_.
bool TFileHandle::OpenExisting(const std::string& path) {
    Close();
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    error_ = fd_ < 0 ? errno : 0;
    return fd_ >= 0;
}

bool TFileHandle::OpenForReading(const std::string& path) {
    Close();
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    error_ = fd_ < 0 ? errno : 0;
    return fd_ >= 0;
}

bool TFileHandle::Create(const std::string& path) {
    Close();
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    error_ = fd_ < 0 ? errno : 0;
    return fd_ >= 0;
}

bool TFileHandle::IsOpen() const {
    return fd_ >= 0;
}

// Loops because one read may deliver less than asked. Reaching the end of the file is success with
// a short count: asking 100 bytes of a 60-byte file gives true and got = 60. After a failure, got
// still counts the bytes already stored.
bool TFileHandle::Read(void* buffer, std::size_t n, std::size_t& got) {
    got = 0;
    char* out = static_cast<char*>(buffer);
    while (got < n) {
        ssize_t r = ::read(fd_, out + got, n - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

// Continues after a partial write until nothing is left. On failure some of the bytes may already
// be in the file.
bool TFileHandle::Write(const void* buffer, std::size_t n) {
    const char* in = static_cast<const char*>(buffer);
    while (n > 0) {
        ssize_t r = ::write(fd_, in, n);
        if (r < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        in += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

bool TFileHandle::Size(std::int64_t& size) {
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
        error_ = errno;
        return false;
    }
    size = st.st_size;
    return true;
}

bool TFileHandle::Position(std::int64_t& pos) {
    off_t r = ::lseek(fd_, 0, SEEK_CUR);
    if (r < 0) {
        error_ = errno;
        return false;
    }
    pos = r;
    return true;
}

bool TFileHandle::Close() {
    if (fd_ < 0) return true;
    int r = ::close(fd_);
    // Forgotten before the result is looked at: after a failed close the number may already belong
    // to another open file, so it must not be closed again.
    fd_ = -1;
    if (r != 0) {
        error_ = errno;
        return false;
    }
    return true;
}

// Follows symbolic links, so a link to nothing counts as absent, as does a path that cannot be
// examined.
bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DeleteFileAt(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

int LastSystemError() {
    // Meaningful only straight after the failed call, before another call changes errno.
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

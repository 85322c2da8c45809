// Plain file access for the record files: open shared for reading and writing, block reads and
// writes, size and position, and the system's error numbers and texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace knv {

class TFileHandle {
  public:
    TFileHandle() = default;
    ~TFileHandle();
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;

    // An existing file, read and write access, others may read and write it too.
    bool OpenExisting(const std::string& path);
    // An existing file, read access only (a file the user may not change can still be read).
    bool OpenForReading(const std::string& path);
    // Creates the file or empties an existing one; same access and sharing.
    bool Create(const std::string& path);
    bool IsOpen() const;

    // Reads up to n bytes; got < n only at the end of the file.
    bool Read(void* buffer, std::size_t n, std::size_t& got);
    bool Write(const void* buffer, std::size_t n);
    bool Size(std::int64_t& size);
    bool Position(std::int64_t& pos);
    bool Close();

    // The system error number of the last call that failed on this handle.
    int LastError() const { return error_; }

  private:
#ifdef _WIN32
    void* handle_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));
#else
    int fd_ = -1;
#endif
    int error_ = 0;
};

// True for an existing file; false for a folder or nothing.
bool FileExists(const std::string& path);
bool DeleteFileAt(const std::string& path);

// The calling thread's last system error number (GetLastError or errno).
int LastSystemError();
// The system's text for an error number, without trailing blanks, line breaks and full stops.
std::string SysErrorMessage(int code);

} // namespace knv

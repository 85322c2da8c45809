// Plain file access for the record files: open shared for reading and writing, block reads and
// writes, size and position, flush and replace, and the system's error numbers and texts. Files
// are named by a TSystemPath, so that a folder the system gives reaches the file calls whole; a
// narrow path is one in the ANSI code page (the data folder's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "system/SystemPath.h"

namespace knv {

// Every call below that reaches the system, so that a test can make any of them fail.
enum class TFileOp {
    OpenExisting,
    Create,
    Read,
    Write,
    Size,
    Position,
    Flush,
    Close,
    Replace,
    Delete,
    Backup, // ReplaceKeepingBackup: asked first (whole step) and once the old file is kept
};

// The test seam of file access: when installed, it is asked before each system call. A non-zero
// answer fails the call with that system error number. For Read and Write it may also lower n,
// the bytes that one system call moves: a read then ends early as at the end of the file, a write
// stores less, and 0 moves nothing, as on a full disk.
class TFileFaults {
  public:
    virtual ~TFileFaults() = default;
    virtual int Before(TFileOp op, const std::string& path, std::size_t& n) = 0;
};

// Installs faults for the whole process (nullptr removes them); returns the previous one.
TFileFaults* SetFileFaults(TFileFaults* faults);
// What the installed faults say about one call (0 and n unchanged when none are installed).
int FileFault(TFileOp op, const std::string& path, std::size_t& n);

class TFileHandle {
  public:
    TFileHandle() = default;
    ~TFileHandle();
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;

    // An existing file, read and write access, others may read and write it too.
    bool OpenExisting(const TSystemPath& path);
    // An existing file, read access only (a file the user may not change can still be read).
    bool OpenForReading(const TSystemPath& path);
    // Creates the file or empties an existing one; same access and sharing.
    bool Create(const TSystemPath& path);
    // Opens the file, creating it if there is none, read and write access, for this handle
    // alone: while it is open no other open of the file succeeds (IsSharingError).
    bool OpenAlone(const TSystemPath& path);
    // Creates the file or empties an existing one, for this handle alone: a file another handle
    // has open is refused (IsSharingError) before a byte of it changes.
    bool CreateAlone(const TSystemPath& path);
    // An existing file, read access, for this handle alone: fails (IsSharingError) while any
    // other handle has it open, however that one shares it.
    bool OpenExistingAlone(const TSystemPath& path);
    bool IsOpen() const;

    // Reads up to n bytes; got < n only at the end of the file.
    bool Read(void* buffer, std::size_t n, std::size_t& got);
    bool Write(const void* buffer, std::size_t n);
    bool Size(std::int64_t& size);
    bool Position(std::int64_t& pos);
    // Moves to byte pos of the file.
    bool SeekTo(std::int64_t pos);
    // Ends the file at the position.
    bool EndHere();
    // Writes what the system still holds for this file to the disk.
    bool Flush();
    bool Close();

    // The system error number of the last call that failed on this handle.
    int LastError() const { return error_; }

  private:
    // The start of every open the test seam is told of: the handle closed, path_ set, and the
    // seam's answer for op taken as the error. False where the seam fails the call.
    bool BeginOpen(const TSystemPath& path, TFileOp op);
#ifdef _WIN32
    // The handle an open gave: kept, with the system's error where the open failed.
    bool Took(void* handle);
    void* handle_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));
#else
    int fd_ = -1;
#endif
    int error_ = 0;
    std::string path_; // as the test seam is told it
};

// True for an existing file; false for a folder or nothing.
bool FileExists(const TSystemPath& path);
bool DeleteFileAt(const TSystemPath& path);
// Renames from to to in one step, replacing an existing file to, and returns only once the
// change is on the disk where the system allows; error is the system error number on failure.
bool ReplaceFileWith(const TSystemPath& from, const TSystemPath& to, int& error);
// Puts replacement in the place of file in one step, keeping the old file, every byte of it,
// under the name backup (which must not exist). A failure at any point leaves file as it was
// (and replacement with it); error is the system error number.
bool ReplaceKeepingBackup(const std::string& replacement, const std::string& file,
                          const std::string& backup, int& error);
// The names of the files in folder whose names begin with prefix and end with suffix.
std::vector<std::string> FilesNamed(const std::string& folder, std::string_view prefix,
                                    std::string_view suffix);
// This process's number, for names of files that are this window's alone.
unsigned long ProcessNumber();
// True for the error number of an open that found no file of that name in an existing folder.
bool IsFileNotFoundError(int code);
// True for the error number of an open refused because another holds the file alone.
bool IsSharingError(int code);
// The size and last-write time of a file (the time in the system's own units, only compared).
bool FileStamp(const std::string& path, std::int64_t& size, std::int64_t& time);
// Creates the folder and every folder above it that is missing; error as ReplaceFileWith's.
bool MakeFolders(const TSystemPath& path, int& error);

// The calling thread's last system error number (GetLastError or errno).
int LastSystemError();
// The system's text for an error number, without trailing blanks, line breaks and full stops.
std::string SysErrorMessage(int code);
// A system error as the file messages give it: the number, ":" and the system's text.
std::string ErrorNumberText(int code);

// The message of a file step that failed: the step, why (an ErrorNumberText), and the file on a
// line of its own ("Cannot read file: 5:Access denied", CR LF, "DEATHS.DTA").
enum class TFileStep { OpenForInput, OpenForOutput, Read, Write };
std::string FileMessage(TFileStep step, std::string_view why, std::string_view file);

} // namespace knv

// File access on Windows: CreateFileW shared for reading and writing, and the system's texts.
// Paths go to the wide calls whole; the data folder's narrow ones become wide as CreateFileA
// would make them.
#include <windows.h>

#include <algorithm>

#include "system/FileAccess.h"

namespace knv {

namespace {
// Opens, reads, writes and closes files through Win32, and finds, swaps and deletes them by name.
// An open that goes through BeginOpen first closes what the handle held, then stores the path and
// asks the test seam; the result of CreateFileW passes to Took, which sets handle_ and error_.
// Reads, writes and position calls work on handle_, so a successful open must come first. When one
// of these fails, error_ holds the seam's code or the system's, and IsFileNotFoundError and
// IsSharingError sort such codes.
HANDLE H(void* h) {
    return static_cast<HANDLE>(h);
}
// Asks the test seam about a call that moves no bytes.
int Fault(TFileOp op, const std::string& path) {
    std::size_t none = 0;
    return FileFault(op, path, none);
}

// An open through the wide call, with the attributes every open here takes.
HANDLE OpenWide(const TSystemPath& path, DWORD access, DWORD share, DWORD disposition) {
    return CreateFileW(path.Native().c_str(), access, share, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}
constexpr DWORD ReadWrite = GENERIC_READ | GENERIC_WRITE;
// FILE_SHARE_DELETE is left out, so others cannot delete or rename the file while such a handle is
// open.
constexpr DWORD Shared = FILE_SHARE_READ | FILE_SHARE_WRITE;
} // namespace

TFileHandle::~TFileHandle() {
    if (IsOpen()) CloseHandle(H(handle_));
}

bool TFileHandle::BeginOpen(const TSystemPath& path, TFileOp op) {
    Close();
    path_ = path.Text();
    return (error_ = Fault(op, path_)) == 0;
}

// The argument is the fresh result of CreateFileW, so no other call may come between it and
// GetLastError here. The code is read only on failure: CREATE_ALWAYS and OPEN_ALWAYS set
// ERROR_ALREADY_EXISTS even when they succeed on a file that was there.
bool TFileHandle::Took(void* handle) {
    handle_ = handle;
    error_ = IsOpen() ? 0 : static_cast<int>(GetLastError());
    return IsOpen();
}

bool TFileHandle::OpenExisting(const TSystemPath& path) {
    return BeginOpen(path, TFileOp::OpenExisting) &&
           Took(OpenWide(path, ReadWrite, Shared, OPEN_EXISTING));
}

bool TFileHandle::OpenForReading(const TSystemPath& path) {
    Close();
    return Took(OpenWide(path, GENERIC_READ, Shared, OPEN_EXISTING));
}

bool TFileHandle::Create(const TSystemPath& path) {
    return BeginOpen(path, TFileOp::Create) &&
           Took(OpenWide(path, ReadWrite, Shared, CREATE_ALWAYS));
}

// A share mode of 0 works both ways: the open fails with ERROR_SHARING_VIOLATION while another
// handle has the file open for reading or writing, and later opens of that kind fail until this
// handle closes. OPEN_ALWAYS keeps the contents.
bool TFileHandle::OpenAlone(const TSystemPath& path) {
    return BeginOpen(path, TFileOp::Create) && Took(OpenWide(path, ReadWrite, 0, OPEN_ALWAYS));
}

bool TFileHandle::CreateAlone(const TSystemPath& path) {
    // The share check comes before the file is emptied.
    return BeginOpen(path, TFileOp::Create) && Took(OpenWide(path, ReadWrite, 0, CREATE_ALWAYS));
}

bool TFileHandle::OpenExistingAlone(const TSystemPath& path) {
    return BeginOpen(path, TFileOp::OpenExisting) &&
           Took(OpenWide(path, GENERIC_READ, 0, OPEN_EXISTING));
}

bool TFileHandle::IsOpen() const {
    return H(handle_) != INVALID_HANDLE_VALUE;
}

bool TFileHandle::Read(void* buffer, std::size_t n, std::size_t& got) {
    got = 0;
    char* out = static_cast<char*>(buffer);
    while (got < n) {
        // ReadFile takes a 32-bit count, so a larger request goes in pieces of at most 1 GiB: 2.5
        // GiB is asked for as 1, 1 and 0.5 when each read comes back full.
        std::size_t ask = std::min<std::size_t>(n - got, 1u << 30);
        if ((error_ = FileFault(TFileOp::Read, path_, ask)) != 0) return false;
        DWORD chunk = static_cast<DWORD>(ask);
        DWORD r = 0;
        if (!ReadFile(H(handle_), out + got, chunk, &r, nullptr)) {
            error_ = static_cast<int>(GetLastError());
            return false;
        }
        // Success with no bytes is the end of the file: the result is true with got below n.
        if (r == 0) break;
        got += r;
    }
    return true;
}

bool TFileHandle::Write(const void* buffer, std::size_t n) {
    const char* in = static_cast<const char*>(buffer);
    while (n > 0) {
        std::size_t ask = std::min<std::size_t>(n, 1u << 30);
        if ((error_ = FileFault(TFileOp::Write, path_, ask)) != 0) return false;
        DWORD chunk = static_cast<DWORD>(ask);
        DWORD w = 0;
        if (!WriteFile(H(handle_), in, chunk, &w, nullptr)) {
            error_ = static_cast<int>(GetLastError());
            return false;
        }
        if (w == 0) {
            // WriteFile reported success, so GetLastError has no code for this case and one is set
            // here.
            error_ = ERROR_WRITE_FAULT;
            return false;
        }
        in += w;
        n -= w;
    }
    return true;
}

bool TFileHandle::Size(std::int64_t& size) {
    if ((error_ = Fault(TFileOp::Size, path_)) != 0) return false;
    LARGE_INTEGER li;
    if (!GetFileSizeEx(H(handle_), &li)) {
        error_ = static_cast<int>(GetLastError());
        return false;
    }
    size = li.QuadPart;
    return true;
}

bool TFileHandle::Position(std::int64_t& pos) {
    if ((error_ = Fault(TFileOp::Position, path_)) != 0) return false;
    LARGE_INTEGER zero{}, li{};
    if (!SetFilePointerEx(H(handle_), zero, &li, FILE_CURRENT)) {
        error_ = static_cast<int>(GetLastError());
        return false;
    }
    pos = li.QuadPart;
    return true;
}

bool TFileHandle::SeekTo(std::int64_t pos) {
    if ((error_ = Fault(TFileOp::Position, path_)) != 0) return false;
    LARGE_INTEGER li{};
    li.QuadPart = pos;
    if (!SetFilePointerEx(H(handle_), li, nullptr, FILE_BEGIN)) {
        error_ = static_cast<int>(GetLastError());
        return false;
    }
    return true;
}

// SetEndOfFile works at the file pointer, so the position decides the new length and must be set
// before: at 40 of 100 bytes, 40 remain.
bool TFileHandle::EndHere() {
    if ((error_ = Fault(TFileOp::Write, path_)) != 0) return false;
    if (!SetEndOfFile(H(handle_))) {
        error_ = static_cast<int>(GetLastError());
        return false;
    }
    return true;
}

bool TFileHandle::Flush() {
    if ((error_ = Fault(TFileOp::Flush, path_)) != 0) return false;
    if (!FlushFileBuffers(H(handle_))) {
        error_ = static_cast<int>(GetLastError());
        return false;
    }
    return true;
}

bool TFileHandle::Close() {
    if (!IsOpen()) return true;
    // The handle is given up even when the seam fails the call, as a failed close does.
    int fault = Fault(TFileOp::Close, path_);
    BOOL ok = CloseHandle(H(handle_));
    // From here IsOpen is false, so neither the destructor nor a second Close touches the closed
    // handle.
    handle_ = INVALID_HANDLE_VALUE;
    if (fault != 0) {
        error_ = fault;
        return false;
    }
    if (!ok) {
        error_ = static_cast<int>(GetLastError());
        return false;
    }
    return true;
}

bool FileExists(const TSystemPath& path) {
    DWORD a = GetFileAttributesW(path.Native().c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DeleteFileAt(const TSystemPath& path) {
    if (Fault(TFileOp::Delete, path.Text()) != 0) return false;
    return DeleteFileW(path.Native().c_str()) != 0;
}

bool ReplaceKeepingBackup(const std::string& replacement, const std::string& file,
                          const std::string& backup, int& error) {
    if ((error = Fault(TFileOp::Backup, file)) != 0) return false;
    // Gives file the backup name and replacement the name of file in one call; file must already
    // exist, and all three must be on one volume.
    if (ReplaceFileA(file.c_str(), replacement.c_str(), backup.c_str(), REPLACEFILE_WRITE_THROUGH,
                     nullptr, nullptr)) {
        error = 0;
        return true;
    }
    // Taken before FileExists and MoveFileExA, which may set a new code. The caller gets this
    // first one, even when the old file has been put back.
    error = static_cast<int>(GetLastError());
    // The old file may already have its backup name while the new one could not take its place:
    // it goes back.
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 && !FileExists(file))
        MoveFileExA(backup.c_str(), file.c_str(), MOVEFILE_WRITE_THROUGH);
    return false;
}

std::vector<std::string> FilesNamed(const std::string& folder, std::string_view prefix,
                                    std::string_view suffix) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    // The folder is put in front as it is, so unless empty it must end in a separator: folder
    // "d/", prefix "a" and suffix ".b" give "d/a*.b".
    const std::string pattern = folder + std::string(prefix) + "*" + std::string(suffix);
    HANDLE h = FindFirstFileA(pattern.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string_view name = found.cFileName;
        // The pattern also meets short 8.3 aliases: the long name is checked again.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            name.size() >= prefix.size() + suffix.size() && name.starts_with(prefix) &&
            name.ends_with(suffix))
            names.emplace_back(name);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return names;
}

unsigned long ProcessNumber() {
    return GetCurrentProcessId();
}

// MOVEFILE_COPY_ALLOWED is not given, so a move to another volume fails instead of becoming a copy
// that could stop halfway.
bool ReplaceFileWith(const TSystemPath& from, const TSystemPath& to, int& error) {
    if ((error = Fault(TFileOp::Replace, to.Text())) != 0) return false;
    if (!MoveFileExW(from.Native().c_str(), to.Native().c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = static_cast<int>(GetLastError());
        return false;
    }
    error = 0;
    return true;
}

// A missing folder in the path gives ERROR_PATH_NOT_FOUND, which does not count here.
bool IsFileNotFoundError(int code) {
    return code == ERROR_FILE_NOT_FOUND;
}

bool IsSharingError(int code) {
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

bool FileStamp(const std::string& path, std::int64_t& size, std::int64_t& time) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. High 1 and low 5
    // give 4294967301.
    size = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                     data.nFileSizeLow);
    // Counts steps of 100 nanoseconds since 1601.
    time = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime);
    return true;
}

// Makes the missing parents first by calling itself. For "C:/a/b" it goes up to "C:/a", goes no
// further because a colon stands before that slash, makes "C:/a" and then "C:/a/b".
bool MakeFolders(const TSystemPath& path, int& error) {
    error = 0;
    std::wstring folder = path.Native();
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.pop_back();
    if (folder.empty()) return true;
    const DWORD a = GetFileAttributesW(folder.c_str());
    if (a != INVALID_FILE_ATTRIBUTES) {
        if (a & FILE_ATTRIBUTE_DIRECTORY) return true;
        error = ERROR_ALREADY_EXISTS;
        return false;
    }
    const std::size_t up = folder.find_last_of(L"\\/");
    // A drive ("C:") or a share's root needs no creating.
    if (up != std::wstring::npos && up > 0 && folder[up - 1] != L':' &&
        !MakeFolders(TSystemPath(folder.substr(0, up)), error))
        return false;
    // Another process may have made the folder since its attributes were asked for, so that is no
    // failure.
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        error = static_cast<int>(GetLastError());
        return false;
    }
    return true;
}

int LastSystemError() {
    return static_cast<int>(GetLastError());
}

std::string SysErrorMessage(int code) {
    char buffer[512];
    // FORMAT_MESSAGE_IGNORE_INSERTS leaves placeholders such as %1 as text, since no arguments are
    // given to fill them. A code without a message gives n = 0 and so an empty text.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             static_cast<DWORD>(code), 0, buffer, sizeof buffer, nullptr);
    std::string text(buffer, n);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\r' || text.back() == '\n' || text.back() == '.'))
        text.pop_back();
    return text;
}

} // namespace knv

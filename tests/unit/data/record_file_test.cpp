// Loading DEATHS.DTA and saving DEATHS.DTA.NEW: contents, edge files and failures, each case in
// a fresh temporary folder.
#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#else
#include <cerrno>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "DeathFileGen.h"
#include "LoadPaths.h"
#include "data/ExactTexts.h"
#include "data/RecordFile.h"
#include "system/FileAccess.h"
#include "system/WholeFile.h"
#include "tests/unit/support/SystemText.h"

namespace knv {
namespace {

namespace fs = std::filesystem;

using test::LoadingList;
using test::SystemText;
using test::TTempFolder;
using test::WriteBytes;

std::string ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// What the record-at-a-time load gives: kinds, numbers and the counted list built text by text.
struct TReference {
    std::vector<char> kinds;
    TStringListEx sources = LoadingList();
};

TReference LoadOneByOne(const std::string& bytes) {
    TReference ref;
    for (std::size_t p = 0; p + 70 <= bytes.size(); p += 70) {
        TDeathRecord r;
        std::memcpy(&r, bytes.data() + p, 70);
        ref.kinds.push_back(Classify(r));
        if (ref.kinds.back() == KindSource)
            ref.sources.AddCounted(std::string(SourceText(r)) + ValueSeparator);
    }
    return ref;
}

TEST(RecordFile, LoadAndSaveGeneratedFiles) {
    struct {
        const char* what;
        gen::TGenOptions options;
    } cases[] = {
        {"empty", {0, 1, 1, 0}},
        {"one record", {1, 1, 2, 0}},
        {"145 bytes", {2, 2, 3, 5}},
        {"many records with a partial tail", {40000, 3000, 4, 33}},
        {"all texts distinct", {3000, 100000, 5, 0}},
        // Over 8 MB of records: their pages are brought in on another thread while they are read.
        {"pages touched ahead", {120000, 20000, 6, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTempFolder dir;
        const std::string bytes = gen::GenerateDeathFile(c.options);
        WriteBytes(dir / "DEATHS.DTA", bytes);
        TDeathList deaths;
        TStringListEx sources = LoadingList();
        TFileResult r = ReadDeathFile(dir.Folder(), deaths, sources);
        ASSERT_EQ(r.status, TFileResult::Ok) << r.Message;
        EXPECT_FALSE(r.Aborted());
        EXPECT_EQ(r.Message, "");

        TReference ref = LoadOneByOne(bytes);
        ASSERT_EQ(deaths.Count(), static_cast<int>(c.options.records));
        for (int i = 0; i < deaths.Count(); ++i) {
            ASSERT_EQ(deaths.Item(i).RecNo, i);
            ASSERT_EQ(deaths.Item(i).Kind, ref.kinds[static_cast<std::size_t>(i)]);
            ASSERT_EQ(std::memcmp(&deaths.Item(i).Rec, bytes.data() + 70 * i, 70), 0) << i;
        }
        ASSERT_EQ(sources.Count(), ref.sources.Count());
        for (int i = 0; i < sources.Count(); ++i) {
            ASSERT_EQ(sources.Strings(i), ref.sources.Strings(i)) << i;
            ASSERT_EQ(sources.CountOf(i), ref.sources.CountOf(i)) << i;
        }

        // A stale, longer DEATHS.DTA.NEW is replaced, not appended to.
        WriteBytes(dir / "DEATHS.DTA.NEW", std::string(bytes.size() + 500, 'o'));
        TFileResult w = WriteDeathFile(dir.Folder(), deaths);
        ASSERT_EQ(w.status, TFileResult::Ok) << w.Message;
        EXPECT_EQ(ReadBytes(dir / "DEATHS.DTA.NEW"), bytes.substr(0, 70 * deaths.Count()));
        EXPECT_EQ(ReadBytes(dir / "DEATHS.DTA"), bytes); // the file read is never written
    }
}

TEST(RecordFile, SavedFileCarriesReplacedTextsOnly) {
    TTempFolder dir;
    const std::string bytes = gen::GenerateDeathFile({50, 10, 9, 0});
    WriteBytes(dir / "DEATHS.DTA", bytes);
    TDeathList deaths;
    TStringListEx sources = LoadingList();
    ASSERT_FALSE(ReadDeathFile(dir.Folder(), deaths, sources).Aborted());
    std::string expected = bytes;
    for (int i = 0; i < deaths.Count(); i += 3) {
        if (deaths.Item(i).Kind != KindSource) continue;
        StoreSource(deaths.Item(i).Rec, "New");
        expected[70 * i + 8] = 3;
        expected.replace(70 * i + 9, 3, "New");
    }
    ASSERT_FALSE(WriteDeathFile(dir.Folder(), deaths).Aborted());
    EXPECT_EQ(ReadBytes(dir / "DEATHS.DTA.NEW"), expected);
}

TEST(RecordFile, KindsRecordNumbersAndAFileWithoutSources) {
    auto record = [](unsigned char b0, unsigned char b1, unsigned char b4, unsigned char b5,
                     const char* text) {
        std::string r(70, '\x11');
        r[0] = static_cast<char>(b0), r[1] = static_cast<char>(b1);
        r[4] = static_cast<char>(b4), r[5] = static_cast<char>(b5);
        r[8] = static_cast<char>(std::strlen(text));
        r.replace(9, std::strlen(text), text);
        return r;
    };
    TTempFolder dir;
    const std::string bytes = record(0xFF, 0xFF, 0xFE, 0xFF, "Smith") +
                              record(0, 0, 0xFF, 0xFF, "Smith") + record(0, 0, 0, 0, "") +
                              record(0xFE, 0xFF, 0xFD, 0xFF, "");
    WriteBytes(dir / "DEATHS.DTA", bytes);
    TDeathList deaths;
    TStringListEx sources = LoadingList();
    ASSERT_FALSE(ReadDeathFile(dir.Folder(), deaths, sources).Aborted());
    ASSERT_EQ(deaths.Count(), 4);
    const char kinds[] = {'X', 'C', 'Z', 'Z'};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(deaths.Item(i).Kind, kinds[i]);
        EXPECT_EQ(deaths.Item(i).RecNo, i);
    }
    EXPECT_EQ(sources.Count(), 0);
}

// Texts are told apart by their stored characters only: not by the bytes after them, and a length
// byte above 60 reads the 60 character bytes.
TEST(RecordFile, SourceTextsAreCountedByTheirStoredCharacters) {
    auto record = [](unsigned char length, const std::string& chars, char filler) {
        std::string r(70, filler);
        r[8] = static_cast<char>(length);
        r.replace(9, chars.size(), chars);
        return r;
    };
    const std::string sixty = std::string(59, 'k') + "z";
    TTempFolder dir;
    const std::string bytes = record(5, "Smith", 'a') + record(5, "Smith", 'b') +
                              record(4, "Smith", 'a') + record(5, "SMITH", 'c') +
                              record(60, sixty, 'd') + record(61, sixty, 'e') +
                              record(255, sixty, 'f') + record(59, sixty, 'g') +
                              record(60, sixty.substr(0, 59) + "Z", 'h');
    WriteBytes(dir / "DEATHS.DTA", bytes);
    TDeathList deaths;
    TStringListEx sources = LoadingList();
    ASSERT_FALSE(ReadDeathFile(dir.Folder(), deaths, sources).Aborted());
    TReference ref = LoadOneByOne(bytes);
    ASSERT_EQ(sources.Count(), ref.sources.Count());
    for (int i = 0; i < sources.Count(); ++i) {
        EXPECT_EQ(sources.Strings(i), ref.sources.Strings(i)) << i;
        EXPECT_EQ(sources.CountOf(i), ref.sources.CountOf(i)) << i;
    }
    // Smith x3, Smit, sixty x4 (one of them with a capital Z), the first 59 of sixty.
    EXPECT_EQ(sources.Count(), 4);
}

// The loader empties the lists it is given and hands back the counted list unsorted, whatever
// they held and however they were set.
TEST(RecordFile, TheLoadEmptiesTheListsAndHandsBackTheCountedList) {
    TTempFolder dir;
    WriteBytes(dir / "DEATHS.DTA", test::RecordsOf({"Smith", "SMITH", "Jones"}, {2, 1, 1}));
    TDeathList deaths;
    deaths.Add(TKNVDeath{});
    TStringListEx sources;
    sources.AddCountedName("Left over");
    sources.SetDuplicates(TDuplicates::dupAccept);
    ASSERT_FALSE(ReadDeathFile(dir.Folder(), deaths, sources).Aborted());
    EXPECT_EQ(deaths.Count(), 4);
    EXPECT_FALSE(sources.Sorted());
    ASSERT_EQ(sources.Count(), 2);
    EXPECT_EQ(sources.EntryName(0), "Jones");
    EXPECT_EQ(sources.EntryName(1), "Smith");
    EXPECT_EQ(sources.CountOf(1), 3);
    EXPECT_TRUE(deaths.Grouped());
    EXPECT_EQ(deaths.GroupMark(), sources.GroupMark());
    // A folder without the file leaves both empty.
    TTempFolder empty;
    EXPECT_TRUE(ReadDeathFile(empty.Folder(), deaths, sources).Aborted());
    EXPECT_EQ(deaths.Count(), 0);
    EXPECT_EQ(sources.Count(), 0);
}

TEST(RecordFile, MissingFileOrAFolderOfThatNameAbortsSilently) {
    for (bool folder : {false, true}) {
        TTempFolder dir;
        if (folder) fs::create_directory(dir / "DEATHS.DTA");
        TDeathList deaths;
        TStringListEx sources = LoadingList();
        TFileResult r = ReadDeathFile(dir.Folder(), deaths, sources);
        EXPECT_EQ(r.status, TFileResult::Missing) << folder;
        EXPECT_TRUE(r.Aborted());
        EXPECT_EQ(r.Message, "");
        EXPECT_EQ(deaths.Count(), 0);
        EXPECT_EQ(sources.Count(), 0);
    }
}

// Keeps a file from being opened by the record file code: on Windows another handle holds it
// without sharing; on POSIX, where opens are never refused for sharing, a socket takes the name.
class TBlocker {
  public:
    explicit TBlocker(const fs::path& p) {
#ifdef _WIN32
        if (!fs::exists(p)) WriteBytes(p, std::string(140, 'x'));
        h_ = CreateFileA(p.string().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
        ok_ = h_ != INVALID_HANDLE_VALUE;
        expected_ = ERROR_SHARING_VIOLATION;
#else
        fs::remove(p);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, p.string().c_str(), sizeof a.sun_path - 1);
        ok_ = fd_ >= 0 && p.string().size() < sizeof a.sun_path &&
              ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        expected_ = ENXIO;
#endif
    }
    ~TBlocker() {
#ifdef _WIN32
        if (ok_) CloseHandle(h_);
#else
        if (fd_ >= 0) ::close(fd_);
#endif
    }
    bool ok_ = false;
    int expected_ = 0;

  private:
#ifdef _WIN32
    HANDLE h_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
};

TEST(RecordFile, LoadOfAFileThatCannotBeOpenedShowsTheSystemError) {
    TTempFolder dir;
    TBlocker blocker(dir / "DEATHS.DTA");
    ASSERT_TRUE(blocker.ok_);
    TDeathList deaths;
    TStringListEx sources = LoadingList();
    TFileResult r = ReadDeathFile(dir.Folder(), deaths, sources);
    EXPECT_EQ(r.status, TFileResult::OpenFailed);
    EXPECT_EQ(r.ErrorCode, blocker.expected_);
    EXPECT_EQ(r.Message,
              "Cannot open file for Input: " + SystemText(blocker.expected_) + "\r\nDEATHS.DTA");
    EXPECT_EQ(deaths.Count(), 0);
    EXPECT_EQ(sources.Count(), 0);
}

TEST(RecordFile, SaveThatCannotCreateTheFileShowsTheSystemError) {
    TDeathList deaths;
    TKNVDeath d;
    d.Kind = 'Z';
    deaths.Add(d);
    struct {
        const char* what;
        bool folder;
    } cases[] = {{"a folder named DEATHS.DTA.NEW", true}, {"a held file", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTempFolder dir;
        int expected = 0;
        std::unique_ptr<TBlocker> blocker;
        if (c.folder) {
            fs::create_directory(dir / "DEATHS.DTA.NEW");
#ifdef _WIN32
            expected = ERROR_ACCESS_DENIED;
#else
            expected = EISDIR;
#endif
        } else {
            blocker = std::make_unique<TBlocker>(dir / "DEATHS.DTA.NEW");
            ASSERT_TRUE(blocker->ok_);
            expected = blocker->expected_;
        }
        TFileResult r = WriteDeathFile(dir.Folder(), deaths);
        EXPECT_EQ(r.status, TFileResult::OpenFailed);
        EXPECT_EQ(r.Message,
                  "Cannot open file for Output: " + SystemText(expected) + "\r\nDEATHS.DTA.NEW");
    }
}

TEST(RecordFile, SaveWritesATemporaryFileAndRenamesIt) {
    TDeathList deaths;
    for (int i = 0; i < 3; ++i)
        deaths.Add(TKNVDeath{});
    const std::string expected(3 * 70, '\0');
    struct {
        const char* what;
        const char* leftover; // a temporary file left by an earlier save that crashed
        const char* previous; // an earlier DEATHS.DTA.NEW
    } cases[] = {
        {"first save", nullptr, nullptr},
        {"over an earlier DEATHS.DTA.NEW", nullptr, "earlier"},
        {"after a crash left a longer temporary file", "x", "earlier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTempFolder dir;
        if (c.leftover)
            WriteBytes(dir / NewDeathTempName().c_str(), std::string(1000, *c.leftover));
        if (c.previous) WriteBytes(dir / "DEATHS.DTA.NEW", c.previous);
        ASSERT_EQ(WriteDeathFile(dir.Folder(), deaths).status, TFileResult::Ok);
        EXPECT_EQ(ReadBytes(dir / "DEATHS.DTA.NEW"), expected);
        EXPECT_FALSE(fs::exists(dir / NewDeathTempName().c_str()));
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir / "."))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"DEATHS.DTA.NEW"});
    }
}

// Temporary files that crashed saves left go with the next save; one that a running save holds
// stays, and a second save into the same temporary file is refused rather than mixed into it.
TEST(RecordFile, SaveTemporaryFilesAreEachSavesAlone) {
    TDeathList deaths;
    deaths.Add(TKNVDeath{});
    TTempFolder dir;
    const std::string folder = dir.Folder();
    WriteBytes(dir / "DEATHS.DTA.NEW.tmp", "left by an older version");
    WriteBytes(dir / "DEATHS.DTA.NEW.4242.tmp", "left by a crash");
    WriteBytes(dir / "DEATHS.DTA.NEW.4343.tmp", "a save going on");
    WriteBytes(dir / "DEATHS.DTA.tmp", "not a save's");
    {
        TFileHandle running;
        ASSERT_TRUE(running.OpenAlone(folder + "DEATHS.DTA.NEW.4343.tmp"));
        ASSERT_EQ(WriteDeathFile(folder, deaths).status, TFileResult::Ok);
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "."))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DEATHS.DTA.NEW", "DEATHS.DTA.NEW.4343.tmp",
                                               "DEATHS.DTA.tmp"}));

    const std::string temp = folder + NewDeathTempName();
    TWholeFileWriter first(folder + "DEATHS.DTA.NEW", temp);
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(first.Write("first", 5));
    TWholeFileWriter second(folder + "DEATHS.DTA.NEW", temp);
    EXPECT_FALSE(second.Create());
    EXPECT_TRUE(IsSharingError(second.LastError())) << second.LastError();
    ASSERT_TRUE(first.Commit());
    EXPECT_EQ(ReadBytes(dir / "DEATHS.DTA.NEW"), "first");
}

// Fails the nth read of DEATHS.DTA with an error, or (code 0) lets it move half of what it asks
// and every later read nothing, as at the end of the file.
struct TReadFault : TFileFaults {
    int nth, code, seen = 0;
    TReadFault(int n, int c) : nth(n), code(c) {}
    int Before(TFileOp op, const std::string& path, std::size_t& n) override {
        if (op != TFileOp::Read || path.find(DeathFileName) == std::string::npos) return 0;
        if (++seen < nth) return 0;
        if (code != 0) return seen == nth ? code : 0;
        n = seen == nth ? n / 2 : 0;
        return 0;
    }
};

// A file over the size from which the records' pages are touched on another thread, and the
// texts keyed on another: a read that fails part way ends the load with the message, both lists
// empty and both threads stopped; the same folder then loads in full.
TEST(RecordFile, AReadThatFailsWhileThePagesAreTouchedAheadEndsTheLoad) {
#ifdef _WIN32
    constexpr int kReadFault = ERROR_READ_FAULT;
#else
    constexpr int kReadFault = EIO;
#endif
    const std::string read = "Cannot read file: ";
    const std::string errorText = SystemText(kReadFault);
    struct {
        const char* what;
        int nth, code;
        std::string message;
    } cases[] = {
        {"first block", 1, kReadFault, read + errorText},
        {"second block", 2, kReadFault, read + errorText},
        {"last block", 8, kReadFault, read + errorText},
        {"short read", 3, 0, read + "the file became shorter while it was read"},
    };
    TTempFolder dir;
    // 120,000 records: 9 MB of records in memory, 8 blocks read.
    const std::string bytes = gen::GenerateDeathFile({120000, 20000, 6, 0});
    WriteBytes(dir / "DEATHS.DTA", bytes);
    TDeathList deaths;
    TStringListEx sources = LoadingList();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TReadFault fault(c.nth, c.code);
        TFileFaults* const previous = SetFileFaults(&fault);
        const TFileResult r = ReadDeathFile(dir.Folder(), deaths, sources);
        SetFileFaults(previous);
        EXPECT_GE(fault.seen, c.nth);
        EXPECT_EQ(r.status, TFileResult::IoError);
        EXPECT_EQ(r.Message, c.message + "\r\nDEATHS.DTA");
        EXPECT_EQ(deaths.Count(), 0);
        EXPECT_EQ(sources.Count(), 0);
    }
    ASSERT_EQ(ReadDeathFile(dir.Folder(), deaths, sources).status, TFileResult::Ok);
    EXPECT_EQ(deaths.Count(), 120000);
    for (int i = 0; i < deaths.Count(); ++i)
        ASSERT_EQ(std::memcmp(&deaths.Item(i).Rec, bytes.data() + 70 * i, 70), 0) << i;
}

#ifndef _WIN32
TEST(RecordFile, FailedWriteRemovesThePartialFileAndKeepsThePreviousOne) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TTempFolder dir;
    WriteBytes(dir / "DEATHS.DTA.NEW", "previous");
    // Every write to the temporary file fails as on a full disk.
    fs::create_symlink("/dev/full", dir / NewDeathTempName().c_str());
    TDeathList deaths;
    for (int i = 0; i < 20000; ++i)
        deaths.Add(TKNVDeath{});
    TFileResult r = WriteDeathFile(dir.Folder(), deaths);
    EXPECT_EQ(r.status, TFileResult::IoError);
    EXPECT_EQ(r.Message, "Cannot write file: " + SystemText(ENOSPC) + "\r\nDEATHS.DTA.NEW");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / NewDeathTempName().c_str())));
    EXPECT_EQ(ReadBytes(dir / "DEATHS.DTA.NEW"), "previous");
}
#endif

} // namespace
} // namespace knv

namespace knv {
namespace {

constexpr int kNoMemory = test::kOutOfMemory;

// Gives the process only `room` to hold a load in, and counts the reads of the record file.
struct TSmallRoom : TMemoryFaults, TFileFaults {
    TMemoryRoom room;
    int reads = 0;
    explicit TSmallRoom(TMemoryRoom r) : room(r) {
        SetMemoryFaults(this);
        SetFileFaults(this);
    }
    ~TSmallRoom() override {
        SetMemoryFaults(nullptr);
        SetFileFaults(nullptr);
    }
    bool Fails(TGrowth) override { return false; }
    void Room(TMemoryRoom& r) override { r = room; }
    int Before(TFileOp op, const std::string&, std::size_t&) override {
        if (op == TFileOp::Read) ++reads;
        return 0;
    }
};

} // namespace

TEST(RecordFile, SizeCheckMeasuresTheRecordsWholeAgainstTheRoom) {
    constexpr std::uint64_t GB = std::uint64_t{1} << 30;
    // 64-bit Windows gives a large-address-aware 32-bit process 4 GB, of which about 3.5 GB is
    // free at the start, in pieces; without the flag it has 2 GB.
    const TMemoryRoom laa{3 * GB, 3 * GB + GB / 2};
    const TMemoryRoom plain{GB, GB + GB / 2};
    const TMemoryRoom wide{64 * GB, 64 * GB};
    struct Case {
        const char* what;
        std::int64_t size;
        TMemoryRoom room;
        bool fits;
    };
    const Case cases[] = {
        {"an empty file", 0, plain, true},
        {"less than a record", 69, plain, true},
        {"1,000 records and 69 bytes", 70 * 1000 + 69, plain, true},
        {"15,000,000 records in the 32-bit release", 1'050'000'000, laa, true},
        {"the same without the whole address space", 1'050'000'000, plain, false},
        {"4,200,000,000 bytes in the 32-bit release", 4'200'000'000, laa, false},
        {"the same in a process with room", 4'200'000'000, wide, true},
        // Measured in 32 bits, 4 GB + 70 bytes would be one record.
        {"70 bytes past 4 GB", (std::int64_t{1} << 32) + 70, laa, false},
        {"a file of 60 GB, not a multiple of 70", 60 * std::int64_t{GB} + 13, wide, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadFits(c.size, c.room), c.fits);
        // The records alone, one block of them, as counted without rounding.
        const TLoadNeeds needs = LoadNeeds(c.size);
        const std::uint64_t records = static_cast<std::uint64_t>(c.size) / 70;
        EXPECT_EQ(needs.block, records * sizeof(TKNVDeath));
        EXPECT_GT(needs.total, needs.block);
        // Right at the needs the load fits; a byte less of either and it does not.
        EXPECT_TRUE(LoadFits(c.size, TMemoryRoom{needs.block, needs.total}));
        if (records > 0) {
            EXPECT_FALSE(LoadFits(c.size, TMemoryRoom{needs.block - 1, needs.total}));
        }
        EXPECT_FALSE(LoadFits(c.size, TMemoryRoom{needs.block, needs.total - 1}));
    }
}

TEST(RecordFile, AFileTooBigForTheRoomFailsBeforeAnyRead) {
    TTempFolder dir;
    const std::string noMemory = "Cannot read file: " + SystemText(kNoMemory) + "\r\nDEATHS.DTA";
    struct Case {
        const char* what;
        std::uint64_t size;
        TMemoryRoom room;
    };
    const Case cases[] = {
        // Sparse: no disk is used. Measured in 32 bits it would be one record.
        {"4 GB and 70 bytes in 64 MB", (std::uint64_t{1} << 32) + 70, {64 << 20, 64 << 20}},
        {"1,000 records where one block holds 999", 70 * 1000, {999 * sizeof(TKNVDeath), 1 << 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        { std::ofstream f(dir / "DEATHS.DTA", std::ios::binary | std::ios::trunc); }
        fs::resize_file(dir / "DEATHS.DTA", c.size);
        TDeathList deaths;
        TStringListEx sources = LoadingList();
        TSmallRoom small(c.room);
        const TFileResult r = ReadDeathFile(dir.Folder(), deaths, sources);
        EXPECT_EQ(r.status, TFileResult::IoError);
        EXPECT_EQ(r.ErrorCode, kNoMemory);
        EXPECT_EQ(r.Message, noMemory);
        EXPECT_EQ(small.reads, 0);
        EXPECT_EQ(deaths.Count(), 0);
        EXPECT_EQ(sources.Count(), 0);
    }
    // With the room it needs, the same 1,000 records load.
    TDeathList deaths;
    TStringListEx sources = LoadingList();
    EXPECT_FALSE(ReadDeathFile(dir.Folder(), deaths, sources).Aborted());
    EXPECT_EQ(deaths.Count(), 1000);
}

// Makes the file `size` bytes long, sparse: no disk is used. Under Windows through the system
// itself, whose files may be longer than the runtime's resize takes.
void ResizeSparse(const fs::path& p, std::uint64_t size) {
#ifdef _WIN32
    HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD got = 0;
    DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &got, nullptr);
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    EXPECT_TRUE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h));
    CloseHandle(h);
#else
    fs::resize_file(p, size);
#endif
}

// Lets the size check pass whatever the size, fails every allocation of a load and notes which
// were asked for: a load that gets past its checks asks for one before the first read.
struct TAnyRoomNoGrowth : TMemoryFaults {
    std::vector<TGrowth> asked;
    TAnyRoomNoGrowth() { SetMemoryFaults(this); }
    ~TAnyRoomNoGrowth() override { SetMemoryFaults(nullptr); }
    bool Fails(TGrowth step) override {
        asked.push_back(step);
        return true;
    }
    void Room(TMemoryRoom& r) override { r = {~std::uint64_t{0}, ~std::uint64_t{0}}; }
};

// The file's own records are counted: a list that held some is emptied first.
TEST(RecordFile, RecordsPastTheLargestIntAreRefused) {
    TTempFolder dir;
    constexpr std::int64_t kMaxRecords = 0x7FFFFFFF;
    const std::string noMemory = "Cannot read file: " + SystemText(kNoMemory) + "\r\nDEATHS.DTA";
    const std::string tooMany = "Cannot read file: the file holds too many records\r\nDEATHS.DTA";
    struct Case {
        const char* what;
        int held;             // records already in the list
        std::int64_t records; // records of the file (sparse: no disk is used)
        const char* message;  // nullptr: the not-enough-memory of the failed allocation
    };
    const Case cases[] = {
        {"a count that 3 held records would have taken past the largest", 3, kMaxRecords - 2,
         nullptr},
        {"one record past it with none held", 0, kMaxRecords + 1, tooMany.c_str()},
        {"the largest count with none held", 0, kMaxRecords, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDeathList deaths;
        TStringListEx sources = LoadingList();
        if (c.held > 0) {
            WriteBytes(dir / DeathFileName, test::RecordsOf({"Census 1900"}, {c.held}));
            ASSERT_FALSE(ReadDeathFile(dir.Folder(), deaths, sources).Aborted());
            ASSERT_EQ(deaths.Count(), c.held);
        }
        { std::ofstream f(dir / DeathFileName, std::ios::binary | std::ios::trunc); }
        ResizeSparse(dir / DeathFileName, static_cast<std::uint64_t>(c.records) * 70);
        TAnyRoomNoGrowth faults;
        const TFileResult r = ReadDeathFile(dir.Folder(), deaths, sources);
        EXPECT_EQ(r.status, TFileResult::IoError);
        EXPECT_EQ(r.Message, c.message ? std::string(c.message) : noMemory);
        // Refused by the count before anything of the load was allocated; within the count the
        // load went on to its first allocation.
        EXPECT_EQ(faults.asked.empty(), c.message != nullptr);
        EXPECT_EQ(deaths.Count(), 0);
        EXPECT_EQ(sources.Count(), 0);
    }
}

// The grouping's thread reads the lines' blocks while the load adds more: their pointers are
// fixed when the table is made, for as many lines as its records can have, and never move.
TEST(RecordFile, TheTextTableHoldsTheBlocksOfItsRecordsAndNoMore) {
    constexpr std::size_t kBlockLines = 16384; // the lines of one block
    std::vector<std::string> names;
    for (std::size_t i = 0; i <= kBlockLines; ++i)
        names.push_back("Text " + std::to_string(i));
    const std::string images = test::RecordsOf(names, std::vector<std::int32_t>(names.size(), 1));
    TDeathList deaths;
    const TKNVDeath* const records = deaths.AddImages(images.data(), names.size(), 0);
    struct Case {
        const char* what;
        std::size_t made;  // the records the table was made for
        std::size_t added; // distinct texts added
        bool refused;
    };
    const Case cases[] = {
        {"the lines of one block in a table for as many", kBlockLines, kBlockLines, false},
        {"the first line of a second block in a table for as many", kBlockLines + 1,
         kBlockLines + 1, false},
        {"one line more than a table for one block holds", kBlockLines - 1, kBlockLines + 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TStringListEx sources;
        TExactTexts texts(c.made, sources, false, 0);
        if (c.refused)
            EXPECT_THROW(texts.AddRecords(records, c.added), std::logic_error);
        else
            EXPECT_NO_THROW(texts.AddRecords(records, c.added));
    }
}

} // namespace knv

// The recovery journal: what a file holds after each kind of step, that a journal cut at any byte
// or damaged anywhere gives back a prefix of its steps, each whole, and the file's life: held by
// one process alone, set aside when unreadable, rewritten compactly when it grows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <thread>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <string>
#include <vector>

#include "JournalWriter.h"
#include "LoadPaths.h"
#include "data/RecoveryJournal.h"
#include "tests/unit/support/Allocations.h"

using namespace knv;
using knv::test::TTempFolder;
using knv::test::WriteBytes;

namespace {

using TValues = std::map<std::string, std::string>;

// What a reading holds, as a plain map of the texts that have a value.
TValues Held(const TJournalValues& values) {
    TValues held;
    for (const auto& [name, value] : values.Pairs())
        if (!value.empty()) held[std::string(name)] = std::string(value);
    return held;
}

struct TStep {
    std::vector<std::pair<std::string, std::string>> values;
};

// Three steps: typed values, a second value over the first, and one taken back (an undo).
const std::vector<TStep> Steps = {
    {{{"Census 1900", "Census 1900, Kreis Bonn"}, {"Bible", "Family Bible"}}},
    {{{"Census 1900", "Census of 1900" + std::string(46, ' ')}, {"Kirchenbuch \xDC", "KB \xFC"}}},
    {{{"Bible", ""}}},
};

const TJournalOrigin Origin{"C:\\Data\\KNV\\", 7000, 133000000000000000};

// The journal's bytes, and the offsets at which each step ends.
std::string Journal(std::vector<std::size_t>& ends) {
    std::string bytes = JournalHeader(Origin);
    ends = {bytes.size()};
    std::int64_t time = 1000;
    for (const TStep& s : Steps) {
        std::vector<TJournalPair> pairs;
        for (const auto& [n, v] : s.values)
            pairs.emplace_back(n, v);
        AppendJournalStep(bytes, time++, pairs);
        ends.push_back(bytes.size());
    }
    return bytes;
}

// The values after the first n steps, kept by the test's own rule: the last value given to a
// text, without its trailing blanks; an empty one is none.
TValues After(std::size_t n) {
    TValues v;
    for (std::size_t k = 0; k < n; ++k)
        for (const auto& [name, value] : Steps[k].values) {
            std::string t = value;
            while (!t.empty() && t.back() == ' ')
                t.pop_back();
            if (t.empty())
                v.erase(name);
            else
                v[name] = t;
        }
    return v;
}

TEST(RecoveryJournal, ReadsBackEveryStepAndTheOrigin) {
    std::vector<std::size_t> ends;
    const TJournalRead r = ReadJournal(Journal(ends));
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Origin.Folder, Origin.Folder);
    EXPECT_EQ(r.Origin.FileSize, Origin.FileSize);
    EXPECT_EQ(r.Origin.FileTime, Origin.FileTime);
    EXPECT_EQ(r.Steps, 3);
    EXPECT_EQ(r.LastTime, 1002);
    EXPECT_EQ(Held(r.Values), After(3));
    EXPECT_EQ(r.Values.Count(), 2u);
}

// Cut at every byte: the whole steps before the cut, nothing of the step it falls in.
TEST(RecoveryJournal, ACutAtAnyByteKeepsTheWholeStepsBeforeIt) {
    std::vector<std::size_t> ends;
    const std::string bytes = Journal(ends);
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        const TJournalRead r = ReadJournal(std::string_view(bytes).substr(0, cut));
        std::size_t whole = 0;
        while (whole + 1 < ends.size() && ends[whole + 1] <= cut)
            ++whole;
        ASSERT_EQ(r.Ok, cut >= ends[0]) << "cut at " << cut;
        EXPECT_EQ(r.Steps, static_cast<int>(whole)) << "cut at " << cut;
        EXPECT_EQ(Held(r.Values), After(whole)) << "cut at " << cut;
        if (r.Ok) {
            EXPECT_EQ(r.WholeBytes, ends[whole]) << "cut at " << cut;
        }
    }
}

// A flipped bit anywhere: the steps before the damaged one, whole, and none after it; damage in
// the header makes the file no journal.
TEST(RecoveryJournal, ADamagedByteEndsTheReadingAtItsStep) {
    std::vector<std::size_t> ends;
    const std::string bytes = Journal(ends);
    for (std::size_t at = 0; at < bytes.size(); ++at)
        for (const unsigned char bit : {0x01, 0x80}) {
            std::string damaged = bytes;
            damaged[at] = static_cast<char>(damaged[at] ^ bit);
            const TJournalRead r = ReadJournal(damaged);
            std::size_t step = 0;
            while (step + 1 < ends.size() && ends[step] <= at)
                ++step;
            if (at < ends[0]) {
                EXPECT_FALSE(r.Ok) << "byte " << at;
                continue;
            }
            EXPECT_EQ(r.Steps, static_cast<int>(step - 1)) << "byte " << at;
            EXPECT_EQ(Held(r.Values), After(step - 1)) << "byte " << at;
        }
}

TEST(RecoveryJournal, OtherFilesAreNoJournal) {
    for (const std::string& bytes : {std::string(), std::string("Source Text,New Value\r\n"),
                                     std::string("KNVJRNL1"), std::string(200, '\0')})
        EXPECT_FALSE(ReadJournal(bytes).Ok) << bytes;
}

TEST(RecoveryJournal, TheNameIsTheSameInAnyLetterCaseAndSlash) {
    EXPECT_EQ(JournalFileName("C:\\Data\\KNV\\"), JournalFileName("c:/data/knv/"));
    EXPECT_NE(JournalFileName("C:\\Data\\KNV\\"), JournalFileName("C:\\Data\\KNV2\\"));
}

// A journal left behind is found again by its name, also by a later version of the program: the
// name of a folder is fixed (FNV-1a over "C:\DATA\KNV\").
TEST(RecoveryJournal, TheNameOfAFolderNeverChanges) {
    EXPECT_EQ(JournalFileName("C:\\Data\\KNV\\"), "journal-dfd3c98f7883ceef.knvj");
}

// Memory that runs out at any allocation of a Put leaves the values as they were before it: no
// entry without its name, no look-up slot without its entry. The same Puts made afterwards give
// every text once, in order.
TEST(RecoveryJournal, APutThatRunsOutOfMemoryLeavesTheValuesAsTheyWere) {
    std::vector<std::string> names;
    for (int k = 0; k < 300; ++k)
        names.push_back("Source text number " + std::to_string(k));
    bool failed = true;
    for (long failAt = 1; failed; ++failAt) {
        SCOPED_TRACE("allocation " + std::to_string(failAt));
        TJournalValues values;
        std::size_t done = 0;
        {
            knv::test::TAllocationWatch watch(failAt);
            try {
                for (; done < names.size(); ++done)
                    values.Put(names[done], "Value " + std::to_string(done));
            } catch (const std::bad_alloc&) {
            }
            failed = watch.Failed();
        }
        std::vector<TJournalPair> pairs = values.Pairs();
        ASSERT_EQ(pairs.size(), done);
        EXPECT_EQ(values.Count(), done);
        for (std::size_t k = 0; k < done; ++k)
            ASSERT_EQ(pairs[k].first, names[k]);
        for (std::size_t k = done; k < names.size(); ++k)
            values.Put(names[k], "Value " + std::to_string(k));
        values.Put(names[done < names.size() ? done : 0], "Again");
        pairs = values.Pairs();
        ASSERT_EQ(pairs.size(), names.size());
        for (std::size_t k = 0; k < names.size(); ++k)
            ASSERT_EQ(pairs[k].first, names[k]);
        EXPECT_EQ(pairs[done < names.size() ? done : 0].second, "Again");
    }
}

// The file's life, with a real file in a folder of the test's own.
class JournalFile : public ::testing::Test {
  protected:
    TTempFolder dir;
    std::string path = (dir / "Recovery" / "journal.knvj").string();

    std::string Bytes() const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool Write(TRecoveryJournal& j, std::int64_t time,
                      std::vector<std::pair<std::string, std::string>> values) {
        std::vector<TJournalPair> pairs;
        for (const auto& [n, v] : values)
            pairs.emplace_back(n, v);
        int error = 0;
        return j.Write(time, pairs, error);
    }
};

TEST_F(JournalFile, StepsReachTheFileAsTheyAreWritten) {
    TRecoveryJournal j;
    TJournalRead found;
    int error = 0;
    ASSERT_EQ(j.Start(path, Origin, found, error), TRecoveryJournal::TStart::Empty) << error;
    ASSERT_TRUE(Write(j, 5, {{"Bible", "Family Bible"}}));
    ASSERT_TRUE(Write(j, 6, {{"Census", "Census 1900"}}));
    ASSERT_TRUE(Write(j, 7, {{"Bible", ""}}));
    // Held by the journal, the file is read by no one else.
    j.Release();
    const TJournalRead r = ReadJournal(Bytes());
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Origin.Folder, Origin.Folder);
    EXPECT_EQ(Held(r.Values), (TValues{{"Census", "Census 1900"}}));
    EXPECT_EQ(r.LastTime, 7);
    EXPECT_EQ(r.WholeBytes, Bytes().size());
}

// A journal in a folder named with letters outside the ANSI code page, as the system gives the
// user's own folders: the journal, its lock and the file a rewrite puts in place live in that
// very folder, and the next start finds the values there.
TEST(JournalPath, AFolderNamedOutsideTheCodePage) {
    TTempFolder dir;
    const std::filesystem::path folder =
        dir / "R" / std::filesystem::path(u8"\u0141\u00f3d\u017a \u6771\u4eac");
    const std::filesystem::path file = folder / "journal.knvj";
    const TSystemPath path(file.native());
    const std::vector<TJournalPair> step = {{"Bible", "Family Bible"}};
    TRecoveryJournal j;
    TJournalRead found;
    int error = 0;
    ASSERT_EQ(j.Start(path, Origin, found, error), TRecoveryJournal::TStart::Empty) << error;
    ASSERT_TRUE(j.Write(5, step, error)) << error; // written whole, then put in place
    ASSERT_TRUE(j.Write(6, {{"Census", "Census 1900"}}, error)) << error; // appended
    j.Release();
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "journal.knvj.lock"));
    EXPECT_FALSE(std::filesystem::exists(folder / "journal.knvj.tmp"));
    std::ifstream in(file, std::ios::binary);
    const TJournalRead r = ReadJournal(std::string(std::istreambuf_iterator<char>(in), {}));
    in.close();
    EXPECT_EQ(Held(r.Values), (TValues{{"Bible", "Family Bible"}, {"Census", "Census 1900"}}));
    ASSERT_EQ(j.Start(path, Origin, found, error), TRecoveryJournal::TStart::Found) << error;
    EXPECT_EQ(Held(found.Values), Held(r.Values));
    EXPECT_EQ(j.Path(), path);
    j.Remove();
    EXPECT_FALSE(std::filesystem::exists(file));
    j.Stop();
}

TEST_F(JournalFile, ASecondHolderIsRefusedAndChangesNothing) {
    TRecoveryJournal first, second;
    TJournalRead found;
    int error = 0;
    ASSERT_EQ(first.Start(path, Origin, found, error), TRecoveryJournal::TStart::Empty);
    ASSERT_TRUE(Write(first, 1, {{"Bible", "Family Bible"}}));
    first.Release();
    const std::string before = Bytes();
    ASSERT_EQ(first.Start(path, Origin, found, error), TRecoveryJournal::TStart::Found);
    EXPECT_EQ(second.Start(path, Origin, found, error), TRecoveryJournal::TStart::Held);
    EXPECT_TRUE(IsSharingError(error));
    EXPECT_FALSE(second.Active());
    second.Stop();
    first.Release();
    EXPECT_EQ(Bytes(), before);
}

// The hold lasts the whole session: a second holder that tries while the first rewrites the
// file (after the whole journal is written beside it, before it takes the file's place) is
// refused, and the first goes on writing.
TEST_F(JournalFile, ASecondHolderIsRefusedAcrossARewrite) {
    struct TSecond : TFileFaults {
        std::string path;
        TRecoveryJournal journal;
        std::vector<TRecoveryJournal::TStart> starts;
        bool inside = false;
        int Before(TFileOp op, const std::string& p, std::size_t&) override {
            if (op != TFileOp::Replace || p != path || inside) return 0;
            inside = true;
            TJournalRead found;
            int error = 0;
            starts.push_back(journal.Start(path, Origin, found, error));
            journal.Release();
            inside = false;
            return 0;
        }
    } second;
    second.path = path;
    TRecoveryJournal first;
    TJournalRead found;
    int error = 0;
    ASSERT_EQ(first.Start(path, Origin, found, error), TRecoveryJournal::TStart::Empty);
    TFileFaults* previous = SetFileFaults(&second);
    // The first step after a start rewrites the file; so does one after the file grew.
    EXPECT_TRUE(Write(first, 1, {{"Bible", "Family Bible"}}));
    const std::string value(56, 'x');
    for (int k = 0; k < 1200 && second.starts.size() < 2; ++k)
        EXPECT_TRUE(Write(first, 2 + k, {{"Jones", value + std::to_string(1000 + k)}}));
    SetFileFaults(previous);
    EXPECT_EQ(second.starts,
              (std::vector<TRecoveryJournal::TStart>(2, TRecoveryJournal::TStart::Held)));
    EXPECT_TRUE(Write(first, 5000, {{"Census", "Census 1900"}}));
    first.Release();
    EXPECT_EQ(Held(ReadJournal(Bytes()).Values).size(), 3u);
}

TEST_F(JournalFile, ALaterStartFindsTheValuesAndGoesOnFromThem) {
    {
        TRecoveryJournal j;
        TJournalRead found;
        int error = 0;
        j.Start(path, Origin, found, error);
        ASSERT_TRUE(Write(j, 1, {{"Bible", "Family Bible"}, {"Census", "Census 1900"}}));
        // Ends without Remove or Stop, as a crash would.
    }
    TRecoveryJournal j;
    TJournalRead found;
    int error = 0;
    TJournalOrigin later = Origin;
    later.FileSize = 7070;
    ASSERT_EQ(j.Start(path, later, found, error), TRecoveryJournal::TStart::Found);
    EXPECT_EQ(found.Origin.FileSize, Origin.FileSize);
    EXPECT_EQ(found.Values.Count(), 2u);
    j.Keep(found.Values);
    ASSERT_TRUE(Write(j, 2, {{"Census", "Census of 1900"}}));
    j.Release();
    const TJournalRead r = ReadJournal(Bytes());
    EXPECT_EQ(r.Origin.FileSize, 7070);
    EXPECT_EQ(Held(r.Values), (TValues{{"Bible", "Family Bible"}, {"Census", "Census of 1900"}}));
    ASSERT_EQ(j.Start(path, later, found, error), TRecoveryJournal::TStart::Found);
    j.Remove();
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A journal that cannot be deleted (a scanner holds it open) is emptied first, through the
// handle still held: the next start finds nothing to offer.
TEST_F(JournalFile, AJournalThatCannotBeDeletedIsLeftEmpty) {
    struct TUndeletable : TFileFaults {
        std::string path;
        int refused = 0;
        int Before(TFileOp op, const std::string& p, std::size_t&) override {
            if (op != TFileOp::Delete || p != path) return 0;
            ++refused;
            return 32; // held by another program
        }
    } undeletable;
    undeletable.path = path;
    TRecoveryJournal j;
    TJournalRead found;
    int error = 0;
    ASSERT_EQ(j.Start(path, Origin, found, error), TRecoveryJournal::TStart::Empty);
    ASSERT_TRUE(Write(j, 1, {{"Bible", "Family Bible"}}));
    TFileFaults* previous = SetFileFaults(&undeletable);
    j.Stop();
    SetFileFaults(previous);
    EXPECT_EQ(undeletable.refused, 1);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_EQ(j.Start(path, Origin, found, error), TRecoveryJournal::TStart::Empty);
    EXPECT_EQ(found.Values.Count(), 0u);
}

// A journal is offered only for the data folder its header names (in any letter case and
// slash); one of another folder is set aside, whole, and the journal starts from nothing.
TEST_F(JournalFile, AJournalOfAnotherFolderIsNeverOffered) {
    const struct {
        const char* folder;
        bool offered;
    } cases[] = {{"C:\\Data\\KNV\\", true},
                 {"c:/data/knv/", true},
                 {"C:\\Data\\Other\\", false},
                 {"C:\\Data\\KNV2\\", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        std::filesystem::remove(path + ".other");
        std::filesystem::create_directories(dir / "Recovery");
        TJournalOrigin origin = Origin;
        origin.Folder = c.folder;
        std::string bytes = JournalHeader(origin);
        AppendJournalStep(bytes, 1, {{"Bible", "Family Bible"}});
        WriteBytes(path, bytes);
        TRecoveryJournal j;
        TJournalRead found;
        int error = 0;
        const TRecoveryJournal::TStart start = j.Start(path, Origin, found, error);
        EXPECT_EQ(start == TRecoveryJournal::TStart::Found, c.offered);
        EXPECT_EQ(std::filesystem::exists(path + ".other"), !c.offered);
        if (!c.offered) {
            EXPECT_EQ(start, TRecoveryJournal::TStart::Foreign);
            std::ifstream in(path + ".other", std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
            ASSERT_TRUE(Write(j, 2, {{"Census", "Census 1900"}}));
            j.Release();
            EXPECT_EQ(Held(ReadJournal(Bytes()).Values), (TValues{{"Census", "Census 1900"}}));
        }
        j.Release();
    }
}

TEST_F(JournalFile, AnUnreadableFileIsSetAsideAndTheJournalStartsAgain) {
    std::filesystem::create_directories(dir / "Recovery");
    WriteBytes(path, "Source Text,New Value\r\nA,B\r\n");
    TRecoveryJournal j;
    TJournalRead found;
    int error = 0;
    EXPECT_EQ(j.Start(path, Origin, found, error), TRecoveryJournal::TStart::Damaged);
    EXPECT_TRUE(std::filesystem::exists(path + ".damaged"));
    ASSERT_TRUE(Write(j, 3, {{"Bible", "Family Bible"}}));
    j.Release();
    EXPECT_EQ(Held(ReadJournal(Bytes()).Values), (TValues{{"Bible", "Family Bible"}}));
}

// Retyping one value over and over grows the file; a rewrite keeps it near what the values need,
// and what it reads back is still the last value.
TEST_F(JournalFile, AGrowingJournalIsRewrittenToItsValues) {
    TRecoveryJournal j;
    TJournalRead found;
    int error = 0;
    j.Start(path, Origin, found, error);
    // Each step takes about 90 bytes: 1,200 of them would take some 106 KB.
    const std::string value(56, 'x');
    std::uintmax_t largest = 0;
    for (int k = 0; k < 1200; ++k) {
        ASSERT_TRUE(Write(j, k, {{"Bible", value + std::to_string(1000 + k)}}));
        largest = std::max(largest, std::filesystem::file_size(path));
    }
    EXPECT_LT(largest, 70u * 1024);
    j.Release();
    EXPECT_EQ(Held(ReadJournal(Bytes()).Values), (TValues{{"Bible", value + "2199"}}));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// A step that cannot be written, or whose bytes the disk does not confirm, is not reported as
// written and keeps its values: the next step that can rewrites the whole journal.
TEST_F(JournalFile, AFailedWriteIsMadeGoodByTheNextStep) {
    struct TFaults : TFileFaults {
        TFileOp fail; // Write: every write stores nothing, as on a full disk; Flush: refused
        bool on = false;
        int replaces = 0;
        int Before(TFileOp op, const std::string&, std::size_t& n) override {
            if (op == TFileOp::Replace) ++replaces;
            if (!on || op != fail) return 0;
            if (op == TFileOp::Write) n = 0;
            return op == TFileOp::Flush ? 5 : 0;
        }
    };
    for (const TFileOp fail : {TFileOp::Write, TFileOp::Flush}) {
        SCOPED_TRACE(fail == TFileOp::Write ? "write" : "flush");
        std::filesystem::remove(path);
        TFaults faults;
        faults.fail = fail;
        TFileFaults* previous = SetFileFaults(&faults);
        TRecoveryJournal j;
        TJournalRead found;
        int error = 0;
        j.Start(path, Origin, found, error);
        ASSERT_TRUE(Write(j, 1, {{"Bible", "Family Bible"}}));
        ASSERT_TRUE(Write(j, 2, {{"Jones", "Jones papers"}}));
        const auto size = std::filesystem::file_size(path);
        faults.on = true;
        const int replaces = faults.replaces;
        std::vector<TJournalPair> census = {{"Census", "Census 1900"}};
        EXPECT_FALSE(j.Write(3, census, error));
        EXPECT_NE(error, 0);
        faults.on = false;
        if (fail == TFileOp::Write) {
            EXPECT_EQ(std::filesystem::file_size(path), size);
        }
        // Appended, not rewritten, before the fault; rewritten whole by the step after it.
        EXPECT_EQ(faults.replaces, replaces);
        ASSERT_TRUE(Write(j, 4, {{"Kirchenbuch", "KB"}}));
        EXPECT_EQ(faults.replaces, replaces + 1);
        SetFileFaults(previous);
        j.Release();
        const TJournalRead r = ReadJournal(Bytes());
        EXPECT_EQ(r.WholeBytes, Bytes().size());
        EXPECT_EQ(Held(r.Values), (TValues{{"Bible", "Family Bible"},
                                           {"Jones", "Jones papers"},
                                           {"Census", "Census 1900"},
                                           {"Kirchenbuch", "KB"}}));
    }
}

// A process that writes journal steps (appends, and the rewrites that growth brings) until it
// is ended: a child of this one, ended without warning, as a crash or a kill from the Task
// Manager ends a program.
class TWriterProcess {
  public:
#ifdef _WIN32
    // journal_writer.exe, built beside this test program, started on path; returns once it has
    // written its first step.
    explicit TWriterProcess(const std::string& path) {
        char self[MAX_PATH];
        const DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
        const std::string exe =
            (std::filesystem::path(std::string(self, n)).parent_path() / "journal_writer.exe")
                .string();
        const std::string event = "knv-journal-writer-" + std::to_string(GetCurrentProcessId()) +
                                  "-" + std::to_string(++count_);
        started_ = CreateEventA(nullptr, TRUE, FALSE, event.c_str());
        std::string command = "\"" + exe + "\" \"" + path + "\" " + event;
        STARTUPINFOA si{};
        si.cb = sizeof si;
        if (!started_ || !CreateProcessA(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                                         nullptr, nullptr, &si, &info_)) {
            error_ = "cannot start " + exe + ": error " + std::to_string(GetLastError());
            return;
        }
        // Minutes, not a timing: only so that a writer that hangs cannot hang the test.
        const HANDLE both[] = {started_, info_.hProcess};
        if (WaitForMultipleObjects(2, both, FALSE, 120000) != WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(info_.hProcess, &code);
            error_ = "the writer wrote no step (exit code " + std::to_string(code) + ")";
        }
    }
    ~TWriterProcess() {
        Kill();
        if (info_.hThread) CloseHandle(info_.hThread);
        if (info_.hProcess) CloseHandle(info_.hProcess);
        if (started_) CloseHandle(started_);
    }
    void Kill() {
        if (!info_.hProcess || killed_) return;
        killed_ = true;
        TerminateProcess(info_.hProcess, 9);
        WaitForSingleObject(info_.hProcess, INFINITE);
    }

  private:
    HANDLE started_ = nullptr;
    PROCESS_INFORMATION info_{};
    static inline int count_ = 0;
#else
    explicit TWriterProcess(const std::string& path) {
        child_ = fork();
        if (child_ < 0) error_ = "cannot fork";
        if (child_ == 0) knv::test::WriteStepsUntilEnded(path, nullptr);
    }
    ~TWriterProcess() {
        Kill();
    }
    void Kill() {
        if (child_ <= 0 || killed_) return;
        killed_ = true;
        kill(child_, SIGKILL);
        int status = 0;
        waitpid(child_, &status, 0);
    }

  private:
    pid_t child_ = -1;
#endif
  public:
    TWriterProcess(const TWriterProcess&) = delete;
    TWriterProcess& operator=(const TWriterProcess&) = delete;
    // Empty when the writer runs.
    const std::string& Error() const {
        return error_;
    }

  private:
    std::string error_;
    bool killed_ = false;
};

// A process ended at a random moment while it writes steps: what it leaves reads as the first
// steps it wrote, each whole.
TEST_F(JournalFile, AProcessKilledWhileWritingLeavesAPrefixOfItsSteps) {
    std::random_device rd;
    const unsigned seed = rd();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (int round = 0; round < 8; ++round) {
        std::filesystem::remove(path);
        std::filesystem::remove(path + ".tmp");
        TWriterProcess writer(path);
        ASSERT_EQ(writer.Error(), "");
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 200000));
        writer.Kill();
        const TJournalRead r = ReadJournal(Bytes());
        if (!r.Ok) {
            // Killed before its header was whole: nothing of a step either.
            EXPECT_EQ(r.Values.Count(), 0u);
            continue;
        }
        // The steps kept are steps 0 to some n-1; a rewrite folds earlier ones into one step,
        // so the prefix is told by the last step's time.
        EXPECT_EQ(Held(r.Values), r.Steps > 0
                                      ? knv::test::WriterValuesAfter(static_cast<int>(r.LastTime))
                                      : TValues{})
            << "round " << round << ", " << r.Steps << " steps";
    }
}

} // namespace

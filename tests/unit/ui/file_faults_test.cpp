// Every file operation of open and Apply Changes made to fail in turn through the file seam: the
// message, the window's condition and status, and the files on disk afterwards.
#include "UiFixture.h"
#include "tests/unit/support/SystemText.h"

#include "data/RecordFile.h"
#include "system/FileAccess.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

using namespace knv;
using namespace knvtest;
using knv::test::SystemText;

namespace {

#ifdef _WIN32
// Makes one file operation at a time fail while the window opens data or applies changes, and
// checks that nothing is lost. TOneFault picks the operation, file and call to fail, and
// TFaultScope installs it just for the click under test. ThreeBlocks supplies enough records for
// three transfers, so that the first, a middle and the last one can fail. After each fault the
// same form repeats the command without it and must succeed, which shows that no handle, temporary
// file or state was left in the way.
constexpr int kDiskFull = ERROR_DISK_FULL;
constexpr int kNetLost = ERROR_NETNAME_DELETED;
constexpr int kHeld = ERROR_SHARING_VIOLATION;
constexpr int kDenied = ERROR_ACCESS_DENIED;
constexpr int kReadFault = ERROR_READ_FAULT;
constexpr int kNothingWritten = ERROR_WRITE_FAULT; // a write that stores no byte
#else
constexpr int kDiskFull = ENOSPC;
// EIO also serves for the read fault and the empty write below, so on this platform those cases
// expect the same system text.
constexpr int kNetLost = EIO;
constexpr int kHeld = EBUSY;
constexpr int kDenied = EACCES;
constexpr int kReadFault = EIO;
constexpr int kNothingWritten = EIO;
#endif

// Fails the nth call of one operation on one file (named without its folder). A short transfer
// instead lets the nth call move half of what it asks and every later call nothing.
struct TOneFault : TFileFaults {
    TFileOp op;
    // Held as a pointer, not copied: the name must outlive the fault.
    const char* file;
    int nth;
    int code; // 0: a short transfer
    // Counts matching calls only, from 1; other operations and files do not move it.
    int seen = 0;
    // Lets the test prove that the chosen call was reached, rather than that something else
    // failed.
    bool hit = false;

    TOneFault(TFileOp o, const char* f, int n, int c) : op(o), file(f), nth(n), code(c) {}
    // Returns an error code to fail the call, or 0 to let it run. A short transfer also returns 0
    // but lowers n, the amount the call may move.
    int Before(TFileOp o, const std::string& path, std::size_t& n) override {
        const std::size_t len = std::strlen(file);
        // The name must end the path and follow a separator, so a fault on "DEATHS.DTA" does not
        // touch "DEATHS.DTA.NEW". The length test comes first because the index before the name
        // would otherwise run below zero.
        if (o != op || path.size() <= len || path.compare(path.size() - len, len, file) != 0 ||
            (path[path.size() - len - 1] != '/' && path[path.size() - len - 1] != '\\'))
            return 0;
        if (++seen < nth) return 0;
        if (code != 0) {
            // An error code strikes once: later calls pass, so the cleanup after the failure meets
            // working operations.
            if (seen > nth) return 0;
            hit = true;
            return code;
        }
        hit = true;
        // With nth 2, the first call is whole, the second gets half its amount and the third gets
        // 0, so a caller that retries the rest sees no progress.
        n = seen == nth ? n / 2 : 0;
        return 0;
    }
};

// Installs a fault for one scope.
struct TFaultScope {
    // The fault is not owned and must live longer than the scope. Leaving the scope clears the
    // seam rather than restoring an earlier fault, so scopes cannot be nested.
    explicit TFaultScope(TFileFaults* f) { SetFileFaults(f); }
    ~TFaultScope() { SetFileFaults(nullptr); }
};

// Three write and read blocks: two full ones of 16384 records and a short last one.
std::vector<Rec> ThreeBlocks() {
    const char* texts[] = {"Census 1900", "Bible", "Ancestry", "Parish Register"};
    std::vector<Rec> recs;
    // 2 * 16384 + 232 is 33000 records. Those with i % 7 == 3, such as 3 and 10, have no source,
    // and the four texts still all occur, which gives the 4 rows checked later.
    for (int i = 0; i < 2 * 16384 + 232; ++i)
        recs.push_back(i % 7 == 3 ? Rec::NoSource(i) : Rec::Source(texts[i % 4], i));
    return recs;
}

// Its content is compared after each failure, to show that the earlier output survives.
const char* const kOlder = "an older DEATHS.DTA.NEW, shorter than the new one";

} // namespace

TEST(FileFaults, ApplyChanges) {
    const char* const kNew = NewDeathFileName;
    // A named string because the cases keep its c_str(), which must stay valid through the loop.
    const std::string kTemp = NewDeathTempName();
    const std::string output = "Cannot open file for Output: ";
    const std::string write = "Cannot write file: ";
    struct Case {
        const char* what;
        TFileOp op;
        const char* file;
        int nth;
        int code;
        std::string message; // first line
        const char* status;
    };
    // The cases follow the save from opening the older file to the rename. Faults up to the
    // creation leave the status at "Saving...", later ones turn it to "Save Failed.". The short
    // write has code 0 and is expected to be reported as a write that stored nothing.
    const Case cases[] = {
        {"the older DEATHS.DTA.NEW cannot be opened", TFileOp::OpenExisting, kNew, 1, kHeld,
         output + SystemText(kHeld), "Saving..."},
        {"create", TFileOp::Create, kTemp.c_str(), 1, kDenied, output + SystemText(kDenied),
         "Saving..."},
        {"first block write", TFileOp::Write, kTemp.c_str(), 1, kDiskFull,
         write + SystemText(kDiskFull), "Save Failed."},
        {"second block write", TFileOp::Write, kTemp.c_str(), 2, kNetLost,
         write + SystemText(kNetLost), "Save Failed."},
        {"last block write", TFileOp::Write, kTemp.c_str(), 3, kDiskFull,
         write + SystemText(kDiskFull), "Save Failed."},
        {"short write", TFileOp::Write, kTemp.c_str(), 2, 0, write + SystemText(kNothingWritten),
         "Save Failed."},
        {"flush", TFileOp::Flush, kTemp.c_str(), 1, kDiskFull, write + SystemText(kDiskFull),
         "Save Failed."},
        {"close", TFileOp::Close, kTemp.c_str(), 1, kNetLost, write + SystemText(kNetLost),
         "Save Failed."},
        {"rename", TFileOp::Replace, kNew, 1, kDenied, write + SystemText(kDenied), "Save Failed."},
    };
    const std::vector<Rec> recs = ThreeBlocks();
    const std::string input = Concat(recs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormSetup s;
        s.OpenFixture(recs);
        ASSERT_EQ(s.form.RowsShown, 4);
        s.dir.WriteFile(kNew, kOlder);
        s.dir.AgeAgainstDeaths(kNew, -60);
        s.form.StoreNewValue("Bible", "Holy Bible");
        TOneFault fault(c.op, c.file, c.nth, c.code);
        {
            // The scope covers the click alone, so the checks and the second save use the real
            // operations.
            TFaultScope scope(&fault);
            s.form.btnSave.Click();
        }
        EXPECT_TRUE(fault.hit);
        ASSERT_EQ(s.modal.messages.size(), 1u);
        // The message names the final file even when the fault hit the temporary one.
        EXPECT_EQ(s.modal.messages[0], c.message + "\r\nDEATHS.DTA.NEW");
        EXPECT_TRUE(s.form.Aborted);
        EXPECT_EQ(s.Status(), c.status);
        s.ExpectEditing();
        EXPECT_TRUE(s.form.HasUnsavedEdits());
        EXPECT_EQ(s.dir.ReadFile("DEATHS.DTA"), input);
        // The records go to the temporary file and take this name only at the rename, so a fault
        // up to then leaves the older content whole.
        EXPECT_EQ(s.dir.ReadFile(kNew), kOlder);
        EXPECT_FALSE(s.dir.ReadFile(kTemp).has_value());
        // The same data saves once the fault is gone.
        s.form.btnSave.Click();
        s.ExpectSaved();
        // A new value replaces text inside its record without changing the record's length, so the
        // sizes agree.
        EXPECT_EQ(s.dir.ReadFile(kNew)->size(), input.size());
        EXPECT_FALSE(s.dir.ReadFile(kTemp).has_value());
    }
}

TEST(FileFaults, Open) {
    const char* const kIn = DeathFileName;
    const std::string read = "Cannot read file: ";
    struct Case {
        const char* what;
        TFileOp op;
        int nth;
        int code;
        std::string message; // first line
    };
    // The size is asked before the three block reads. The short read ends in a read of nothing,
    // which is reported as a file that shrank, not with a system error text.
    const Case cases[] = {
        {"open", TFileOp::OpenExisting, 1, kHeld,
         "Cannot open file for Input: " + SystemText(kHeld)},
        {"size", TFileOp::Size, 1, kNetLost, read + SystemText(kNetLost)},
        {"first block read", TFileOp::Read, 1, kReadFault, read + SystemText(kReadFault)},
        {"second block read", TFileOp::Read, 2, kNetLost, read + SystemText(kNetLost)},
        {"last block read", TFileOp::Read, 3, kReadFault, read + SystemText(kReadFault)},
        {"short read", TFileOp::Read, 2, 0, read + "the file became shorter while it was read"},
        {"close", TFileOp::Close, 1, kNetLost, read + SystemText(kNetLost)},
    };
    const std::vector<Rec> recs = ThreeBlocks();
    const std::string input = Concat(recs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormSetup s;
        s.dir.WriteDeaths(recs);
        // Opening must leave this file alone, whether it fails or not.
        s.dir.WriteFile(NewDeathFileName, kOlder);
        TOneFault fault(c.op, kIn, c.nth, c.code);
        {
            TFaultScope scope(&fault);
            s.Open(s.dir.DataPath());
        }
        EXPECT_TRUE(fault.hit);
        ASSERT_EQ(s.modal.messages.size(), 1u);
        EXPECT_EQ(s.modal.messages[0], c.message + "\r\nDEATHS.DTA");
        EXPECT_EQ(s.Status(), "Open Failed.");
        s.ExpectNoData();
        EXPECT_EQ(s.dir.ReadFile(kIn), input);
        EXPECT_EQ(s.dir.ReadFile(NewDeathFileName), kOlder);
        EXPECT_FALSE(s.dir.ReadFile(NewDeathTempName()).has_value());
        // The same folder opens once the fault is gone.
        s.Open(s.dir.DataPath());
        // The four texts are back, so the failed open left nothing that blocks a second one.
        EXPECT_EQ(s.form.RowsShown, 4);
        s.ExpectEditing();
    }
}

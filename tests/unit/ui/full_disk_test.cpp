// Apply Changes on a real full disk: a data folder on a small file system (given by the runner in
// KNV_FULL_DISK_FOLDER) that holds DEATHS.DTA and an older DEATHS.DTA.NEW with too little room
// left for a new one.
#include "UiFixture.h"
#include "tests/unit/support/SystemText.h"

#include "data/RecordFile.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace knv;
using namespace knvtest;
using knv::test::SystemText;

namespace {

void WriteAt(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(f.good()) << path;
}

std::optional<std::string> ReadAt(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(f), {});
}

} // namespace

TEST(FullDisk, ApplyChangesShowsTheWriteErrorAndKeepsBothFiles) {
    const char* folder = std::getenv("KNV_FULL_DISK_FOLDER");
    if (folder == nullptr) GTEST_SKIP() << "run through tools/full-disk-test";
    const std::string dir = folder;

    std::vector<Rec> recs;
    for (int i = 0; i < 520; ++i)
        recs.push_back(Rec::Source(i % 3 ? "Census 1900" : "Bible", i));
    const std::string input = Concat(recs);
    const std::string older = "an older DEATHS.DTA.NEW";
    // DEATHS.DTA.NEW was put in place before DEATHS.DTA last changed.
    WriteAt(dir + "DEATHS.DTA.NEW", older);
    WriteAt(dir + "DEATHS.DTA", input);
    ULARGE_INTEGER free{}, total{}, totalFree{};
    ASSERT_TRUE(GetDiskFreeSpaceExA(dir.c_str(), &free, &total, &totalFree));
    ASSERT_LT(free.QuadPart, input.size()) << "the folder must have too little room for a new file";

    FormSetup s;
    s.Open(dir);
    ASSERT_EQ(s.form.RowsShown, 2);
    s.form.StoreNewValue("Bible", "Holy Bible");
    s.form.btnSave.Click();

    ASSERT_EQ(s.modal.messages.size(), 1u);
    EXPECT_EQ(s.modal.messages[0],
              "Cannot write file: " + SystemText(ERROR_DISK_FULL) + "\r\nDEATHS.DTA.NEW");
    EXPECT_EQ(s.Status(), "Save Failed.");
    s.ExpectEditing();
    EXPECT_TRUE(s.form.HasUnsavedEdits());
    EXPECT_EQ(ReadAt(dir + "DEATHS.DTA"), input);
    EXPECT_EQ(ReadAt(dir + "DEATHS.DTA.NEW"), older);
    EXPECT_FALSE(ReadAt(dir + NewDeathTempName()).has_value());
}

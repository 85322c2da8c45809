// Paths the system gives, kept whole: a folder named with letters outside the ANSI code page is
// made, and a file in it created alone, written, replaced whole, renamed and deleted by that very
// name; a narrow path is the code page's text and reads back as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "system/FileAccess.h"
#include "system/SystemPath.h"
#include "system/WholeFile.h"

using namespace knv;
namespace fs = std::filesystem;

namespace {

// Owns a fresh folder under the system's temporary directory and removes it with its contents at
// the end of the scope. Copying is ruled out because the first copy destroyed would delete the
// folder the other still uses.
class TempFolder {
  public:
    TempFolder() {
        std::random_device rd;
        path_ =
            fs::temp_directory_path() / ("knv-path-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        // With an error code remove_all reports failure without a filesystem exception, which
        // would end the program if it left a destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

// Binary mode keeps line ends as stored. A file that can't be opened reads as empty text, so
// comparing with expected contents still fails.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string Sep(1, static_cast<char>(fs::path::preferred_separator));

TEST(SystemPath, FilesInAFolderNamedOutsideTheCodePage) {
    TempFolder tmp;
    const fs::path folder =
        tmp.Path() / fs::path(u8"\u0141\u00f3d\u017a") / fs::path(u8"\u6771\u4eac");
    const TSystemPath base(folder.native());
    int error = 0;
    // Two nested folders are missing at this point, and the path ends in a separator. The second
    // call has neither to make and no separator at its end, and must succeed too.
    ASSERT_TRUE(MakeFolders(base + Sep, error)) << error;
    EXPECT_TRUE(fs::is_directory(folder));
    ASSERT_TRUE(MakeFolders(base, error)) << error; // already there
    const TSystemPath file = base + (Sep + "a.txt");
    EXPECT_EQ(file.Folder(), base + Sep);
    {
        // The first handle has to stay open while the second tries the same file, as the refusal
        // expected below comes from that overlap.
        TFileHandle held;
        ASSERT_TRUE(held.CreateAlone(file)) << held.LastError();
        TFileHandle other;
        EXPECT_FALSE(other.OpenAlone(file));
        EXPECT_TRUE(IsSharingError(other.LastError())) << other.LastError();
        ASSERT_TRUE(held.Write("abc", 3));
        ASSERT_TRUE(held.Close());
    }
    EXPECT_TRUE(FileExists(file));
    EXPECT_EQ(Read(folder / "a.txt"), "abc");
    {
        // The new contents go to a second name beside the target; after Commit the target holds
        // them and the second name is gone.
        TWholeFileWriter out(file, file + ".tmp");
        ASSERT_TRUE(out.CanReplace());
        ASSERT_TRUE(out.Create()) << out.LastError();
        ASSERT_TRUE(out.Write("whole", 5));
        ASSERT_TRUE(out.Commit()) << out.LastError();
    }
    EXPECT_EQ(Read(folder / "a.txt"), "whole");
    EXPECT_FALSE(fs::exists(folder / "a.txt.tmp"));
    const TSystemPath moved = base + (Sep + "b.txt");
    ASSERT_TRUE(ReplaceFileWith(file, moved, error)) << error;
    EXPECT_FALSE(FileExists(file));
    {
        TFileHandle in;
        ASSERT_TRUE(in.OpenForReading(moved)) << in.LastError();
        char bytes[8];
        std::size_t got = 0;
        // The buffer is larger than the file, so got, here 5, marks where the contents end.
        ASSERT_TRUE(in.Read(bytes, sizeof bytes, got));
        EXPECT_EQ(std::string(bytes, got), "whole");
    }
    EXPECT_TRUE(DeleteFileAt(moved));
    EXPECT_FALSE(fs::exists(folder / "b.txt"));
}

TEST(SystemPath, ANarrowPathIsTheCodePagesText) {
    for (const std::string text : {"C:\\Data\\KNV\\", "C:\\Daten\\M\xFCller\\Rh\xF4ne\\", ""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TSystemPath(text).Text(), text);
        EXPECT_EQ((TSystemPath(text) + "DEATHS.DTA").Text(), text + "DEATHS.DTA");
        // The folder part keeps its closing separator, so putting the file name back after it
        // gives the full path again; a bare file name has an empty folder.
        EXPECT_EQ(TSystemPath(text + "DEATHS.DTA").Folder(), TSystemPath(text));
    }
    EXPECT_TRUE(TSystemPath("DEATHS.DTA").Folder().Empty());
}

} // namespace

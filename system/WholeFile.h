// A file written whole or not at all: its bytes go to a temporary file beside it, which is
// flushed to the disk and renamed over the file only once everything is written. A failure at
// any step, or a writer given up before Commit, deletes the temporary file and leaves the file
// of that name as it was.
#pragma once

#include "system/FileAccess.h"

#include <cstddef>
#include <string>

namespace knv {

class TWholeFileWriter {
  public:
    TWholeFileWriter(TSystemPath path, TSystemPath temp);
    ~TWholeFileWriter();
    TWholeFileWriter(const TWholeFileWriter&) = delete;
    TWholeFileWriter& operator=(const TWholeFileWriter&) = delete;

    // An existing file of that name that could not be replaced (a folder, a file another
    // program holds) is refused before anything is written, with the error its create would
    // give; a missing one is fine.
    bool CanReplace();
    // Creates the temporary file (or empties an old one of that name) for this writer alone: a
    // temporary file another writer still has open is refused, never emptied or mixed into.
    bool Create();
    bool Write(const void* data, std::size_t n);
    // Flushes and closes the temporary file and renames it over the file.
    bool Commit();

    // The system error number of the step that failed.
    int LastError() const { return error_; }

  private:
    bool Fail(int code);

    TSystemPath path_, temp_;
    TFileHandle file_;
    bool pending_ = false; // the temporary file exists and is not renamed yet
    int error_ = 0;
};

} // namespace knv

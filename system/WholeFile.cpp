/*
 * Replaces a file by way of a temporary one: Create, any number of Write calls, then Commit. A
 * failed step after Create deletes the temporary file, and pending_ tells the destructor whether
 * one is still left.
 */
#include "system/WholeFile.h"

#include <utility>

namespace knv {

TWholeFileWriter::TWholeFileWriter(TSystemPath path, TSystemPath temp)
    : path_(std::move(path)), temp_(std::move(temp)) {}

TWholeFileWriter::~TWholeFileWriter() {
    if (pending_) Fail(0);
}

bool TWholeFileWriter::CanReplace() {
    TFileHandle existing;
    if (existing.OpenExisting(path_) || IsFileNotFoundError(existing.LastError())) return true;
    error_ = existing.LastError();
    return false;
}

bool TWholeFileWriter::Create() {
    if (!file_.CreateAlone(temp_)) {
        // pending_ stays false here, so the destructor cannot delete a temporary file that another
        // writer holds.
        error_ = file_.LastError();
        return false;
    }
    pending_ = true;
    return true;
}

bool TWholeFileWriter::Fail(int code) {
    error_ = code;
    file_.Close();
    DeleteFileAt(temp_);
    pending_ = false;
    return false;
}

bool TWholeFileWriter::Write(const void* data, std::size_t n) {
    return file_.Write(data, n) || Fail(file_.LastError());
}

bool TWholeFileWriter::Commit() {
    // The bytes must reach the disk before the rename, or a crash could leave the final name on
    // incomplete data.
    if (!file_.Flush() || !file_.Close()) return Fail(file_.LastError());
    int code = 0;
    if (!ReplaceFileWith(temp_, path_, code)) {
        error_ = code;
        DeleteFileAt(temp_);
        pending_ = false;
        return false;
    }
    pending_ = false;
    return true;
}

} // namespace knv

// Reading DEATHS.DTA into the record list and the counted source list, and writing the records
// to DEATHS.DTA.NEW: the work behind the window's load and save, without the window.
#pragma once

#include <cstdint>
#include <string>

#include "data/DeathList.h"
#include "data/StringListEx.h"
#include "system/Memory.h"

namespace knv {

constexpr const char* DeathFileName = "DEATHS.DTA";
constexpr const char* NewDeathFileName = "DEATHS.DTA.NEW";
// Where a save of this process writes before it renames the file to DEATHS.DTA.NEW:
// DEATHS.DTA.NEW.<process number>.tmp, held by the save alone, so that two windows saving at once
// never share it. It ends in .tmp, so that neither its name nor its short 8.3 alias ends in .DTA
// or .NEW. Copies left by a crash (any DEATHS.DTA.NEW*.tmp no one holds) go with the next
// successful save.
std::string NewDeathTempName();

struct TFileResult {
    // Missing: no such file (or a folder of that name), nothing to show.
    // OpenFailed: the open or create failed; IoError: a read or write after the open failed.
    enum Status { Ok, Missing, OpenFailed, IoError } status = Ok;
    std::string Message; // what the caller shows; empty for Ok and Missing
    int ErrorCode = 0;   // the system's error number, when there is one
    // A load's bytes after the last whole record, which are not read (nor written back).
    int TailBytes = 0;
    bool Aborted() const { return status != Ok; }
};

// Empties both lists, then reads folder + DEATHS.DTA (folder ends in a path separator): every
// record into deaths, in file order, and every distinct source text into sources once, grouped
// by the list's comparison (its case rule), with the number of records that carry the group, in
// the comparison's order. sources comes back unsorted, counting repeats, its entries the load's;
// the records know the group of their texts, and both lists carry the mark of this load (see
// TDeathList). A failure after the open leaves both lists empty; memory that runs out is such a
// failure (IoError, with the system's "not enough memory").
TFileResult ReadDeathFile(const std::string& folder, TDeathList& deaths, TStringListEx& sources);

// The least memory that loading a file of fileSize bytes takes: its records in one block, and in
// all with the table their texts are counted in and the buffer the file is read through.
struct TLoadNeeds {
    std::uint64_t block = 0;
    std::uint64_t total = 0;
};
TLoadNeeds LoadNeeds(std::int64_t fileSize);
// False when the room clearly cannot take such a load: the load then fails before reading.
bool LoadFits(std::int64_t fileSize, const TMemoryRoom& room);

// Writes every record to folder + DEATHS.DTA.NEW, replacing any file of that name: through a
// temporary file in the same folder, flushed to the disk and renamed over it. On any failure the
// temporary file is removed and an existing DEATHS.DTA.NEW is left exactly as it was.
TFileResult WriteDeathFile(const std::string& folder, const TDeathList& deaths);

} // namespace knv

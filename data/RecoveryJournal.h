// The recovery journal: the new values of every step written ahead to a file of their own, so
// that a crash, a kill or a power cut loses none of them. The file is a header and then one block
// per step; each block carries its length and a checksum, so reading keeps the whole blocks before
// the first one that is cut short or damaged, and nothing from there on. It holds values by source
// text, not records: they go back into a list as an import does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/EditHistory.h"
#include "data/HashTable.h"
#include "system/FileAccess.h"

namespace knv {

// Where the values were typed: the data folder and DEATHS.DTA as it was loaded.
struct TJournalOrigin {
    std::string Folder;
    std::int64_t FileSize = 0;
    std::int64_t FileTime = 0; // the file's last-write time, only compared
};

using TJournalPair = std::pair<std::string_view, std::string_view>; // source text, value

// The last value of each source text a journal holds, in the order the texts first came. Values
// are kept without the blanks after them (as stored they are filled up to 60 characters); an
// empty value is no value. The texts lie side by side in one block and each value in its entry,
// so a step of many values allocates next to nothing.
class TJournalValues {
  public:
    // Stores the value, or nothing when memory runs out: the entry, its name and its look-up
    // slot are all in place before the slot is published.
    void Put(std::string_view name, std::string_view value);
    // Room for this many more texts whose names take nameBytes in all, made at once: Puts within
    // it allocate nothing. When memory runs out nothing changes.
    void Reserve(std::size_t texts, std::size_t nameBytes);
    // How many texts have a value.
    std::size_t Count() const { return count_; }
    // Every text and its value (empty: none), in the order the texts first came.
    std::vector<TJournalPair> Pairs() const;
    // The bytes the entries take written as one step.
    std::size_t Bytes() const { return bytes_; }
    void Clear();

  private:
    struct Entry {
        std::uint32_t name = 0; // where in names_
        std::uint16_t nameLength = 0;
        std::uint8_t valueLength = 0;
        char value[NewValueLength];
    };
    // The entry named name, or THashSlots<>::None and in free the slot where it belongs.
    std::uint32_t Find(std::string_view name, std::uint64_t hash, std::size_t& free) const;
    void Room(std::size_t texts, std::size_t nameBytes);
    void Grow(std::size_t texts);

    std::string names_;
    std::vector<Entry> entries_;
    THashSlots<> slots_; // the entries by their names
    std::size_t count_ = 0, bytes_ = 0;
};

// The values of a step the history kept, by their entries' names: what each entry holds after
// it (before it, for an undo). Names are read in place; an entry without a separator gives a
// copy, kept in copies.
std::vector<TJournalPair> StepValues(const TStringListEx& list,
                                     const std::vector<TValueChange>& step, bool undo,
                                     std::deque<std::string>& copies);

// Every value the list holds, by its entry's name, read in place.
std::vector<TJournalPair> ListValues(const TStringListEx& list);

// The bytes of a journal: its header, and a step appended to out.
std::string JournalHeader(const TJournalOrigin& origin);
void AppendJournalStep(std::string& out, std::int64_t time,
                       const std::vector<TJournalPair>& values);

struct TJournalRead {
    bool Ok = false; // the header is whole: a journal of this program
    TJournalOrigin Origin;
    TJournalValues Values;
    int Steps = 0;
    std::int64_t LastTime = 0;  // the time of the last whole step
    std::size_t WholeBytes = 0; // the header and the whole steps
};
// Reads what a journal holds. Never fails: a file that is not a journal reads as not Ok, and a
// step cut short or damaged ends the reading with the steps before it.
TJournalRead ReadJournal(std::string_view bytes);

// A data folder's path as journals compare it: in upper case, with both kinds of slash alike.
std::string FolderKey(std::string_view folder);
// The journal's file name for a data folder: the same for every spelling of the path in other
// letter case.
std::string JournalFileName(std::string_view folder);

// The journal file of one open data folder, for this process alone: a lock file beside it is
// held from the start to the end of the session, so that no other program takes the journal
// while a rewrite puts a new file in its place.
class TRecoveryJournal {
  public:
    enum class TStart {
        Empty,   // no journal, or one without values: it goes on from nothing
        Found,   // values of an earlier run that did not end cleanly, in `found`
        Damaged, // not readable at all: set aside as <name>.damaged, goes on from nothing
        Foreign, // the journal of another data folder: set aside as <name>.other, goes on from
                 // nothing
        Held,    // another running program holds it: never read, written or removed
        Failed,  // it cannot be opened (error)
    };
    // Opens path (creating its folder) for a data folder just loaded from origin.
    TStart Start(const TSystemPath& path, const TJournalOrigin& origin, TJournalRead& found,
                 int& error);
    // Values found at the start go on in this journal (they are written again with the next
    // step, under the new origin); Drop forgets them.
    void Keep(const TJournalValues& values);
    // Appends one step and writes it to the disk; true only once the disk has confirmed it. On
    // failure (error) the values are kept in memory and the next step rewrites the whole journal.
    // When memory runs out for the step's room, nothing of it is kept (std::bad_alloc goes to
    // the caller) and the journal is Behind.
    bool Write(std::int64_t time, const std::vector<TJournalPair>& values, int& error);
    // A step was refused for want of memory: the journal lacks its values until a Rebuild.
    bool Behind() const { return behind_; }
    // The journal made again from every value there is (the whole list's), as one step.
    bool Rebuild(std::int64_t time, const std::vector<TJournalPair>& values, int& error);
    // Closes and deletes the file; the next Write starts it again.
    void Remove();
    // Closes and deletes the file and forgets the folder: no more writes.
    void Stop();
    // Closes the file and forgets the folder, leaving the file as it is, as a crash would.
    void Release();
    bool Active() const { return !path_.Empty(); }
    const TSystemPath& Path() const { return path_; }
    const TJournalValues& Values() const { return values_; }

  private:
    bool Rewrite(int& error);
    // The file renamed to its name with suffix and the journal started again from nothing.
    TStart SetAside(const char* suffix, TStart start, int& error);
    bool OpenFile(int& error);

    TSystemPath path_;
    TJournalOrigin origin_;
    TFileHandle file_;
    TFileHandle lock_; // <path>.lock, held from Start to Stop or Release
    TJournalValues values_;
    std::int64_t size_ = 0;     // bytes written to the file
    std::int64_t lastTime_ = 0; // of the last step
    bool rewrite_ = false;      // the file lacks a step or its header is out of date
    bool behind_ = false;       // a step's values never reached values_
};

} // namespace knv

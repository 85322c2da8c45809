// The two ways the counted list is filled in a load, for tests: the grouping the loader runs,
// over names given in a table, and the load of a record file written from such a table.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "data/LocaleGroups.h"
#include "data/RecordFile.h"
#include "data/StringListEx.h"

namespace knv::test {

struct TTextTable final : TTextSource {
    explicit TTextTable(const std::vector<std::string>& t) : texts(t) {}
    std::string_view TextAt(std::size_t k) const override { return texts[k]; }
    const std::vector<std::string>& texts;
};

// A sorted list that counts repeats, as a load fills it.
inline TStringListEx LoadingList(bool matchCase = false) {
    TStringListEx list;
    list.SetDuplicates(TDuplicates::dupIgnore);
    list.SetSorted(true);
    list.SetCaseSensitive(matchCase);
    return list;
}

// names[k] counted counts[k] times, added one at a time.
inline void AddOneByOne(TStringListEx& list, const std::vector<std::string>& names,
                        const std::vector<std::int32_t>& counts) {
    for (std::size_t k = 0; k < names.size(); ++k)
        for (std::int32_t c = 0; c < counts[k]; ++c)
            list.AddCountedName(names[k]);
}

// The loader's grouping of the names into list, which TakesGroups: published `step` at a time
// (all at once for 0), keyed beside the publishing with background, finished on `parts` threads.
inline void AddGrouped(TStringListEx& list, const std::vector<std::string>& names,
                       const std::vector<std::int32_t>& counts, unsigned parts = 0,
                       bool background = false, std::size_t step = 0) {
    const TTextTable table(names);
    const char separator = list.NameValueSeparator();
    TLocaleGrouper grouper(table, list.CaseSensitive(), std::string_view(&separator, 1),
                           background);
    if (step > 0)
        for (std::size_t k = 0; k < names.size(); k += step)
            grouper.Publish(k);
    grouper.Publish(names.size());
    std::vector<TLocaleVariant> variants;
    grouper.Finish(
        counts, parts,
        [&](std::span<const TLocaleGroup> groups) {
            list.AddNameGroups(table, groups, names.size());
        },
        &variants);
    // A load notes each distinct text once; names given here more than once are noted once
    // with all their records.
    std::vector<std::size_t> order;
    std::map<std::string, std::pair<std::string, std::int64_t>> noted;
    for (std::size_t k = 0; k < variants.size(); ++k) {
        const TLocaleVariant& v = variants[k];
        auto [it, added] = noted.try_emplace(names[v.text], names[v.first], 0);
        it->second.second += counts[v.text];
        if (added) order.push_back(k);
    }
    for (std::size_t k : order) {
        const std::string& text = names[variants[k].text];
        list.AddVariant(text, noted[text].first, noted[text].second);
    }
}

// A folder of its own under the temporary folder, removed with everything in it when dropped.
class TTempFolder {
  public:
    TTempFolder() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("knv-data-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TTempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    // The folder as the window holds it: ending in a separator.
    std::string Folder() const {
        return path_.string() + static_cast<char>(std::filesystem::path::preferred_separator);
    }
    std::filesystem::path operator/(const char* name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A record file holding counts[k] records with source names[k] (at most 60 characters, not
// empty), in table order, each record's character area filled past its text.
inline std::string RecordsOf(const std::vector<std::string>& names,
                             const std::vector<std::int32_t>& counts) {
    std::string bytes;
    for (std::size_t k = 0; k < names.size(); ++k) {
        for (std::int32_t c = 0; c < counts[k]; ++c) {
            TDeathRecord rec;
            std::memset(&rec, static_cast<int>(0x41 + bytes.size() / 70 % 26), sizeof rec);
            rec.DeleteMark = 0;
            rec.CemeteryMark = 0;
            StoreSource(rec, names[k]);
            bytes.append(reinterpret_cast<const char*>(&rec), sizeof rec);
        }
    }
    return bytes;
}

// The load of a file made by RecordsOf into list; the result's message on failure.
inline TFileResult LoadFromFile(TStringListEx& list, const std::vector<std::string>& names,
                                const std::vector<std::int32_t>& counts) {
    TTempFolder dir;
    WriteBytes(dir / DeathFileName, RecordsOf(names, counts));
    TDeathList deaths;
    return ReadDeathFile(dir.Folder(), deaths, list);
}

} // namespace knv::test

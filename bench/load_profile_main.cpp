// knv-load-profile: loads DEATHS.DTA from a folder the given number of times (default 1), as the
// window's open does, for a profiler; prints the record and distinct-text counts of the last load.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/RecordFile.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: knv-load-profile FOLDER/ [loads]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int loads = argc > 2 ? std::atoi(argv[2]) : 1;
    int records = 0, distinct = 0;
    for (int k = 0; k < loads; ++k) {
        knv::TDeathList deaths;
        knv::TStringListEx sources;
        sources.SetDuplicates(knv::TDuplicates::dupIgnore);
        sources.SetSorted(true);
        knv::TFileResult r = knv::ReadDeathFile(folder, deaths, sources);
        if (r.Aborted()) {
            std::fprintf(stderr, "%s\n", r.Message.c_str());
            return 1;
        }
        records = deaths.Count();
        distinct = sources.Count();
    }
    std::printf("%d records, %d distinct texts\n", records, distinct);
    return 0;
}

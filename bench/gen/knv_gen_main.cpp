// knv-gen: writes a generated DEATHS.DTA for benchmarks and sample data.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DeathFileGen.h"

// Takes path, record count and distinct count, then an optional seed, with --tail and its number
// allowed anywhere among them, and hands them to WriteDeathFile. Exit code 2 means unusable
// arguments, 1 a file that could not be written.
int main(int argc, char** argv) {
    knv::gen::TGenOptions o;
    std::string path;
    int positional = 0;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--tail") == 0 && k + 1 < argc) {
            o.tail = std::atoi(argv[++k]);
            continue;
        }
        switch (positional++) {
        case 0:
            path = argv[k];
            break;
        case 1:
            o.records = std::atoll(argv[k]);
            break;
        case 2:
            o.distinct = std::atoll(argv[k]);
            break;
        case 3:
            o.seed = std::strtoull(argv[k], nullptr, 10);
            break;
        default:
            // Keeps the count above 4 however many arguments follow, so that the check below
            // refuses them.
            positional = 99;
        }
    }
    if (positional < 3 || positional > 4 || o.records < 0 || o.tail < 0 || o.tail > 69) {
        std::fprintf(stderr, "usage: knv-gen <path> <records> <distinct> [seed] [--tail N]\n");
        return 2;
    }
    if (!knv::gen::WriteDeathFile(path, o)) {
        std::perror(path.c_str());
        return 1;
    }
    return 0;
}

# Two entry points for people: `make run` (build and start the editor) and `make test`
# (build everything, run every test, pack the release zip). `make bench` runs the benchmarks,
# `make dist` packs the 32-bit release for Windows users.
JOBS ?= $(shell nproc)
B := build
XVFB := xvfb-run -a -s "-screen 0 1280x1024x24"
CMAKE_COMMON := -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The 32-bit release exe; the win64 build's CTest runs the GUI scenarios against it as well.
I686_EXE := $(CURDIR)/$(B)/win32/app/KNVSourceEdit.exe
# What those scenarios leave when all that ran passed: the SHA-256 of the exe and their names.
I686_TESTED := $(B)/win64/tests/gui/app/i686/tested.sha256
# native or emulated: which i686 scenarios to run, instead of tools/enable-i386-exec's answer.
I686_EXEC ?=
# The release's version: the exe's file version (FILEVERSION 0,3,0,10 gives 0.3.0.10).
VERSION := $(shell sed -n 's/^FILEVERSION *\([0-9,]*\).*/\1/p' app/KNVSourceEdit.rc | tr , .)
DIST_ZIP := dist/KNVUtil-$(VERSION)-win32.zip

.PHONY: all native win64 win32 sanitize tsan test test-native test-win64 test-win32 test-sanitize \
	test-tsan dist run bench fuzz clean

all: native win64 win32

$(B)/native/CMakeCache.txt:
	cmake -S . -B $(B)/native $(CMAKE_COMMON)
$(B)/win64/CMakeCache.txt:
	cmake -S . -B $(B)/win64 $(CMAKE_COMMON) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-x86_64.cmake \
	  -DKNV_I686_EXE=$(I686_EXE)
$(B)/win32/CMakeCache.txt:
	cmake -S . -B $(B)/win32 -DCMAKE_BUILD_TYPE=Release -DKNV_TESTS=OFF -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake

# Clang with AddressSanitizer and UndefinedBehaviorSanitizer: the unit tests and the fuzz targets.
$(B)/sanitize/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B $(B)/sanitize $(CMAKE_COMMON) -DKNV_SANITIZE=ON -DKNV_FUZZ=ON

# Clang with ThreadSanitizer: the tests of the data layer, whose load and Apply run on several
# threads.
$(B)/tsan/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B $(B)/tsan $(CMAKE_COMMON) -DKNV_TSAN=ON
TSAN_TESTS := data_record_test data_list_test data_file_test data_collation_diff_test \
	data_threads_test source_edits_test system_threads_test similar_sources_test

native: $(B)/native/CMakeCache.txt
	cmake --build $(B)/native -j $(JOBS)
win64: $(B)/win64/CMakeCache.txt
	cmake --build $(B)/win64 -j $(JOBS)
win32: $(B)/win32/CMakeCache.txt
	cmake --build $(B)/win32 -j $(JOBS)

sanitize: $(B)/sanitize/CMakeCache.txt
	cmake --build $(B)/sanitize -j $(JOBS)

tsan: $(B)/tsan/CMakeCache.txt
	cmake --build $(B)/tsan -j $(JOBS) --target $(TSAN_TESTS)

test-native: native
	cd $(B)/native && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The Windows tests run under wine64 on one virtual X display, one at a time: tests that send
# real input or move the focus would otherwise take the foreground from each other. One Wine
# server serves the whole run (tools/wine-session).
test-win64: win64
	cd $(B)/win64 && $(XVFB) $(CURDIR)/tools/wine-session \
	  ctest --output-on-failure --no-tests=error -LE i686

# The 32-bit release: a 32-bit GUI executable that needs no DLL beyond the system's, and the
# real-program GUI scenarios run against it: every one where the kernel runs 32-bit programs
# itself; where Wine's 32-bit side runs under qemu user emulation (minutes each) only those
# registered with EMULATED in tests/gui/app/CMakeLists.txt, with a line that names the others
# (tools/test-i686).
# A win64 build tree configured before the i686 tests existed learns the exe's path first.
test-win32: win32 win64
	tools/check-win32-exe $(I686_EXE)
	grep -q '^KNV_I686_EXE:[A-Z]*=$(I686_EXE)$$' $(B)/win64/CMakeCache.txt || \
	  cmake -S . -B $(B)/win64 -DKNV_I686_EXE=$(I686_EXE)
	tools/test-i686 $(B)/win64 $(I686_EXE) $(I686_TESTED) $(I686_EXEC)

# The zip for Windows users, with the exe that the i686 GUI scenarios ran (run first when they have
# not passed for these bytes), then the check of the zip.
dist: win32
	@sha=$$(sha256sum $(I686_EXE) | cut -d' ' -f1); \
	  grep -qs "^$$sha " $(I686_TESTED) || $(MAKE) test-win32
	tools/make-dist $(I686_EXE) $(I686_TESTED) $(VERSION) $(DIST_ZIP)
	python3 tests/dist/test_dist.py $(DIST_ZIP) $(I686_TESTED)


# The native unit tests once more under the sanitizers, and each fuzz target briefly over its kept
# corpus.
test-sanitize: sanitize
	cd $(B)/sanitize && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The data layer's tests under ThreadSanitizer; any report fails the test.
test-tsan: tsan
	cd $(B)/tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure --no-tests=error \
	  -j $(JOBS) -R '^($(subst $(eval) ,|,$(strip $(TSAN_TESTS))))$$'

# Each fuzz target for FUZZ_SECONDS; inputs that find a fault are saved in build/fuzz-findings.
# Then FUZZ_SEQUENCES random command sequences on the main window (make test runs a few): the
# seed of one that fails is printed, and KNV_UI_SEED=<seed> runs it again.
FUZZ_SECONDS ?= 60
FUZZ_SEQUENCES ?= 2000
fuzz: sanitize
	tools/run-fuzz $(B)/sanitize $(FUZZ_SECONDS)
	KNV_UI_SEQUENCES=$(FUZZ_SEQUENCES) KNV_UI_STEPS=80 $(B)/sanitize/tests/unit/ui/ui_sequences_test \
	  --gtest_filter='CommandSequences.*'

test: test-native test-sanitize test-tsan test-win64 test-win32 dist
	@echo "ALL TESTS PASSED"

run: win64
	tools/run-editor $(B)/win64

# The native benchmarks, then the real program's open under Wine (the win64 build).
bench: win64
	cmake -S . -B $(B)/bench -DCMAKE_BUILD_TYPE=Release -DKNV_TESTS=OFF -DKNV_BENCH=ON
	cmake --build $(B)/bench -j $(JOBS)
	tools/run-bench $(B)/bench $(B)/win64

clean:
	rm -rf $(B) dist

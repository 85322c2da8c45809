# Two entry points for people: `make run` (build and start the editor) and `make test`
# (build everything, run every test). `make bench` runs the benchmarks.
JOBS ?= $(shell nproc)
B := build
XVFB := xvfb-run -a -s "-screen 0 1280x1024x24"
CMAKE_COMMON := -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all native win64 win32 sanitize test test-native test-win64 test-sanitize check-win32 run \
	bench fuzz clean

all: native win64 win32

$(B)/native/CMakeCache.txt:
	cmake -S . -B $(B)/native $(CMAKE_COMMON)
$(B)/win64/CMakeCache.txt:
	cmake -S . -B $(B)/win64 $(CMAKE_COMMON) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-x86_64.cmake
$(B)/win32/CMakeCache.txt:
	cmake -S . -B $(B)/win32 -DCMAKE_BUILD_TYPE=Release -DKNV_TESTS=OFF -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake

# Clang with AddressSanitizer and UndefinedBehaviorSanitizer: the unit tests and the fuzz targets.
$(B)/sanitize/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B $(B)/sanitize $(CMAKE_COMMON) -DKNV_SANITIZE=ON -DKNV_FUZZ=ON

native: $(B)/native/CMakeCache.txt
	cmake --build $(B)/native -j $(JOBS)
win64: $(B)/win64/CMakeCache.txt
	cmake --build $(B)/win64 -j $(JOBS)
win32: $(B)/win32/CMakeCache.txt
	cmake --build $(B)/win32 -j $(JOBS)

sanitize: $(B)/sanitize/CMakeCache.txt
	cmake --build $(B)/sanitize -j $(JOBS)

test-native: native
	cd $(B)/native && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The Windows tests run under wine64 on one virtual X display, one at a time: tests that send
# real input or move the focus would otherwise take the foreground from each other.
test-win64: win64
	cd $(B)/win64 && $(XVFB) ctest --output-on-failure --no-tests=error

# The 32-bit release cannot run on this kernel: check it is a 32-bit GUI executable that needs
# no DLL beyond the system's.
check-win32: win32
	tools/check-win32-exe $(B)/win32/app/KNVSourceEdit.exe

# The native unit tests once more under the sanitizers, and each fuzz target briefly over its kept
# corpus.
test-sanitize: sanitize
	cd $(B)/sanitize && ctest --output-on-failure --no-tests=error -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS; inputs that find a fault are saved in build/fuzz-findings.
FUZZ_SECONDS ?= 60
fuzz: sanitize
	tools/run-fuzz $(B)/sanitize $(FUZZ_SECONDS)

test: test-native test-sanitize test-win64 check-win32
	@echo "ALL TESTS PASSED"

run: win64
	tools/run-editor $(B)/win64

bench:
	cmake -S . -B $(B)/bench -DCMAKE_BUILD_TYPE=Release -DKNV_TESTS=OFF -DKNV_BENCH=ON
	cmake --build $(B)/bench -j $(JOBS)
	tools/run-bench $(B)/bench

clean:
	rm -rf $(B)

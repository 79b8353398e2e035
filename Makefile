# Thin front over CMake presets. Every entry point installs what it needs.
PRESET ?= release
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
BUILD = build/$(PRESET)
# Windows programs run under wine, in the build tree's own wine prefix.
RUNNER = $(if $(filter mingw,$(PRESET)),scripts/wine-run $(BUILD)/wineprefix)
EXE = $(if $(filter mingw,$(PRESET)),.exe)

.PHONY: all deps configure build run test install package bench fuzzers fuzz clean

all: build

# The Windows form (PRESET=mingw) also builds its libraries from Debian's
# source packages, once (cached under build/mingw-deps).
deps:
	@JOBS=$(JOBS) scripts/install-deps $(filter mingw,$(PRESET))

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

# Only what the tool needs at run time (target dfwconfig_runtime), no tests.
run: configure
	@cmake --build --preset $(PRESET) -j $(JOBS) --target dfwconfig_runtime
	$(RUNNER) $(BUILD)/bin/dfwconfig$(EXE) check examples

# Under wine a test is run once more when it fails: a loaded machine makes
# wine fail to start a process now and then (STATUS_DLL_INIT_FAILED,
# 0xC0000142, before any code of ours runs). A test that fails twice fails.
RETRY = $(if $(filter mingw,$(PRESET)),--repeat until-pass:2)

test: build
	ctest --preset $(PRESET) -j $(JOBS) $(RETRY)

# Installed binaries are stripped; the build tree keeps the debug information.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# The packages, in $(BUILD)/packages/: Debian packages of the libraries, the
# tool and the SDK; for PRESET=mingw a zip and an MSI installer.
package: build
	cmake -DBUILD=$(BUILD) -DOUTPUT=$(BUILD)/packages -P packaging/make-packages.cmake

bench: PRESET = release
bench: build
	bench/run-bench $(BUILD)

# The fuzz targets alone, and what they link.
fuzzers: PRESET = fuzz
fuzzers: configure
	@cmake --build --preset $(PRESET) -j $(JOBS) --target fuzzers

fuzz: PRESET = fuzz
fuzz: fuzzers
	fuzz/run-fuzz $(BUILD) $(or $(FUZZ_SECONDS),60)

clean:
	rm -rf build

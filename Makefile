# Thin front over CMake presets. Every entry point installs what it needs.
PRESET ?= release
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
BUILD = build/$(PRESET)

.PHONY: all deps configure build run test install bench fuzz clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	$(BUILD)/bin/dfwconfig check examples

test: build
	ctest --preset $(PRESET) -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

bench: PRESET = release
bench: build
	bench/run-bench $(BUILD)

fuzz: PRESET = fuzz
fuzz: build
	fuzz/run-fuzz $(BUILD) $(or $(FUZZ_SECONDS),60)

clean:
	rm -rf build

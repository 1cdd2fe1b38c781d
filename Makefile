# `make run` and `make test` do all set-up on a fresh machine: install the Debian packages,
# configure and build in build/, then run.
BUILD     ?= build
JOBS      ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps test-deps configure build test run bench bench-report fuzz package clean

all: build

deps:
	@bash scripts/install-deps.sh

test-deps:
	@bash scripts/install-deps.sh --test

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

test: test-deps build
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS) --timeout 600

run: build
	@bash scripts/run.sh $(BUILD)

bench: build
	@bash scripts/bench.sh $(BUILD)

# Regenerates docs/benchmarks.md and its plots (about ten minutes).
bench-report: deps
	@bash scripts/bench_report.sh $(BUILD)

fuzz: deps
	@CXX=clang++ CC=clang cmake -S . -B build-fuzz -DTAGSIFT_FUZZ=ON -DTAGSIFT_GUI=OFF >/dev/null
	@cmake --build build-fuzz -j$(JOBS) --target $(basename $(notdir $(wildcard fuzz/*_fuzz.cpp)))

# Debian packages in $(BUILD)/: tagsift, tagsift-cli, librtfreport and librtfreport-dev.
package: deps
	@bash scripts/install-deps.sh --package
	@cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=/usr $(CMAKE_ARGS) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)
	@cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) build-fuzz

# Tumbler Rush: the two commands a fresh Debian machine needs are `make play` and `make test`.
JOBS ?= $(shell nproc)
# Benchmarks are built by `make bench` only, so `make test` builds nothing it does not run.
BENCH ?= OFF
CMAKE_GEN := -G Ninja

.PHONY: play test build deps release asan headless bench clean web serve web-build web-for-tests previews balance fuzz fuzz-build soak

deps:
	@scripts/install-deps.sh native

build: release

release:
	@cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DTUMBLER_SANITIZE=OFF -DTUMBLER_BENCH=$(BENCH) >/dev/null
	@cmake --build build/release -j $(JOBS)

# The sanitized build is the one every unit test runs in, and the most expensive to compile: clang
# with line tables only builds it in half of GCC's time at -O1 -g, and its UndefinedBehaviorSanitizer
# checks more (casts to the wrong dynamic type among them). The tests themselves compile at -O0
# (their code is mostly assertion macros); the engine and the game at -O1, which costs a third more
# to build and runs the scenario tests six times faster. GCC builds the release game, so both
# compilers keep the code honest.
ASAN_CC := $(shell command -v clang-14 >/dev/null 2>&1 && echo clang-14)
ASAN_CXX := $(shell command -v clang++-14 >/dev/null 2>&1 && echo clang++-14)
ASAN_COMPILERS := $(if $(ASAN_CXX),-DCMAKE_C_COMPILER=$(ASAN_CC) -DCMAKE_CXX_COMPILER=$(ASAN_CXX))

asan:
	@# A folder configured with another compiler is started afresh (CMake would drop the options).
	@if [ -f build/asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:.*=.*$(or $(ASAN_CXX),/c++)$$' build/asan/CMakeCache.txt; then \
		rm -rf build/asan; fi
	@cmake -S . -B build/asan $(CMAKE_GEN) $(ASAN_COMPILERS) -DCMAKE_BUILD_TYPE=Debug \
		-DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DCMAKE_C_FLAGS_DEBUG="-O0 -g1" -DTUMBLER_SOURCE_OPT=-O1 \
		-DTUMBLER_SANITIZE=ON -DTUMBLER_BENCH=OFF -DTUMBLER_HEADLESS_ONLY=ON >/dev/null
	@cmake --build build/asan -j $(JOBS)

# libFuzzer targets (clang's fuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in build/fuzz,
# each run for FUZZ_SECONDS side by side (tools/fuzz.sh); not part of `make test`.
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= 4
fuzz-build:
	@cmake -S . -B build/fuzz $(CMAKE_GEN) -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
		-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
		-DTUMBLER_FUZZ=ON -DTUMBLER_HEADLESS_ONLY=ON >/dev/null
	@cmake --build build/fuzz -j $(JOBS)

fuzz: fuzz-build
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) tools/fuzz.sh

# 500 bot levels under the sanitizers, then the release game's memory over 500 levels (tools/soak.sh).
SOAK_LEVELS ?= 500
soak: asan release
	@tools/soak.sh $(SOAK_LEVELS)

play: deps release
	@scripts/play.sh

# Every test: unit and scenario tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the tests that need the release game (render and browser tests) against build/release.
test: deps asan release web-for-tests
	@scripts/run-tests.sh

bench: deps
	@$(MAKE) --no-print-directory release BENCH=ON
	@scripts/run-bench.sh

# The designer's pictures and figures: every level from above in build/previews/ (with a contact
# sheet), and the balancing report in build/balance/ (the bot at three skills over ten seeds).
previews: release
	@build/release/tools/tumbler-preview --all build/previews

balance: release
	@build/release/tools/tumbler-balance --jobs $(JOBS) --out build/balance

clean:
	rm -rf build

# The browser version, in build/web/ (index.html, tumbler.js, tumbler.wasm, tumbler.data).
# `make serve` serves it on this machine; `make serve HOST=0.0.0.0` on the local network too, so
# a phone can open it.
HOST ?= 127.0.0.1
PORT ?= 8080
WEB_CMAKE := -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/Emscripten.cmake -DCMAKE_BUILD_TYPE=Release

web:
	@scripts/install-deps.sh web
	@$(MAKE) --no-print-directory web-build

web-build:
	@cmake -S . -B build/web $(CMAKE_GEN) $(WEB_CMAKE) >/dev/null
	@cmake --build build/web -j $(JOBS)

serve: web
	@node web/serve.mjs --root build/web --host $(HOST) --port $(PORT)

# For `make test`: the web build wherever Emscripten can be had; the browser test skips, saying
# why, on machines without it.
web-for-tests:
	@scripts/install-deps.sh web || echo "warning: the web packages could not be installed; the browser test will be skipped"
	@if command -v emcc >/dev/null 2>&1; then $(MAKE) --no-print-directory web-build; \
	else echo "emcc not found: the web build and its browser test are skipped"; fi

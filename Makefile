# Tumbler Rush: the two commands a fresh Debian machine needs are `make play` and `make test`.
JOBS ?= $(shell nproc)
# Benchmarks are built by `make bench` only, so `make test` builds nothing it does not run.
BENCH ?= OFF
CMAKE_GEN := -G Ninja

.PHONY: play test build deps release asan headless bench clean web serve web-build web-for-tests

deps:
	@scripts/install-deps.sh native

build: release

release:
	@cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DTUMBLER_SANITIZE=OFF -DTUMBLER_BENCH=$(BENCH) >/dev/null
	@cmake --build build/release -j $(JOBS)

asan:
	@cmake -S . -B build/asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
		-DTUMBLER_SANITIZE=ON -DTUMBLER_BENCH=OFF -DTUMBLER_HEADLESS_ONLY=ON >/dev/null
	@cmake --build build/asan -j $(JOBS)

play: deps release
	@scripts/play.sh

# Every test: unit and scenario tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the tests that need the release game (render and browser tests) against build/release.
test: deps asan release web-for-tests
	@scripts/run-tests.sh

bench: deps
	@$(MAKE) --no-print-directory release BENCH=ON
	@scripts/run-bench.sh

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

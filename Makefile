# Tumbler Rush: the two commands a fresh Debian machine needs are `make play` and `make test`.
JOBS ?= $(shell nproc)
# Benchmarks are built by `make bench` only, so `make test` builds nothing it does not run.
BENCH ?= OFF
CMAKE_GEN := -G Ninja

.PHONY: play test build deps release asan headless bench clean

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
test: deps asan release
	@scripts/run-tests.sh

bench: deps
	@$(MAKE) --no-print-directory release BENCH=ON
	@scripts/run-bench.sh

clean:
	rm -rf build

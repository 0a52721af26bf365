# Velamor: the two commands of a fresh machine are `make run` and `make test`.
ASAN_DIR    := build/asan
RELEASE_DIR := build/release
RELEASE_TESTS_DIR := build/release-tests
FUZZ_DIR    := build/fuzz
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 180

.PHONY: setup build test bench run clean fuzz fuzz-build fuzz-regress

setup:
	@scripts/setup-deps.sh

# The program alone, in release: no tests, no benchmarks.
build: setup
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELAMOR_TESTS=OFF -DVELAMOR_BENCH=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# Tests run in a build with AddressSanitizer and UndefinedBehaviorSanitizer,
# each program once in the C locale and once under a decimal-comma locale;
# then once more in an optimised build without the sanitizers (C locale
# only), which catches faults the sanitizers' allocator hides; then, where
# clang is present, every fuzz harness runs once over its seeds and kept
# reproducers.
test: setup
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELAMOR_SANITIZE=ON
	cmake --build $(ASAN_DIR) -j $(JOBS)
	ctest --test-dir $(ASAN_DIR) --output-on-failure --no-tests=error -j $(JOBS)
	cmake -S . -B $(RELEASE_TESTS_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELAMOR_TESTS=ON -DVELAMOR_BENCH=OFF
	cmake --build $(RELEASE_TESTS_DIR) -j $(JOBS)
	ctest --test-dir $(RELEASE_TESTS_DIR) --output-on-failure --no-tests=error -j $(JOBS) -E '^decimal_comma[.]'
	@if command -v clang++ >/dev/null; then $(MAKE) --no-print-directory fuzz-regress; \
	else echo "clang++ is missing: the fuzz regression run is skipped."; fi

# The libFuzzer harnesses of fuzz/ in their own clang build.
fuzz-build:
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVELAMOR_SANITIZE=ON -DVELAMOR_FUZZ=ON -DVELAMOR_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_all

fuzz-regress: fuzz-build
	ctest --test-dir $(FUZZ_DIR)/fuzz --output-on-failure --no-tests=error -j $(JOBS)

# Each harness for FUZZ_SECONDS (FUZZ="expr numbers" picks some), from its
# seeds, the reproducers kept of its reader and the tests' files that fit it
# (see fuzz/run.sh); new crashes are kept in fuzz/regressions/<reader>/.
fuzz: setup fuzz-build
	fuzz/run.sh $(FUZZ_DIR)/fuzz $(FUZZ_SECONDS) $(FUZZ)

# The same release configuration with the benchmarks.
bench: setup
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELAMOR_TESTS=OFF -DVELAMOR_BENCH=ON
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	@for b in $(RELEASE_DIR)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done

run: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY$$QT_QPA_PLATFORM" ]; then \
	  echo "No display to show Velamor on; to run it without one: QT_QPA_PLATFORM=offscreen $(RELEASE_DIR)/velamor"; \
	else $(RELEASE_DIR)/velamor; fi

clean:
	rm -rf build

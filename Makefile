# Velamor: the two commands of a fresh machine are `make run` and `make test`.
ASAN_DIR    := build/asan
RELEASE_DIR := build/release
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: setup build test bench run clean

setup:
	@scripts/setup-deps.sh

build: setup
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELAMOR_BENCH=ON
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# Tests run in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
test: setup
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELAMOR_SANITIZE=ON
	cmake --build $(ASAN_DIR) -j $(JOBS)
	ctest --test-dir $(ASAN_DIR) --output-on-failure --no-tests=error -j $(JOBS)

bench: build
	@for b in $(RELEASE_DIR)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done

run: build
	@if [ -x $(RELEASE_DIR)/velamor ]; then $(RELEASE_DIR)/velamor; \
	else echo "The Velamor window is not built yet: the libraries, tests and benchmarks are built."; fi

clean:
	rm -rf build

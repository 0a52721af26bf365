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
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY$$QT_QPA_PLATFORM" ]; then \
	  echo "No display to show Velamor on; to run it without one: QT_QPA_PLATFORM=offscreen $(RELEASE_DIR)/velamor"; \
	else $(RELEASE_DIR)/velamor; fi

clean:
	rm -rf build

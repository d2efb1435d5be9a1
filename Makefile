# Thin wrapper over CMake/CTest.
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build example test asan-test install update-refs clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

# Assemble the bundled example: listing and HEX go to $(BUILD)/example/.
example: build
	mkdir -p $(BUILD)/example
	cp examples/blinky.a51 $(BUILD)/example/
	cd $(BUILD)/example && ../koral blinky
	@echo "--- $(BUILD)/example/blinky.lst (first lines) ---"
	@head -n 30 $(BUILD)/example/blinky.lst
	@echo "--- $(BUILD)/example/blinky.hex ---"
	@cat $(BUILD)/example/blinky.hex

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@if grep -q '^KORAL_HAVE_GTEST:INTERNAL=OFF' $(BUILD)/CMakeCache.txt; then \
	  echo "NOTE: GoogleTest is not installed, so the unit tests were skipped" \
	       "(install it: apt-get install -y libgtest-dev)"; fi

# The whole suite once more under AddressSanitizer and UBSan.
asan-test:
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DKORAL_SANITIZE=ON
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ASAN_OPTIONS=abort_on_error=1:halt_on_error=1:detect_leaks=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Rewrite the end-to-end reference files after a deliberate change, deleting
# those whose output is gone; review the result with git diff before
# committing. Wrong byte claims in the fixtures are still reported.
update-refs: build
	cd $(BUILD) && KORAL_UPDATE_REFS=1 ctest -R '^e2e(-selftest)?\.' -j $(JOBS) --output-on-failure | grep '^FAIL'; true
	git status --short tests/e2e tests/e2e-selftest

clean:
	rm -rf $(BUILD) $(BUILD)-asan

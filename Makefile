# Thin wrapper over CMake/CTest.
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
# WERROR=ON makes compiler warnings errors (CI sets it).
WERROR ?= OFF

# Under `make -jN` the sub-makes of `cmake --build` take their jobs from
# make's own N slots (the `+` of the line hands the slots on); a -j of
# their own would leave make's job sharing ("-jN forced in submake:
# resetting jobserver mode"). Otherwise the build runs $(JOBS) jobs. ctest
# does not share slots: it runs the N of -jN tests at once, or $(JOBS).
BUILD_JOBS = $$(case " $$MAKEFLAGS" in *jobserver*) ;; *) echo "-j $(JOBS)" ;; esac)
TEST_JOBS = $$(n=$$(echo " $$MAKEFLAGS" | sed -n 's/.* -j\([0-9][0-9]*\).*/\1/p'); echo "$${n:-$(JOBS)}")

.PHONY: all build example test asan-test fuzz install update-refs clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DKORAL_WERROR=$(WERROR)
	+cmake --build $(BUILD) $(BUILD_JOBS)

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
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)
	@if grep -q '^KORAL_HAVE_GTEST:INTERNAL=OFF' $(BUILD)/CMakeCache.txt; then \
	  echo "NOTE: GoogleTest is not installed, so the unit tests were skipped" \
	       "(install it: apt-get install -y libgtest-dev)"; fi

# The whole suite once more under AddressSanitizer and UBSan.
asan-test:
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DKORAL_SANITIZE=ON -DKORAL_WERROR=$(WERROR)
	+cmake --build $(BUILD)-asan $(BUILD_JOBS)
	cd $(BUILD)-asan && ASAN_OPTIONS=abort_on_error=1:halt_on_error=1:detect_leaks=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(TEST_JOBS)

# The in-process fuzzer (clang, libFuzzer) for FUZZ_SECONDS, seeded with the
# test fixtures and the examples; see fuzz/README.md.
fuzz:
	CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORAL_FUZZ=ON -DKORAL_TESTS=OFF -DKORAL_WERROR=$(WERROR)
	+cmake --build $(BUILD)-fuzz $(BUILD_JOBS) --target koral_fuzz
	bash fuzz/run.sh $(BUILD)-fuzz/fuzz/koral_fuzz $(FUZZ_SECONDS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Rewrite the end-to-end reference files after a deliberate change, deleting
# those whose output is gone; review the result with git diff before
# committing. Wrong byte claims in the fixtures are still reported.
update-refs: build
	cd $(BUILD) && KORAL_UPDATE_REFS=1 ctest -R '^e2e(-selftest)?\.' -j $(TEST_JOBS) --output-on-failure | grep '^FAIL'; true
	git status --short tests/e2e tests/e2e-selftest

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz

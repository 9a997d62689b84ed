# Convenience wrapper around CMake. `make run` builds and plays, `make test`
# builds and runs the whole test suite.
# BUILD is the one Release build folder: the CMake preset `release`, the
# lint, the benchmark scripts and CI all default to it.
BUILD ?= build
ASAN_BUILD ?= build-asan
TYPE ?= Release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build run test asan test-asan data screenshots clean clean-all

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(TYPE) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(TYPE) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target brushwag brushwag_run_folder
	cd $(BUILD)/run && $(abspath $(BUILD))/brushwag

test: build
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

asan:
	$(MAKE) BUILD=$(ASAN_BUILD) TYPE=Debug CMAKE_FLAGS="-DENABLE_SANITIZERS=ON $(CMAKE_FLAGS)" build

test-asan: asan
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(ASAN_BUILD) --output-on-failure --no-tests=error -j $(JOBS)

data:
	/usr/bin/python3 tools/gen/generate.py --out data

screenshots: build
	sh tools/screenshots.sh $(BUILD)

# The browser build: build-web/page/ is the page to serve (see README).
.PHONY: web test-web clean-web
WEB_BUILD ?= build-web
web:
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)

test-web:
	JOBS=$(JOBS) sh ci/web.sh $(WEB_BUILD) $(BUILD)

clean-web:
	rm -rf $(WEB_BUILD)

# Everything the targets above make: the Release, sanitizer and browser
# builds (`make run` plays inside $(BUILD)/run).
clean: clean-web
	rm -rf $(BUILD) $(ASAN_BUILD)

# Also the folders of the CI and benchmark scripts (build-arm, build-compat,
# build-fuzz, build-memcheck, build-bench with its ARM guest, ...):
# every top-level build* folder, as .gitignore has them.
clean-all: clean
	rm -rf build*/

# The two commands that do everything: `make run` and `make test`.
BUILD ?= build
GAME_DIR := $(BUILD)/game
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
TEST_JOBS ?= $(shell echo $$(( $(JOBS) + 2 )))
# CI sets ZELM_WERROR=ON: a new warning fails the build there.
ZELM_WERROR ?= OFF

# The browser version (make web); its libraries are built once into a cache
# outside the tree (~/.cache/zelm-web) and reused.
WEB_BUILD ?= build-web
WEB_PORT ?= 8023
# The browser tests' driver, from npm (it talks to Debian's chromium).
PUPPETEER_VERSION := 26.1.0
WEB_NPM = $(BUILD)/web-npm/$(PUPPETEER_VERSION)

# The Windows version (make windows); its libraries are cached in ~/.cache/zelm-windows.
WINDOWS_BUILD ?= build-windows

ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
# The build folders beside the main one, all of which make clean removes.
OTHER_BUILDS = $(ASAN_BUILD) $(TSAN_BUILD) $(WEB_BUILD) $(WINDOWS_BUILD)
SOAK_GAMES ?= 200
SOAK_SECONDS ?= 3600
# The replay tool alone, natively with clang and for aarch64 (run under qemu),
# for the five-runtime check (tests/runtimes).
CLANG_BUILD ?= build-clang
AARCH64_BUILD ?= build-aarch64
OTHER_BUILDS += $(CLANG_BUILD) $(AARCH64_BUILD)

.PHONY: run test main-tests sanitizer-tests check deps deps-test build clean contact-sheet style asan-build asan-test \
	tsan-build tsan-test soak memcheck web web-serve windows fuzz-deep

run: build
	cd $(GAME_DIR) && ./zelm

# The test tools come in only here; the fuzzers' compiler check runs again, so
# a build folder configured by `make run` picks up clang once it is installed.
# The score board's tests start a throw-away PostgreSQL cluster of their own
# (CTest fixture board_pg, tests/board/pg_cluster.sh: initdb in a temporary
# folder as the postgres user, a free port on 127.0.0.1, ended at the end).
# Most of the main build's tests wait on a window, a server or a timer: more of
# them run at once than there are cores, and the sanitizer builds compile and
# run their tests in the time they leave. The Windows version is built too
# (its libraries cached as make windows caches them) and tested under Wine
# (label windows, tests/windows).
test: deps-test
	@tools/setup-deps.sh windows
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELM_WERROR=$(ZELM_WERROR) -UZELM_FUZZ_AVAILABLE \
		-DZELM_WEB_DIR=$(CURDIR)/$(WEB_BUILD) -DZELM_WEB_NODE_PATH=$(CURDIR)/$(WEB_NPM)/node_modules \
		-DZELM_WINDOWS_DIR=$(CURDIR)/$(WINDOWS_BUILD)
	cmake --build $(BUILD) -j$(JOBS)
	tools/web/build.sh $(BUILD) $(WEB_BUILD)
	tools/windows/build.sh $(BUILD) $(WINDOWS_BUILD)
	@[ -d $(WEB_NPM)/node_modules/puppeteer-core ] || \
		npm install --prefix $(WEB_NPM) --no-audit --no-fund --loglevel=error puppeteer-core@$(PUPPETEER_VERSION)
	$(MAKE) --no-print-directory runtime-builds
	$(MAKE) --no-print-directory -j2 main-tests sanitizer-tests

# The replay tool built by clang and for aarch64, for the five-runtime check
# (each build prints its steps' times); the main build is then told where they are.
.PHONY: runtime-builds
runtime-builds:
	JOBS=$(JOBS) ZELM_WERROR=$(ZELM_WERROR) tools/cross/build-replay.sh clang $(CLANG_BUILD)
	JOBS=$(JOBS) ZELM_WERROR=$(ZELM_WERROR) tools/cross/build-replay.sh aarch64 $(AARCH64_BUILD)
	cmake -S . -B $(BUILD) -DZELM_CLANG_DIR=$(CURDIR)/$(CLANG_BUILD) -DZELM_AARCH64_DIR=$(CURDIR)/$(AARCH64_BUILD) >/dev/null

# Tests that run make themselves get their own job count, not this make's.
main-tests:
	env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL ctest --test-dir $(BUILD) --output-on-failure -j$(TEST_JOBS) --timeout 600

sanitizer-tests:
	$(MAKE) --no-print-directory asan-test
	$(MAKE) --no-print-directory tsan-test

# The fast tier while you work: every test of the main build but those labelled
# slow (tests/CMakeLists.txt). The unit, replay and tool tests, the catalogues',
# and the board's on SQLite and on a throw-away PostgreSQL cluster (label postgres);
# no window, fault, fuzz, data, render, style or browser runs, no sanitizer build.
check: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) --timeout 600 -LE '^slow$$'

# The unit and replay tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# in a second build folder: the tests labelled sanitizer, and only their programs
# built there (sanitizer_programs); the window, data, catalogue, fault, install and
# fuzz tests run in the main build only.
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(CURDIR)/tests/sanitizers/ubsan.supp
# -O1 and line tables only, as the sanitizers advise: less to compile than the
# main build's -O2 -g, and their reports still name file and line.
SANITIZER_FLAGS := -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
# clang compiles it with two thirds of GCC's CPU time; GCC where the test tools are not installed.
ASAN_COMPILERS := $(if $(shell command -v clang++ 2>/dev/null),-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
asan-build: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELM_SANITIZE=ON -DZELM_BENCH=OFF \
		-DZELM_FUZZ_AVAILABLE=OFF $(ASAN_COMPILERS) $(SANITIZER_FLAGS)
	$(SANITIZER_ENV) cmake --build $(ASAN_BUILD) -j$(JOBS) --target sanitizer_programs

# The tests on the real SDL renderer (label sdl) run with leak checking off: SDL unloads its
# video and audio drivers before exit, so what they keep cannot be told apart by LeakSanitizer.
asan-test: asan-build
	$(SANITIZER_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS) --timeout 900 \
		-L '^sanitizer$$' -LE '^sdl$$'
	$(SANITIZER_ENV) ASAN_OPTIONS=detect_leaks=0:strict_string_checks=1 \
		ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS) --timeout 900 -L '^sanitizer$$' -L '^sdl$$'

# The verification tests (many games on many threads in one process) under
# ThreadSanitizer, in a third build folder with only their program built: label tsan.
tsan-build: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELM_TSAN=ON -DZELM_BENCH=OFF \
		-DZELM_FUZZ_AVAILABLE=OFF $(SANITIZER_FLAGS)
	cmake --build $(TSAN_BUILD) -j$(JOBS) --target tsan_programs

tsan-test: tsan-build
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
		ctest --test-dir $(TSAN_BUILD) --output-on-failure -j$(JOBS) --timeout 900 -L '^tsan$$'

# 200 bot games headless through the scene cycle, then the real window under Xvfb with
# the bot clicking for SOAK_SECONDS: memory, descriptors, cache entries, frame cost.
soak: build
	tests/soak/run.sh soak $(BUILD) $(SOAK_GAMES) $(SOAK_SECONDS)

# Every fuzz target (or those in FUZZ_TARGETS) to FUZZ_RUNS executions on
# FUZZ_JOBS cores, at most FUZZ_SECONDS each, one target after another; a
# table of executions, time, coverage and findings at the end. Not in make test.
FUZZ_RUNS ?= 10000000
FUZZ_JOBS ?= 8
FUZZ_SECONDS ?= 3600
FUZZ_TARGETS ?=
fuzz-deep: deps-test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -UZELM_FUZZ_AVAILABLE
	cmake --build $(BUILD) --target zelm_fuzzers
	python3 tools/fuzz-deep.py $(BUILD)/fuzz-build/tests/fuzz tests/fuzz/corpus $(BUILD)/fuzz-deep \
		--runs $(FUZZ_RUNS) --jobs $(FUZZ_JOBS) --seconds $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# One bot game through every scene under valgrind's memcheck.
memcheck: build
	tests/soak/run.sh memcheck $(BUILD)

# The browser version in $(WEB_BUILD): index.html, zelm.js, zelm.wasm, the data
# packages, and node/ with the replay tool for Node.js.
web: build
	@tools/setup-deps.sh web
	tools/web/build.sh $(BUILD) $(WEB_BUILD)

# The Windows version in $(WINDOWS_BUILD), cross-built with MinGW-w64 on
# libraries built once from Debian's sources into ~/.cache/zelm-windows: the
# packages (Zelm-VERSION-windows.zip, Zelm-VERSION-setup.exe) and the checks
# that run under Wine (the CTest tests labelled windows, which make test runs too).
windows: build
	@tools/setup-deps.sh windows
	tools/windows/build.sh $(BUILD) $(WINDOWS_BUILD)
	tools/windows/wine-check.sh $(BUILD) $(WINDOWS_BUILD)

# Serves it on this machine only, for a person to open in a browser (gzipped
# where the build made a gzipped copy, as the page's tests serve it).
web-serve: web
	node tools/web/site_server.js $(WEB_BUILD) $(WEB_PORT)

deps:
	@tools/setup-deps.sh

deps-test:
	@tools/setup-deps.sh test

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELM_WERROR=$(ZELM_WERROR)
	cmake --build $(BUILD) -j$(JOBS)

# A picture of every picture, for review.
contact-sheet: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) --target data
	tools/contact-sheet.sh $(BUILD)

# Lists the sources whose layout differs from .clang-format (exit status 1 if any).
style:
	@files=$$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp'); \
	bad=$$(for f in $$files; do clang-format --dry-run "$$f" 2>&1 | grep -q . && echo "$$f"; done); \
	if [ -n "$$bad" ]; then echo "$$bad"; echo "(clang-format -i FILE fixes one)"; exit 1; fi

# The build's game folder is a portable game: the player's save, replays and
# settings in it stay; everything else goes.
PLAYER_FILES := savedata.dat statistics.dat Replay zelm.ini
clean:
	@if [ -d $(GAME_DIR) ]; then \
		find $(GAME_DIR) -mindepth 1 -maxdepth 1 $(foreach f,$(PLAYER_FILES),! -name $(f)) -exec rm -rf {} +; \
		kept=$$(cd $(GAME_DIR) && ls -A); \
		[ -z "$$kept" ] || echo "kept the player's files in $(GAME_DIR): $$kept"; \
	fi
	@if [ -d $(BUILD) ]; then find $(BUILD) -mindepth 1 -maxdepth 1 ! -name game -exec rm -rf {} +; fi
	@if [ -d $(GAME_DIR) ] && [ -z "$$(ls -A $(GAME_DIR))" ]; then rm -rf $(BUILD); fi
	rm -rf $(OTHER_BUILDS)

# A thin front for CMake. The programs are build/fatfetch, build/recover and build/exfatfetch.
BUILD    ?= build
SANITIZE ?= build-sanitize
THREADSAN ?= build-tsan
FUZZBUILD ?= build-fuzz
FUZZTIME ?= 10
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX   ?= /usr/local
MAKEFLAGS += --no-print-directory

.PHONY: all test test-release test-sanitize test-thread fuzz demo bench clean install package

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

# Every test, on the release build and again built with AddressSanitizer and
# UndefinedBehaviorSanitizer; then each fuzz target for FUZZTIME seconds.
# The last line says whether everything passed, and where the fuzz run's messages are.
test:
	@if $(MAKE) test-release test-sanitize fuzz; then \
	  echo "make test: everything passed (release, sanitizers, fuzz); the fuzz run's" \
	    "messages are in $(FUZZBUILD)/fuzz-fatfetch.log, fuzz-recover.log and fuzz-exfatfetch.log"; \
	else \
	  echo "make test: FAILED, see the first failure above"; exit 1; \
	fi

# Runs every test of the build in folder $(1). On a terminal ctest keeps to one line that shows
# how far it has come; elsewhere (a pipe, a CI log) the passes are left out, and what is shown is
# the failures with their output, the skipped tests and the summary. Every test's own output is
# in $(1)/Testing/Temporary/LastTest.log.
define RUNTESTS
	@cd $(1) && if [ -t 1 ]; then ctest --progress --output-on-failure -j $(JOBS); else \
	  { ctest --output-on-failure -j $(JOBS) 2>&1; echo $$? > ctest.status; } | \
	    grep --line-buffered -v -E '^ +Start +[0-9]+: |Test +#[0-9]+: .* +Passed +[0-9.]+ sec$$'; \
	  exit $$(cat ctest.status); fi
endef

test-release: all
	$(call RUNTESTS,$(BUILD))

test-sanitize:
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
	cmake --build $(SANITIZE) -j $(JOBS)
	$(call RUNTESTS,$(SANITIZE))

# Every test again, built with ThreadSanitizer: the crew's members read and test their shares of
# a pass beside the program's thread (platform/round_crew.h), in the tests' own processes and in
# the programs the tests run. A race ends the process with 88, which fails its test; the tests of
# memory limits skip, since the sanitizer's shadow memory needs more address space than they leave.
test-thread: export TSAN_OPTIONS = halt_on_error=1:exitcode=88
test-thread:
	cmake -S . -B $(THREADSAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTHREADSANITIZE=ON
	cmake --build $(THREADSAN) -j $(JOBS)
	$(call RUNTESTS,$(THREADSAN))

# The libFuzzer targets (clang), each run for FUZZTIME seconds; a fault fails it and leaves the
# input in $(FUZZBUILD)/artifacts. A longer run: make fuzz FUZZTIME=600.
fuzz:
	cmake -S . -B $(FUZZBUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DFUZZ=ON -DBUILD_TESTING=OFF
	cmake --build $(FUZZBUILD) -j $(JOBS) --target fuzz-fatfetch fuzz-recover fuzz-exfatfetch make-fuzz-seeds
	fuzz/run.sh $(FUZZBUILD) $(FUZZTIME)

# Makes demo.img (FAT32) and demo16.img (FAT16), wipes their FATs, and recovers a file from each.
demo: all
	tools/demo.sh $(BUILD)

# Times both programs against dd, cat and mcopy on images it makes in build/bench (hyperfine,
# dosfstools, mtools and time must be installed); see bench/README.md.
bench: all
	bench/run.sh $(BUILD)

# The programs into $(PREFIX)/bin and their manual pages into $(PREFIX)/share/man/man1, under
# $(DESTDIR) when it is set.
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package of the release build: $(BUILD)/fatfetch_VERSION_ARCH.deb.
package: all
	cd $(BUILD) && cpack

clean:
	rm -rf $(BUILD) $(SANITIZE) $(THREADSAN) $(FUZZBUILD) demo.img demo16.img

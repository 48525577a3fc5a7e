# A thin front for CMake. The programs are build/fatfetch, build/recover and build/exfatfetch.
BUILD    ?= build
SANITIZE ?= build-sanitize
FUZZBUILD ?= build-fuzz
FUZZTIME ?= 10
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX   ?= /usr/local
MAKEFLAGS += --no-print-directory

.PHONY: all test test-release test-sanitize fuzz demo bench clean install package

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

# Every test, on the release build and again built with AddressSanitizer and
# UndefinedBehaviorSanitizer; then each fuzz target for FUZZTIME seconds.
# The last line says whether everything passed.
test:
	@if $(MAKE) test-release test-sanitize fuzz; then \
	  echo "make test: everything passed (release, sanitizers, fuzz)"; \
	else \
	  echo "make test: FAILED, see the first failure above"; exit 1; \
	fi

test-release: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
	cmake --build $(SANITIZE) -j $(JOBS)
	cd $(SANITIZE) && ctest --output-on-failure -j $(JOBS)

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
	rm -rf $(BUILD) $(SANITIZE) $(FUZZBUILD) demo.img demo16.img

# A thin front for CMake. The programs are build/fatfetch and build/recover.
BUILD    ?= build
SANITIZE ?= build-sanitize
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX   ?= /usr/local
MAKEFLAGS += --no-print-directory

.PHONY: all test test-release test-sanitize demo bench clean install package

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

# Every test, on the release build and again built with AddressSanitizer and
# UndefinedBehaviorSanitizer.
test: test-release test-sanitize

test-release: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
	cmake --build $(SANITIZE) -j $(JOBS)
	cd $(SANITIZE) && ctest --output-on-failure -j $(JOBS)

# Makes demo.img (FAT32) and demo16.img (FAT16), wipes their FATs, and recovers a file from each.
demo: all
	tools/demo.sh $(BUILD)

# Times both programs against dd, cat and mcopy on images it makes in build/bench (hyperfine,
# dosfstools, mtools and time must be installed); see bench/README.md.
bench: all
	bench/run.sh $(BUILD)

# Both programs into $(PREFIX)/bin and their manual pages into $(PREFIX)/share/man/man1, under
# $(DESTDIR) when it is set.
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package of the release build: $(BUILD)/fatfetch_VERSION_ARCH.deb.
package: all
	cd $(BUILD) && cpack

clean:
	rm -rf $(BUILD) $(SANITIZE) demo.img demo16.img

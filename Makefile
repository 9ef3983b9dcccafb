# Qorvina: the two commands of README, and a few helpers around CMake.
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The ThreadSanitizer pass of `make test`: the engine's and the services' tests only.
TSAN_BUILD   ?= build-tsan
TSAN_TARGETS ?= mm_test engine_test engine_stress_test

.PHONY: deps configure build test tsan asan fuzz fuzz-coverage run bench clean install examples

# Only deps installs packages (and asks for root when they are missing); test and run call
# it, while building an already set-up tree never does.
deps:
	@sh scripts/install-deps

configure:
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The sanitizer and fuzzing passes come first and the plain suite last, so that the run
# closes on CTest's summary of the whole suite (for a quick run: cd build && ctest).
test: deps build
	@$(MAKE) --no-print-directory tsan
	@$(MAKE) --no-print-directory asan
	@$(MAKE) --no-print-directory fuzz
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer
# (undefined behaviour is fatal). The only suppression is for fontconfig's caches,
# which Qt's font database keeps to the end of the process. __tls_get_addr is not
# intercepted: with the synthesizer's libraries loaded at run time, GCC 12's runtime keeps a
# stale dynamic-TLS range for the main thread and LeakSanitizer's tracer crashes on it at exit
# ("Tracer caught signal 11") after a test has passed.
ASAN_BUILD ?= build-asan
asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQORVINA_SANITIZE=address,undefined -DQORVINA_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0" \
	  LSAN_OPTIONS="suppressions=$(CURDIR)/tests/support/lsan-fontconfig.supp:print_suppressions=0" \
	  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
	  ctest --output-on-failure -j $(JOBS)

# The fuzzers (the song load, and the tab sheet), in a clang build of their own: libFuzzer
# with AddressSanitizer and UndefinedBehaviorSanitizer, only the fuzz programs and what they
# link. Both run FUZZ_TIME seconds at once on FUZZ_WORKERS processes (at least 2), and any
# finding fails the run (scripts/run-fuzz).
FUZZ_BUILD   ?= build-fuzz
FUZZ_TIME    ?= 150
FUZZ_WORKERS ?= 6
# Coverage counters on every edge, but no tracing of comparisons: under the sanitizers it
# cost more than half of an execution (most of it tracing the sanitizers' own checks), and
# tests/fuzz/midi.dict gives the fuzzers the words of the format instead.
FUZZ_INSTRUMENT = -fsanitize=fuzzer-no-link -fno-sanitize-coverage=trace-cmp

fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORVINA_SANITIZE=address,undefined -DQORVINA_FUZZ=ON \
	  "-DCMAKE_C_FLAGS=$(FUZZ_INSTRUMENT)" "-DCMAKE_CXX_FLAGS=$(FUZZ_INSTRUMENT)" \
	  -DQORVINA_BUILD_BENCH=OFF -DQORVINA_TEST_AREAS=fuzz >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_load fuzz_sheet fuzz_seeds fuzz_replay
	@sh scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_TIME) $(FUZZ_WORKERS)

# How much of the load path the fuzzers' corpora reach: the replay driver (the whole road)
# built with clang's source-based coverage runs over both working corpora of the last
# `make fuzz`, the seeds, the examples and the regressions; llvm-cov reports lines and
# branches per file.
COV_BUILD ?= build-fuzz-cov
fuzz-coverage: deps
	@cmake -S . -B $(COV_BUILD) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS=-fprofile-instr-generate -fcoverage-mapping" \
	  "-DCMAKE_C_FLAGS=-fprofile-instr-generate -fcoverage-mapping" \
	  -DQORVINA_BUILD_BENCH=OFF -DQORVINA_TEST_AREAS=fuzz >/dev/null
	@cmake --build $(COV_BUILD) -j $(JOBS) --target fuzz_replay fuzz_seeds
	@LLVM_PROFILE_FILE=/dev/null $(COV_BUILD)/tests/fuzz/fuzz_seeds $(COV_BUILD)/seeds
	@rm -f $(COV_BUILD)/*.profraw
	@LLVM_PROFILE_FILE=$(CURDIR)/$(COV_BUILD)/replay-%p.profraw $(COV_BUILD)/tests/fuzz/fuzz_replay \
	  $(wildcard $(FUZZ_BUILD)/fuzz-corpus/load $(FUZZ_BUILD)/fuzz-corpus/sheet) \
	  $(COV_BUILD)/seeds examples tests/fuzz/regressions
	@llvm-profdata merge -sparse $(COV_BUILD)/replay-*.profraw -o $(COV_BUILD)/replay.profdata
	@llvm-cov report $(COV_BUILD)/tests/fuzz/fuzz_replay -object $(COV_BUILD)/player/libzentrax.so \
	  -instr-profile=$(COV_BUILD)/replay.profdata \
	  $(addprefix $(CURDIR)/,app/midifile/MidiFileReaderImpl.h app/midifile/SongLoader.cpp \
	  app/midifile/FileByteSource.cpp app/harp/DisplayNotes.cpp app/harp/HoleUsage.cpp \
	  app/harp/HarpModel.cpp app/harp/TabLayout.cpp app/harp/TabNoteLayout.cpp player/TrackStore.cpp \
	  app/midifile/SongLyrics.cpp app/sheet/SongSheet.cpp app/sheet/SheetLayout.cpp \
	  app/sheet/SheetContent.cpp app/sheet/SheetSystems.cpp app/sheet/SheetText.cpp)

# The playback engine and the multimedia services have no Qt, so ThreadSanitizer's
# reports on them are real. Only their test targets are built in this tree.
tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORVINA_SANITIZE=thread \
	  -DQORVINA_BUILD_BENCH=OFF "-DQORVINA_TEST_AREAS=mm;engine" >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TARGETS)
	@cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  ctest --output-on-failure -j $(JOBS)

run: deps build
	@sh scripts/run-example $(BUILD)

bench: build
	@sh scripts/run-benchmarks $(BUILD)

# The desktop install: program, libraries, launcher, icon (cmake/QorvinaInstall.cmake).
# DESTDIR=/some/stage stages it for a package.
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# Regenerates the example songs (committed) from their generator.
examples: build
	@$(BUILD)/examples/generator/make-examples examples

clean:
	rm -rf $(BUILD) $(TSAN_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(COV_BUILD)

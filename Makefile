# Qorvina: the two commands of README, and a few helpers around CMake.
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The ThreadSanitizer pass of `make test`: the engine's and the services' tests only.
TSAN_BUILD   ?= build-tsan
TSAN_TARGETS ?= mm_test engine_test engine_stress_test

.PHONY: deps configure build test tsan run bench clean install examples

deps:
	@sh scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory tsan

# The playback engine and the multimedia services have no Qt, so ThreadSanitizer's
# reports on them are real. Only their test targets are built in this tree.
tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORVINA_SANITIZE=thread \
	  -DQORVINA_BUILD_BENCH=OFF "-DQORVINA_TEST_AREAS=mm;engine" >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TARGETS)
	@cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  ctest --output-on-failure -j $(JOBS)

run: build
	@sh scripts/run-example $(BUILD)

bench: build
	@sh scripts/run-benchmarks $(BUILD)

# Regenerates the example songs (committed) from their generator.
examples: build
	@$(BUILD)/examples/generator/make-examples examples

clean:
	rm -rf $(BUILD) $(TSAN_BUILD)

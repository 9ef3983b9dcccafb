# Qorvina: the two commands of README, and a few helpers around CMake.
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps configure build test run bench clean install examples

deps:
	@sh scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	@sh scripts/run-example $(BUILD)

bench: build
	@sh scripts/run-benchmarks $(BUILD)

# Regenerates the example songs (committed) from their generator.
examples: build
	@$(BUILD)/examples/generator/make-examples examples

clean:
	rm -rf $(BUILD)

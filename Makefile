# Front door. `make demo` and `make test` set the machine up first.
PRESETS := linux32 win32 linux32-asan
JOBS ?= $(shell nproc)

BUILD_TARGETS := $(addprefix build-,$(PRESETS))

.PHONY: all setup build plugin test demo bench fuzz memcheck clean $(BUILD_TARGETS)

all: build

setup:
	@scripts/setup

build: setup $(addprefix build-,linux32 win32)

# The installable plug-in, build/ZRKBase64.xojo_plugin, from both libraries.
plugin: build
	@scripts/package

$(BUILD_TARGETS): build-%:
	@cmake --preset $* >/dev/null
	@cmake --build --preset $* -j $(JOBS)

# A short bounded fuzz run of every target, then every preset's tests.
test: setup $(addprefix build-,$(PRESETS)) plugin
	@FUZZ_SECONDS=20 scripts/fuzz
	@scripts/run-tests $(PRESETS)

demo: setup build-linux32 build-win32
	@scripts/demo

# Benchmarks of the codec kernels against the scalar reference, OpenSSL and memcpy.
bench: setup
	@scripts/bench

# libFuzzer targets, each for FUZZ_SECONDS (60 by default).
FUZZ_SECONDS ?= 60
fuzz: setup
	@FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz

# valgrind memcheck over the end-to-end tests of the Linux build.
memcheck: setup build-linux32
	@scripts/memcheck

clean:
	rm -rf build

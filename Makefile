# Front door. Every goal first installs what it needs (scripts/setup).
PRESETS := linux32 win32 linux32-asan linux-armhf
# The ARM build's suite runs twice: under qemu-arm's default CPU (NEON) and
# on a CPU without NEON (a test preset of the same build), so that both of
# its kernel choices are tested.
TEST_PRESETS := $(PRESETS) linux-armhf-no-neon
# The Linux libraries that ship: built in the Debian 11 root (scripts/build-root).
RELEASE_PRESETS := linux32-release linux-armhf-release
JOBS ?= $(shell nproc)

BUILD_TARGETS := $(addprefix build-,$(PRESETS))
RELEASE_TARGETS := $(addprefix build-,$(RELEASE_PRESETS))

.PHONY: all setup build build-root plugin test test-run demo bench fuzz memcheck coverage clean \
	$(BUILD_TARGETS) $(RELEASE_TARGETS)

all: build

# The package set scripts/setup installs follows the goal; a prerequisite
# sees the value of the goal it is built for.
SETUP_SET = all
demo: SETUP_SET = demo
test test-run memcheck fuzz coverage: SETUP_SET = test
bench: SETUP_SET = bench

# Configure presets: the tests build with the ci- ones, which make
# warnings errors (same build directories).
CONFIGURE_PREFIX =
test test-run: CONFIGURE_PREFIX = ci-

setup:
	@scripts/setup $(SETUP_SET)

build: $(addprefix build-,linux32 win32)

# The installable plug-in, build/ZRKBase64.xojo_plugin: the Windows library
# and the two Linux libraries that ship.
plugin: build-win32 $(RELEASE_TARGETS)
	@scripts/package

# After setup, so that configuring finds every tool the tests look for.
$(BUILD_TARGETS): build-%: setup
	@cmake --preset $(CONFIGURE_PREFIX)$* >/dev/null
	@cmake --build --preset $* -j $(JOBS)

# The build root is made once per machine, outside the checkout.
build-root: setup
	@scripts/build-root

# Warnings are errors in these presets themselves.
$(RELEASE_TARGETS): build-%: build-root
	@cmake --preset $* >/dev/null
	@cmake --build --preset $* -j $(JOBS)

# Every preset's CTest suite (no timed fuzzing: that is `make fuzz`), with
# the time the whole run took, builds included.
test:
	@start=$$(date +%s); status=0; \
	$(MAKE) --no-print-directory test-run || status=$$?; \
	elapsed=$$(( $$(date +%s) - start )); \
	echo "make test: $$([ $$status -eq 0 ] && echo passed || echo FAILED) in $$((elapsed / 60)) min $$((elapsed % 60)) s"; \
	exit $$status

test-run: setup $(BUILD_TARGETS) plugin
	@scripts/run-tests $(TEST_PRESETS)

demo: build-linux32 build-win32
	@scripts/demo

# Benchmarks of the codec kernels against the scalar reference, OpenSSL and memcpy.
bench: setup
	@scripts/bench

# libFuzzer targets, each for FUZZ_SECONDS (60 by default).
FUZZ_SECONDS ?= 60
fuzz: setup
	@FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz

# valgrind memcheck over the end-to-end tests of the Linux build.
memcheck: build-linux32
	@scripts/memcheck

# Line and branch coverage of src/ from the CTest suite on the 32-bit
# Linux build: an HTML report under build/ and one summary line.
coverage: setup
	@scripts/coverage

clean:
	rm -rf build

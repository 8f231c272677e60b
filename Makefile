# The two commands a fresh Debian 12 machine needs: `make run` and `make test`.
JOBS ?= $(shell nproc)
# Every target compiles against a precompiled header, and ccache refuses to
# cache such a compile unless told that the header's macros and time stamps
# may be trusted: without this every build compiles everything again.
export CCACHE_SLOPPINESS ?= pch_defines,time_macros,include_file_mtime,include_file_ctime
# Paths under the checkout are hashed relative to it, so another clone or
# worktree of the project reuses the same cache entries.
export CCACHE_BASEDIR ?= $(CURDIR)

.PHONY: run test build bootstrap fuzz test-asan explore

bootstrap:
	@./scripts/bootstrap

build: bootstrap
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

run: build
	@./scripts/run

test: build
	@ctest --preset default -j $(JOBS)

# Builds the libFuzzer targets with clang (build-fuzz/) and fuzzes each for
# FUZZ_SECONDS (default 60); see tests/fuzz/README.md.
fuzz: bootstrap
	@./tests/fuzz/run.sh

# Builds the view and tool test executables with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-debug/) and runs their unit tests; see
# tests/sanitizers/run.sh.
test-asan: bootstrap
	@SANITIZER_BUILD_JOBS=$(JOBS) ./tests/sanitizers/run.sh

# Builds the application with the sanitizers (build-debug/) and drives it with
# seeded random input through X for SECONDS in all, shared among SEEDS; see
# tests/explorer/explorer.py. EXPLORE_ARGS adds explorer options.
SECONDS ?= 600
SEEDS ?= 1,2,3
EXPLORE_ARGS ?=
explore: bootstrap
	@SANITIZER_BUILD_JOBS=$(JOBS) ./tests/explorer/sanitized.sh $(SECONDS) $(SEEDS) $(EXPLORE_ARGS)

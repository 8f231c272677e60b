# The two commands a fresh Debian 12 machine needs: `make run` and `make test`.
JOBS ?= $(shell nproc)
# `make build` compiles through ccache, whose cache (~/.cache/ccache) every
# clone and worktree shares; `make build QUORVEL_CCACHE=OFF` leaves it out.
# A plain `cmake` configure uses no ccache. The sanitizer, explorer and fuzz
# builds below take the same choice.
export QUORVEL_CCACHE ?= ON
# Every target compiles against a precompiled header, and ccache refuses to
# cache such a compile unless told that the header's macros and time stamps
# may be trusted: without this every build compiles everything again.
export CCACHE_SLOPPINESS ?= pch_defines,time_macros,include_file_mtime,include_file_ctime
# Paths under the checkout are hashed relative to it, so another clone or
# worktree of the project reuses the same cache entries.
export CCACHE_BASEDIR ?= $(CURDIR)

# `make build` keeps rendered welcome films in the user's cache, so another
# clone or worktree skips rendering an unchanged film. A plain
# `cmake --build` keeps none and writes nothing outside its build tree.
FILM_CACHE ?= $(if $(XDG_CACHE_HOME),$(XDG_CACHE_HOME),$(HOME)/.cache)/quorvel-film

.PHONY: run test build bootstrap fuzz test-asan explore references

bootstrap:
	@./scripts/bootstrap

build: bootstrap
	@cmake --preset default -DQUORVEL_CCACHE=$(QUORVEL_CCACHE) -DQUORVEL_FILM_CACHE="$(FILM_CACHE)" >/dev/null
	@cmake --build --preset default -j $(JOBS)

run: build
	@./scripts/run

test: build
	@ctest --preset default -j $(JOBS)

# Renders the panel's reference pictures anew into tests/references/ from
# the real window on a virtual display. Look at every changed picture
# before committing it, and say in the commit which changed and why.
references: build
	@QUORVEL_WRITE_REFERENCES=1 ctest --test-dir build -R '^integration\.(pictures|feature_firstrun|feature_settingswindow)$$' --output-on-failure

# Builds the libFuzzer targets with clang (build-fuzz/) and fuzzes each for
# FUZZ_SECONDS (default 60); see tests/fuzz/README.md.
fuzz: bootstrap
	@./tests/fuzz/run.sh

# Builds the view and tool test executables with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-debug/) and runs their unit tests; see
# tests/sanitizers/run.sh.
test-asan: bootstrap
	@SANITIZER_BUILD_JOBS=$(JOBS) ./tests/sanitizers/run.sh

# Builds the application optimised with the sanitizers (build-explore/) and
# drives it with seeded random input through X for SECONDS in all, shared
# among SEEDS, at the 2 s stall limit; see tests/explorer/explorer.py.
# EXPLORE_ARGS adds explorer options.
SECONDS ?= 600
SEEDS ?= 1,2,3
EXPLORE_ARGS ?=
explore: bootstrap
	@SANITIZER_BUILD_JOBS=$(JOBS) FILM_CACHE="$(FILM_CACHE)" ./tests/explorer/sanitized.sh $(SECONDS) $(SEEDS) $(EXPLORE_ARGS)

# The two commands a fresh Debian 12 machine needs: `make run` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: run test build bootstrap

bootstrap:
	@./scripts/bootstrap

build: bootstrap
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

run: build
	@./scripts/run

test: build
	@ctest --preset default -j $(JOBS)

# The two commands of the README:
#   make run   builds what is missing and starts the program under Wine
#   make test  installs what is missing, builds every preset and runs every test
# Every recipe runs in bash, and takes the project's names as the tools' scripts take them: it
# sources tessaly.names. The presets are those of CMakePresets.json, as cmake lists them (read in
# the recipes: on a fresh machine cmake is there only once the bootstrap has run).
SHELL := bash
names := . ./tessaly.names
presets := $$(cmake --list-presets | sed -n 's/^ *"\([^"]*\)".*/\1/p')
# The builds' own makes run below this one: no "Entering directory" line for each of them.
MAKEFLAGS += --no-print-directory
# A make of this file for every preset at once (configure-all, build-all), as many jobs as the
# machine has cores in one job server that all the presets' builds share; each preset's output
# shown whole as it ends.
on_presets := +@$(MAKE) -j$$(nproc) --output-sync=recurse presets="$(presets)"

.PHONY: all bootstrap configure build test run dist fuzz clean configure-all build-all

all: build

bootstrap:
	@tools/bootstrap.sh

configure: bootstrap
	$(on_presets) configure-all

build: configure
	$(on_presets) build-all

test: build
	@tools/run-tests.sh $(presets)

run: configure
	@cmake --build --preset win32 --target dist --parallel "$$(nproc)"
	@cmake --build --preset win64 --target dist --parallel "$$(nproc)"
	@tools/run-program.sh

# The product's zip: the 32-bit build, with its data files and readme.
dist: configure
	@cmake --build --preset win32 --parallel "$$(nproc)"
	@tools/make-dist.sh

fuzz: configure
	@cmake --build --preset native --target fuzz_run --parallel "$$(nproc)"

clean:
	@$(names) && rm -rf "$$TESSALY_BUILD_ROOT" "$$TESSALY_DIST_ROOT"

# The sub-make's targets, one per preset. cmake --build gives its make no job count, so that make
# takes its jobs from the job server of this one.
configure-all: $(addprefix configure-,$(presets))
build-all: $(addprefix build-,$(presets))

configure-%:
	@cmake --preset $* >build-$*.log 2>&1 || { cat build-$*.log; exit 1; }; rm -f build-$*.log

build-%:
	+@echo "== building $*"; cmake --build --preset $*

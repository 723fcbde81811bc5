# The two commands of the README:
#   make run   builds what is missing and starts the program under Wine
#   make test  installs what is missing, builds every preset and runs every test
PRESETS := native win64 win32
# The builds' own makes run below this one: no "Entering directory" line for each of them.
MAKEFLAGS += --no-print-directory

.PHONY: all bootstrap configure build test run dist fuzz clean

all: build

bootstrap:
	@tools/bootstrap.sh

configure: bootstrap
	@for p in $(PRESETS); do cmake --preset $$p >build-$$p.log 2>&1 || { cat build-$$p.log; exit 1; }; rm -f build-$$p.log; done

build: configure
	@for p in $(PRESETS); do echo "== building $$p"; cmake --build --preset $$p || exit 1; done

test: build
	@tools/run-tests.sh $(PRESETS)

run: configure
	@cmake --build --preset win32 --target dist
	@cmake --build --preset win64 --target dist
	@tools/run-program.sh

# The product's zip: the 32-bit build, with its data files and readme.
dist: configure
	@cmake --build --preset win32
	@tools/make-dist.sh

fuzz: configure
	@cmake --build --preset native --target fuzz_run

clean:
	rm -rf build dist

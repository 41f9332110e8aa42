# make run  - install what is missing, build engine, app and assets, start the app
# make test - the same set-up, then every test
PRESET ?= dev
BUILD  := build/$(PRESET)
ARGS   ?=
PREFIX ?= /usr/local

.PHONY: all deps configure build run test bench contact-sheet fuzz install package clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

run: build
	$(BUILD)/app/lenteramengaji --resources build/resources $(ARGS)

test: build
	ctest --preset $(PRESET)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package of an optimised build, and the screenshots its metainfo names.
package: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release --target all screenshots
	@cpack --config build/release/CPackConfig.cmake -B build/package >/dev/null
	@rm -rf build/package/screenshots && cp -r build/release/packaging/screenshots build/package/
	@ls build/package/*.deb

# Measured on an optimised build whatever PRESET says.
bench: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release >&2
	@bench/run build/release

contact-sheet: build
	python3 assets/tools/contact_sheet.py build/resources build/contact-sheet.png

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	fuzz/run build/fuzz

clean:
	rm -rf build

# make run  - install what running needs, build engine, app and assets, start the app
# make test - the same with what the tests need, then the desktop tests
# make web  - the browser build in build/web/site; make serve-web serves it
PRESET ?= dev
BUILD  := build/$(PRESET)
ARGS   ?=
# make install: the optimised build, for this user alone (no root needed)
PREFIX ?= $(HOME)/.local
# The tools import Debian's python3-* modules (Pillow), which only Debian's own
# interpreter sees; another python3 may come first on PATH.
PYTHON := /usr/bin/python3
need-python = @test -x $(PYTHON) || { echo "make: $(PYTHON) (Debian's python3) is missing: run scripts/install-deps" >&2; exit 1; }

.PHONY: all deps configure build run test test-web web serve-web web-stack bench bench-web contact-sheet fuzz install uninstall package clean

all: build

# Each goal installs only the package groups it needs (scripts/deps-debian.txt);
# run, build and install take "run". CI installs every group: it tests everything.
comma := ,
SANITIZE_DEPS = $(if $(filter asan fuzz,$(PRESET)),$(comma)sanitize)
DEPS = run$(SANITIZE_DEPS)
test: DEPS = run,test,package$(SANITIZE_DEPS)
test-web: DEPS = run,test,web
package: DEPS = run,package
web web-stack bench-web: DEPS = run,web
fuzz: DEPS = run,sanitize
ifeq ($(CI),true)
DEPS_ARGS :=
else
DEPS_ARGS = --only $(DEPS)
endif

deps:
	@scripts/install-deps $(DEPS_ARGS)

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

run: build
	$(BUILD)/app/lenteramengaji --resources build/resources $(ARGS)

test: build
	ctest --preset $(PRESET)

install: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release
	cmake --install build/release --prefix $(PREFIX)

# Removes what the last make install put in place (its list of files); the
# same PREFIX as the install.
uninstall:
	@test -f build/release/install_manifest.txt || { echo "make: nothing installed from this tree" >&2; exit 1; }
	xargs -d '\n' rm -fv <build/release/install_manifest.txt
	-find $(PREFIX)/share/lenteramengaji $(PREFIX)/share/doc/lenteramengaji $(PREFIX)/share/doc/lenteramengaji-webview \
	  $(PREFIX)/libexec/lenteramengaji \
	  -depth -type d -empty -delete 2>/dev/null

# The Debian package of an optimised build, and the screenshots its metainfo names.
package: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release --target all screenshots
	@cpack --config build/release/CPackConfig.cmake -B build/package >/dev/null
	@rm -rf build/package/screenshots && cp -r build/release/packaging/screenshots build/package/
	@ls build/package/*.deb

# The browser build. Its libraries are built once into a cache outside build/
# (scripts/build-web-stack), so `make clean` keeps them.
web-stack: deps
	@scripts/build-web-stack >/dev/null

web: deps
	@LM_WEB_STACK="$$(scripts/build-web-stack)" && export LM_WEB_STACK && \
	  cmake --preset web >/dev/null && cmake --build --preset web
	@echo "web build: build/web/site (make serve-web)"

# Local only; WEB_PORT=0 takes a free port and says which.
WEB_PORT ?= 8000
serve-web: web
	$(need-python)
	$(PYTHON) -m http.server --bind 127.0.0.1 --directory build/web/site $(WEB_PORT)

# The browser tests alone (they build the web target themselves).
test-web: build
	ctest --test-dir $(BUILD) -L web --output-on-failure

# Measured on an optimised build whatever PRESET says.
bench: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release >&2
	@bench/run build/release

# The web build's sizes and launch against the optimised desktop build, as CSV.
bench-web: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release >&2
	@tests/web/build_site.sh $(CURDIR) $(CURDIR)/build/web-node >&2
	@node bench/web_budgets.mjs build/web/site build/web-node/node_modules build/release/app/lenteramengaji build/resources

contact-sheet: build
	$(need-python)
	$(PYTHON) assets/tools/contact_sheet.py build/resources build/contact-sheet.png
	$(PYTHON) tests/assets/mark_sheet.py build/resources build/mark-sheets
	$(PYTHON) assets/tools/lmtrace.py --sheet build/trace-sheet.png

# The fuzz preset builds no resource tree, and the targets are seeded from the
# shipped files: the release tree's assets target makes it first.
fuzz: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release --target assets
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	fuzz/run build/fuzz

clean:
	rm -rf build

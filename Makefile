# Barsmith: one entry point for installing, building, running and testing.
#   make run    install what is missing, build everything, start the app
#   make test   install what is missing, build everything, run every test
SHELL := /bin/bash
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
FRONTEND_SOURCES := $(shell find frontend -type f -not -name '*.test.ts' 2>/dev/null) protocol/host.json vite.config.ts tsconfig.json package.json

.PHONY: deps build run test lint lint-ts lint-cpp test-cpp test-unit test-e2e test-desktop bench clean
.PHONY: install uninstall package test-install

# Where `make install` puts the program; DESTDIR stages it elsewhere.
PREFIX ?= /usr/local

deps: node_modules/.installed
	@bash scripts/install-deps.sh

node_modules/.installed: package-lock.json
	@bash scripts/install-deps.sh
	npm ci --no-audit --no-fund
	@touch $@

dist/index.html: node_modules/.installed $(FRONTEND_SOURCES)
	npm run build

# Configuring needs the Debian packages (GTK, WebKitGTK, GoogleTest) in place.
$(BUILD_DIR)/CMakeCache.txt: CMakeLists.txt node_modules/.installed
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps dist/index.html $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/barsmith

test: build
	$(MAKE) --no-print-directory lint
	$(MAKE) --no-print-directory test-cpp test-unit test-e2e test-desktop test-install

lint: lint-ts lint-cpp

lint-ts: node_modules/.installed
	npx eslint .

lint-cpp:
	bash scripts/lint-cpp.sh

test-cpp:
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-unit:
	npx tsc --noEmit -p .
	npm run test:unit

test-e2e:
	npm run test:e2e

test-desktop:
	bash e2e-desktop/run.sh

# Installs what `make build` built, so that `sudo make install` never builds as root.
install:
	@DESTDIR="$(DESTDIR)" bash packaging/install.sh $(BUILD_DIR) "$(PREFIX)"

# Removes exactly the files that `make install` wrote.
uninstall:
	@bash packaging/uninstall.sh $(BUILD_DIR)/installed-files.txt

package: build
	cd $(BUILD_DIR) && cpack -G DEB

test-install:
	bash tests/install/run.sh $(BUILD_DIR)

bench: build
	bash bench/run.sh

clean:
	rm -rf $(BUILD_DIR) dist node_modules/.installed

# The two commands that do everything: `make run` and `make test`.
BUILD ?= build
GAME_DIR := $(BUILD)/game
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test deps build clean contact-sheet

run: build
	cd $(GAME_DIR) && ./zelm

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) --timeout 600

deps:
	@tools/setup-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

# A picture of every picture, for review.
contact-sheet: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) --target data
	tools/contact-sheet.sh $(BUILD)

clean:
	rm -rf $(BUILD)

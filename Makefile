# make test    installs what is missing, builds, runs every test (SANITIZE=1: address + undefined),
#              the store's and the ledger's also on a throw-away PostgreSQL server
# make dll     cross-builds the product, build-win32/src/pt_ServiceEx.dll (32-bit Windows)
# make test-windows  builds the 32- and 64-bit Windows sides and runs their tests under wine
# make demo    builds the module and pt-host only and runs pt-host's demo order
# make demo-pg the same demo twice on one database of a throw-away PostgreSQL server
# make window  builds and starts the operator's workstation window on the module
# make fuzz    builds the fuzz targets with clang and runs each for FUZZ_SECONDS
# make fuzz-speed  the fuzz targets' inputs a second over FUZZ_SPEED_INPUTS inputs each

SANITIZE ?= 0
FUZZ_SECONDS ?= 60
FUZZ_SPEED_INPUTS ?= 2000
JOBS ?= 2

ifeq ($(SANITIZE),1)
BUILD ?= build-san
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=Debug -DPT_SANITIZE=ON -DPT_BENCH=OFF
else
BUILD ?= build
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo
endif

# The Windows builds: the 32-bit product and the 64-bit build of the same sources.
WIN32_BUILD ?= build-win32
WIN64_BUILD ?= build-win64
WIN_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps build test demo dll windows test-windows demo-pg window fuzz-build fuzz fuzz-speed bench clean

all: build

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# ctest runs inside scripts/pg-cluster, which starts a PostgreSQL server of its own for the
# run, names it in PT_TEST_POSTGRES and removes it afterwards. The plain run also tests the
# Windows builds under wine (once: not again for the sanitizers).
test: build
	scripts/pg-cluster -- sh -c 'cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)'
ifneq ($(SANITIZE),1)
	$(MAKE) test-windows
endif

# The 32-bit product with its tests and the 64-bit build of the same sources: every layer below
# the windows, the Windows host, the tests of both and pt-host, run under wine.
windows: deps
	cmake -S . -B $(WIN32_BUILD) -G Ninja $(WIN_FLAGS) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
	cmake --build $(WIN32_BUILD) -j $(JOBS)
	cmake -S . -B $(WIN64_BUILD) -G Ninja $(WIN_FLAGS) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake
	cmake --build $(WIN64_BUILD) -j $(JOBS)

# The Windows suites under wine and the demo order through the DLL against the same module's
# on Linux (its pt-host and module from $(BUILD), which make test has built).
test-windows: windows
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target pt_ServiceEx pt-host Sarvik
	JOBS=$(JOBS) scripts/wine-tests $(BUILD) $(WIN32_BUILD) $(WIN64_BUILD)

dll: deps
	cmake -S . -B $(WIN32_BUILD) -G Ninja $(WIN_FLAGS) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
	cmake --build $(WIN32_BUILD) -j $(JOBS) --target pt_ServiceEx
	@echo "built $(WIN32_BUILD)/src/pt_ServiceEx.dll"

# Only what the demo runs: the module, pt-host and the log-server library beside it.
demo: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target pt_ServiceEx pt-host Sarvik
	$(BUILD)/host/pt-host demo $(BUILD)/src/pt_ServiceEx.so

# Two runs on the same database: the second order starts from the balance the first left.
demo-pg: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target pt_ServiceEx pt-host Sarvik
	scripts/pg-cluster -- sh -c '$(BUILD)/host/pt-host demo $(BUILD)/src/pt_ServiceEx.so --db "$$PT_TEST_POSTGRES" && $(BUILD)/host/pt-host demo $(BUILD)/src/pt_ServiceEx.so --db "$$PT_TEST_POSTGRES"'

window: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target pt-workstation
	$(BUILD)/host/workstation/pt-workstation $(BUILD)/src/pt_ServiceEx.so

fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DPT_FUZZ=ON -DPT_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets

fuzz: fuzz-build
	scripts/run-fuzz build-fuzz $(FUZZ_SECONDS)

# Inputs a second of each target over a fixed number of inputs each (FUZZ_SPEED_INPUTS).
fuzz-speed: fuzz-build
	scripts/fuzz-speed build-fuzz $(FUZZ_SPEED_INPUTS)

# On a throw-away PostgreSQL server whose commits are synced, as SQLite's are with FULL.
bench: build
	@PT_PG_FSYNC=on scripts/pg-cluster -- sh -c 'for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done'

clean:
	rm -rf build build-san build-fuzz $(WIN32_BUILD) $(WIN64_BUILD)

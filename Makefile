# The two set-up commands of the README, plus a benchmark run.
JOBS ?= $(shell nproc)
# ccache hashes paths relative to the clone, so clones in other folders share it.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: run test bench deps release asan fuzz sound-test sim soak

deps:
	@bash scripts/install-deps.sh

release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF
	cmake --build build/release -j $(JOBS)

asan: deps
	cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON
	cmake --build build/asan -j $(JOBS)

run: release
	bash scripts/run.sh build/release $(ARGS)

# Headless runs on the default install: one computer game, make sim ARGS='game --seed 7';
# a simulated season with its standings and totals, make sim ARGS='season --seed 7'
sim: release
	VELMORA_REGISTRY=$(CURDIR)/build/release/install.registry build/release/tools/velmora-data install $(CURDIR)/build/release/install tools/text
	cp build/release/src/drivers/libkxcsnd.so build/release/src/drivers/libsofttriz.so build/release/src/drivers/libdx6z.so build/release/install/
	build/release/tools/velmora-sim $(ARGS)

# A generated scale through the sound library and its driver on the sound device.
sound-test: release
	build/release/tools/velmora-data sound-test build/release/src/drivers

test: asan
	cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 300 -LE soak

# The packet connections' soak over forty more seeds (a minute and a half of
# one core under the sanitizers), left out of make test.
soak: asan
	cd build/asan && ctest --output-on-failure -L soak

# ffmpeg is the movie benchmark's yardstick only, so make test never waits for it.
bench:
	@bash scripts/install-deps.sh ffmpeg
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	for b in build/bench/bench/bench_*; do $$b; done
	@echo "The memory classes in turns again, against malloc without its per-thread cache:"
	GLIBC_TUNABLES=glibc.malloc.tcache_count=0 build/bench/bench/bench_memory_bench --benchmark_filter=BM_paired

# libFuzzer builds of the fuzz targets (clang). Each runs FUZZ_SECONDS on its
# saved corpus; new inputs go to build/fuzz/work/<target>, crashes to
# build/fuzz/crash-*. Copy a crash input into tests/fuzz/corpus/<target>/
# once it is fixed, so every test run replays it. Every target runs even
# after one crashes; the ones that did are named at the end, and make fails.
FUZZ_SECONDS ?= 60
fuzz: deps
	CXX=clang++ CC=clang cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=OFF -DVELMORA_FUZZ=ON
	cmake --build build/fuzz -j $(JOBS)
	@failed=""; count=0; \
	for f in build/fuzz/tests/fuzz/fuzz_*; do \
		n=$$(basename $$f); t=$${n#fuzz_}; mkdir -p build/fuzz/work/$$t; count=$$((count + 1)); \
		echo "== $$t"; \
		$$f -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=build/fuzz/crash-$$t- build/fuzz/work/$$t tests/fuzz/corpus/$$t \
			> build/fuzz/work/$$t.log 2>&1 || failed="$$failed $$t"; \
		tail -n 1 build/fuzz/work/$$t.log; \
	done; \
	if [ -n "$$failed" ]; then \
		echo "fuzz: $$(echo $$failed | wc -w) of $$count targets crashed:$$failed (logs in build/fuzz/work/<target>.log)"; exit 1; \
	fi; \
	echo "fuzz: all $$count targets ran $(FUZZ_SECONDS) s without a crash"

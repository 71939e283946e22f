# make run: install what is missing, build in Release and start the program.
# make test: the format check, the sanitizer build (ASan + UBSan), the C++ tests, then the web
# unit and browser tests, with a pass/fail summary.
# make bench: the benchmarks of bench/ (each registered with CTest under the label "bench").

JOBS ?= $(shell nproc)

.PHONY: run test bench setup

setup:
	bash scripts/setup.sh

run: setup
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZENTAVORO_SANITIZE=OFF
	cmake --build build -j $(JOBS)
	./build/zentavoro

test: setup
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZENTAVORO_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	@status=0; \
	bash scripts/check_format.sh || status=1; \
	ctest --test-dir build-asan --output-on-failure -j 4 || status=1; \
	bash scripts/web-tests.sh build-asan || status=1; \
	if [ $$status -eq 0 ]; then \
		echo "make test: PASSED"; \
	else \
		echo "make test: FAILED"; exit 1; \
	fi

bench: setup
	@test -f bench/CMakeLists.txt || { echo "make bench: bench/CMakeLists.txt is missing"; exit 1; }
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZENTAVORO_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	ctest --test-dir build-bench -L bench --verbose --no-tests=error

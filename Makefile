# The two commands: `make run` builds and starts the desktop app (with the loopback stand-in of
# the maker's site unless PULO_SERVER_URL is set); `make test` checks the sources' format, builds
# with warnings as errors and runs every suite, checks the sources with clang-tidy, then runs the
# suites again under AddressSanitizer + UndefinedBehaviorSanitizer, then the suites that cross
# threads under ThreadSanitizer. Both install what is missing first. `make run ARGS="..."` hands ARGS to the app;
# `make NPROC=3 ...` builds and tests with fewer jobs.
NPROC := $(shell nproc)
ARGS :=
CMAKE_GEN := -G Ninja
# intercept_tls_get_addr=0: the sanitizer runtime's own record of dynamic TLS blocks (GCC 12's)
# can hold a garbage range for the main thread, and the leak check then dies reading it, or not,
# depending on where the process's memory happens to lie. Those blocks are heap blocks that the
# thread's vector of TLS pointers reaches anyway, so the leak check still sees through them.
SAN_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
           LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
           UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
TSAN_ENV := TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/tsan.supp

.PHONY: run test deps build format test-debug tidy test-asan test-tsan bench

deps:
	@./scripts/install-deps

build: deps
	cmake -S . -B build/debug $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug $(STRICT)
	cmake --build build/debug -j $(NPROC)

run: build
	./scripts/run-desktop build/debug $(ARGS)

# The plain phase builds strictly; the setting stays in build/debug's cache for `make run` too.
test-debug: STRICT := -DPULO_WERROR=ON
test-debug: build
	ctest --test-dir build/debug --output-on-failure -j $(NPROC)

# Every tracked C and C++ source as .clang-format writes it (Debian's clang-format 14).
format: deps
	./scripts/check-format

# Files unchanged since their last clean check are skipped (see the script).
tidy: build
	./scripts/check-tidy build/debug -j $(NPROC)

test-asan: deps
	cmake -S . -B build/asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DPULO_SANITIZE=address,undefined
	cmake --build build/asan -j $(NPROC)
	$(SAN_ENV) ctest --test-dir build/asan --output-on-failure -j $(NPROC) -LE nosan

test-tsan: deps
	cmake -S . -B build/tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DPULO_SANITIZE=thread
	cmake --build build/tsan -j $(NPROC)
	$(TSAN_ENV) ctest --test-dir build/tsan --output-on-failure -j $(NPROC) -R Threads -LE nosan

test: format test-debug tidy test-asan test-tsan

bench: build
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(NPROC)
	@for b in build/release/bench_*; do [ -x "$$b" ] && "$$b"; done

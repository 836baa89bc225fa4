# Two entry points: `make demo` renders the demo figure, `make test` runs every test.
# Both install the Debian packages they need when they are missing.

JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
PACKAGES := g++ cmake make googletest libgtest-dev libpng-dev ghostscript
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: demo test deps build build-asan fuzz clean

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

build: deps
	cmake -S . -B build $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVUX_WERROR=ON
	cmake --build build -j $(JOBS)

build-asan: deps
	cmake -S . -B build-asan $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DVUX_SANITIZE=ON -DVUX_BENCH=OFF -DVUX_WERROR=ON
	cmake --build build-asan -j $(JOBS)

demo: deps
	cmake -S . -B build-release $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DVUX_TESTS=OFF
	cmake --build build-release -j $(JOBS)
	cd examples && ../build-release/vux /EPS demo.vux < /dev/null
	gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r72 \
	  -sOutputFile=examples/demo.png examples/demo.eps
	@echo "Rendered examples/demo.eps as examples/demo.png"

test: build build-asan
	cd build && ctest --output-on-failure --no-tests=error -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure --no-tests=error -j $(JOBS)

# The fuzz targets of fuzz/, built with clang and libFuzzer, each run for
# FUZZ_SECONDS with FUZZ_JOBS workers; not part of `make test`.
FUZZ_SECONDS ?= 120
FUZZ_JOBS ?= 4
fuzz: deps
	@command -v clang++ >/dev/null 2>&1 || { $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq clang; }
	cmake -S . -B build-fuzz $(GENERATOR) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVUX_FUZZ=ON -DVUX_TESTS=OFF -DVUX_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)
	mkdir -p build-fuzz/findings
	sh fuzz/make_seeds.sh build-fuzz
	sh fuzz/run.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf build build-asan build-release build-fuzz

# Entry points: `make demo` renders the demo figure, `make test` runs every test,
# `make install PREFIX=/usr/local` installs vux, its data, the man page and the
# examples; `make bench` times vux beside gnuplot and Lua, `make stress` runs
# the hostile-script campaign (neither is part of `make test`). Each installs
# the Debian packages it needs when they are missing.

JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
# Ghostscript makes the /PDF and /PNG copies, embedding the URW fonts for the
# PostScript fonts; poppler-utils' pdftocairo draws the /SVG copy (its pdffonts
# checks the PDF fonts); the tests read SVG copies with rsvg-convert and xmllint.
PACKAGES := g++ cmake make googletest libgtest-dev libpng-dev ghostscript fonts-urw-base35 \
  poppler-utils librsvg2-bin libxml2-utils
# The sources of the font data, which a test regenerates and compares.
TEST_PACKAGES := fonts-urw-base35 lmodern hershey-fonts-data python3-fonttools
# The benchmarks' library, their script's runtime and timer, and the peers.
BENCH_PACKAGES := libbenchmark-dev python3 time lua5.4
BENCH_REPS ?= 5
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: demo test bench deps test-deps bench-deps build build-asan build-bench install fuzz stress clean

# Installs those of the packages in the shell variable want that are missing.
install_missing = missing=""; for p in $$want; do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

deps:
	@want="$(PACKAGES)"; $(install_missing)

test-deps: deps
	@want="$(TEST_PACKAGES)"; $(install_missing)

# gnuplot-nox, unless a gnuplot (the X11 one, say) is already there.
bench-deps: deps
	@missing=""; for p in $(BENCH_PACKAGES); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	command -v gnuplot >/dev/null 2>&1 || missing="$$missing gnuplot-nox"; \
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

test: test-deps build build-asan
	cd build && ctest --output-on-failure --no-tests=error -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure --no-tests=error -j $(JOBS)

install: build
	cmake --install build --prefix "$(PREFIX)"

build-bench: bench-deps
	cmake -S . -B build-bench $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DVUX_TESTS=OFF -DVUX_BENCH=ON
	cmake --build build-bench -j $(JOBS)

# The in-process kernels (Google Benchmark), then whole runs side by side
# with gnuplot, Lua 5.4 and the floor programs.
bench: build-bench
	build-bench/vux_bench --benchmark_min_time=0.2
	python3 bench/compare.py --vux build-bench/vux --floor build-bench/vux_floor \
	  --hello build-bench/vux_hello --reps $(BENCH_REPS)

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

# The stress campaign of tools/stress.py: STRESS_CASES hostile scripts (made
# from STRESS_SEED) through the sanitizer build with STRESS_JOBS workers, every
# figure rendered by Ghostscript; findings and the summary in build-stress/.
# Not part of `make test`.
STRESS_SEED ?= 1
STRESS_CASES ?= 6000
STRESS_JOBS ?= 8
stress: build-asan
	@command -v python3 >/dev/null 2>&1 || { echo "Installing: python3"; $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq python3; }
	python3 tools/stress.py --vux build-asan/vux --seed $(STRESS_SEED) --cases $(STRESS_CASES) \
	  --jobs $(STRESS_JOBS) --out build-stress

clean:
	rm -rf build build-asan build-release build-bench build-fuzz build-stress

# The gallery: every example rendered to docs/gallery/*.png, and docs/gallery.md.
.PHONY: gallery
gallery: deps
	cmake -S . -B build-release $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DVUX_TESTS=OFF
	cmake --build build-release -j $(JOBS)
	tools/gallery.sh build-release/vux

#!/bin/sh
# Runs every fuzz target for SECONDS with JOBS worker processes on its
# corpus in BUILD/corpus/<target>/; each run's log is BUILD/fuzz-<target>.log
# and its last status line is printed. FUZZ_TARGETS names a part of them
# (to run several at once). Usage: fuzz/run.sh BUILD SECONDS JOBS
set -eu
build=$(cd "$1" && pwd) seconds=$2 jobs=$3
export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
for target in ${FUZZ_TARGETS:-script data eps markup fonts}; do
  log=$build/fuzz-$target.log
  echo "fuzz_$target: $seconds s, $jobs workers"
  if ! (cd "$build" && ./fuzz_$target -fork="$jobs" -max_total_time="$seconds" -timeout=20 \
        -rss_limit_mb=4096 -max_len=8192 -artifact_prefix="$build/findings/" "$build/corpus/$target") >"$log" 2>&1; then
    echo "fuzz_$target found a failure: see $log and $build/findings/"
    status=1
  fi
  grep -E '^#[0-9]+: cov' "$log" | tail -1
  grep -E 'INFO: fuzz (known|render)' "$log" | tail -1 || true
done
exit $status

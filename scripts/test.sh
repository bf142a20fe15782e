#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs every test with CTest, then runs
# the whole suite again on a build with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/), where any finding fails its test.
#   SLAPDUEL_SANITIZE=0 skips the sanitizer run. It runs by default: from a clean checkout on
#   two cores (taskset -c 0,1, no compiler cache) the whole command took 34 minutes, 18 of
#   them for the sanitizer build and about a minute for its test run.
# Arguments go to both CTest runs (e.g. -R Duel).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
jobs=$(nproc)

cd "$root/build"
status=0
ctest --output-on-failure -j"$jobs" "$@" || status=$?

if [ "${SLAPDUEL_SANITIZE:-1}" != 0 ]; then
  echo "test: the same suite with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan)"
  if [ ! -f "$root/build-asan/build.ninja" ]; then
    cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSLAPDUEL_SANITIZE=ON
  fi
  cmake --build "$root/build-asan"
  cd "$root/build-asan"
  # Stack use after return catches a test object that outlives a local it points at.
  # GCC 12's runtime can mistake a heap block for an old glibc TLS header in its __tls_get_addr
  # hook; the leak checker's tracer then crashes at exit now and then. Not hooking it avoids that.
  ASAN_OPTIONS="detect_stack_use_after_return=1:detect_leaks=1:strict_string_checks=1:intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}" \
    ctest --output-on-failure -j"$jobs" "$@" || status=$?
fi
exit "$status"

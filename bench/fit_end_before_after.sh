#!/bin/sh
# The table of ends of two builds of the fitting engine, side by side: the
# reference benchmark's families (with the families of six to ten digits)
# at each seed, and every call of the engine that the engine's and the
# fitting session's tests make, captured in the first build and made again
# by both. Prints, per group of fits, the count of each end before and
# after, each fit that ends at a higher chi-square after than before beyond
# the rounding of chi-square (HIGHER), each "Done." the judge finds false
# (FALSE_DONE; NEW_FALSE_DONE where it was none before) and the fits the
# same to the bit (bench/fit_end_table.cpp says how each is judged).
#
#   bench/fit_end_before_after.sh <before build> <after build> [seed ...]
#
# (default seed 101). Each build needs the target fit_end_table; the first
# also fit_call_capture_mathlib and fit_call_capture_fitting (a build with
# -DVELAMOR_TESTS=ON), whose test programs are run once to capture the
# calls. OUT (default a fresh temporary folder) keeps the tables.
set -eu

before=$1
after=$2
shift 2
seeds=${*:-101}
out=${OUT:-$(mktemp -d)}
mkdir -p "$out"

for build in "$before" "$after"; do
  if [ ! -x "$build/bench/fit_end_table" ]; then
    echo "no $build/bench/fit_end_table: build the target fit_end_table first" >&2
    exit 1
  fi
done

status=0
for folder in mathlib fitting; do
  capture=$before/tests/fit_call_capture_$folder
  if [ ! -x "$capture" ]; then
    echo "no $capture: the captured calls are left out" >&2
    continue
  fi
  rm -f "$out/calls_$folder.bin"
  VELAMOR_FIT_CAPTURE="$out/calls_$folder.bin" "$capture" >"$out/capture_$folder.log" 2>&1 || true
  "$before/bench/fit_end_table" --replay "$out/calls_$folder.bin" >"$out/before_calls_$folder.txt"
  "$after/bench/fit_end_table" --replay "$out/calls_$folder.bin" >"$out/after_calls_$folder.txt"
  echo "== captured calls of the $folder tests"
  "$before/bench/fit_end_table" compare "$out/before_calls_$folder.txt" "$out/after_calls_$folder.txt" || status=1
done

echo "== families, seeds $seeds"
# shellcheck disable=SC2086
"$before/bench/fit_end_table" families $seeds >"$out/before_families.txt"
# shellcheck disable=SC2086
"$after/bench/fit_end_table" families $seeds >"$out/after_families.txt"
"$before/bench/fit_end_table" compare "$out/before_families.txt" "$out/after_families.txt" || status=1
echo "tables in $out"
exit $status

#!/usr/bin/env bash
# Runs the fuzz harnesses of a built fuzz folder, one after another, each for
# the given seconds (all harnesses, or those named after the seconds).
#   fuzz/run.sh <build>/fuzz <seconds> [reader...]
# Each starts from its seeds (fuzz/corpus/<reader>), the reproducers kept of
# its reader (fuzz/regressions/<reader>) and the files of the tests that fit
# it: the document harness takes the damaged documents of the reader's tests
# and the documents of tests/data. New inputs go to <build>/fuzz/corpus/<reader>;
# every crash, leak, hang (5 s) or out-of-memory (2 GB) input is kept in
# fuzz/regressions/<reader>/. Scratch files of a run go to /dev/shm when
# there is one.
set -uo pipefail
bin=$1
seconds=$2
shift 2
src=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$src")

readers=("$@")
if [ ${#readers[@]} -eq 0 ]; then
  for f in "$src"/fuzz_*.cpp; do r=$(basename "$f" .cpp); readers+=("${r#fuzz_}"); done
fi

# The harnesses' scratch files (the settings harnesses write and sync a file
# on every run) go to a memory file system where there is one: on disk the
# sync takes most of each run. The folder goes when the script ends.
scratch_root="$bin"
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_root=/dev/shm
scratch=$(mktemp -d "$scratch_root/velamor-fuzz.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT

# The tests' files, made afresh for each run.
tests="$bin/test-inputs"
rm -rf "$tests"
mkdir -p "$tests/document"
"$bin/fuzz_damaged_documents" "$tests/document" || exit 1
for f in "$root"/tests/data/*.vlm; do [ -f "$f" ] && cp "$f" "$tests/document/"; done

failed=()
for r in "${readers[@]}"; do
  work="$bin/corpus/$r"
  kept="$src/regressions/$r"
  mkdir -p "$work" "$kept"
  args=(-max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$kept/")
  [ -f "$src/dict/$r.dict" ] && args+=(-dict="$src/dict/$r.dict")
  dirs=("$work")
  for d in "$src/corpus/$r" "$kept" "$tests/$r"; do [ -d "$d" ] && dirs+=("$d"); done
  echo "== fuzz_$r for $seconds s"
  TMPDIR="$scratch" "$bin/fuzz_$r" "${args[@]}" "${dirs[@]}" >"$bin/fuzz_$r.log" 2>&1
  status=$?
  grep -E '^(#[0-9]+[[:space:]]+(INITED|DONE)|==[0-9]+==ERROR|SUMMARY|stat::number_of_executed_units)' "$bin/fuzz_$r.log"
  [ $status -ne 0 ] && failed+=("$r")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Faults found by: ${failed[*]} (inputs kept in fuzz/regressions/)"
  exit 1
fi

#!/usr/bin/env bash
# Makes the pictures of the user manual again from the running program
# (offscreen) and copies them into manual/pictures. Run it after a change
# of a window the manual shows: scripts/manual-pictures.sh [build folder]
set -euo pipefail
build=${1:-build/asan}
cmake --build "$build" --target test_app_qt
out=$(mktemp -d)
VELAMOR_TEST_OUTPUT="$out" "$build/tests/test_app_qt" --gtest_filter='ManualPicturesTest.*'
cp "$out"/manual/*.png manual/pictures/
rm -rf "$out"
ls -l manual/pictures

// The in-place quicksort shared by the column sort (ml_vector_sort) and the
// array sort (ml_sort, and the median of ml_stats). Internal to the math
// library: it takes no context and neither reads nor writes a status word,
// so every caller keeps its own protocol around it.
#pragma once

#include "mathlib/mathlib.h"

namespace ml_detail {

// Sorts points 0 .. end of a set ascending by its key. A Set gives
// `double at(int i) const` (the key of point i) and `void swap(int i, int j)
// const` (exchanges two points of everything that moves with the key).
// Quicksort with median-of-three partitioning; ranges shorter than 7 are
// finished by straight insertion. The larger sub-range waits on a stack of
// 50 integers. Returns false when the stack or the rounds run out; the
// range is then partly sorted.
template <class Set>
bool quicksort(const Set& set, int end) {
  constexpr int kStack = 50;
  constexpr int kSmall = 7;
  int stack[kStack];
  int top = -1;
  int l = 0;
  int r = end;
  // Only partitions count as rounds: each one puts its pivot in its final
  // place, so an 8192-point column needs fewer than 8192 of them, and the
  // finished small ranges are bounded by the partitions that pushed them.
  for (int rounds = 0; rounds < ML_MAX_POINTS;) {
    if (r - l < kSmall) {
      for (int j = l + 1; j <= r; ++j) {
        for (int i = j; i > l && set.at(i - 1) > set.at(i); --i) set.swap(i - 1, i);
      }
      if (top < 0) return true;
      r = stack[top--];
      l = stack[top--];
      continue;
    }
    ++rounds;
    set.swap((l + r + 1) / 2, l + 1);
    if (set.at(l) > set.at(r)) set.swap(l, r);
    if (set.at(l + 1) > set.at(r)) set.swap(l + 1, r);
    if (set.at(l) > set.at(l + 1)) set.swap(l, l + 1);
    int i = l + 1;
    int j = r;
    const double pivot = set.at(l + 1);
    for (int inner = 0; inner < ML_MAX_POINTS; ++inner) {
      do ++i; while (i < r && set.at(i) < pivot);
      do --j; while (j > l && set.at(j) > pivot);
      if (j < i) break;
      set.swap(i, j);
    }
    set.swap(l + 1, j);
    if (top + 2 >= kStack) return false;
    if (r - i + 1 >= j - l) {
      stack[++top] = i;
      stack[++top] = r;
      r = j - 1;
    } else {
      stack[++top] = l;
      stack[++top] = j - 1;
      l = i;
    }
  }
  return false;
}

}  // namespace ml_detail

// The statistics decoder: a 104-byte stored record, decoded, copied and
// encoded again; then the statistics, sort and reverse of the reals that
// follow it.
#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "mathlib/mathlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  uint8_t image[ML_STATS_IMAGE_SIZE] = {};
  in.take(image, sizeof image);
  ColumnStatistics stored{}, copy{};
  ml_stats_decode(&stored, image);
  ml_stats_copy(&copy, &stored);
  uint8_t again[ML_STATS_IMAGE_SIZE], third[ML_STATS_IMAGE_SIZE];
  ml_stats_encode(&stored, again);
  ml_stats_encode(&copy, third);
  if (std::memcmp(again, third, sizeof again) != 0) __builtin_trap();

  std::vector<double> values;
  while (in.left() >= 8 && values.size() < ML_MAX_POINTS) values.push_back(in.real());
  if (values.empty()) return 0;
  const int n = static_cast<int>(values.size());
  MathContext ctx;
  ml_init(&ctx);
  ml_stats(values.data(), n, &copy, &ctx);
  ctx.status = 0;
  ml_sort(values.data(), n, &ctx);
  ctx.status = 0;
  ml_reverse(values.data(), n, &ctx);
  return 0;
}

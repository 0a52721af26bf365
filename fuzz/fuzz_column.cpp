// The column decoder as the document reader uses it: a 304-byte stored
// record, then its values and status bytes. The record is decoded, checked
// and re-created at its stored length; its values are written with its own
// number format and summed up as the statistics do.
#include <cstring>
#include <cwchar>
#include <vector>

#include "fuzz_input.h"
#include "mathlib/mathlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  uint8_t image[ML_COLUMN_IMAGE_SIZE] = {};
  in.take(image, sizeof image);
  DataColumn stored{};
  ml_vector_decode(&stored, image);
  if (stored.values != nullptr || stored.status != nullptr) __builtin_trap();

  // A decoded record encodes to an image that decodes to the same image.
  uint8_t again[ML_COLUMN_IMAGE_SIZE], third[ML_COLUMN_IMAGE_SIZE];
  ml_vector_encode(&stored, again);
  DataColumn copy{};
  ml_vector_decode(&copy, again);
  ml_vector_encode(&copy, third);
  if (std::memcmp(again, third, sizeof again) != 0) __builtin_trap();

  if (ml_vector_check(&stored) != 0) return 0;
  MathContext ctx;
  ml_init(&ctx);
  DataColumn column{};
  if (ml_vector_create(&column, stored.length, stored.id, stored.name, &ctx) != 0) return 0;
  ctx.status = 0;
  if (ml_vector_dup_attr(&column, &stored, &ctx) != 0) __builtin_trap();
  for (int i = 0; i < column.length; ++i) {
    column.values[i] = in.real();
    column.status[i] = in.byte();
  }
  wchar_t text[256];
  for (int i = 0; i < column.length && i < 64; ++i) ml_format_one(text, 256, column.format, column.values[i]);

  ColumnStatistics stats{};
  ctx.status = 0;
  ml_stats(column.values, column.length, &stats, &ctx);
  DataColumn dup{};
  ctx.status = 0;
  if (ml_vector_create(&dup, 1, 1, L"copy", &ctx) != 0) __builtin_trap();
  ctx.status = 0;
  if (ml_vector_dup(&dup, &column, &ctx) == 0) {
    ctx.status = 0;
    ml_vector_rev(&dup, dup.length, &ctx);
  }
  ctx.status = 0;
  ml_vector_delete(&dup, &ctx);
  ctx.status = 0;
  ml_vector_delete(&column, &ctx);
  return 0;
}

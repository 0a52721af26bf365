// BMP export: the description of a picture as a device-independent bitmap,
// the conversion of its pixels to the file's bits per pixel, and the writer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "filelib/filelib.h"

namespace {

constexpr const wchar_t* kNoMemory = L"Insufficient memory";
constexpr const wchar_t* kCannotCreate = L"Cannot create bitmap.";
constexpr const wchar_t* kCannotOpen = L"Cannot open file.";

// What the information header says about a picture.
struct Layout {
  int32_t width = 0;
  int32_t height = 0;
  int32_t planes = 0;
  int bits = 0;
  uint32_t colours = 0;     // entries of the colour table
  uint32_t stride = 0;      // bytes a row, a multiple of 4
  uint32_t image_size = 0;  // stride x height
};

bool describe(const PictureSource* picture, Layout* out) {
  if (picture == nullptr) return false;
  Layout l;
  l.width = picture->width();
  l.height = picture->height();
  l.planes = picture->planes();
  l.bits = fl_bmp_bits(l.planes, picture->bits_per_pixel());
  if (l.width <= 0 || l.height <= 0 || l.bits == 0) return false;
  l.colours = l.bits < 24 ? (1u << l.bits) : 0u;
  const int64_t stride = (static_cast<int64_t>(l.bits) * l.width + 31) / 32 * 4;
  const int64_t image = stride * l.height;
  const int64_t file = image + FL_BMP_FILE_HEADER_SIZE + FL_BMP_INFO_HEADER_SIZE + 4 * static_cast<int64_t>(l.colours);
  if (file > INT32_MAX) return false;  // the header's fields hold 32 bits
  l.stride = static_cast<uint32_t>(stride);
  l.image_size = static_cast<uint32_t>(image);
  *out = l;
  return true;
}

// The 16 colours of the 4-bit table, in the order of the classic display
// palette.
constexpr uint32_t kColours16[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

int red(uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int green(uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int blue(uint32_t p) { return static_cast<int>(p & 0xFF); }

// Table entries are blue, green, red, 0.
void put_entry(uint8_t* table, int index, uint32_t rgb) {
  uint8_t* e = table + 4 * index;
  e[0] = static_cast<uint8_t>(blue(rgb));
  e[1] = static_cast<uint8_t>(green(rgb));
  e[2] = static_cast<uint8_t>(red(rgb));
  e[3] = 0;
}

// Fills the colour table that the converted pixels refer to: black and
// white at 1 bit, the 16 classic colours at 4 bits, a 6 x 6 x 6 colour cube
// at 8 bits (the last 40 entries stay 0). 16-bit pixels hold their colour
// themselves (5 bits each of red, green, blue), so that table stays 0.
void fill_colour_table(uint8_t* table, int bits) {
  if (bits == 1) {
    put_entry(table, 0, 0x000000);
    put_entry(table, 1, 0xFFFFFF);
  } else if (bits == 4) {
    for (int i = 0; i < 16; ++i) put_entry(table, i, kColours16[i]);
  } else if (bits == 8) {
    for (int i = 0; i < 216; ++i) {
      const uint32_t r = static_cast<uint32_t>(i / 36) * 51;
      const uint32_t g = static_cast<uint32_t>((i / 6) % 6) * 51;
      const uint32_t b = static_cast<uint32_t>(i % 6) * 51;
      put_entry(table, i, (r << 16) | (g << 8) | b);
    }
  }
}

int nearest16(uint32_t p) {
  int best = 0;
  int best_d = INT32_MAX;
  for (int i = 0; i < 16; ++i) {
    const int dr = red(p) - red(kColours16[i]);
    const int dg = green(p) - green(kColours16[i]);
    const int db = blue(p) - blue(kColours16[i]);
    const int d = dr * dr + dg * dg + db * db;
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

int cube_level(int v) { return (v + 25) / 51; }

// Converts one row of 0x00RRGGBB pixels into the file's format.
void convert_row(const uint32_t* in, int32_t width, int bits, uint8_t* out) {
  switch (bits) {
    case 32:
      for (int32_t x = 0; x < width; ++x) {
        out[4 * x] = static_cast<uint8_t>(blue(in[x]));
        out[4 * x + 1] = static_cast<uint8_t>(green(in[x]));
        out[4 * x + 2] = static_cast<uint8_t>(red(in[x]));
        out[4 * x + 3] = 0;
      }
      break;
    case 24:
      for (int32_t x = 0; x < width; ++x) {
        out[3 * x] = static_cast<uint8_t>(blue(in[x]));
        out[3 * x + 1] = static_cast<uint8_t>(green(in[x]));
        out[3 * x + 2] = static_cast<uint8_t>(red(in[x]));
      }
      break;
    case 16:
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t v = (static_cast<uint32_t>(red(in[x]) >> 3) << 10) |
                           (static_cast<uint32_t>(green(in[x]) >> 3) << 5) | static_cast<uint32_t>(blue(in[x]) >> 3);
        out[2 * x] = static_cast<uint8_t>(v & 0xFF);
        out[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      }
      break;
    case 8:
      for (int32_t x = 0; x < width; ++x) {
        out[x] = static_cast<uint8_t>(36 * cube_level(red(in[x])) + 6 * cube_level(green(in[x])) +
                                      cube_level(blue(in[x])));
      }
      break;
    case 4: {
      uint32_t last = 0xFFFFFFFF;
      int index = 0;
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = in[x] & 0xFFFFFF;
        if (p != last) {
          index = nearest16(p);
          last = p;
        }
        out[x / 2] = static_cast<uint8_t>(out[x / 2] | (x % 2 == 0 ? index << 4 : index));
      }
      break;
    }
    case 1:
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = in[x];
        const int luma = (299 * red(p) + 587 * green(p) + 114 * blue(p)) / 1000;
        if (luma >= 128) out[x / 8] = static_cast<uint8_t>(out[x / 8] | (0x80 >> (x % 8)));
      }
      break;
    default:
      break;
  }
}

void put_u16(uint8_t* p, uint32_t v) { ml_put_u16(p, static_cast<uint16_t>(v & 0xFFFF)); }

}  // namespace

int fl_bmp_bits(int32_t planes, int32_t bits_per_pixel) {
  const uint32_t product = static_cast<uint32_t>(planes) * static_cast<uint32_t>(bits_per_pixel) & 0xFFFF;
  if (product == 0) return 0;
  if (product == 1) return 1;
  if (product <= 4) return 4;
  if (product <= 8) return 8;
  if (product <= 16) return 16;
  if (product <= 24) return 24;
  return 32;
}

uint8_t* fl_bitmap_info(const PictureSource* picture) {
  Layout l;
  if (!describe(picture, &l)) return nullptr;
  // At 32 bits the block keeps one spare entry after the header (44 bytes);
  // only the header itself goes into the file.
  const size_t size = FL_BMP_INFO_HEADER_SIZE + 4 * static_cast<size_t>(l.colours) + (l.bits == 32 ? 4 : 0);
  auto* block = static_cast<uint8_t*>(std::calloc(size, 1));
  if (block == nullptr) return nullptr;
  ml_put_u32(block + 0, FL_BMP_INFO_HEADER_SIZE);
  ml_put_i32(block + 4, l.width);
  ml_put_i32(block + 8, l.height);
  put_u16(block + 12, static_cast<uint32_t>(l.planes));
  put_u16(block + 14, static_cast<uint32_t>(l.bits));
  ml_put_u32(block + 16, 0);  // no compression
  ml_put_u32(block + 20, l.image_size);
  // 24 and 28: resolution 0, 0.
  ml_put_u32(block + 32, l.colours);
  // 36: important colours 0.
  return block;
}

int fl_write_bmp(const wchar_t* path, const PictureSource* picture, MathContext* ctx) {
  Layout l;
  std::unique_ptr<uint8_t, decltype(&std::free)> info(fl_bitmap_info(picture), &std::free);
  if (!info || !describe(picture, &l)) {
    ml_message(ctx, kCannotCreate);
    return 1;
  }
  std::unique_ptr<uint8_t, decltype(&std::free)> pixels(static_cast<uint8_t*>(std::calloc(l.image_size, 1)),
                                                        &std::free);
  std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[static_cast<size_t>(l.width)]);
  if (!pixels || !row) {
    ml_message(ctx, kNoMemory);
    return 1;
  }

  // Rows go bottom-up: the file's first row is the picture's last.
  fill_colour_table(info.get() + FL_BMP_INFO_HEADER_SIZE, l.bits);
  const int32_t rows = l.height & 0xFFFF;
  for (int32_t k = 0; k < rows; ++k) {
    if (!picture->read_row(l.height - 1 - k, row.get())) {
      ml_message(ctx, kCannotCreate);
      return 1;
    }
    convert_row(row.get(), l.width, l.bits, pixels.get() + static_cast<size_t>(k) * l.stride);
  }
  if (rows == 0) {
    ml_message(ctx, kCannotCreate);
    return 1;
  }

  const uint32_t table = 4 * l.colours;
  uint8_t header[FL_BMP_FILE_HEADER_SIZE] = {};
  header[0] = 'B';
  header[1] = 'M';
  ml_put_u32(header + 2, l.image_size + FL_BMP_INFO_HEADER_SIZE + table + FL_BMP_FILE_HEADER_SIZE);
  ml_put_u32(header + 6, 0);
  ml_put_u32(header + 10, FL_BMP_FILE_HEADER_SIZE + FL_BMP_INFO_HEADER_SIZE + table);

  FileReplacer out;
  if (!out.open(path)) {
    ml_message(ctx, kCannotOpen);
    return 1;
  }
  if (!out.write(header, sizeof header) || !out.write(info.get(), FL_BMP_INFO_HEADER_SIZE + table) ||
      !out.write(pixels.get(), l.image_size) || !out.commit()) {
    ml_message(ctx, kCannotOpen);
    return 1;
  }
  return 0;
}

int fl_export_bitmap(WindowSource* window, const wchar_t* path, MathContext* ctx) {
  if (!ml_enter(ctx)) return 1;
  std::unique_ptr<PictureSource> picture;
  if (window != nullptr) {
    try {
      picture = window->capture_client_area();
    } catch (const std::bad_alloc&) {
      ml_message(ctx, kNoMemory);
      return 1;
    }
  }
  if (!picture) {
    ml_message(ctx, kCannotCreate);
    return 1;
  }
  if (fl_write_bmp(path, picture.get(), ctx) != 0) return 1;
  ctx->status = 0;
  return 0;
}

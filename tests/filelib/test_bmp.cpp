// BMP export: the bits per pixel, the headers at every depth, the pixel rows
// bottom-up byte by byte, the colour tables and every failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "fl_test_files.h"

using fl_test::ScratchDir;

namespace {

// A picture held in memory; pixels 0x00RRGGBB, row 0 at the top.
class MemoryPicture : public PictureSource {
 public:
  // Pixels are given row by row, top row first, as 0x00RRGGBB. Leaving the vector empty makes
  // every row read as white.
  MemoryPicture(int32_t w, int32_t h, int32_t bits, std::vector<uint32_t> pixels = {})
      : w_(w), h_(h), bits_(bits), pixels_(std::move(pixels)) {}
  int32_t width() const override { return w_; }
  int32_t height() const override { return h_; }
  // planes() returns the public planes_, so a test can change the plane count after construction.
  int32_t planes() const override { return planes_; }
  int32_t bits_per_pixel() const override { return bits_; }
  bool read_row(int32_t y, uint32_t* out) const override {
    if (fail_row_ >= 0 && y == fail_row_) return false;
    // Without pixels of its own the picture is white.
    for (int32_t x = 0; x < w_; ++x) out[x] = pixels_.empty() ? 0xFFFFFF : pixels_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)];
    return true;
  }
  // Both fields are public so a test can set them after construction. A fail_row_ of -1 matches no
  // row, because read_row checks it only when it is >= 0.
  int32_t planes_ = 1;
  int32_t fail_row_ = -1;

 private:
  int32_t w_, h_, bits_;
  std::vector<uint32_t> pixels_;
};

// Mode picks what capture_client_area does: return a fixed 3 x 2 picture, return nullptr, or throw
// std::bad_alloc.
class MemoryWindow : public WindowSource {
 public:
  enum class Mode { kPicture, kNone, kNoMemory };
  explicit MemoryWindow(Mode mode, int32_t bits = 32) : mode_(mode), bits_(bits) {}
  std::unique_ptr<PictureSource> capture_client_area() override {
    if (mode_ == Mode::kNoMemory) throw std::bad_alloc();
    if (mode_ == Mode::kNone) return nullptr;
    // At the default 32 bits this picture's file is 54 + 3*4*2 = 78 bytes.
    return std::make_unique<MemoryPicture>(3, 2, bits_, std::vector<uint32_t>{0x102030, 0x405060, 0x708090,
                                                                                0xA0B0C0, 0xD0E0F0, 0x010203});
  }

 private:
  Mode mode_;
  int32_t bits_;
};

// Reads little-endian. Each char goes through uint8_t first so that bytes of 0x80 and above do not
// sign-extend. For example, bytes 36 00 00 00 read as 54.
uint32_t u32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint32_t u16(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}
uint8_t byte(const std::string& b, size_t at) { return static_cast<uint8_t>(b[at]); }

// Writes the picture and gives the file's bytes.
std::string written(const PictureSource& picture, const ScratchDir& dir, int* result = nullptr) {
  // Each call gets a freshly initialised context, so one write's message or status cannot affect
  // the next. The file is read back whatever the result, so callers that need a success check
  // *result first.
  MathContext ctx;
  ml_init(&ctx);
  const int r = fl_write_bmp(dir.wpath("p.bmp").c_str(), &picture, &ctx);
  if (result != nullptr) *result = r;
  return fl_test::read_bytes(dir.path("p.bmp"));
}

}  // namespace

// The product planes * bits rounds up to 1, 4, 8, 16, 24 or 32, and anything above 32 gives 32. So
// 4 planes of 1 bit give 4 and 3 planes of 8 give 24. 0x10001 bits on one plane give 1 and 0x10000
// planes of 8 give 0, the same results their low 16 bits would give.
TEST(BmpBits, ProductRoundedUpToAFileDepth) {
  const struct {
    int32_t planes, bits, want;
  } cases[] = {{1, 1, 1},  {1, 2, 4},   {1, 4, 4},   {1, 5, 8},  {1, 8, 8},         {1, 9, 16},
               {1, 15, 16}, {1, 16, 16}, {1, 17, 24}, {1, 24, 24}, {1, 25, 32},       {1, 32, 32},
               {1, 48, 32}, {4, 1, 4},   {3, 8, 24},  {1, 0, 0},  {1, 0x10001, 1}, {0x10000, 8, 0}};
  for (const auto& k : cases) EXPECT_EQ(fl_bmp_bits(k.planes, k.bits), k.want) << k.planes << " x " << k.bits;
}

// Rows are padded to 4 bytes. At 101 pixels: 1 bit is 13 bytes, giving 16; 4 bits is 51 bytes,
// giving 52; 16 bits is 202 bytes, giving 204; 24 bits is 303 bytes, giving 304. Depths of 16 and
// below carry a table of 2^bits four-byte entries, and 24 and 32 carry none.
TEST(BmpHeaders, EveryDepthAsTheHeaderTableGives) {
  const int32_t w = 101, h = 3;
  const struct {
    int32_t bits;
    uint32_t colours;
    uint32_t stride;
  } cases[] = {{1, 2, 16}, {4, 16, 52}, {8, 256, 104}, {16, 65536, 204}, {24, 0, 304}, {32, 0, 404}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.bits);
    ScratchDir dir;
    const MemoryPicture picture(w, h, k.bits);
    int result = -1;
    const std::string b = written(picture, dir, &result);
    ASSERT_EQ(result, 0);
    const uint32_t image = k.stride * h;
    // The pixels start after the 14-byte file header, the 40-byte information header and the
    // colour table.
    const uint32_t offset = 54 + 4 * k.colours;
    ASSERT_EQ(b.size(), offset + image);
    EXPECT_EQ(b.substr(0, 2), "BM");
    // The size field counts the whole file: pixels, both headers and the table.
    EXPECT_EQ(u32(b, 2), image + 40 + 4 * k.colours + 14);
    EXPECT_EQ(u32(b, 6), 0u);
    EXPECT_EQ(u32(b, 10), offset);
    EXPECT_EQ(u32(b, 14), 40u);
    EXPECT_EQ(u32(b, 18), static_cast<uint32_t>(w));
    EXPECT_EQ(u32(b, 22), static_cast<uint32_t>(h));
    EXPECT_EQ(u16(b, 26), 1u);
    EXPECT_EQ(u16(b, 28), static_cast<uint32_t>(k.bits));
    // Compression is 0, resolutions at 38 and 42 are 0, the colour count at 46 is the table's
    // entry count, and important colours at 50 is 0.
    EXPECT_EQ(u32(b, 30), 0u);
    EXPECT_EQ(u32(b, 34), image);
    EXPECT_EQ(u32(b, 38), 0u);
    EXPECT_EQ(u32(b, 42), 0u);
    EXPECT_EQ(u32(b, 46), k.colours);
    EXPECT_EQ(u32(b, 50), 0u);

    // The information block as fl_bitmap_info gives it is the file's.
    uint8_t* info = fl_bitmap_info(&picture);
    // The block is allocated with malloc and released with std::free. It holds the 40-byte header
    // followed by room for the colour table.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info), 40), b.substr(14, 40));
    for (uint32_t i = 0; i < 4 * k.colours; ++i) ASSERT_EQ(info[40 + i], 0) << "table room is zero-filled";
    std::free(info);
  }
}

TEST(BmpHeaders, ThirtyTwoBitDisplay) {
  ScratchDir dir;
  const std::string b = written(MemoryPicture(640, 480, 32), dir);
  EXPECT_EQ(u32(b, 10), 54u);
  // No table at 32 bits, so the file is 54 + 4*640*480 = 1228854 bytes.
  EXPECT_EQ(u32(b, 2), 54u + 4u * 640u * 480u);
  EXPECT_EQ(u32(b, 46), 0u);
}

TEST(BmpPixels, RowsBottomUpInBlueGreenRedOrder) {
  // 3 x 2: top row r0 g0 b0 shades, bottom row others.
  const std::vector<uint32_t> px = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203};
  ScratchDir dir;
  const std::string b24 = written(MemoryPicture(3, 2, 24, px), dir);
  // 24 bits: 3 pixels take 9 bytes, padded to 12. The bottom row comes first, and each pixel is
  // written blue, green, red, so 0xA0B0C0 becomes C0 B0 A0.
  const std::vector<uint8_t> want24 = {
      0xC0, 0xB0, 0xA0, 0xF0, 0xE0, 0xD0, 0x03, 0x02, 0x01, 0, 0, 0,  // bottom row, 9 bytes + 3 padding
      0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x90, 0x80, 0x70, 0, 0, 0,  // top row
  };
  ASSERT_EQ(b24.size(), 54 + want24.size());
  for (size_t i = 0; i < want24.size(); ++i) EXPECT_EQ(byte(b24, 54 + i), want24[i]) << i;

  const std::string b32 = written(MemoryPicture(3, 2, 32, px), dir);
  // 32 bits: the same byte order plus a zero fourth byte, and rows need no padding.
  const std::vector<uint8_t> want32 = {
      0xC0, 0xB0, 0xA0, 0, 0xF0, 0xE0, 0xD0, 0, 0x03, 0x02, 0x01, 0,
      0x30, 0x20, 0x10, 0, 0x60, 0x50, 0x40, 0, 0x90, 0x80, 0x70, 0,
  };
  ASSERT_EQ(b32.size(), 54 + want32.size());
  for (size_t i = 0; i < want32.size(); ++i) EXPECT_EQ(byte(b32, 54 + i), want32[i]) << i;
}

TEST(BmpPixels, PalettedAndSixteenBitDepths) {
  ScratchDir dir;
  // Top row: black, white, red, grey; bottom row: light grey, blue, green, dark yellow.
  const std::vector<uint32_t> px = {0x000000, 0xFFFFFF, 0xFF0000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x808000};

  const std::string b16 = written(MemoryPicture(4, 2, 16, px), dir);
  // The pixels follow a 65536-entry table. Each row is 8 bytes, so the top row starts at p16 + 8.
  const size_t p16 = 54 + 4 * 65536;
  // 5 bits each of red, green and blue, little-endian.
  EXPECT_EQ(u16(b16, p16 + 0), (24u << 10) | (24u << 5) | 24u);
  EXPECT_EQ(u16(b16, p16 + 2), 31u);
  EXPECT_EQ(u16(b16, p16 + 8), 0u);
  EXPECT_EQ(u16(b16, p16 + 10), 0x7FFFu);
  EXPECT_EQ(u16(b16, p16 + 12), 31u << 10);
  EXPECT_EQ(u32(b16, 54), 0u);  // the 16-bit table holds no colours

  const std::string b8 = written(MemoryPicture(4, 2, 8, px), dir);
  // 8 bits: rows of 4 bytes, so the top row is at p8 + 4. Indices are checked through the table
  // rather than by value.
  const size_t p8 = 54 + 1024;
  auto entry8 = [&](uint8_t index) { return u32(b8, 54 + 4 * index); };
  // Each index names a table entry of the nearest colour (blue, green, red, 0).
  EXPECT_EQ(entry8(byte(b8, p8 + 4 + 0)), 0x000000u);
  EXPECT_EQ(entry8(byte(b8, p8 + 4 + 1)), 0xFFFFFFu);
  EXPECT_EQ(entry8(byte(b8, p8 + 4 + 2)), 0xFF0000u);
  // Mid grey 0x808080 maps to the table's nearest entry, 0x999999.
  EXPECT_EQ(entry8(byte(b8, p8 + 4 + 3)), 0x999999u);
  EXPECT_EQ(entry8(byte(b8, p8 + 1)), 0x0000FFu);
  EXPECT_EQ(entry8(byte(b8, p8 + 2)), 0x00FF00u);

  const std::string b4 = written(MemoryPicture(4, 2, 4, px), dir);
  // 4 bits: a 16-entry table of 64 bytes. Each row is 2 bytes padded to 4, so the top row is at p4
  // + 4.
  const size_t p4 = 54 + 64;
  // Two pixels a byte, the left one in the high nibble.
  EXPECT_EQ(byte(b4, p4 + 4), 0x0F);  // black, white
  EXPECT_EQ(byte(b4, p4 + 5), 0x98);  // red, grey
  EXPECT_EQ(byte(b4, p4 + 0), 0x7C);  // light grey, blue
  EXPECT_EQ(byte(b4, p4 + 1), 0xA3);  // green, dark yellow
  // Index 12 (C in 0x7C) is blue and index 3 (in 0xA3) is dark yellow.
  EXPECT_EQ(u32(b4, 54 + 4 * 12), 0x0000FFu);
  EXPECT_EQ(u32(b4, 54 + 4 * 3), 0x808000u);

  const std::string b1 = written(MemoryPicture(4, 2, 1, px), dir);
  // 1 bit: a two-entry table, black then white. Each 4-pixel row fills half a byte, padded to 4
  // bytes.
  const size_t p1 = 54 + 8;
  EXPECT_EQ(u32(b1, 54), 0x000000u);
  EXPECT_EQ(u32(b1, 58), 0xFFFFFFu);
  // Eight pixels a byte, the left one in the high bit: light pixels are 1.
  EXPECT_EQ(byte(b1, p1 + 4), 0x50);  // black, white, red, grey -> 0 1 0 1
  EXPECT_EQ(byte(b1, p1 + 0), 0xA0);  // light grey, blue, green, dark yellow -> 1 0 1 0
}

// Every case reports failure through the message alone and leaves ctx.status untouched.
TEST(BmpWrite, Failures) {
  ScratchDir dir;
  MathContext ctx;
  ml_init(&ctx);
  ctx.status = 7;  // never read nor written
  const struct {
    const char* name;
    int32_t w, h, bits;
    int32_t fail_row;
    std::wstring path;
    const wchar_t* message;
  } cases[] = {
      {"no width", 0, 5, 32, -1, dir.wpath("a.bmp"), L"Cannot create bitmap."},
      {"negative height", 5, -5, 32, -1, dir.wpath("a.bmp"), L"Cannot create bitmap."},
      {"no bits", 5, 5, 0, -1, dir.wpath("a.bmp"), L"Cannot create bitmap."},
      {"too large for the header", 70000, 70000, 32, -1, dir.wpath("a.bmp"), L"Cannot create bitmap."},
      {"a row cannot be read", 5, 5, 24, 2, dir.wpath("a.bmp"), L"Cannot create bitmap."},
      {"folder that does not exist", 5, 5, 24, -1, dir.wpath("none/a.bmp"), L"Cannot open file."},
      {"a folder of that name", 5, 5, 24, -1, fl_test::widen("/tmp"), L"Cannot open file."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    MemoryPicture picture(k.w, k.h, k.bits);
    picture.fail_row_ = k.fail_row;
    // Setting a message before each call shows the failure text replaces it rather than being
    // skipped.
    ml_message(&ctx, L"earlier text");
    EXPECT_EQ(fl_write_bmp(k.path.c_str(), &picture, &ctx), 1);
    EXPECT_STREQ(ctx.message, k.message);
    EXPECT_EQ(ctx.status, 7);
  }
  EXPECT_EQ(fl_write_bmp(dir.wpath("a.bmp").c_str(), nullptr, &ctx), 1);
  EXPECT_STREQ(ctx.message, L"Cannot create bitmap.");
  EXPECT_EQ(fl_bitmap_info(nullptr), nullptr);
  // Every case above aimed at a.bmp, so none of them may leave a file behind.
  EXPECT_FALSE(fl_test::exists(dir.path("a.bmp")));
}

// A failed write leaves an existing file as it was, and a successful one replaces it. Four 24-bit
// pixels are 12 bytes, needing no padding, so four rows give 54 + 48 bytes.
TEST(BmpWrite, FailedWriteKeepsTheEarlierFile) {
  ScratchDir dir;
  dir.write("keep.bmp", "earlier");
  MemoryPicture picture(4, 4, 24);
  picture.fail_row_ = 0;
  MathContext ctx;
  ml_init(&ctx);
  EXPECT_EQ(fl_write_bmp(dir.wpath("keep.bmp").c_str(), &picture, &ctx), 1);
  EXPECT_EQ(fl_test::read_bytes(dir.path("keep.bmp")), "earlier");
  picture.fail_row_ = -1;
  EXPECT_EQ(fl_write_bmp(dir.wpath("keep.bmp").c_str(), &picture, &ctx), 0);
  EXPECT_EQ(fl_test::read_bytes(dir.path("keep.bmp")).size(), 54u + 12u * 4u);
}

// fl_export_bitmap keeps the message and a status of 0 on success. On any failure it returns 1,
// sets status to 1 and replaces the message. A bad_alloc thrown by the capture becomes
// "Insufficient memory".
TEST(BmpExport, CaptureKeepsTheStatusProtocol) {
  ScratchDir dir;
  const struct {
    const char* name;
    MemoryWindow::Mode mode;
    bool window;
    std::wstring path;
    int result;
    int status;
    const wchar_t* message;
  } cases[] = {
      {"written", MemoryWindow::Mode::kPicture, true, dir.wpath("ok.bmp"), 0, 0, L"earlier text"},
      {"no window", MemoryWindow::Mode::kPicture, false, dir.wpath("x.bmp"), 1, 1, L"Cannot create bitmap."},
      {"no picture", MemoryWindow::Mode::kNone, true, dir.wpath("x.bmp"), 1, 1, L"Cannot create bitmap."},
      {"no memory", MemoryWindow::Mode::kNoMemory, true, dir.wpath("x.bmp"), 1, 1, L"Insufficient memory"},
      {"bad path", MemoryWindow::Mode::kPicture, true, dir.wpath("none/x.bmp"), 1, 1, L"Cannot open file."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    MemoryWindow window(k.mode);
    MathContext ctx;
    ml_init(&ctx);
    ml_message(&ctx, L"earlier text");
    EXPECT_EQ(fl_export_bitmap(k.window ? &window : nullptr, k.path.c_str(), &ctx), k.result);
    EXPECT_EQ(ctx.status, k.status);
    EXPECT_STREQ(ctx.message, k.message);
  }
  EXPECT_EQ(fl_test::read_bytes(dir.path("ok.bmp")).size(), 54u + 3u * 4u * 2u);
  EXPECT_FALSE(fl_test::exists(dir.path("x.bmp")));

  // Refused while the status is set: nothing is written.
  MemoryWindow window(MemoryWindow::Mode::kPicture);
  MathContext ctx;
  ml_init(&ctx);
  // With status already set, the call returns 1 before capturing or writing anything.
  ctx.status = 1;
  EXPECT_EQ(fl_export_bitmap(&window, dir.wpath("refused.bmp").c_str(), &ctx), 1);
  EXPECT_FALSE(fl_test::exists(dir.path("refused.bmp")));
}

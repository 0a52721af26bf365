// The document file: its bytes, a full round trip, the read-only mark, the
// reader's checks on damaged files, and failed writes.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

#include "doc_fixture.h"
#include "doc_grow.h"
#include "document_damages.h"
#include "shell/document_file.h"
#include "support/temporary_files.h"

using doc_test::AppState;
using doc_test::i32_at;
using doc_test::NewDocument;
using doc_test::read_bytes;
using doc_test::Scratch;
using doc_test::text_at;
using doc_test::widen;
using namespace doc_damage;

namespace {

std::vector<uint8_t> save_bytes(AppState& app, NewDocument& doc, const Scratch& dir, const std::string& name) {
  const std::wstring path = dir.wpath(name);
  EXPECT_EQ(SaveDocumentFile(path.c_str(), doc.data(), doc.model.CapacitancePlot(), doc.model.ConductancePlot(),
                             &app.ctx, &app.log),
            1);
  return read_bytes(dir.path(name));
}

int load(AppState& app, NewDocument& doc, const std::wstring& path) {
  return LoadDocumentFile(path.c_str(), doc.data(), doc.model.CapacitancePlot(), doc.model.ConductancePlot(),
                          &app.ctx, &app.log);
}

}  // namespace

// The encoder is checked against a buffer four bytes longer than the header image. The six text
// fields sit end to end: 4+2×64=132, 132+2×256=644, 644+512=1156, 1156+128=1284, 1284+128=1412,
// and 1412+512=1924, which is exactly DOC_HEADER_IMAGE_SIZE.
TEST(DocumentHeaderCodec, SizeAndOffsets) {
  DocumentHeader h;
  FillProgramHeader(&h);
  ml_copy_text(h.build_date, L"Dec 15 2026", DOC_DATE_CHARS);
  uint8_t image[DOC_HEADER_IMAGE_SIZE + 4];
  // Every byte starts as 0xAB, so a stray write past the image shows as a changed guard byte.
  std::memset(image, 0xAB, sizeof image);
  EncodeDocumentHeader(&h, image);
  EXPECT_EQ(image[DOC_HEADER_IMAGE_SIZE], 0xAB);  // nothing written past 1924 bytes
  const std::vector<uint8_t> b(image, image + DOC_HEADER_IMAGE_SIZE);
  // The first four bytes hold the version word that the version test below changes.
  EXPECT_EQ(ml_get_u32(image), 0x2040u);
  EXPECT_EQ(text_at(b, 4, 64), L"Velamor");
  EXPECT_EQ(text_at(b, 132, 256), L"Admittance Spectroscopy Analysis software.");
  EXPECT_EQ(text_at(b, 644, 256), L"Morvangel");
  EXPECT_EQ(text_at(b, 1156, 64), L"Dec 15 2026");
  // The build time is compared with what FillProgramHeader put in, since that value is not fixed.
  EXPECT_EQ(text_at(b, 1284, 64), std::wstring(h.build_time));
  EXPECT_EQ(text_at(b, 1412, 256), L"");
  DocumentHeader back;
  // Decoding the image again must give back the texts that were encoded.
  DecodeDocumentHeader(&back, image);
  EXPECT_STREQ(back.owner, L"Morvangel");
  EXPECT_STREQ(back.build_date, L"Dec 15 2026");
}

// A new document holds three measured and three fit columns of 100 points. Each point takes 9
// bytes (an 8-byte value and a status byte), so the file is DOC_FILE_FIXED_SIZE + 5400 bytes.
TEST(DocumentFileBytes, NewDocument) {
  AppState app;
  NewDocument doc(app);
  Scratch dir;
  const std::vector<uint8_t> b = save_bytes(app, doc, dir, "new.vlm");
  ASSERT_EQ(b.size(), kNewFileSize);
  EXPECT_EQ(b.size(), DOC_FILE_FIXED_SIZE + 9 * 600);

  EXPECT_EQ(ml_get_u32(b.data()), 0x2040u);
  EXPECT_EQ(text_at(b, 4, 64), L"Velamor");
  // The first tag starts right after the 1924-byte header and takes 16 units (32 bytes), so the
  // document number follows at 1956.
  EXPECT_EQ(text_at(b, 1924, 16), L"ZeltaDoc_VLM");
  EXPECT_EQ(i32_at(b, 1956), 1);      // number
  EXPECT_EQ(i32_at(b, 4581), 7);      // next column id
  EXPECT_EQ(i32_at(b, 4585), 3);
  EXPECT_EQ(i32_at(b, 4589), 3);
  // The data tag at 4593 follows the three 4-byte integers at 4581, 4585 and 4589 (4581+12).
  EXPECT_EQ(text_at(b, 4593, 16), L"ZeltaDoc_DATA");
  EXPECT_EQ(text_at(b, kFitTag, 16), L"ZeltaDoc_FitCol");
  EXPECT_EQ(text_at(b, kStatsTag, 16), L"ZeltaDoc_StatsC");
  EXPECT_EQ(text_at(b, kModelsTag, 16), L"ZeltaDoc_FitRep");
  EXPECT_EQ(text_at(b, kPlotTag, 16), L"ZeltaDoc_PLOT");
  EXPECT_EQ(text_at(b, kEndTag, 16), L"ZeltaDoc_END");
  // Tags are padded with NULs to their 16th character.
  for (size_t i = 2 * 12; i < 32; ++i) EXPECT_EQ(b[kEndTag + i], 0);

  // Renumbered ids: measured F 1, CP 2, G/w 5; fit F 4, CP 3, G/w 6.
  const int measured_ids[3] = {1, 2, 5};
  // The fit ids are crossed so that measured F pairs with fit F (1↔4), CP with CP (2↔3) and G/w
  // with G/w (5↔6).
  const int fit_ids[3] = {4, 3, 6};
  for (int k = 0; k < 3; ++k) {
    // Each column record starts kColumnBlock bytes after the one before. Here the measured records
    // follow kData and the fit records follow kFit.
    const size_t m = kData + k * kColumnBlock;
    const size_t f = kFit + k * kColumnBlock;
    EXPECT_EQ(i32_at(b, m), measured_ids[k]) << k;
    EXPECT_EQ(i32_at(b, f), fit_ids[k]) << k;
    // At offset 280 of a record is the length, at 292 and 296 two 4-byte fields stored as zero,
    // and the values start at 304.
    EXPECT_EQ(i32_at(b, m + 280), 100);  // length
    EXPECT_EQ(i32_at(b, m + 292), 0);    // array pointers written as 0
    EXPECT_EQ(i32_at(b, m + 296), 0);
    // 100 values of 8 bytes end at 304+800, so this is status byte 0. For the fit column, 899 is
    // the last status byte (800+99).
    EXPECT_EQ(b[m + 304 + 800], 0xFF);   // first status byte after the values
    EXPECT_EQ(b[f + 304 + 899], 0xFF);
  }
  // Offset 8 in a column record is its pair id. Measured F names fit F (id 4), CP names fit CP
  // (3), and G/w names fit G/w (6).
  EXPECT_EQ(i32_at(b, kData + 8), 4);                    // measured F paired with fit F
  EXPECT_EQ(i32_at(b, kData + kColumnBlock + 8), 3);     // measured CP follows fit CP
  EXPECT_EQ(i32_at(b, kData + 2 * kColumnBlock + 8), 6);
  // The label takes 32 units from offset 54, so the number format starts at 54+64=118.
  EXPECT_EQ(text_at(b, kData + kColumnBlock + 54, 32), L"CP (F)");
  EXPECT_EQ(text_at(b, kData + kColumnBlock + 118, 16), L"%.2e");
  EXPECT_EQ(ml_get_f64(b.data() + kData + 304), 100.0);
  // The last of the 100 F values sits at 304 + 99×8.
  EXPECT_EQ(ml_get_f64(b.data() + kData + 304 + 99 * 8), 1e8);
  // The fitted models keep y-column ids 2 and 3.
  EXPECT_EQ(i32_at(b, kModels), 2);
  // Each fitted model takes 976 bytes in the file. Offset 0 of a model holds its y-column id and
  // offset 4 holds another integer, which is checked here as written.
  EXPECT_EQ(i32_at(b, kModels + 4), 85);
  EXPECT_EQ(i32_at(b, kModels + 976), 3);
  EXPECT_EQ(i32_at(b, kModels + 976 + 4), 86);
  // The stored graphs hold no curves.
  PlotRecord stored{};
  // The stored graphs are decoded through the plot codec. The second record starts 35616 bytes
  // after the first.
  pl_record_decode(&stored, b.data() + kPlots);
  EXPECT_EQ(stored.curve_count, 0);
  EXPECT_STREQ(stored.title.text, L"CP");
  pl_record_decode(&stored, b.data() + kPlots + 35616);
  EXPECT_STREQ(stored.title.text, L"G/w (F)");
  EXPECT_EQ(stored.busy, 0);
  // Saving leaves the document as it was.
  EXPECT_EQ(doc.data()->data[2].id, 3);
  EXPECT_EQ(doc.data()->fit[1].id, 5);
}

TEST(DocumentFileBytes, SmallestFile) {
  AppState app;
  NewDocument doc(app);
  // With one point per column the file is the fixed part plus 6×9 bytes: 80105+54 = 80159. That
  // makes DOC_FILE_FIXED_SIZE 80105.
  ASSERT_TRUE(doc_test::grow_document(doc.data(), 1, &app.ctx));
  Scratch dir;
  EXPECT_EQ(save_bytes(app, doc, dir, "one.vlm").size(), 80159u);
}

namespace {

// A document with every field set to something of its own.
void make_distinct(NewDocument& doc, MathContext* ctx) {
  // Growing to 37 points gives every column the same length, as the save checks require. Every
  // field below gets a value that differs from the new document's value, so a field that is not
  // read back shows up.
  DocumentData* d = doc.data();
  ASSERT_TRUE(doc_test::grow_document(d, 37, ctx));
  d->number = 12;
  ml_copy_text(d->note, L"Sample 7, 300 K\r\nsecond line", DOC_NOTE_CHARS);
  d->reserved[3] = 0x5A;
  d->reserved_int = 77;
  d->reserved_byte = 3;
  d->reserved_a[0] = 1;
  d->reserved_b[27] = 2;
  const wchar_t* formats[6] = {L"%.3e", L"%.4g", L"%10.2f", L"%.6E", L"%.3G", L"%-8.1f"};
  for (int k = 0; k < 6; ++k) {
    // k 0–2 are the measured columns F, CP and G/w, and k 3–5 are the fit columns in the same
    // order.
    DataColumn& c = k < 3 ? d->data[k] : d->fit[k - 3];
    std::swprintf(c.label, 32, L"label %d", k);
    ml_copy_text(c.format, formats[k], 16);
    ml_copy_text(c.formula, L"a*2", 64);
    // The heading byte cycles through 0x00, 0x10 and 0x20 by column position.
    c.heading = static_cast<uint8_t>(0x10 * (k % 3));
    // Only measured F is marked empty, so the Y columns the curves plot keep the mark a load
    // leaves on them.
    c.empty = static_cast<uint8_t>(k == 0 ? 0xFF : 0);  // plotted Y columns hold data
    for (int i = 0; i < c.length; ++i) {
      c.values[i] = (k + 1) * 1e-3 + i * 0.125;
      // The status pattern mixes 0x01, 0xFF and 0x10 across points and columns, so a shifted or
      // swapped status byte is caught. For example, i=0, k=0 gives 0x01, and i=5, k=0 gives 0xFF.
      c.status[i] = static_cast<uint8_t>((i * 7 + k) % 3 == 0 ? 0x01 : ((i + k) % 5 == 0 ? 0xFF : 0x10));
    }
    // first and last are written and read back with the column, and expect_same_column compares
    // them.
    c.first = 2;
    c.last = 30;
  }
  // Each statistics record gets values offset by s, so swapping two records shows up in the
  // bytewise compare.
  for (int s = 0; s < 3; ++s) {
    ColumnStatistics& st = d->stats[s];
    st.reserved = 9 + s;
    st.computed = 1;
    st.sorted = static_cast<uint8_t>(s % 2);
    st.count = 37 + s;
    st.minimum = -1.5 - s;
    st.maximum = 99.25 + s;
    st.sum = 1234.5 + s;
    st.mean = 33.3 + s;
    st.median = 31.0 + s;
    st.rms = 40.0 + s;
    st.variance = 2.5 + s;
    st.deviation = 1.58 + s;
    st.variation = 0.05 + s;
    st.skewness = -0.3 + s;
    st.kurtosis = 0.7 + s;
  }
  for (int m = 0; m < 2; ++m) {
    // Parameters, errors and free flags differ by model and by parameter. For example, model 1,
    // parameter 2 gives 2×3×1.5e-3 = 9e-3.
    FitModel& fm = d->models[m];
    for (int p = 0; p < 8; ++p) {
      fm.parameters[p] = (m + 1) * (p + 1) * 1.5e-3;
      fm.errors[p] = (p + 1) * 1e-6;
      fm.free_flags[p] = (p + m) % 2;
      fm.reserved_reals[p] = p * 0.5;
    }
    fm.iterations = 200 + m;
    fm.lambda = 1e-3 * (m + 1);
    fm.result = 0.0125 * (m + 1);
    // points equals the grown length of 37.
    fm.points = 37;
  }
  // Settings of both graphs that the load must bring back: colours, axis limits, one text, one
  // line and one rectangle.
  PlotRecord* cap = doc.model.CapacitancePlot();
  cap->background = pl_rgb(10, 20, 30);
  cap->axis[PL_AXIS_LEFT].minimum = 2e-12;
  cap->axis[PL_AXIS_LEFT].major_grid_color = pl_rgb(1, 2, 3);
  cap->text_count = 1;
  ml_copy_text(cap->text[0].text, L"Fit at 300 K", PL_TEXT_CHARS);
  cap->text[0].rect = PlotRect{0.2, 0.2, 0.4, 0.25};
  cap->line_count = 1;
  cap->line[0].pos = PlotRect{0.1, 0.1, 0.3, 0.3};
  cap->line[0].color = pl_rgb(9, 8, 7);
  PlotRecord* con = doc.model.ConductancePlot();
  con->frame_color = pl_rgb(200, 201, 202);
  con->axis[PL_AXIS_BOTTOM].maximum = 5e6;
  con->rect_count = 1;
  con->rect[0].pos = PlotRect{0.5, 0.5, 0.7, 0.6};
  con->rect[0].fill_color = pl_rgb(4, 5, 6);
}

// Compares two columns field by field and value by value. The first column is the source and the
// second the column read back. ASSERT on the length stops the loop before it reads past a shorter
// array.
void expect_same_column(const DataColumn& a, const DataColumn& b) {
  ASSERT_EQ(a.length, b.length);
  EXPECT_STREQ(a.name, b.name);
  EXPECT_STREQ(a.label, b.label);
  EXPECT_STREQ(a.format, b.format);
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.heading, b.heading);
  EXPECT_EQ(a.empty, b.empty);
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.last, b.last);
  // The formula set in make_distinct does not come back, so the column read back must hold an
  // empty formula.
  EXPECT_STREQ(b.formula, L"");  // formulas are not kept
  for (int i = 0; i < a.length; ++i) {
    ASSERT_EQ(a.values[i], b.values[i]) << i;
    ASSERT_EQ(a.status[i], b.status[i]) << i;
  }
}

}  // namespace

// Every field set by make_distinct must come back through a save and a load into a second
// document.
TEST(DocumentFileRoundTrip, EveryFieldComesBack) {
  AppState app;
  NewDocument doc(app);
  make_distinct(doc, &app.ctx);
  Scratch dir;
  const std::wstring path = dir.wpath("all.vlm");
  ASSERT_EQ(SaveDocumentFile(path.c_str(), doc.data(), doc.model.CapacitancePlot(), doc.model.ConductancePlot(),
                             &app.ctx, &app.log),
            1);
  // Six columns of 37 points at 9 bytes each: 80105 + 1998 = 82103 bytes.
  EXPECT_EQ(read_bytes(dir.path("all.vlm")).size(), DOC_FILE_FIXED_SIZE + 9 * 6 * 37);

  // The second argument sets the target's number (3 here). The load must replace it with the
  // file's 12.
  NewDocument back(app, 3);
  const int loaded = load(app, back, path);
  const std::wstring logged = app.log.All();
  // On failure the log is narrowed to bytes so gtest can print it.
  ASSERT_EQ(loaded, 1) << std::string(logged.begin(), logged.end());
  const DocumentData* a = doc.data();
  const DocumentData* b = back.data();
  EXPECT_EQ(b->number, 12);
  EXPECT_STREQ(b->note, a->note);
  EXPECT_EQ(b->reserved[3], 0x5A);
  EXPECT_EQ(b->reserved_int, 77);
  EXPECT_EQ(b->reserved_byte, 3);
  EXPECT_EQ(b->reserved_a[0], 1);
  EXPECT_EQ(b->reserved_b[27], 2);
  // The next column id comes back as 7, the value seen in a new document's file.
  EXPECT_EQ(b->next_id, 7);
  EXPECT_STREQ(b->header.build_date, a->header.build_date);
  for (int k = 0; k < 3; ++k) {
    expect_same_column(a->data[k], b->data[k]);
    expect_same_column(a->fit[k], b->fit[k]);
    // The statistics records are compared byte for byte, so the reserved field and the sorted flag
    // count too.
    EXPECT_EQ(std::memcmp(&a->stats[k], &b->stats[k], sizeof(ColumnStatistics)), 0) << k;
  }
  for (int m = 0; m < 2; ++m) {
    // The models are compared through their encoded images, so only the bytes the file keeps
    // matter.
    uint8_t ia[ML_FIT_MODEL_IMAGE_SIZE], ib[ML_FIT_MODEL_IMAGE_SIZE];
    ml_fit_model_encode(&a->models[m], ia);
    ml_fit_model_encode(&b->models[m], ib);
    EXPECT_EQ(std::memcmp(ia, ib, sizeof ia), 0) << m;
  }
  const PlotRecord* cap = back.model.CapacitancePlot();
  const PlotRecord* con = back.model.ConductancePlot();
  EXPECT_EQ(cap->background, pl_rgb(10, 20, 30));
  EXPECT_EQ(cap->axis[PL_AXIS_LEFT].minimum, 2e-12);
  EXPECT_EQ(cap->axis[PL_AXIS_LEFT].major_grid_color, pl_rgb(1, 2, 3));
  EXPECT_STREQ(cap->text[0].text, L"Fit at 300 K");
  EXPECT_EQ(cap->line[0].color, pl_rgb(9, 8, 7));
  EXPECT_EQ(con->frame_color, pl_rgb(200, 201, 202));
  EXPECT_EQ(con->axis[PL_AXIS_BOTTOM].maximum, 5e6);
  EXPECT_EQ(con->rect[0].fill_color, pl_rgb(4, 5, 6));
  // Both graphs with their measured and fit curves over the new columns.
  ASSERT_EQ(cap->curve_count, 2);
  EXPECT_EQ(cap->curve[0].x, &b->data[0]);
  EXPECT_EQ(cap->curve[0].y, &b->data[1]);
  EXPECT_EQ(cap->curve[1].x, &b->fit[0]);
  EXPECT_EQ(cap->curve[1].y, &b->fit[1]);
  ASSERT_EQ(con->curve_count, 2);
  EXPECT_EQ(con->curve[0].y, &b->data[2]);
  EXPECT_EQ(con->curve[1].y, &b->fit[2]);
  // The stored ids, renumbered.
  EXPECT_EQ(b->data[2].id, 5);
  EXPECT_EQ(b->fit[1].id, 3);
}

TEST(DocumentFileRoundTrip, SavedReadAndSavedAgainGivesTheSameBytes) {
  AppState app;
  NewDocument doc(app);
  Scratch dir;
  // The first save comes from a new document and the second from that file read back. The load
  // adds curves, which clears the empty flag of the fit Y columns.
  const std::vector<uint8_t> first = save_bytes(app, doc, dir, "a.vlm");
  NewDocument back(app, 2);
  ASSERT_EQ(load(app, back, dir.wpath("a.vlm")), 1);
  const std::vector<uint8_t> second = save_bytes(app, back, dir, "b.vlm");
  ASSERT_EQ(first.size(), second.size());
  // The same ids and links; only the fit Y columns' empty-column flags
  // differ, which adding their curves cleared.
  const size_t fit_empty_flags[2] = {kFit + kColumnBlock + 300, kFit + 2 * kColumnBlock + 300};
  for (size_t i = 0; i < first.size(); ++i) {
    if (i == fit_empty_flags[0] || i == fit_empty_flags[1]) continue;
    ASSERT_EQ(first[i], second[i]) << "offset " << i;
  }
}

TEST(DocumentFileRoundTrip, OtherIdsAreStableFromTheFirstSave) {
  AppState app;
  NewDocument doc(app);
  Scratch dir;
  // Each layout writes its ids into a copy of the new document's file. Its first save must give
  // the written ids, and saving that file again must give the same bytes.
  const std::vector<uint8_t> base = save_bytes(app, doc, dir, "base.vlm");
  // Ids of the measured and of the fit F, CP and G/w columns, with the
  // links between them made to match, unless measured CP's pair is given;
  // then the ids the first save writes.
  struct Ids {
    int measured[3];
    int fit[3];
  };
  const struct {
    Ids stored;
    int cp_pair;
    Ids written;
  } layouts[] = {{{{1, 2, 5}, {9, 3, 6}}, 0, {{1, 2, 5}, {4, 3, 6}}},  // fit F not met as 4
                 {{{1, 2, 5}, {1284, 3, 6}}, 0, {{1, 2, 5}, {4, 3, 6}}},
                 {{{7, 8, 9}, {10, 11, 12}}, 0, {{1, 2, 5}, {4, 3, 6}}},  // as an import numbers them
                 {{{3, 1, 2}, {6, 5, 4}}, 0, {{1, 2, 5}, {4, 3, 6}}},
                 // A pair that names no column: fit CP is not met and takes the last id.
                 {{{1, 2, 5}, {4, 3, 6}}, 1283, {{1, 2, 3}, {5, 6, 4}}}};
  for (const auto& l : layouts) {
    SCOPED_TRACE(::testing::Message() << "fit F " << l.stored.fit[0] << ", measured F " << l.stored.measured[0]
                                      << ", CP pair " << l.cp_pair);
    // Each layout starts from an untouched copy of the saved bytes.
    std::vector<uint8_t> b = base;
    for (int k = 0; k < 3; ++k) {
      patch_column(b, kData + k * kColumnBlock, [&](DataColumn& c) {
        c.id = l.stored.measured[k];
        // Only the Y columns (k 1 and 2) carry an X id, and it names the F column of the same
        // group. F itself carries 0.
        c.xid = k == 0 ? 0 : l.stored.measured[0];
        // Measured CP's pair is replaced only when the layout gives one. Otherwise every measured
        // column pairs with its fit column and every fit column pairs back.
        c.pairid = k == 1 && l.cp_pair != 0 ? l.cp_pair : l.stored.fit[k];
      });
      patch_column(b, kFit + k * kColumnBlock, [&](DataColumn& c) {
        c.id = l.stored.fit[k];
        c.xid = k == 0 ? 0 : l.stored.fit[0];
        c.pairid = l.stored.measured[k];
      });
    }
    NewDocument opened(app, 2);
    // dir.write stores the bytes and returns the path of the file it wrote, which load opens.
    ASSERT_EQ(load(app, opened, dir.write("ids.vlm", b)), 1);
    const std::vector<uint8_t> first = save_bytes(app, opened, dir, "first.vlm");
    NewDocument again(app, 3);
    ASSERT_EQ(load(app, again, dir.wpath("first.vlm")), 1);
    // The second load and save must reproduce the first save exactly. This shows the ids the first
    // save chose are a fixed point.
    EXPECT_EQ(save_bytes(app, again, dir, "second.vlm"), first);
    // Each fit Y column plotted against the fit F column.
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(i32_at(first, kData + k * kColumnBlock), l.written.measured[k]) << k;
      EXPECT_EQ(i32_at(first, kFit + k * kColumnBlock), l.written.fit[k]) << k;
      if (k > 0) {
        // Offset 4 of a column record is its X id. Each fit Y column must name the id written for
        // fit F.
        EXPECT_EQ(i32_at(first, kFit + k * kColumnBlock + 4), l.written.fit[0]) << k;
      }
    }
  }
}

namespace {

// The six column records of a file's bytes, measured then fit.
std::vector<DataColumn> stored_columns(const std::vector<uint8_t>& b) {
  std::vector<DataColumn> columns(6);
  // Columns 0–2 decode from the measured records and 3–5 from the fit records, each kColumnBlock
  // apart.
  for (int k = 0; k < 6; ++k) ml_vector_decode(&columns[k], b.data() + (k < 3 ? kData : kFit) + (k % 3) * kColumnBlock);
  return columns;
}

// Opens `bytes`, saves, opens that and saves again: the two saves are the
// same bytes, every link the first names a column of it (or none), and
// every column is written with the same scratch mark. The first save.
std::vector<uint8_t> expect_saved_twice_alike(AppState& app, const Scratch& dir, const std::vector<uint8_t>& bytes) {
  NewDocument opened(app, 2);
  EXPECT_EQ(load(app, opened, dir.write("opened.vlm", bytes)), 1);
  const std::vector<uint8_t> first = save_bytes(app, opened, dir, "first.vlm");
  NewDocument again(app, 3);
  EXPECT_EQ(load(app, again, dir.wpath("first.vlm")), 1);
  EXPECT_EQ(save_bytes(app, again, dir, "second.vlm"), first);
  const std::vector<DataColumn> columns = stored_columns(first);
  // Id 0 means no link, and any other id must equal the id of one of the six saved columns.
  auto names_a_column = [&](int id) {
    if (id == 0) return true;
    for (const DataColumn& c : columns) {
      if (c.id == id) return true;
    }
    return false;
  };
  for (int k = 0; k < 6; ++k) {
    const DataColumn& c = columns[k];
    // After a load and save, each column's mark is 1, whatever the opened file held.
    EXPECT_EQ(c.mark, 1) << "column " << k;
    EXPECT_TRUE(names_a_column(c.xid)) << "column " << k << " X id " << c.xid;
    EXPECT_TRUE(names_a_column(c.pairid)) << "column " << k << " pair " << c.pairid;
    EXPECT_TRUE(names_a_column(c.linkid)) << "column " << k << " link " << c.linkid;
  }
  return first;
}

}  // namespace

// A new document whose G/w fit column holds id 99, so that measured G/w's
// pair (6) names no column: the pair reads as none, and the first save
// neither gives that id to the fit column no link reaches nor leaves its
// mark apart, so saving what it wrote gives the same bytes.
TEST(DocumentFileRoundTrip, PairNamingNoColumnSavesTheSameBytesTwice) {
  AppState app;
  Scratch dir;
  // The test file must be a new document's size with fit G/w id 99 and measured G/w's pair 6. The
  // checks after it depend on those values.
  const std::vector<uint8_t> small = read_bytes(VELAMOR_TEST_DATA "/fit_column_no_pair_names.vlm");
  ASSERT_EQ(small.size(), kNewFileSize);
  ASSERT_EQ(i32_at(small, kFit + 2 * kColumnBlock), 99);
  ASSERT_EQ(i32_at(small, kData + 2 * kColumnBlock + 8), 6);
  const std::vector<uint8_t> first = expect_saved_twice_alike(app, dir, small);
  // Pair 6 names no column of the file, so it reads as 0 and is written as 0.
  EXPECT_EQ(i32_at(first, kData + 2 * kColumnBlock + 8), 0);  // measured G/w pairs nothing
  EXPECT_EQ(i32_at(first, kFit + 2 * kColumnBlock), 6);       // the last id for the column no link reaches
}

// Links the renumbering follows, or cannot follow, or leaves as they are:
// whatever the file holds, what the first save writes is written the same
// by the next.
TEST(DocumentFileRoundTrip, LinksOfEveryKindAreStableFromTheFirstSave) {
  AppState app;
  NewDocument doc(app);
  Scratch dir;
  const std::vector<uint8_t> base = save_bytes(app, doc, dir, "base.vlm");
  // Byte offsets of measured and fit column records k, used by each change below.
  auto measured = [](int k) { return kData + k * kColumnBlock; };
  auto fit = [](int k) { return kFit + k * kColumnBlock; };
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
  } files[] = {
      {"measured CP and G/w paired with one fit column",
       [&](auto& b) {
         // The fit columns get ids 9 (F), 7 (CP) and 8 (G/w). Measured CP and G/w both pair with
         // 7, so one fit column is named by two pairs and fit G/w by none.
         const int ids[3] = {9, 7, 8};
         for (int k = 0; k < 3; ++k) {
           patch_column(b, fit(k), [&](DataColumn& c) {
             c.id = ids[k];
             c.xid = k == 0 ? 0 : 9;
           });
         }
         patch_column(b, measured(0), [](DataColumn& c) { c.pairid = 9; });
         patch_column(b, measured(1), [](DataColumn& c) { c.pairid = 7; });
         patch_column(b, measured(2), [](DataColumn& c) { c.pairid = 7; });
       }},
      {"measured CP paired with measured G/w",
       [&](auto& b) { patch_column(b, measured(1), [](DataColumn& c) { c.pairid = 5; }); }},
      {"measured CP linked to a Y column",
       [&](auto& b) { patch_column(b, measured(1), [](DataColumn& c) { c.linkid = 5; }); }},
      {"measured CP linked to a column of the linked kind",
       [&](auto& b) {
         patch_column(b, measured(1), [](DataColumn& c) { c.linkid = 5; });
         // Measured G/w is given the Y-error kind, so CP's link names a column of the kind a link
         // leads to.
         patch_column(b, measured(2), [](DataColumn& c) { c.kind = ML_KIND_Y_ERROR; });
       }},
      {"measured F linked to measured CP of its linked kind",
       [&](auto& b) {
         patch_column(b, measured(0), [](DataColumn& c) { c.linkid = 2; });
         // Measured F links to measured CP (id 2), and CP is given the X-error kind.
         patch_column(b, measured(1), [](DataColumn& c) { c.kind = ML_KIND_X_ERROR; });
       }},
      {"measured F of no kind the renumbering knows",
       [&](auto& b) { patch_column(b, measured(0), [](DataColumn& c) { c.kind = 0x50; }); }},
      {"fit F's X id naming fit CP, fit F met through a pair",
       [&](auto& b) {
         // Fit F's X id names fit CP (3). Measured CP pairs with fit F (4), so fit F is reached
         // through a pair rather than as an X column.
         patch_column(b, fit(0), [](DataColumn& c) { c.xid = 3; });
         patch_column(b, measured(1), [](DataColumn& c) { c.pairid = 4; });
       }},
      {"fit F of a kind no curve takes, named by no X link",
       [&](auto& b) {
         patch_column(b, fit(0), [](DataColumn& c) {
           // Fit F takes an id of no other column and an unusual kind. No Y column's X id names
           // it, since they still name 4.
           c.id = 1284;
           c.kind = 0xE0;
         });
       }},
      {"fit columns' pairs naming ids the save gives away",
       [&](auto& b) {
         // The measured columns get 7, 8 and 9, and the fit columns pair with those. These ids
         // clash with the ids the save hands out in its own order.
         const int ids[3] = {7, 8, 9};
         for (int k = 0; k < 3; ++k) {
           patch_column(b, measured(k), [&](DataColumn& c) {
             c.id = ids[k];
             c.xid = k == 0 ? 0 : 7;
           });
           patch_column(b, fit(k), [&](DataColumn& c) { c.pairid = ids[k]; });
         }
       }},
  };
  // Each variant starts from the base bytes and must open and save the same way twice.
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    std::vector<uint8_t> b = base;
    f.change(b);
    expect_saved_twice_alike(app, dir, b);
  }
}

// A pair, link or X id that names no column of the file reads as none; one
// that names a column is kept as it is.
TEST(DocumentFileRead, LinksThatNameNoColumnReadAsNone) {
  AppState app;
  NewDocument doc(app);
  Scratch dir;
  const std::vector<uint8_t> base = save_bytes(app, doc, dir, "base.vlm");
  const struct {
    const char* what;
    bool fit;
    int column;
    // A pointer to member lets one table patch and read pairid, linkid or xid.
    int32_t DataColumn::*field;
    int stored;
    int read;
  } cases[] = {
      {"measured G/w's pair", false, 2, &DataColumn::pairid, 99, 0},
      {"measured F's pair", false, 0, &DataColumn::pairid, 7, 0},
      {"fit CP's pair", true, 1, &DataColumn::pairid, 1283, 0},
      {"measured CP's link", false, 1, &DataColumn::linkid, 8, 0},
      {"fit F's link", true, 0, &DataColumn::linkid, 99, 0},
      {"measured F's X id", false, 0, &DataColumn::xid, 99, 0},
      {"fit F's X id", true, 0, &DataColumn::xid, 12, 0},
      {"fit G/w's pair naming fit CP", true, 2, &DataColumn::pairid, 3, 3},
      {"measured CP's link naming measured G/w", false, 1, &DataColumn::linkid, 5, 5},
      {"fit F's X id naming measured F", true, 0, &DataColumn::xid, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> b = base;
    // Only the chosen field of the chosen record changes. Every other field keeps the new
    // document's values.
    patch_column(b, (c.fit ? kFit : kData) + c.column * kColumnBlock, [&](DataColumn& d) { d.*c.field = c.stored; });
    NewDocument opened(app, 2);
    ASSERT_EQ(load(app, opened, dir.write("links.vlm", b)), 1);
    const DataColumn& read = c.fit ? opened.data()->fit[c.column] : opened.data()->data[c.column];
    EXPECT_EQ(read.*c.field, c.read);
  }
}

TEST(DocumentFileRoundTrip, LargestDocumentOpens) {
  AppState app;
  NewDocument doc(app);
  // Every column gets the most points allowed, so the file reaches its largest size.
  ASSERT_TRUE(doc_test::grow_document(doc.data(), ML_MAX_POINTS, &app.ctx));
  Scratch dir;
  const std::vector<uint8_t> b = save_bytes(app, doc, dir, "big.vlm");
  // 80105 + 9×6×8192 = 80105 + 442368 = 522473, which equals DOC_FILE_MAX_SIZE.
  EXPECT_EQ(b.size(), 522473u);
  EXPECT_EQ(b.size(), DOC_FILE_MAX_SIZE);
  NewDocument back(app, 2);
  ASSERT_EQ(load(app, back, dir.wpath("big.vlm")), 1);
  EXPECT_EQ(back.data()->fit[2].length, ML_MAX_POINTS);
  // Index 8191 is the last point of a column of ML_MAX_POINTS points, so the whole array was read.
  EXPECT_EQ(back.data()->fit[2].values[8191], doc.data()->fit[2].values[8191]);
}

// Measured and fit columns of their own lengths, and bytes after the end
// tag (which the reader leaves unread): every such file opens with its
// points, from the file as from its image in memory.
TEST(DocumentFileRoundTrip, EveryLayoutOfThePointsOpens) {
  // Measured and fit columns may have different lengths. after_end counts zero bytes appended past
  // the end tag.
  const struct {
    int measured;
    int fit;
    size_t after_end;
  } layouts[] = {{37, 37, 0}, {20, 33, 0}, {33, 20, 0}, {1, ML_MAX_POINTS, 0}, {ML_MAX_POINTS, 2, 0},
                 {37, 37, 27}, {37, 37, 9 * 6 * 37}, {20, 33, 5}, {20, 33, 3 * 9}};
  AppState app;
  Scratch dir;
  for (const auto& l : layouts) {
    SCOPED_TRACE(::testing::Message() << l.measured << " measured, " << l.fit << " fit, " << l.after_end
                                      << " bytes after the end");
    NewDocument doc(app);
    DocumentData* d = doc.data();
    ASSERT_TRUE(doc_test::grow_document(d, l.measured, &app.ctx));
    for (int k = 0; k < DOC_FIT_COLUMNS; ++k) {
      // The fit columns are grown on their own, after the measured ones, with values that differ
      // per column.
      ASSERT_TRUE(doc_test::grow_column(&d->fit[k], l.fit, 0.25 * (k + 2), &app.ctx));
      // The last fit point is masked, so a status byte from the end of the array must survive the
      // trip.
      d->fit[k].status[l.fit - 1] = ML_POINT_MASKED;
      d->fit[k].empty = 0;  // as adding their curves leaves them
      d->data[k].empty = 0;
    }
    std::vector<uint8_t> b = save_bytes(app, doc, dir, "layout.vlm");
    // Each point of each group takes 9 bytes in 3 columns, hence 27 × (measured + fit). For 20 and
    // 33 points: 80105 + 1431 = 81536.
    ASSERT_EQ(b.size(), DOC_FILE_FIXED_SIZE + 27 * static_cast<size_t>(l.measured + l.fit));
    b.resize(b.size() + l.after_end, 0);
    const std::wstring path = dir.write("layout.vlm", b);

    NewDocument opened(app, 2);
    // The log is cleared so that only a message raised by this load would show.
    app.log.entries.clear();
    ASSERT_EQ(load(app, opened, path), 1);
    EXPECT_TRUE(app.log.entries.empty());
    NewDocument decoded(app, 3);
    // The same bytes decoded from memory must give the same columns as the file read through
    // LoadDocumentFile.
    ASSERT_EQ(DecodeDocumentFile(b.data(), b.size(), decoded.data(), decoded.model.CapacitancePlot(),
                                 decoded.model.ConductancePlot(), &app.ctx),
              DocumentReadError::None);
    for (int k = 0; k < 3; ++k) {
      expect_same_column(d->data[k], opened.data()->data[k]);
      expect_same_column(d->fit[k], opened.data()->fit[k]);
      expect_same_column(d->data[k], decoded.data()->data[k]);
      expect_same_column(d->fit[k], decoded.data()->fit[k]);
    }
    // A curve's point count follows its columns. The capacitance graph's fit curve takes the fit
    // length, and the conductance graph's measured curve takes the measured length.
    EXPECT_EQ(opened.model.CapacitancePlot()->curve[1].points, l.fit);
    EXPECT_EQ(opened.model.ConductancePlot()->curve[0].points, l.measured);
  }
}

// Saved through an unnamed temporary file or, where the file system has
// none, through a named one: either way only the document stays.
TEST(DocumentFileWrite, SaveLeavesNothingButTheFile) {
  using velamor::testing::TemporaryWay;
  for (TemporaryWay way : {TemporaryWay::Unnamed, TemporaryWay::Named}) {
    SCOPED_TRACE(velamor::testing::WayName(way));
    // The guard makes the save use the chosen kind of temporary file for this pass only.
    const velamor::testing::TemporaryWayGuard guard(way);
    AppState app;
    NewDocument doc(app);
    Scratch dir;
    const std::vector<uint8_t> first = save_bytes(app, doc, dir, "only.vlm");
    // One entry in the folder after each save means the temporary file was removed or renamed onto
    // the document.
    EXPECT_EQ(velamor::testing::EntriesIn(dir.dir()), 1);
    doc.data()->data[1].values[0] = 4e-11;
    // The second save replaces a file that the first save left read-only.
    const std::vector<uint8_t> second = save_bytes(app, doc, dir, "only.vlm");
    EXPECT_EQ(velamor::testing::EntriesIn(dir.dir()), 1);
    EXPECT_EQ(second.size(), first.size());
    // The changed first CP value, at the CP record's value offset 304, shows the new bytes really
    // replaced the old ones.
    EXPECT_EQ(ml_get_f64(second.data() + kData + kColumnBlock + 304), 4e-11);
    EXPECT_TRUE(IsFileReadOnly(dir.wpath("only.vlm").c_str()));
    EXPECT_TRUE(app.log.entries.empty());
  }
}

// The first save leaves the file read-only. A second save must still replace it, and must leave it
// read-only again.
TEST(DocumentFileAttributes, WrittenFileIsReadOnlyAndCanBeWrittenAgain) {
  AppState app;
  NewDocument doc(app);
  Scratch dir;
  save_bytes(app, doc, dir, "ro.vlm");
  const std::wstring path = dir.wpath("ro.vlm");
  EXPECT_TRUE(IsFileReadOnly(path.c_str()));
  doc.data()->data[1].values[0] = 3e-10;
  const std::vector<uint8_t> again = save_bytes(app, doc, dir, "ro.vlm");
  EXPECT_TRUE(IsFileReadOnly(path.c_str()));
  EXPECT_EQ(ml_get_f64(again.data() + kData + kColumnBlock + 304), 3e-10);
  EXPECT_TRUE(app.log.entries.empty());
}

// Every accepted version has 2 or less in its top hex digit of 16 bits, and every refused one has
// more (3 or F). Each case changes only the 4-byte version word of a valid file.
TEST(DocumentFileVersions, HighNibbleDecides) {
  AppState app;
  NewDocument doc(app);
  Scratch dir;
  const std::vector<uint8_t> base = save_bytes(app, doc, dir, "v.vlm");
  const struct {
    uint32_t version;
    bool accepted;
  } cases[] = {{0x3000, false}, {0xF040, false}, {0x2FFF, true}, {0x2040, true}, {0x0000, true}};
  for (const auto& c : cases) {
    std::vector<uint8_t> b = base;
    ml_put_u32(b.data(), c.version);
    const std::wstring path = dir.write("version.vlm", b);
    app.log.entries.clear();
    NewDocument target(app, 2);
    // The expected results are 1 for opened and 0 for refused.
    EXPECT_EQ(load(app, target, path), c.accepted ? 1 : 0) << std::hex << c.version;
    if (!c.accepted) {
      // A refused version gives exactly one log entry. Its text is kVersionMessage, and its box,
      // icon and stamp fields must hold the values shown.
      ASSERT_EQ(app.log.entries.size(), 1u);
      EXPECT_EQ(app.log.entries[0].text, kVersionMessage);
      EXPECT_EQ(app.log.entries[0].box, 1);
      EXPECT_EQ(app.log.entries[0].icon, 2);
      EXPECT_EQ(app.log.entries[0].stamp, 1);
    }
  }
}

TEST(DocumentFileTags, CaseAndCharactersAfterTheTerminatorDoNotCount) {
  AppState app;
  NewDocument doc(app);
  Scratch dir;
  std::vector<uint8_t> b = save_bytes(app, doc, dir, "t.vlm");
  // A lower-case data tag must still be accepted, so the tag compare ignores case.
  put_u16_text(b, 4593, L"zeltadoc_data", 16);
  // Unit 14 of the end tag lies after the NUL at 12, and a 'Q' there must not count.
  ml_put_u16(b.data() + kEndTag + 2 * 14, 'Q');  // after the NUL at 12
  const std::wstring path = dir.write("tags.vlm", b);
  NewDocument target(app, 2);
  EXPECT_EQ(load(app, target, path), 1);
}

// ---- Damaged files ------------------------------------------------------------

TEST(DocumentFileDamaged, EachGivesItsMessageAndChangesNothing) {
  AppState app;
  NewDocument source(app);
  Scratch dir;
  // One good new-document file is the base that each damage changes.
  const std::vector<uint8_t> base = save_bytes(app, source, dir, "base.vlm");
  ASSERT_EQ(base.size(), kNewFileSize);
  // The target gets number 9 and a changed CP value, and the CP column's address and value array
  // are kept. Each damaged load is then checked to have left all of them in place.
  NewDocument target(app, 9);
  DocumentData* t = target.data();
  t->data[1].values[4] = 7e-11;
  const DataColumn* cp = &t->data[1];
  const double* cp_values = cp->values;
  for (const Damage& damage : damages()) {
    SCOPED_TRACE(damage.what);
    std::vector<uint8_t> b = base;
    damage.apply(b);
    const std::wstring path = dir.write("damaged.vlm", b);
    app.log.entries.clear();
    // A damaged file must give 0 and one log entry with the damage's own message.
    EXPECT_EQ(load(app, target, path), 0);
    ASSERT_EQ(app.log.entries.size(), 1u);
    EXPECT_EQ(app.log.entries[0].text, damage.message);
    EXPECT_EQ(app.log.entries[0].box, 1);
    // Nothing of the document changed.
    EXPECT_EQ(t->number, 9);
    // The CP column keeps the same value array, so the load freed nothing and swapped nothing
    // before refusing the file.
    EXPECT_EQ(cp->values, cp_values);
    EXPECT_EQ(cp->values[4], 7e-11);
    EXPECT_EQ(t->data[2].id, 3);
    EXPECT_EQ(t->fit[0].length, 100);
    // The capacitance graph keeps its single curve on the old CP column.
    EXPECT_EQ(target.model.CapacitancePlot()->curve_count, 1);
    EXPECT_EQ(target.model.CapacitancePlot()->curve[0].y, cp);
  }
}

TEST(DocumentFileDamaged, MissingFile) {
  AppState app;
  NewDocument target(app);
  Scratch dir;
  // A file that cannot be opened gives the same message as a file of the wrong format.
  EXPECT_EQ(load(app, target, dir.wpath("none.vlm")), 0);
  ASSERT_EQ(app.log.entries.size(), 1u);
  EXPECT_EQ(app.log.entries[0].text, kFormatMessage);
}

// ---- What Save writes, Open reads ----------------------------------------------------

namespace {

std::string logged(const AppState& app) {
  // Each wide unit is narrowed to a char, which is enough to print the ASCII messages in failed
  // checks.
  const std::wstring all = app.log.All();
  return std::string(all.begin(), all.end());
}

void expect_same_models(const DocumentData* a, const DocumentData* b) {
  for (int m = 0; m < 2; ++m) {
    uint8_t ia[ML_FIT_MODEL_IMAGE_SIZE], ib[ML_FIT_MODEL_IMAGE_SIZE];
    // The models are compared as encoded images, so two models match when the file would hold the
    // same bytes for them.
    ml_fit_model_encode(&a->models[m], ia);
    ml_fit_model_encode(&b->models[m], ib);
    EXPECT_EQ(std::memcmp(ia, ib, sizeof ia), 0) << "model " << m;
  }
}

// After a load, each graph must hold two curves: the measured curve first and the fit curve
// second. Both use the F column of their group as X and CP (capacitance graph) or G/w (conductance
// graph) as Y.
void expect_four_curves(NewDocument& doc) {
  const DocumentData* d = doc.data();
  const PlotRecord* cap = doc.model.CapacitancePlot();
  const PlotRecord* con = doc.model.ConductancePlot();
  ASSERT_EQ(cap->curve_count, 2);
  EXPECT_EQ(cap->curve[0].x, &d->data[0]);
  EXPECT_EQ(cap->curve[0].y, &d->data[1]);
  EXPECT_EQ(cap->curve[1].x, &d->fit[0]);
  EXPECT_EQ(cap->curve[1].y, &d->fit[1]);
  ASSERT_EQ(con->curve_count, 2);
  EXPECT_EQ(con->curve[0].x, &d->data[0]);
  EXPECT_EQ(con->curve[0].y, &d->data[2]);
  EXPECT_EQ(con->curve[1].x, &d->fit[0]);
  EXPECT_EQ(con->curve[1].y, &d->fit[2]);
}

}  // namespace

// A file of the version before, whose capacitance model was "fitted" with
// every parameter fixed and stored a fit result that is not a number: it
// opens with its data, its models' parameters and its curves; the result
// is not known. Saved and opened again it gives the same values.
TEST(DocumentFileRead, AFileWithAFitResultThatIsNotANumberOpens) {
  AppState app;
  // The number passed here (4) is replaced by the file's own number on load.
  NewDocument doc(app, 4);
  ASSERT_EQ(load(app, doc, widen(VELAMOR_TEST_DATA "/saved-with-nonfinite-fit-result.vlm")), 1)
      << logged(app);
  const DocumentData* d = doc.data();
  for (const DataColumn& c : d->data) EXPECT_EQ(c.length, 100);
  EXPECT_EQ(d->data[0].values[0], 100.0);
  EXPECT_EQ(d->data[0].values[99], 1e8);
  EXPECT_EQ(d->data[1].values[0], 7.47661964781334e-09);
  EXPECT_EQ(d->data[1].values[99], -1.2254606849328664e-11);
  EXPECT_EQ(d->data[2].values[99], 2.4535969300983473e-12);
  // The fit F column reaches 1e27 at its last point, and that value must be read as stored.
  EXPECT_EQ(d->fit[0].values[99], 1e27);
  EXPECT_EQ(d->fit[1].values[2], 7.290743160855321e-09);
  const FitModel& cp = d->models[0];
  const double parameters[8] = {25.0, 2e-07, 5e-09, 2e-09, 4e-09, 3e-06, 1.5e-09, 0.0002};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(cp.parameters[k], parameters[k]) << k;
    // Every free flag is 0, which is what makes this fit one with every parameter fixed.
    EXPECT_EQ(cp.free_flags[k], 0) << k;
  }
  // A result stored as a non-number reads as DOC_MODEL_RESULT_NOT_KNOWN. The finite result of
  // model 1 is left as it is.
  EXPECT_EQ(cp.result, DOC_MODEL_RESULT_NOT_KNOWN);
  EXPECT_EQ(d->models[1].result, 0.0);  // a finite result stays as it is
  // The file is of the version before the result's own mark: 0 and 1.0
  // there are no result.
  EXPECT_EQ(cp.result_known, 0);
  EXPECT_EQ(d->models[1].result_known, 0);
  EXPECT_EQ(d->models[1].parameters[0], 10.0);
  expect_four_curves(doc);

  Scratch dir;
  // After the first save the data, models and curves read back the same, and a second save gives
  // the same bytes.
  const std::vector<uint8_t> first = save_bytes(app, doc, dir, "again.vlm");
  NewDocument back(app, 5);
  ASSERT_EQ(load(app, back, dir.wpath("again.vlm")), 1);
  for (int k = 0; k < 3; ++k) {
    expect_same_column(d->data[k], back.data()->data[k]);
    expect_same_column(d->fit[k], back.data()->fit[k]);
  }
  expect_same_models(d, back.data());
  expect_four_curves(back);
  EXPECT_EQ(save_bytes(app, back, dir, "twice.vlm"), first);
}

// A result the program computed reads back as itself, 0 and 1.0 too, and
// one that is not known reads back as not known, whatever value the model
// keeps; in the file its mark is the model's byte at 968. In a file of an
// earlier version (0 there) the values tell, as they did.
TEST(DocumentFileRead, AKnownResultReadsBackAsItself) {
  // result is what the model holds, known is the program's mark, and mark is the byte at 968 of
  // the model as saved. known_earlier is what a load gives when that byte holds the
  // earlier-version value. In that case 0.0 and 1.0 read as not known and 4.12e-11 reads as known,
  // whatever the original mark was.
  const struct {
    double result;
    int32_t known;
    uint8_t mark;  // as written, then 0 in the file of an earlier version
    int32_t known_earlier;
  } cases[] = {
      {0.0, 1, ML_FIT_RESULT_MARK_KNOWN, 0},     {1.0, 1, ML_FIT_RESULT_MARK_KNOWN, 0},
      {4.12e-11, 1, ML_FIT_RESULT_MARK_KNOWN, 1}, {1.0, 0, ML_FIT_RESULT_MARK_NOT_KNOWN, 0},
      {4.12e-11, 0, ML_FIT_RESULT_MARK_NOT_KNOWN, 1},
  };
  AppState app;
  Scratch dir;
  for (const auto& c : cases) {
    for (int m = 0; m < 2; ++m) {
      SCOPED_TRACE("model " + std::to_string(m) + ", result " + std::to_string(c.result) + ", known " +
                   std::to_string(c.known));
      NewDocument source(app);
      // Only one model of a new document is changed per pass, and the other keeps its defaults.
      source.data()->models[m].result = c.result;
      source.data()->models[m].result_known = c.known;
      std::vector<uint8_t> b = save_bytes(app, source, dir, "known.vlm");
      ASSERT_EQ(b.size(), kNewFileSize);
      // Each model takes 976 bytes, so model m's mark is at kModels + 976m + 968.
      EXPECT_EQ(b[kModels + 976 * m + 968], c.mark);
      NewDocument target(app, 2);
      ASSERT_EQ(load(app, target, dir.wpath("known.vlm")), 1) << logged(app);
      EXPECT_EQ(target.data()->models[m].result, c.result);
      EXPECT_EQ(target.data()->models[m].result_known, c.known);
      // Reading back and saving again must reproduce the file, mark included.
      EXPECT_EQ(save_bytes(app, target, dir, "again.vlm"), b);
      // The mark is replaced by the earlier-version value, so the load must decide from the value
      // alone.
      b[kModels + 976 * m + 968] = ML_FIT_RESULT_MARK_EARLIER;
      NewDocument earlier(app, 3);
      ASSERT_EQ(load(app, earlier, dir.write("earlier.vlm", b)), 1) << logged(app);
      EXPECT_EQ(earlier.data()->models[m].result, c.result);
      EXPECT_EQ(earlier.data()->models[m].result_known, c.known_earlier);
    }
  }
}

// A fit result of NaN or of either infinity in a file reads as not known,
// in either model; the rest of the model is kept.
TEST(DocumentFileRead, AFitResultThatIsNotFiniteReadsAsNotKnown) {
  AppState app;
  NewDocument source(app);
  // One parameter of model 1 is changed, so it can be checked that the rest of that model survives
  // a bad result in either model.
  source.data()->models[1].parameters[2] = 3.5e-9;
  Scratch dir;
  const std::vector<uint8_t> base = save_bytes(app, source, dir, "base.vlm");
  for (int m = 0; m < 2; ++m) {
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
      SCOPED_TRACE("model " + std::to_string(m) + " result " + std::to_string(bad));
      std::vector<uint8_t> b = base;
      // Only the result of model m is replaced in the file's bytes.
      patch_model(b, m, [bad](FitModel& fm) { fm.result = bad; });
      NewDocument target(app, 2);
      ASSERT_EQ(load(app, target, dir.write("bad.vlm", b)), 1);
      EXPECT_EQ(target.data()->models[m].result, DOC_MODEL_RESULT_NOT_KNOWN);
      EXPECT_EQ(target.data()->models[1].parameters[2], 3.5e-9);
      // lambda is compared with the source, so the whole model is not reset when the result is.
      EXPECT_EQ(target.data()->models[m].lambda, source.data()->models[m].lambda);
    }
  }
}

// Save and Open take every record by one rule: a document that Save writes
// opens again with the values it holds, and one whose record Open would
// refuse is not written ("invalid data"); the document is not changed.
TEST(DocumentFileWrite, SaveWritesOnlyWhatOpenReads) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    // spoil breaks one value of a new document. written tells whether the save must still go
    // ahead.
    std::function<void(DocumentData&)> spoil;
    bool written;
    // Checks the document read back from the written file.
    std::function<void(const DocumentData&)> read_back = [](const DocumentData&) {};
    // A refused one: what the message names, after "invalid data.".
    const wchar_t* named = L"";
  };
  // Builds a check that model m's result reads back as not known. The four result cases share it.
  auto result_not_known = [](int m) {
    return [m](const DocumentData& d) { EXPECT_EQ(d.models[m].result, DOC_MODEL_RESULT_NOT_KNOWN); };
  };
  const Case cases[] = {
      {"fit result NaN", [&](DocumentData& d) { d.models[0].result = nan; }, true, result_not_known(0)},
      {"fit result +Inf", [&](DocumentData& d) { d.models[1].result = inf; }, true, result_not_known(1)},
      {"fit result -Inf", [&](DocumentData& d) { d.models[0].result = -inf; }, true, result_not_known(0)},
      {"fit result 2.5", [](DocumentData& d) { d.models[0].result = 2.5; }, true,
       [](const DocumentData& d) { EXPECT_EQ(d.models[0].result, 2.5); }},
      {"measured CP +Inf", [&](DocumentData& d) { d.data[1].values[7] = inf; }, true,
       [&](const DocumentData& d) { EXPECT_EQ(d.data[1].values[7], inf); }},
      {"measured G/w NaN", [&](DocumentData& d) { d.data[2].values[0] = nan; }, true,
       [](const DocumentData& d) { EXPECT_TRUE(std::isnan(d.data[2].values[0])); }},
      {"measured F -Inf", [&](DocumentData& d) { d.data[0].values[99] = -inf; }, true,
       [&](const DocumentData& d) { EXPECT_EQ(d.data[0].values[99], -inf); }},
      {"fit CP +Inf", [&](DocumentData& d) { d.fit[1].values[3] = inf; }, true,
       [&](const DocumentData& d) { EXPECT_EQ(d.fit[1].values[3], inf); }},
      {"parameter NaN", [&](DocumentData& d) { d.models[0].parameters[4] = nan; }, false, {},
       L"The fit of the capacitance graph holds a value that is not a finite number"},
      {"parameter +Inf", [&](DocumentData& d) { d.models[1].parameters[4] = inf; }, false, {},
       L"The fit of the conductance graph holds a value that is not a finite number"},
      {"error -Inf", [&](DocumentData& d) { d.models[0].errors[1] = -inf; }, false, {},
       L"The fit of the capacitance graph holds a value that is not a finite number"},
      {"lambda +Inf", [&](DocumentData& d) { d.models[1].lambda = inf; }, false, {},
       L"The fit of the conductance graph holds a value that is not a finite number"},
      {"lambda NaN", [&](DocumentData& d) { d.models[0].lambda = nan; }, false, {},
       L"The fit of the capacitance graph holds a value that is not a finite number"},
      {"reserved real NaN", [&](DocumentData& d) { d.models[0].reserved_reals[7] = nan; }, false, {},
       L"The fit of the capacitance graph holds a value that is not a finite number"},
      {"iteration limit 0", [](DocumentData& d) { d.models[0].iterations = 0; }, false, {},
       L"The fit of the capacitance graph allows 0 iterations"},
      {"iteration limit 513", [](DocumentData& d) { d.models[1].iterations = 513; }, false, {},
       L"The fit of the conductance graph allows 513 iterations"},
      {"model count 7", [](DocumentData& d) { d.models[0].count = 7; }, false, {},
       L"The fit of the capacitance graph is not one of the program's models"},
      {"model code 3", [](DocumentData& d) { d.models[1].code = 3; }, false, {},
       L"The fit of the conductance graph is not one of the program's models"},
      {"column format %s", [](DocumentData& d) { ml_copy_text(d.data[1].format, L"%s", 16); }, false, {},
       L"The measured column \"CP (F)\" has the number format \"%s\""},
      {"number 0", [](DocumentData& d) { d.number = 0; }, false, {},
       L"The document's number is 0: make a copy with Window > Duplicate"},
      {"measured G/w one point shorter", [](DocumentData& d) { d.data[2].length = 99; }, false, {},
       L"The measured columns hold different numbers of rows"},
      {"fit CP one point shorter", [](DocumentData& d) { d.fit[1].length = 99; }, false, {},
       L"The fit columns hold different numbers of rows: fit the spectrum again."},
  };
  AppState app;
  Scratch dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewDocument doc(app);
    c.spoil(*doc.data());
    uint8_t before[2][ML_FIT_MODEL_IMAGE_SIZE];
    // Both models are encoded before the save, to show afterwards that the save changed nothing in
    // them.
    for (int m = 0; m < 2; ++m) ml_fit_model_encode(&doc.data()->models[m], before[m]);
    // Each case writes its own file name, so a refused case can show no file was created.
    const std::string name = "case" + std::to_string(n++) + ".vlm";
    const std::wstring path = dir.wpath(name);
    app.log.entries.clear();
    const int saved = SaveDocumentFile(path.c_str(), doc.data(), doc.model.CapacitancePlot(),
                                       doc.model.ConductancePlot(), &app.ctx, &app.log);
    // Save works on copies: the document keeps what it held.
    for (int m = 0; m < 2; ++m) {
      uint8_t after[ML_FIT_MODEL_IMAGE_SIZE];
      ml_fit_model_encode(&doc.data()->models[m], after);
      EXPECT_EQ(std::memcmp(before[m], after, sizeof after), 0) << "model " << m;
    }
    if (!c.written) {
      EXPECT_EQ(saved, 0);
      ASSERT_EQ(app.log.entries.size(), 1u);
      const std::wstring& text = app.log.entries[0].text;
      // rfind with position 0 returns 0 only when the text starts with the prefix and the named
      // record.
      EXPECT_EQ(text.rfind(std::wstring(L"Cannot save document: invalid data. ") + c.named, 0), 0u) << logged(app);
      // Every refusal message ends with ".\r\n".
      EXPECT_EQ(text.substr(text.size() - 3), L".\r\n");
      // A refused save leaves no file under the case's name.
      EXPECT_FALSE(std::filesystem::exists(dir.path(name)));
      continue;
    }
    ASSERT_EQ(saved, 1) << logged(app);
    NewDocument back(app, 2);
    ASSERT_EQ(load(app, back, path), 1) << logged(app);
    // A written case must open again with the value it checks and with all four curves rebuilt.
    c.read_back(*back.data());
    expect_four_curves(back);
  }
}

// A graph text of 256 characters that fills its field (257 units, the last
// character beyond U+FFFF in the last two, no terminator, the length 256):
// it opens with the 255 whole characters the field stores with its
// terminator and the length 255, and every save from the first writes the
// same bytes.
TEST(DocumentFileRoundTrip, ATextThatFillsItsFieldSavesTheSameBytesFromTheFirstSave) {
  AppState app;
  NewDocument doc(app);
  Scratch dir;
  ASSERT_EQ(load(app, doc, widen(VELAMOR_TEST_DATA "/plot-text-filling-its-field.vlm")), 1) << logged(app);
  const PlotText& t = doc.model.CapacitancePlot()->text[0];
  // The field held 256 characters with the last one as a surrogate pair (257 units) and no
  // terminator. The load keeps the 255 'a' characters that fit with a terminator and sets the
  // length to 255.
  EXPECT_EQ(std::wstring(t.text), std::wstring(255, L'a'));
  EXPECT_EQ(t.length, 255);
  const std::vector<uint8_t> first = save_bytes(app, doc, dir, "first.vlm");
  // The capacitance graph's first text: its length field after its 257 units.
  const size_t plot_at = first.size() - DOC_TAG_SIZE - 2 * PL_RECORD_IMAGE_SIZE;
  // The first text of that record starts at 19680. Its units start 6 bytes in, and 257 units (514
  // bytes) end at 6+514 = 520, where its length is stored.
  EXPECT_EQ(i32_at(first, plot_at + 19680 + 520), 255);
  EXPECT_EQ(text_at(first, plot_at + 19680 + 6, 257), std::wstring(255, L'a'));
  NewDocument again(app, 2);
  ASSERT_EQ(load(app, again, dir.wpath("first.vlm")), 1) << logged(app);
  // Once trimmed by the first load and save, the text saves to the same bytes every time.
  EXPECT_EQ(save_bytes(app, again, dir, "second.vlm"), first);
}

namespace {

// The documents of the tests' data and of the document reader's fuzz
// corpora: its seeds and its kept reproducers.
std::vector<std::filesystem::path> kept_documents() {
  // Collects the .vlm files of the test data folder and every regular file of the two fuzz folders
  // under it.
  std::vector<std::filesystem::path> files;
  const std::filesystem::path data(VELAMOR_TEST_DATA);
  for (const auto& e : std::filesystem::directory_iterator(data))
    if (e.path().extension() == ".vlm") files.push_back(e.path());
  for (const char* corpus : {"corpus/document", "regressions/document"})
    for (const auto& e : std::filesystem::directory_iterator(data / "../../fuzz" / corpus))
      if (e.is_regular_file()) files.push_back(e.path());
  // Sorting gives the same order on every run, so the log and the counts read alike between runs.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

// Every kept document: opened, both graphs auto-scaled as their views do,
// saved, opened and saved again: the two saves are the same bytes. A file
// that Open refuses is named with its message and left; most of them open.
TEST(DocumentFileRoundTrip, EveryKeptDocumentAutoScaledSavesTheSameBytesTwice) {
  AppState app;
  Scratch dir;
  int opened = 0, alike_twice = 0;
  std::vector<std::string> refused;
  const std::vector<std::filesystem::path> files = kept_documents();
  // At least ten files must be found, so the test cannot pass on an empty set.
  ASSERT_GE(files.size(), 10u);
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    app.log.entries.clear();
    NewDocument doc(app);
    // A refused file is noted with its message and skipped. Only opened files go on to the save
    // checks.
    if (load(app, doc, widen(file.string())) != 1) {
      refused.push_back(file.filename().string() + ": " + logged(app));
      continue;
    }
    ++opened;
    for (PlotRecord* p : {doc.model.CapacitancePlot(), doc.model.ConductancePlot()}) {
      // busy is cleared before autoscaling, as the views do before they scale a graph.
      p->busy = 0;
      pl_autoscale(p);
    }
    const std::vector<uint8_t> first = save_bytes(app, doc, dir, "first.vlm");
    NewDocument again(app, 2);
    ASSERT_EQ(load(app, again, dir.wpath("first.vlm")), 1) << logged(app);
    // The second save of the reopened first save must give the same bytes as the first.
    const bool alike = save_bytes(app, again, dir, "second.vlm") == first;
    EXPECT_TRUE(alike) << "the second save differs from the first";
    alike_twice += alike ? 1 : 0;
    EXPECT_TRUE(app.log.entries.empty()) << logged(app);
  }
  for (const std::string& r : refused) std::printf("Open refuses %s", r.c_str());
  std::printf("%d of %zu kept documents open; %d of them save twice alike.\n", opened, files.size(), alike_twice);
  // More than two thirds of the files must open. For example, with 30 files and 9 refused, 21 > 18
  // passes.
  EXPECT_GT(opened, 2 * static_cast<int>(refused.size()));
}

// ---- Failed writes ----------------------------------------------------------------

TEST(DocumentFileWrite, RefusedRecordsWriteNothing) {
  AppState app;
  NewDocument doc(app);
  Scratch dir;
  const std::wstring path = dir.wpath("x.vlm");
  // A document with two fit columns is refused without any log entry.
  doc.data()->fit_count = 2;
  EXPECT_EQ(SaveDocumentFile(path.c_str(), doc.data(), doc.model.CapacitancePlot(), doc.model.ConductancePlot(),
                             &app.ctx, &app.log),
            0);
  EXPECT_TRUE(app.log.entries.empty());
  doc.data()->fit_count = 3;
  // A missing capacitance graph is refused too. Neither refused call creates the file.
  EXPECT_EQ(SaveDocumentFile(path.c_str(), doc.data(), nullptr, doc.model.ConductancePlot(), &app.ctx, &app.log), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path("x.vlm")));
}

// A record that would be refused is named in the message, with what to
// change; the file on disk stays as it was.
TEST(DocumentFileWrite, InvalidDataLeavesThePreviousFile) {
  AppState app;
  NewDocument doc(app);
  Scratch dir;
  const std::vector<uint8_t> before = save_bytes(app, doc, dir, "keep.vlm");
  const std::wstring path = dir.wpath("keep.vlm");
  struct Case {
    const char* what;
    std::function<void()> spoil, mend;
    std::wstring message;  // after "Cannot save document: invalid data. "
  };
  // References to the live records let each case spoil one field, and the kept copies let it put
  // the field back.
  PlotAxis& left = doc.model.ConductancePlot()->axis[PL_AXIS_LEFT];
  PlotAxis& top = doc.model.CapacitancePlot()->axis[PL_AXIS_TOP];
  const PlotAxis kept_left = left, kept_top = top;
  DataColumn saved = doc.data()->data[2];
  DataColumn& cp = doc.data()->data[1];
  const DataColumn kept_cp = cp;
  FitModel& gw = doc.data()->models[DOC_MODEL_GW];
  FitModel& cp_model = doc.data()->models[DOC_MODEL_CP];
  const FitModel kept_gw = gw, kept_cp_model = cp_model;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each case has its own message ending in what to change. An empty or non-finite axis range is
  // reported as having no range. A column of 0 rows, a format other than the program's, a
  // non-finite fit value and 513 iterations each give their own text.
  const Case cases[] = {
      {"empty axis range", [&] { left.maximum = left.minimum; }, [&] { left = kept_left; },
       L"The conductance graph's left axis has no range: give it a From below its To on the Scale page of Graph "
       L"Options."},
      {"axis range not finite", [&] { top.maximum = std::numeric_limits<double>::infinity(); },
       [&] { top = kept_top; },
       L"The capacitance graph's top axis has no range: give it a From below its To on the Scale page of Graph "
       L"Options."},
      {"column that cannot be copied", [&] { doc.data()->data[2].length = 0; }, [&] { doc.data()->data[2] = saved; },
       L"The measured column \"G/w (F)\" holds 0 rows: give it 1 to 8192."},
      {"number format the program does not write", [&] { ml_copy_text(cp.format, L"%d", 16); },
       [&] { cp = kept_cp; },
       L"The measured column \"CP (F)\" has the number format \"%d\": choose its notation and digits in Column "
       L"Properties."},
      {"fit value not finite", [&] { gw.parameters[ML_PAR_TAU2] = nan; }, [&] { gw = kept_gw; },
       L"The fit of the conductance graph holds a value that is not a finite number: enter its parameters anew in "
       L"Fit Spectrum, or fit again."},
      {"fit iterations beyond the limit", [&] { cp_model.iterations = 513; }, [&] { cp_model = kept_cp_model; },
       L"The fit of the capacitance graph allows 513 iterations: give it 1 to 512 on the page Fitting Options of Fit "
       L"Spectrum."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.log.entries.clear();
    // Each case is spoiled, saved and mended before any check, so a failed check cannot leave a
    // spoiled document for the next case.
    c.spoil();
    EXPECT_EQ(SaveDocumentFile(path.c_str(), doc.data(), doc.model.CapacitancePlot(), doc.model.ConductancePlot(),
                               &app.ctx, &app.log),
              0);
    c.mend();
    ASSERT_EQ(app.log.entries.size(), 1u);
    EXPECT_EQ(app.log.entries[0].text, L"Cannot save document: invalid data. " + c.message + L"\r\n");
    // The file from the first save is unchanged in its bytes and still read-only after every
    // refused save.
    EXPECT_EQ(read_bytes(dir.path("keep.vlm")), before);
    EXPECT_TRUE(IsFileReadOnly(path.c_str()));
  }
  // Mended, the document saves again.
  EXPECT_NE(save_bytes(app, doc, dir, "keep.vlm"), std::vector<uint8_t>());
}

// The system's text for an error number, in the user's language.
static std::wstring ReasonText(int error) { return fl_system_reason(error); }

TEST(DocumentFileWrite, FolderMissing) {
  AppState app;
  NewDocument doc(app);
  Scratch dir;
  // Two folders of the path do not exist, so opening the file fails with ENOENT.
  const std::wstring path = dir.wpath("no/such/folder.vlm");
  EXPECT_EQ(SaveDocumentFile(path.c_str(), doc.data(), doc.model.CapacitancePlot(), doc.model.ConductancePlot(),
                             &app.ctx, &app.log),
            0);
  ASSERT_EQ(app.log.entries.size(), 1u);
  // The message names the file and the system's reason.
  EXPECT_EQ(app.log.entries[0].text,
            L"Cannot save document: file opening failed.\r\n" + ReasonText(ENOENT) + L": " + path + L"\r\n");
}

TEST(DocumentFileWrite, ShortWriteLeavesThePreviousFileWhole) {
  AppState app;
  NewDocument doc(app);
  Scratch dir;
  const std::vector<uint8_t> before = save_bytes(app, doc, dir, "whole.vlm");
  // With 2000 points per column the new file needs 80105 + 54×2000 = 188105 bytes, far past the
  // 60000-byte limit set below.
  ASSERT_TRUE(doc_test::grow_document(doc.data(), 2000, &app.ctx));
  // The file system refuses to let any file grow past 60000 bytes.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // SIGXFSZ is ignored, so a write past the limit fails with EFBIG instead of stopping the
  // process.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 60000;
  // Only the soft limit is lowered, so the old limit can be restored right after the save.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::wstring path = dir.wpath("whole.vlm");
  const int result = SaveDocumentFile(path.c_str(), doc.data(), doc.model.CapacitancePlot(),
                                      doc.model.ConductancePlot(), &app.ctx, &app.log);
  // The limit and the handler are put back before any check, so a failed check cannot leave them
  // changed for later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(app.log.entries.size(), 1u);
  // A failed write gives a message with EFBIG's reason and the path.
  EXPECT_EQ(app.log.entries[0].text, L"Cannot save document.\r\n" + ReasonText(EFBIG) + L": " + path + L"\r\n");
  // The previous file is whole, with its earlier bytes, and still read-only.
  EXPECT_EQ(read_bytes(dir.path("whole.vlm")), before);
  EXPECT_TRUE(IsFileReadOnly(path.c_str()));
  // No temporary file stays behind.
  int files = 0;
  // Only one entry may remain in the folder: the document itself, with no temporary file left
  // beside it.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path(""))) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

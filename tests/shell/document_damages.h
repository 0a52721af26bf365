/*
 * Lists damages of a new document's file, each a named function that spoils its bytes in one way,
 * with the text the reader is expected to give for it. The section offsets follow from the new
 * file's layout with columns of 100 points. The patch helpers decode one column, fit model or plot
 * record at its offset, let a lambda change it and encode it back in place, so a damage reaches a
 * field through its record instead of by its byte offset. Every damage expects the format message
 * except the version damage, which expects the version message.
 */
#pragma once
// The damaged documents of the reader's tests: the file of a new document
// (columns of 100 points) spoiled in one way each, with the message the
// reader gives for it, and the offsets and patches they are made with. The
// reader's tests open each; the fuzz harness of the document file starts
// from them too. No test framework here, so that both can use it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "mathlib/mathlib.h"
#include "plotlib/plotlib.h"
#include "shell/document_file.h"

namespace doc_damage {

// Offsets of a new document's file (columns of 100 points).
inline constexpr size_t kColumnBlock = 304 + 9 * 100;
// Each column block is 304 + 9 * 100 = 1204 bytes, and three measured blocks follow the data
// offset, so the fit tag sits at 4625 + 3 * 1204.
inline constexpr size_t kData = 4625;
inline constexpr size_t kFitTag = kData + 3 * kColumnBlock;  // 8237
// A section's tag takes 32 bytes, so its body starts 32 bytes after the tag.
inline constexpr size_t kFit = kFitTag + 32;
inline constexpr size_t kStatsTag = kFit + 3 * kColumnBlock;  // 11881
// The stats section is its 32-byte tag and 312 bytes more: 11881 + 344 = 12225.
inline constexpr size_t kModelsTag = kStatsTag + 32 + 312;    // 12225
inline constexpr size_t kModels = kModelsTag + 32;
// Two fit models of 976 bytes each, the step patch_model uses: 12257 + 1952 = 14209.
inline constexpr size_t kPlotTag = kModels + 1952;            // 14209
inline constexpr size_t kPlots = kPlotTag + 32;
// Two plot records of 35616 bytes each: 14241 + 71232 = 85473, and the end tag's 32 bytes bring
// the file to 85505.
inline constexpr size_t kEndTag = kPlots + 2 * 35616;         // 85473
inline constexpr size_t kNewFileSize = 85505;

inline constexpr const wchar_t* kFormatMessage = L"Cannot open document: invalid file format.\r\n";
inline constexpr const wchar_t* kVersionMessage = L"Cannot open document: invalid file version.\r\n";

inline void put_u16_text(std::vector<uint8_t>& b, size_t offset, const wchar_t* text, int units) {
  ml_put_text(b.data() + offset, text, units);
}

// Changes the record of the column stored at `at`.
inline void patch_column(std::vector<uint8_t>& b, size_t at, const std::function<void(DataColumn&)>& change) {
  // The column is decoded into a zeroed record and encoded back over the same bytes, so only the
  // fields the lambda changes should differ from the file.
  DataColumn c{};
  ml_vector_decode(&c, b.data() + at);
  change(c);
  ml_vector_encode(&c, b.data() + at);
}

// Writes 'x' into every unit of the field, so no unit of it is zero and the text has no terminator
// within its field.
inline void fill_units(std::vector<uint8_t>& b, size_t offset, int units) {
  for (int i = 0; i < units; ++i) ml_put_u16(b.data() + offset + 2 * i, 'x');
}

// what names the case for traces; message is the reader's expected text, the format message unless
// a damage names another.
struct Damage {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> apply;
  const wchar_t* message = kFormatMessage;
};

inline void patch_model(std::vector<uint8_t>& b, int m, const std::function<void(FitModel&)>& change) {
  FitModel fm{};
  ml_fit_model_decode(&fm, b.data() + kModels + 976 * m);
  change(fm);
  ml_fit_model_encode(&fm, b.data() + kModels + 976 * m);
}

// Plot g is decoded from kPlots + 35616 * g; for g = 1 that is 14241 + 35616 = 49857.
inline void patch_plot(std::vector<uint8_t>& b, int g, const std::function<void(PlotRecord&)>& change) {
  auto p = std::make_unique<PlotRecord>();
  pl_record_decode(p.get(), b.data() + kPlots + 35616 * g);
  change(*p);
  pl_record_encode(p.get(), b.data() + kPlots + 35616 * g);
}

// Resizing past the file's end would pad it with zeros; every cut size used here is below the new
// file's 85505 bytes.
inline std::function<void(std::vector<uint8_t>&)> cut(size_t size) {
  return [size](std::vector<uint8_t>& b) { b.resize(size); };
}

inline std::vector<Damage> damages() {
  std::vector<Damage> d;
  // Cuts land at the start, inside the header, inside sections and just short of boundaries:
  // kPlots + 35615 is one byte short of the first plot's end, and kEndTag + 31 is one byte short
  // of the whole file.
  for (size_t size : {size_t(0), size_t(100), size_t(37539), size_t(37540), size_t(4700), size_t(40000),
                      kFitTag + 10, kStatsTag + 40, kModels + 100, kPlots + 10, kPlots + 35615, kEndTag,
                      kEndTag + 31}) {
    d.push_back({"cut", cut(size)});
  }
  d.push_back({"too large", [](auto& b) { b.resize(DOC_FILE_MAX_SIZE + 1, 0); }});
  d.push_back({"version", [](auto& b) { ml_put_u32(b.data(), 0x3040); }, kVersionMessage});
  // These four damages write other text into the header's text fields at fixed offsets, each field
  // given its length in units.
  d.push_back({"product", [](auto& b) { put_u16_text(b, 4, L"Velamur", 64); }});
  d.push_back({"description", [](auto& b) { put_u16_text(b, 132, L"Admittance", 256); }});
  d.push_back({"owner", [](auto& b) { put_u16_text(b, 644, L"Nobody", 256); }});
  d.push_back({"reserved text", [](auto& b) { put_u16_text(b, 1412, L"x", 256); }});
  d.push_back({"owner without terminator", [](auto& b) { fill_units(b, 644, 256); }});
  d.push_back({"build time without terminator", [](auto& b) { fill_units(b, 1284, 64); }});
  d.push_back({"tag VLM", [](auto& b) { put_u16_text(b, 1924, L"ZeltaDoc_VLX", 16); }});
  d.push_back({"tag VLM without terminator", [](auto& b) { fill_units(b, 1924, 16); }});
  // 4593 is kData - 32, where the data section's tag starts.
  d.push_back({"tag DATA", [](auto& b) { put_u16_text(b, 4593, L"ZeltaDoc_DAT", 16); }});
  d.push_back({"tag FitCol", [](auto& b) { put_u16_text(b, kFitTag, L"ZeltaDoc_Fit", 16); }});
  d.push_back({"tag StatsC", [](auto& b) { put_u16_text(b, kStatsTag, L"ZeltaDoc_Stats", 16); }});
  d.push_back({"tag FitRep", [](auto& b) { put_u16_text(b, kModelsTag, L"ZeltaDoc_FitRe", 16); }});
  d.push_back({"tag PLOT", [](auto& b) { put_u16_text(b, kPlotTag, L"ZeltaDoc_PLOTS", 16); }});
  d.push_back({"tag END", [](auto& b) { put_u16_text(b, kEndTag, L"", 16); }});
  d.push_back({"number 0", [](auto& b) { ml_put_i32(b.data() + 1956, 0); }});
  d.push_back({"reserved int -1", [](auto& b) { ml_put_i32(b.data() + 4520, -1); }});
  d.push_back({"note without terminator", [](auto& b) { fill_units(b, 2472, 1024); }});
  // The next id of 0 and the counts 2 and 4 sit in the header just before the data tag at 4593;
  // the new file holds three columns of each kind.
  d.push_back({"next id 0", [](auto& b) { ml_put_i32(b.data() + 4581, 0); }});
  d.push_back({"2 measured columns", [](auto& b) { ml_put_i32(b.data() + 4585, 2); }});
  d.push_back({"4 fit columns", [](auto& b) { ml_put_i32(b.data() + 4589, 4); }});
  d.push_back({"column id 0", [](auto& b) { patch_column(b, kData, [](DataColumn& c) { c.id = 0; }); }});
  // Ids are the columns' names for their links: each is held by one column.
  const struct {
    const char* what;
    size_t at;
    int id;
  } repeated_ids[] = {{"fit F with measured F's id", kFit, 1},
                      {"fit G/w with measured CP's id", kFit + 2 * kColumnBlock, 2},
                      {"fit CP with measured G/w's id", kFit + kColumnBlock, 5},
                      {"two measured columns with one id", kData + kColumnBlock, 5},
                      {"two fit columns with one id", kFit + 2 * kColumnBlock, 4}};
  for (const auto& r : repeated_ids) {
    // r is captured by value, so each lambda keeps its own case after the loop and damages() have
    // ended.
    d.push_back({r.what, [r](auto& b) { patch_column(b, r.at, [&](DataColumn& c) { c.id = r.id; }); }});
  }
  d.push_back({"negative link", [](auto& b) { patch_column(b, kFit, [](DataColumn& c) { c.linkid = -2; }); }});
  // A format of %s, or one with %n after a floating conversion, must be refused as a format error.
  d.push_back({"format %s", [](auto& b) {
                 patch_column(b, kData + kColumnBlock, [](DataColumn& c) { ml_copy_text(c.format, L"%s", 16); });
               }});
  d.push_back({"format %n", [](auto& b) {
                 patch_column(b, kFit, [](DataColumn& c) { ml_copy_text(c.format, L"%.2e%n", 16); });
               }});
  // A length must match the 100 points stored and stay in range: 0, 99, 101 and 8193 are each
  // refused.
  d.push_back({"length 0", [](auto& b) { patch_column(b, kData, [](DataColumn& c) { c.length = 0; }); }});
  d.push_back({"length 8193", [](auto& b) { patch_column(b, kFit, [](DataColumn& c) { c.length = 8193; }); }});
  d.push_back({"length 99 of 100", [](auto& b) { patch_column(b, kData, [](DataColumn& c) { c.length = 99; }); }});
  d.push_back({"length 101 of 100", [](auto& b) { patch_column(b, kFit, [](DataColumn& c) { c.length = 101; }); }});
  // The second measured column's label field begins 54 bytes into its block and spans 32 units; a
  // fit column's formula begins 150 bytes in and spans 64.
  d.push_back({"label without terminator", [](auto& b) { fill_units(b, kData + kColumnBlock + 54, 32); }});
  d.push_back({"formula without terminator", [](auto& b) { fill_units(b, kFit + 150, 64); }});
  d.push_back({"model count 7", [](auto& b) { patch_model(b, 0, [](FitModel& m) { m.count = 7; }); }});
  d.push_back({"model code 3", [](auto& b) { patch_model(b, 1, [](FitModel& m) { m.code = 3; }); }});
  d.push_back({"model iterations 0", [](auto& b) { patch_model(b, 0, [](FitModel& m) { m.iterations = 0; }); }});
  d.push_back({"model iterations 513", [](auto& b) { patch_model(b, 1, [](FitModel& m) { m.iterations = 513; }); }});
  d.push_back({"model iterations 1381126738",
               [](auto& b) { patch_model(b, 0, [](FitModel& m) { m.iterations = 1381126738; }); }});
  // Non-finite numbers are refused wherever they stand in a model: a parameter, the lambda or an
  // error.
  d.push_back({"model NaN parameter", [](auto& b) {
                 patch_model(b, 0, [](FitModel& m) { m.parameters[5] = std::numeric_limits<double>::quiet_NaN(); });
               }});
  d.push_back({"model infinite lambda", [](auto& b) {
                 patch_model(b, 1, [](FitModel& m) { m.lambda = std::numeric_limits<double>::infinity(); });
               }});
  d.push_back({"model infinite error", [](auto& b) {
                 patch_model(b, 1, [](FitModel& m) { m.errors[0] = -std::numeric_limits<double>::infinity(); });
               }});
  d.push_back({"model name without terminator", [](auto& b) { fill_units(b, kModels + 8, 32); }});
  d.push_back({"plot busy", [](auto& b) { patch_plot(b, 0, [](PlotRecord& p) { p.busy = 1; }); }});
  d.push_back({"plot empty axis", [](auto& b) {
                 patch_plot(b, 1, [](PlotRecord& p) { p.axis[PL_AXIS_LEFT].maximum = p.axis[PL_AXIS_LEFT].minimum; });
               }});
  return d;
}


}  // namespace doc_damage

// Velamor math library: the shared context and its status protocol, number
// texts, data columns, fit models and the fitting engine, statistics,
// expressions, built-in functions and the root finder.
//
// Plain functions over plain records. No Qt, no window system: the message
// pump is a callback that the application installs.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

// ===========================================================================
// Context and status protocol
// ===========================================================================

// The record passed to every call that can fail. A caller sets `status` to 0
// before a call and reads it afterwards: 0 is success, anything else failure
// with the reason in `message`. A call made while `status` is set does nothing.
struct MathContext {
  int32_t status;          // 0 idle or success; 1 while a call runs and after a failure
  int32_t refuse;          // while 1 the fitting engine refuses to start
  int32_t progress;        // progress of a long operation in percent
  wchar_t message[256];    // text of the last result or failure
  uint8_t pump;            // drain window messages during long operations
  uint8_t echo;            // fitting engine also writes its progress to stdout
  int32_t reserved[4];     // 1, 1, 0, 0; read by nothing
  int32_t maxiter;         // iteration limit of the root finder and bracket search
  double tol;              // fitting convergence tolerance and root finder tolerance
  double reltol;           // kept, shown and stored; read by no library operation
  double reserved_real[2]; // 1.0, 100.0; read by nothing
};

// Trace switches, one per library (the file and plot libraries define
// theirs). While a switch is 1 an operation of that library appends its tag
// ("   [name]") to the message it leaves.
extern int32_t ml_trace;
extern int32_t fl_trace;
extern int32_t pl_trace;

// Resets every field of the context, the math trace switch and the two
// program-wide number formats. Cannot fail.
void ml_init(MathContext* ctx);

// Drains the user interface's pending messages through the callback that the
// application installs; returns at once while none is installed.
using MlPumpCallback = void (*)();
void ml_set_pump_callback(MlPumpCallback callback);
// The installed callback, or null.
MlPumpCallback ml_pump_callback();
void ml_pump_messages();

// Writes the text to standard output as it stands.
void ml_print(const wchar_t* text);

// Protocol helpers shared by the math and file libraries.
// Refuses (false) when ctx is absent or its status is set; else marks it busy.
bool ml_enter(MathContext* ctx);
// Copies text into the message (at most 255 characters).
void ml_message(MathContext* ctx, const wchar_t* text);
// Ends a call with a failure: status 1, the message, and the trace tag when
// the given switch is 1.
void ml_fail(MathContext* ctx, const wchar_t* text, const wchar_t* tag, int32_t trace);
// Bounded copy of a wide text: at most capacity-1 characters and a terminator.
void ml_copy_text(wchar_t* dst, const wchar_t* src, size_t capacity);
// UTF-8, the encoding of every text the program writes out (files, paths,
// standard output), independent of LC_CTYPE. Code points beyond Unicode
// become U+FFFD.
void ml_append_utf8(std::string& out, uint32_t c);
std::string ml_to_utf8(const wchar_t* text);

// ===========================================================================
// Number texts
// ===========================================================================

// Program-wide fixed and exponent formats ("%.9f" and "%.5e" after ml_init).
extern wchar_t ml_fixed_format[16];
extern wchar_t ml_exp_format[16];

// The infinity sign that tidied texts use; minus infinity is written "-"
// and the sign.
inline constexpr wchar_t ML_INFINITY_SIGN = L'\u221E';

// Writes x in the house style; returns the text's length (0 for a capacity
// outside 1..256). Ends with ctx->status 0.
int ml_format_real(wchar_t* text, int capacity, wchar_t* format_used, int* exponent,
                   MathContext* ctx, double x);
// The one tidying of number texts, on a text of 2..64 characters: an
// infinity becomes ML_INFINITY_SIGN ("-" and the sign for minus infinity),
// a not-a-number "?", a zero "0" (each a replacement, `*replaced` set);
// otherwise trailing zeros of the mantissa (and a bare point) go and the
// exponent is shortened ("1.500000e+005" becomes "1.5e+5", "2.000" becomes
// "2"). Returns the new length (1 or 2 for a replacement), or 0 when the
// text was left as it was.
int ml_tidy_text(wchar_t* text, bool* replaced);
// ml_tidy_text for the number texts of the house style: returns the new
// length, or 0 when the text was left as it was or replaced by a special text.
int ml_number_tidy(wchar_t* text);
// Removes white space in place from a text of 1..4096 characters; returns the
// number of characters removed.
int ml_remove_spaces(wchar_t* text);
// Checks a column number format; 0 when accepted, -1 otherwise.
int ml_format_check(const wchar_t* format, int* width, int* precision);
// Reads a real; a one-character text is that character's code minus '0'.
double ml_strtod(const wchar_t* text, int* overflow, const wchar_t** end);
// Round a real in place to a nice lower or upper limit.
void ml_round_down(double* x);
void ml_round_up(double* x);

// Formats one real with a format that has passed ml_format_check, in the C
// locale whatever the process's locale. Returns the length, or -1 when the
// format is refused or the text does not fit.
int ml_format_one(wchar_t* text, size_t capacity, const wchar_t* format, double x);

// ===========================================================================
// Stored images: little-endian byte codec shared by every record encoder
// ===========================================================================

// The single fields are inline: a record's field list runs them by the
// thousand, and on a little-endian host each is one load or store.
template <class T>
inline void ml_put_le(uint8_t* p, T v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, sizeof v);
  } else {
    for (size_t i = 0; i < sizeof v; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  }
}
template <class T>
inline T ml_get_le(const uint8_t* p) {
  T v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, sizeof v);
  } else {
    for (size_t i = 0; i < sizeof v; ++i) v = static_cast<T>(v | static_cast<T>(p[i]) << (8 * i));
  }
  return v;
}
inline void ml_put_u8(uint8_t* p, uint8_t v) { p[0] = v; }
inline void ml_put_u16(uint8_t* p, uint16_t v) { ml_put_le(p, v); }
inline void ml_put_i16(uint8_t* p, int16_t v) { ml_put_le(p, static_cast<uint16_t>(v)); }
inline void ml_put_u32(uint8_t* p, uint32_t v) { ml_put_le(p, v); }
inline void ml_put_i32(uint8_t* p, int32_t v) { ml_put_le(p, static_cast<uint32_t>(v)); }
inline void ml_put_f64(uint8_t* p, double v) { ml_put_le(p, std::bit_cast<uint64_t>(v)); }
inline uint8_t ml_get_u8(const uint8_t* p) { return p[0]; }
inline uint16_t ml_get_u16(const uint8_t* p) { return ml_get_le<uint16_t>(p); }
inline int16_t ml_get_i16(const uint8_t* p) { return static_cast<int16_t>(ml_get_le<uint16_t>(p)); }
inline uint32_t ml_get_u32(const uint8_t* p) { return ml_get_le<uint32_t>(p); }
inline int32_t ml_get_i32(const uint8_t* p) { return static_cast<int32_t>(ml_get_le<uint32_t>(p)); }
inline double ml_get_f64(const uint8_t* p) { return std::bit_cast<double>(ml_get_le<uint64_t>(p)); }
// `n` reals as n little-endian 8-byte images, one block copy (each real is
// turned round in place only on a big-endian host). The caller checks that
// the n * 8 bytes are there.
void ml_put_f64_block(uint8_t* p, const double* values, size_t n);
void ml_get_f64_block(double* values, const uint8_t* p, size_t n);
// Turns `n` reals whose bytes were read raw from a little-endian image into
// host reals, in place (nothing to do on a little-endian host).
void ml_f64_block_from_image(double* values, size_t n);
// A text field of `units` UTF-16LE code units, terminated within the field
// and zero-filled after the terminator. The text is cut at a whole
// character (one beyond U+FFFF takes two units); a surrogate on its own is
// written as U+FFFD.
void ml_put_text(uint8_t* p, const wchar_t* text, int units);
// Reads such a field into a wide text of `units` characters, terminated:
// the whole characters that fit the field with their terminator, so that
// the text is written back as it was read.
void ml_get_text(wchar_t* text, const uint8_t* p, int units);
// Makes a terminated wide text of `units` characters what a field of
// `units` units stores of it (ml_put_text, then ml_get_text).
void ml_fit_text(wchar_t* text, int units);

// ---------------------------------------------------------------------------
// One field list per stored record. A record's fields are listed once, each
// with its offset, in a function template over a codec:
//
//   template <class Codec, class Column>
//   void column_fields(const Codec& c, Column& r) {
//     c.i32(0, r.id);
//     c.text(22, r.name, 16);
//     c.pointer(292, r.values);
//   }
//
// Run over a const record with an ImageWriter it encodes, over a record
// with an ImageReader it decodes, so no offset is written twice. A part
// stored inside the record is listed by its own field list over
// codec.at(offset). Bytes no field names stay 0 (the writer's image is
// zero-filled first).
// ---------------------------------------------------------------------------

struct ImageWriter {
  uint8_t* image;
  ImageWriter at(size_t offset) const { return ImageWriter{image + offset}; }
  template <class T> void u8(size_t at, const T& v) const { ml_put_u8(image + at, static_cast<uint8_t>(v)); }
  template <class T> void u16(size_t at, const T& v) const { ml_put_u16(image + at, static_cast<uint16_t>(v)); }
  template <class T> void i16(size_t at, const T& v) const { ml_put_i16(image + at, static_cast<int16_t>(v)); }
  template <class T> void i32(size_t at, const T& v) const { ml_put_i32(image + at, static_cast<int32_t>(v)); }
  template <class T> void u32(size_t at, const T& v) const { ml_put_u32(image + at, static_cast<uint32_t>(v)); }
  void f64(size_t at, double v) const { ml_put_f64(image + at, v); }
  void text(size_t at, const wchar_t* text, int units) const { ml_put_text(image + at, text, units); }
  // A pointer or handle: 0 in the image.
  template <class T> void pointer(size_t, T* const&) const {}
};

struct ImageReader {
  const uint8_t* image;
  ImageReader at(size_t offset) const { return ImageReader{image + offset}; }
  template <class T> void u8(size_t at, T& v) const { v = static_cast<T>(ml_get_u8(image + at)); }
  template <class T> void u16(size_t at, T& v) const { v = static_cast<T>(ml_get_u16(image + at)); }
  template <class T> void i16(size_t at, T& v) const { v = static_cast<T>(ml_get_i16(image + at)); }
  template <class T> void i32(size_t at, T& v) const { v = static_cast<T>(ml_get_i32(image + at)); }
  template <class T> void u32(size_t at, T& v) const { v = static_cast<T>(ml_get_u32(image + at)); }
  void f64(size_t at, double& v) const { v = ml_get_f64(image + at); }
  void text(size_t at, wchar_t* text, int units) const { ml_get_text(text, image + at, units); }
  // A stored pointer or handle means nothing in this run.
  template <class T> void pointer(size_t, T*& p) const { p = nullptr; }
};

// ===========================================================================
// Data columns
// ===========================================================================

inline constexpr int ML_MAX_POINTS = 8192;

// Point status byte: low nibble 0 valid, 1 masked, 0xF empty.
inline constexpr uint8_t ML_POINT_VALID = 0x00;
inline constexpr uint8_t ML_POINT_MASKED = 0x01;
inline constexpr uint8_t ML_POINT_EMPTY = 0x0F;
inline constexpr uint8_t ML_POINT_NEW = 0xFF; // what the program gives points without a value

// Column kinds (high nibble of `kind`).
inline constexpr uint8_t ML_KIND_X = 0x10;
inline constexpr uint8_t ML_KIND_Y = 0x20;
inline constexpr uint8_t ML_KIND_X_ERROR = 0x30;  // error bars along x
inline constexpr uint8_t ML_KIND_Y_ERROR = 0x40;  // error bars along y

// Heading modes (high nibble of `heading`).
inline constexpr uint8_t ML_HEADING_LABEL = 0x00;
inline constexpr uint8_t ML_HEADING_NAME = 0x10;
inline constexpr uint8_t ML_HEADING_BOTH = 0x20;

struct DataColumn {
  int32_t id;           // 1 or more in a valid record
  int32_t xid;          // id of the X column this column is plotted against
  int32_t pairid;       // id of a paired column
  int32_t linkid;       // id of a linked column
  int32_t mark;         // scratch mark of the document writer
  uint8_t kind;         // ML_KIND_X, ML_KIND_Y, ML_KIND_X_ERROR, ML_KIND_Y_ERROR in the high nibble
  wchar_t name[16];
  wchar_t label[32];
  wchar_t format[16];   // printf format of the values ("%.3f" after creation)
  wchar_t formula[64];
  int32_t length;       // 1..8192, 0 in an emptied record
  int32_t first;        // active range
  int32_t last;
  double* values;       // `length` values
  uint8_t* status;      // `length` point status bytes
  uint8_t empty;        // 0xFF while the column holds only placeholder points
  uint8_t heading;      // heading mode
};

inline constexpr size_t ML_COLUMN_IMAGE_SIZE = 304;
void ml_vector_encode(const DataColumn* column, uint8_t* image);
// Fills the record from its image; the array pointers become null.
void ml_vector_decode(DataColumn* column, const uint8_t* image);

int ml_vector_create(DataColumn* column, int count, int id, const wchar_t* name, MathContext* ctx);
// Like ml_vector_create, with the points taken from arrays instead of set to
// 0 and "no value yet" first: point i gets values[i * stride] and
// status[i * stride] (stride 1 or more).
int ml_vector_create_from(DataColumn* column, int count, int id, const wchar_t* name, const double* values,
                          const uint8_t* status, int stride, MathContext* ctx);
// Like ml_vector_create, with the points taken from a stored image: `count`
// little-endian reals at `values` and `count` status bytes at `status`,
// written straight into the new arrays (no placeholder pass first).
int ml_vector_create_stored(DataColumn* column, int count, int id, const wchar_t* name, const uint8_t* values,
                            const uint8_t* status, MathContext* ctx);
// Like ml_vector_create, with the arrays left for the caller to fill at once
// and whole, as a reader does that reads stored points straight into place:
// the values as their little-endian images, then turned into host reals with
// ml_f64_block_from_image. The points mean nothing until then.
int ml_vector_create_unfilled(DataColumn* column, int count, int id, const wchar_t* name, MathContext* ctx);
int ml_vector_delete(DataColumn* column, MathContext* ctx);
int ml_vector_add(DataColumn* column, double value, MathContext* ctx);
int ml_vector_insert(DataColumn* column, int after, double value, MathContext* ctx);
int ml_vector_rem(DataColumn* column, int a, int b, MathContext* ctx);
int ml_vector_dup(DataColumn* destination, const DataColumn* source, MathContext* ctx);
int ml_vector_dup_attr(DataColumn* destination, const DataColumn* source, MathContext* ctx);
int ml_vector_check(DataColumn* column);
// Gives both arrays of a column `length` points (1..ML_MAX_POINTS), keeping
// its first points and its attributes; points beyond the old length are
// empty (value 0, ML_POINT_NEW). The active range becomes the whole column.
// Takes no context, for callers inside the libraries that resize as one
// step of their own work: returns 0, or -1 for an invalid length or when
// memory runs out, with the column as it was.
int ml_vector_resize(DataColumn* column, int length);
int ml_vector_sort(DataColumn* columns, int count, int key, int ascending, const uint8_t* moves,
                   int end, MathContext* ctx);
int ml_vector_rev(DataColumn* column, int count, MathContext* ctx);

// ===========================================================================
// Fit models
// ===========================================================================

// Selects a model: 0..15 the generic one-variable models, 85 the admittance
// model's parallel capacitance CP(f), 86 its conductance over angular
// frequency G/w(f). 81, 82, 254 and every other code give 0.0 and no
// derivatives (254, the formula-defined model, is not set up by the program).
enum ModelCode : int32_t {
  ML_MODEL_LINEAR = 0,
  ML_MODEL_POLYNOMIAL2 = 1,
  ML_MODEL_POLYNOMIAL3 = 2,
  ML_MODEL_POLYNOMIAL4 = 3,
  ML_MODEL_GAUSSIAN = 4,
  ML_MODEL_LORENTZIAN = 5,
  ML_MODEL_PEARSON7 = 6,
  ML_MODEL_EXPONENTIAL = 7,
  ML_MODEL_EXPONENTIAL2 = 8,
  ML_MODEL_EXP_DECAY = 9,
  ML_MODEL_EXP_DECAY2 = 10,
  ML_MODEL_HYPERBOLA = 11,
  ML_MODEL_LOGARITHM = 12,
  ML_MODEL_POWER = 13,
  ML_MODEL_LOGISTIC = 14,
  ML_MODEL_WAVE = 15,
  ML_MODEL_RESERVED1 = 81,
  ML_MODEL_RESERVED2 = 82,
  ML_MODEL_CP = 85,
  ML_MODEL_GW = 86,
  ML_MODEL_FORMULA = 254,
};

inline constexpr int ML_FIT_MAX_PARAMETERS = 8;
inline constexpr int ML_GENERIC_MODEL_COUNT = 16;

// Positions of the admittance model's parameters in every parameter array.
enum AdmittanceParameter : int {
  ML_PAR_R = 0,     // series resistance r (ohm)
  ML_PAR_L = 1,     // series inductance L (henry)
  ML_PAR_GLF = 2,   // low-frequency conductance GLF (siemens)
  ML_PAR_CHF = 3,   // high-frequency capacitance CHF (farad)
  ML_PAR_C1 = 4,    // first relaxation branch C1 (farad)
  ML_PAR_TAU1 = 5,  //   and its time constant Tau1 (second)
  ML_PAR_C2 = 6,    // second relaxation branch C2 (farad)
  ML_PAR_TAU2 = 7,  //   and its time constant Tau2 (second)
};

// The fitted-model record that documents keep (two per document) and store
// as their 976-byte image.
struct FitModel {
  int32_t yid;                 // id of the measured column the model is fitted to
  int32_t code;                // ModelCode
  wchar_t name[32];            // model name (empty in documents)
  wchar_t text[32];            // a second short text, copied, read by nothing
  wchar_t formula[256];        // formula text (empty in documents)
  wchar_t count_text[32];      // parameter count written with "%d" (generic rows)
  int32_t count;               // parameter count, 8 for the admittance model
  double parameters[8];
  double errors[8];            // standard errors (0 for fixed parameters)
  int32_t free_flags[8];       // 1 fitted, 0 held fixed
  double reserved_reals[8];    // copied, read by nothing
  int32_t iterations;          // iteration limit into a fit, passes made out of it
  double lambda;               // starting damping value in, last value out
  double result;               // sqrt(chi-square / (points - free parameters))
  int32_t points;              // point count of the y column when the document was made
  // 1 when `result` holds a fit result the program computed at the record's
  // parameters; 0 when none is known (never fitted, no fit at the values,
  // parameters changed since, or a stored result that tells nothing).
  // Stored as the image's byte at 968 (ML_FIT_RESULT_MARK_*).
  int32_t result_known;
};

inline constexpr size_t ML_FIT_MODEL_IMAGE_SIZE = 976;
// The byte at offset 968 of the stored image tells whether the record's fit
// result is known: written 1 (known) or 2 (not known) from `result_known`,
// so that a computed 0 or 1.0 reads back as itself. Images of earlier
// versions hold 0 there; their result is taken as known where it is a
// finite number other than 0 and 1.0 (what those versions stored where
// there was none), and so is that of any other value.
inline constexpr uint8_t ML_FIT_RESULT_MARK_EARLIER = 0;
inline constexpr uint8_t ML_FIT_RESULT_MARK_KNOWN = 1;
inline constexpr uint8_t ML_FIT_RESULT_MARK_NOT_KNOWN = 2;
// Writes the record's stored image (paddings 0).
void ml_fit_model_encode(const FitModel* model, uint8_t* image);
// Fills the record from its stored image.
void ml_fit_model_decode(FitModel* model, const uint8_t* image);

// One row per generic model in code order, filled by ml_fit_init.
extern FitModel GenericFitModels[ML_GENERIC_MODEL_COUNT];

// The value of the selected model at x (the frequency in hertz for 85 and
// 86). A count above 8 gives 0.0. The generic models' guards may write 1.0
// back into the caller's parameter array. The array holds the model's
// parameters (8 for the admittance model).
double ml_fit_function(int code, double* parameters, double x, int count);
// Writes the partial derivatives of the selected model at x with respect to
// each of its parameters. A count above 8, and codes without a model, write
// nothing; a generic guard that gives the constant term writes nothing more.
void ml_fit_derivatives(int code, double* parameters, double* derivatives, int count, double x);
// Both at once in one pass: returns exactly what ml_fit_function returns and
// writes exactly what ml_fit_derivatives writes. The fitting engine uses it.
double ml_fit_evaluate(int code, double* parameters, double* derivatives, int count, double x);

// The admittance model's two spectra at frequency f (hertz).
double ml_admittance_cp(const double* parameters, double f);
double ml_admittance_gw(const double* parameters, double f);

// Copies every field; 0, or -1 when either record is absent.
int ml_fit_model_copy(FitModel* destination, const FitModel* source);
// Clamps the fitting options in place (iteration limit to 1..2048, lambda to
// 1e-12..1e12) and refills GenericFitModels with them.
void ml_fit_init(int* iterations, double* lambda);

// ===========================================================================
// Levenberg-Marquardt engine
// ===========================================================================

// How a fit ended: one value for each test that can end it. The engine sets
// it at the one place where a fit ends, and makes the context's message
// from it (ml_fit_end_text); callers read the value, never the message.
enum FitEnd : int32_t {
  ML_FIT_NOT_ENDED = 0,  // the fit has not run, or is running
  // "Done.", converged to the tolerance (status 0, the fit result returned):
  ML_FIT_EXACT = 1,            // chi-square at the rounding floor of the data
  ML_FIT_GRADIENT = 2,         // no free parameter's derivative has a cosine
                               // with the residuals above the tolerance
  ML_FIT_SMALL_STEP = 3,       // the Gauss-Newton step within the tolerance of
                               // the parameters' scaled size
  ML_FIT_SMALL_REDUCTION = 4,  // the actual and the predicted reduction of an
                               // undamped (Gauss-Newton) trial within the tolerance
  ML_FIT_UNDAMPED_STEP = 5,    // lambda 0: the one undamped step from zero
  // "Done." after a bounded end, where the bound held the trials back
  // (status 0, the fit result returned):
  ML_FIT_NO_GAIN_SINCE_FRESH_BOUND = 6,  // chi-square has not fallen beyond
                               // its rounding and the tolerance since the
                               // bound was last started afresh: a minimum
  ML_FIT_SUSPECT_SHARE = 7,    // share gate: the reduction test held on a
                               // bounded step while the Gauss-Newton step
                               // predicts at most suspect_share of chi-square
  ML_FIT_ESCAPE_SHARE = 8,     // share gate: chi-square fell by less than
                               // escape_share since the last fresh bound while
                               // the Gauss-Newton step predicts at most
                               // large_share of it
  // "Too many iterations." (status 0, 1.0 returned):
  ML_FIT_PASS_LIMIT = 9,
  // "Parameters evaluation error." (status 1, 1.0 returned), the fit failed:
  ML_FIT_NOT_FINITE = 10,      // chi-square or the linearised model is not
                               // finite at the parameters
  ML_FIT_STEP_FAILED = 11,     // no step can be computed from the linearised model
  // Refused before the first pass (status 1, 1.0 returned):
  ML_FIT_ALL_FIXED = 12,       // "All fitting parameters are fixed."
  ML_FIT_TOO_MANY_PARAMETERS = 13,  // "Too many parameters."
  ML_FIT_TOO_FEW_POINTS = 14,  // "Insufficient number of points."
  ML_FIT_INVALID_INPUT = 15,   // "Parameters evaluation error.": no pass limit
                               // or lambda given, one of them or a
                               // parameter not finite, or no context
  // Not started, the context, the message and the arguments as they were:
  ML_FIT_BUSY = 16,            // called while the context's status is set
  ML_FIT_REFUSED = 17,         // called while the context's refuse is 1
  // "Too many iterations." (status 0, 1.0 returned) before the pass limit:
  ML_FIT_GAIN_IN_ROUNDING = 18,  // no gain beyond the measured rounding of
                               // chi-square since the last fresh bound,
                               // while the Gauss-Newton step, within reach
                               // of the parameters, still predicts one that
                               // no trial refuted (or more than large_share
                               // of chi-square), and that the pass did not
                               // try to find within the rounding: a gain the
                               // fit cannot realise
  // "Done.", after a bounded end (status 0, the fit result returned):
  ML_FIT_NO_GAIN_BEYOND_ROUNDING = 19,  // no gain beyond the measured
                               // rounding of chi-square since the bound was
                               // last started afresh, where that rounding
                               // exceeds the tolerance and the linearised
                               // model promises no gain within reach: a
                               // minimum to the rounding
};

// The kinds of end, into which ml_fit_end_kind sorts every FitEnd: the
// end's text, whether it is a "Done." and how the fitting session reads it
// all follow from the kind.
enum FitEndKind : int32_t {
  ML_FIT_KIND_RUNNING = 0,     // ML_FIT_NOT_ENDED: "Fitting..."
  ML_FIT_KIND_CONVERGED = 1,   // "Done.": a convergence test held (exact ...
                               // no_gain_since_fresh_bound,
                               // no_gain_beyond_rounding)
  ML_FIT_KIND_SHARE_GATE = 2,  // "Done.": a share heuristic stopped the fit
                               // (suspect_share, escape_share)
  ML_FIT_KIND_PASS_LIMIT = 3,  // "Too many iterations." (pass_limit,
                               // gain_in_rounding)
  ML_FIT_KIND_FAILURE = 4,     // "Parameters evaluation error." after the
                               // first pass began (not_finite, step_failed),
                               // and any value outside the enum
  ML_FIT_KIND_REFUSAL = 5,     // refused before the first pass (all_fixed ...
                               // invalid_input, busy, refused)
};

// The kind of an end; a value outside FitEnd is a failure.
FitEndKind ml_fit_end_kind(FitEnd end);
// The context's message of an end ("Done.", "Too many iterations.", ...);
// "" for busy and refused, which leave the message as it was.
const wchar_t* ml_fit_end_text(FitEnd end);
// The end's name, for tables and test output ("gradient", "pass_limit", ...).
const char* ml_fit_end_name(FitEnd end);
// Whether the end is a "Done." (the fit result returned, the status 0): a
// converged end or a share gate's.
bool ml_fit_end_done(FitEnd end);

// The fitting engine's tuning constants, each with what it means, why its
// value and what it does as measured. ml_fit_levmarq and
// ml_fit_levmarq_state run with the defaults; ml_fit_levmarq_options takes
// a record of the caller's, so that each can be changed alone.
struct LevMarqOptions {
  // The least effective tolerance of chi-square, ten times the machine
  // precision of a double: a smaller one could not hold on sums of
  // rounded terms.
  double min_tolerance = 2.220446049250313e-15;
  // The least Levenberg parameter handed back as the next fit's starting
  // lambda: a fit that ended on Gauss-Newton steps (parameter 0) must not
  // hand back 0, which asks for one undamped step from zero. The fitting
  // options' own lower limit, and the least starting lambda taken as given.
  double lambda_low = 1e-12;
  // The most starting lambda taken as given, the fitting options' own upper
  // limit. As measured, only a larger limit changes a fit: from any lambda
  // above some 1e3 the first accepted trial is followed by the steps a
  // decade down to lambda_full, so that 1e12 and 1e11 run alike to the bit.
  double lambda_high = 1e12;
  // The most passes a fit makes, whatever limit it is given: the fitting
  // options' own maximum.
  int max_passes = 2048;
  // A trial is accepted where it gains at least this share of the
  // reduction the linearised model predicts for it (Moré's 1e-4: any real
  // gain, yet not one of rounding).
  // As measured, ten times it changes fits; a tenth of it changes none of
  // the reference benchmark's families.
  double accept = 1e-4;
  // Trials in one pass before the fit gives up; each halves the bound at
  // least, so this is far beyond any bound the parameters can resolve.
  int max_trials = 100;
  // The exact end: chi-square at most this multiple of the machine
  // precision squared (2^-104) of the weighted sum of the squared data, the
  // data's own rounding. Data written in full precision leave 0.6 to 15
  // such units where a fit reaches their rounding (the noise-free family of
  // the reference benchmark, seed 101; lmder on the shared fixture
  // noise-free-spectrum.txt: 4.8); 100, the square of a residual of ten
  // roundings, lies above all of them. Once the rounding is measured (see
  // model_rounding) the end is exact also where that rounding reaches
  // chi-square itself, so that no band is left where no gain can show.
  double exact_multiple = 100.0;
  // The estimate of the rounding of chi-square that steers the trials (a
  // change within it is no gain): rounding_gain sqrt(S / chi-square) of it,
  // S the weighted sum of the squared data, as if each residual carried 100
  // times 2^-52 of its value. It lies some 25 times above what the model
  // carries (model_rounding); the fits of the reference benchmark's
  // families were measured on it, and trials steered by the measured
  // rounding instead end some of them higher, so it steers the fit up to
  // its first bounded end; no end is taken on it where it exceeds the
  // tolerance.
  double rounding_gain = 100.0 * 2.220446049250313e-16;
  // The rounding a model value carries, as a share of it: twice the
  // largest root mean square measured on the model against the same
  // formula in long double (0.8 to 1.1 machine precisions a value, at most
  // about 6 at one value; tests/mathlib/test_fit_rounding.cpp). With each
  // value f moved independently by that share, chi-square moves by
  // 2 u sqrt(sum (w r f)^2) + u^2 S at most in the mean, r the residuals:
  // the measured rounding of chi-square. Where a bounded end (no gain
  // since the fresh bound, a share gate) would be taken on the estimate
  // above while it exceeds the tolerance, the fit goes on from there with
  // the bound started afresh and every gain, end and gate measured against
  // this rounding: a gain beyond it counts, an end
  // with none since the fresh bound is a minimum to the rounding (or, where
  // the Gauss-Newton step within reach still predicts one, a gain the fit
  // cannot realise).
  double model_rounding = 2.0 * 2.220446049250313e-16;
  // Above this Levenberg parameter the damping is heavy (a step much
  // shorter than the Gauss-Newton step of the scaled matrix): after a trial
  // there that the linearised model predicted well, the steps at a
  // damping_decade-th of its parameter are tried down to it.
  double lambda_full = 1e-3;
  double damping_decade = 10.0;
  // The share of the step v at which the model's second derivative along
  // it is taken for the step along a curved valley: far enough for the
  // difference to stand above rounding, near enough to be local.
  double curvature_step = 0.1;
  // The acceleration of a step along a curved valley is trusted while
  // twice its scaled length is at most this share of the step's: beyond
  // it the terms of higher order are no longer small (the usual 0.75).
  double acceleration_share = 0.75;
  // The step with its acceleration is taken while its scaled length is
  // within this multiple of the bound: the tenth that Moré's Levenberg
  // parameter allows a step beyond it.
  double path_slack = 1.1;
  // The first bound where the starting damping's step and the Gauss-Newton
  // step have no positive finite length (a start the model does not depend
  // on): one unit of the scaled parameters. As measured, no fit reaches
  // it: a damped step of length 0 needs a gradient of 0, which ends the
  // first pass at the gradient test before a trial uses the bound; it
  // stays as the guard that keeps the bound positive.
  double fallback_bound = 1.0;
  // The fractions of the Gauss-Newton step tried after a bounded end: 1,
  // this, its square, ... (a decade each, down to the rounding).
  double search_fraction = 0.1;
  // A bound started afresh is this share of the parameters' scaled size:
  // the field's reference minimiser's start from there with its step bound
  // factor 0.1, so that the fresh start looks near the end.
  double restart_bound = 0.1;
  // Share gate: a reduction test that held on a step the bound held back
  // counts as a minimum at once where the Gauss-Newton step predicts at
  // most this share of chi-square (a tenth of a percent: the bound hides
  // little); above it the end is looked beyond first. Where the rounding
  // is still its estimate and exceeds the tolerance, the gain the test
  // held may be one the estimate zeroed: the rounding is measured and the
  // fit goes on (the same for escape_share below).
  double suspect_share = 1e-3;
  // Share gate: a bounded end is looked beyond again only where chi-square
  // has fallen since the last fresh bound by more than this share (1 %)...
  // As measured, the share itself decides little: anywhere from 1e-4 to 0.5
  // it changes no fit of the reference benchmark's families, since the fits
  // that reach this gate have fallen by far less or far more; the gate
  // acts through large_share, and without it (0) fits creep on to their
  // pass limit. Once the rounding is measured, a fall of more than the
  // tolerance a pass since the fresh bound is no creep to stop: the fit
  // goes on.
  double escape_share = 0.01;
  // ... or the Gauss-Newton step predicts more than this share (10 %; once
  // the rounding is measured, only a step within 1 / restart_bound of the
  // parameters' scaled size, as the linearised model says nothing of a
  // step many times the parameters): a fit
  // that creeps along a valley floor by far less than both is at its floor
  // to that share, and is not carried on to its pass limit. At the ends
  // this gate makes the step predicts 0.1 % to 9.9 % of chi-square. Once
  // the rounding is measured, a Gauss-Newton step that predicts at most
  // this share and that a trial of the pass refuted (promised a gain and
  // raised chi-square beyond its rounding) promises nothing: the end is a
  // minimum to the rounding, not a gain hidden in it (gain_in_rounding).
  // A step that predicts more is believed: on noise-free data at their
  // floor it predicts nearly all of chi-square, and the field's reference
  // minimiser from there gains it.
  double large_share = 0.1;
  // A column of the Jacobian at a smaller angle than this (the sine) with
  // the span of the columns before it is numerically dependent on them and
  // is left out of the Gauss-Newton step: some tens of the machine
  // precision (64 times 2^-52).
  double dependent = 64.0 * 2.220446049250313e-16;
};

// Working state of one fit. ml_fit_levmarq keeps it on its own stack; a
// caller may own one and run the engine through ml_fit_levmarq_state (the
// counters tell how many model evaluations a fit made). Every call resets it.
struct FitState {
  int32_t passes;              // passes made
  int32_t done;                // set when the fit ended "Done.", also when its
                               // standard errors then cannot be computed
                               // (errors_known 0)
  int32_t m;                   // number of free parameters (at most 8)
  int32_t points;              // number of usable points (weight above 0)
  double tolerance;            // effective relative tolerance of chi-square
  double lambda;               // working damping value; while a damped fit
                               // runs, the Levenberg parameter of its last step
  int32_t index[8];            // parameter index of each free parameter
  double chisq;                // chi-square at the current parameters
  double beta[8];              // gradient
  double alpha[8][8];          // curvature matrix, lower triangle used
  double matrix[8][8];         // normalised matrix, inverted in place
  double chisq_trial;          // chi-square at the trial parameters
  double derivatives[8];       // derivative scratch of one point
  double trial[8];             // trial parameters
  int64_t value_evaluations;   // model values computed (trials)
  int64_t derivative_evaluations;  // model values with derivatives (coefficients)
  // Largest squared column norm of the derivatives (alpha_ii) seen so far
  // in this fit, per free parameter, while a damped fit runs: the scaling of
  // its bounded steps. 0 normalises by the current diagonal alone (the
  // lambda-0 step, the finish and the standard errors).
  double scale[8];
  // Set when a converged fit's standard errors were computed; 0 when the
  // curvature matrix at its end could not give them (the fit still ends
  // "Done." with its parameters and result, the errors 0).
  int32_t errors_known;
  FitEnd end;                  // how the fit ended (ML_FIT_NOT_ENDED until then)
  LevMarqOptions options;      // the tuning the fit runs with
};

// Fits the free parameters of model `code` to the points (x, y) with
// weights (0 leaves a point out) and returns sqrt(chi-square / (N - m)), or
// 1.0 on failure and at the pass limit. `iterations` goes in as the pass
// limit and comes out as the passes made (after a "Done." and after
// "Too many iterations.", also where the fit stopped before its limit or
// the limit was above max_passes); `lambda` goes in as
// the starting damping value (0: one undamped step from zero) and holds the
// last damping value when the engine ends (a failure or a refusal leaves it
// as it was given). `errors` receives the standard errors (0 for fixed
// parameters, and for all at the pass limit and after a failure). The model
// record is not used. Reports through the context; refuses while `refuse`
// is 1. ml_fit_levmarq_state resets the state first and leaves how the
// call ended in its end, whichever way it returns (a null state: the
// engine's own).
double ml_fit_levmarq(int code, const double* x, const double* y, const double* weights, int n,
                      double* parameters, double* errors, const int32_t* free_flags, int np,
                      FitModel* model, int* iterations, double* lambda, MathContext* ctx);
double ml_fit_levmarq_state(FitState* state, int code, const double* x, const double* y,
                            const double* weights, int n, double* parameters, double* errors,
                            const int32_t* free_flags, int np, FitModel* model, int* iterations,
                            double* lambda, MathContext* ctx);
// The same with the tuning of `options` (the defaults where it is null);
// the tests hold each tuning value alone through it.
double ml_fit_levmarq_options(FitState* state, const LevMarqOptions* options, int code, const double* x,
                              const double* y, const double* weights, int n, double* parameters,
                              double* errors, const int32_t* free_flags, int np, FitModel* model,
                              int* iterations, double* lambda, MathContext* ctx);

// The steps of the engine, over a state whose m and index are set.
// Chi-square, beta and alpha at the parameters (scratch: room for 8, the
// point derivatives of the models other than the admittance); returns 0.
int ml_fit_coef(FitState* state, int code, const double* x, const double* y, const double* weights,
                int n, double* parameters, double* scratch, int np);
// Normalises and inverts the matrix with the state's lambda on its diagonal,
// writes the trial parameters (np of them) and their chi-square; 0, or -5
// (a diagonal element of alpha not above 0), -6 (zero pivot), -7. Each free
// parameter is normalised by its scale when that is above alpha_ii, else by
// alpha_ii itself.
int ml_fit_trial(FitState* state, int code, const double* x, const double* y,
                 const double* weights, int n, const double* parameters, double* trial, int np);
// Inverts the state's m x m normalised matrix in place by Gauss-Jordan
// elimination with partial pivoting; 0, or -6 when a pivot is zero.
int ml_gauss_jordan(FitState* state);

// ===========================================================================
// Statistics, sorting, masking and smoothing
// ===========================================================================

// Statistics of one column. Stored in documents as a 104-byte image.
struct ColumnStatistics {
  int32_t reserved;   // copied with the record, read by nothing
  uint8_t computed;   // 1 once the statistics were computed
  uint8_t sorted;     // 1: the values are taken as sorted, the median read in place
  int32_t count;
  double minimum;
  double maximum;
  double sum;
  double mean;
  double median;
  double rms;         // sqrt(sum of squares / n)
  double variance;    // divisor n - 1
  double deviation;   // sqrt(variance)
  double variation;   // deviation / mean, 0 when the mean is 0
  double skewness;
  double kurtosis;    // excess kurtosis (3 subtracted)
};

inline constexpr size_t ML_STATS_IMAGE_SIZE = 104;
void ml_stats_encode(const ColumnStatistics* record, uint8_t* image);
void ml_stats_decode(ColumnStatistics* record, const uint8_t* image);

// Statistics of n values (1..8192) into the record; returns the record, or
// nullptr on failure (status 1, message unchanged). The values keep their order.
ColumnStatistics* ml_stats(const double* values, int n, ColumnStatistics* record, MathContext* ctx);
// Copies every field; 0, or -1 when either record is absent.
int ml_stats_copy(ColumnStatistics* destination, const ColumnStatistics* source);
// Sorts n reals (1..8192) ascending in place; 0 or -1 (status 1, message
// unchanged). A sort of more than 2 values leaves "Done.".
int ml_sort(double* values, int n, MathContext* ctx);
// Reverses n reals (1..8192) in place; 0 or -1.
int ml_reverse(double* values, int n, MathContext* ctx);
// Masks the y column's points whose x lies outside [xmin, xmax] and/or
// smooths y with a moving average of 2 * halfwidth + 1 points. Neither reads
// nor writes the status word; returns 0 ("Done.") or -1.
int ml_mask_smooth(DataColumn* x, DataColumn* y, int mask, int smooth, int halfwidth, MathContext* ctx,
                   double xmin, double xmax);

// ===========================================================================
// Built-in functions and constants
// ===========================================================================

// Program-wide angle unit of sin, cos, tan, asin, acos and atan.
enum AngleUnit : uint8_t { ML_RADIAN = 0, ML_DEGREE = 1, ML_GRAD = 2 };
extern AngleUnit ml_angle_unit;

// One row of the function table: a function of 0 to 3 arguments, called with
// its arguments in order.
using MlFunction = double (*)(const double* args);
struct FunctionEntry {
  const wchar_t* name;  // nullptr in the row that ends the table
  MlFunction call;
  int args;
};

// The functions and constants that expressions call by name. Compiled code
// refers to a row by its index, so the order is fixed.
inline constexpr int ML_FUNCTION_COUNT = 52;
extern const FunctionEntry FunctionTable[ML_FUNCTION_COUNT + 1];

// The library's own functions (also reached through the table).
double ml_sin(double x);   // in the angle unit, exact zeros at the multiples
double ml_cos(double x);
double ml_tan(double x);
double ml_asin(double x);  // result in the angle unit
double ml_acos(double x);
double ml_atan(double x);
double ml_sign(double x);
double ml_rand(double reseed);
double ml_erf(double x);
double ml_bern(double x);            // x / (e^x - 1)
double ml_dbern(double x, double h); // derivative of bern at x with step h
double ml_fact(double x);            // x (x-1) (x-2) ... while the factor stays above 1
double ml_gauss(double x, double m, double s);
double ml_lorentz(double x, double m, double w);
double ml_gammaln(double x);
double ml_beta(double a, double b);

// ===========================================================================
// Expression compiler and evaluator
// ===========================================================================

// Compiled expression: 16-bit code words in postfix order, ended by a word 0.
//   'D' + 4 words (a 64-bit real, low word first)   push the number
//   'V' + letter                                     push the variable's value
//   'F' + index into FunctionTable                   call the function
//   '+' '-' '*' '/' '%' '^'                          binary operators
//   'M'                                              negate the top value
using ExprCode = uint16_t;
inline constexpr ExprCode ML_CODE_END = 0;
inline constexpr ExprCode ML_CODE_NUMBER = 'D';
inline constexpr ExprCode ML_CODE_VARIABLE = 'V';
inline constexpr ExprCode ML_CODE_FUNCTION = 'F';
inline constexpr ExprCode ML_CODE_NEGATE = 'M';

// Longest text that compiles, and the evaluator's value stack.
inline constexpr int ML_EXPR_MAX_TEXT = 4096;
inline constexpr int ML_EXPR_STACK = 1024;

// Compiles text; returns newly allocated code (free it with ml_code_free), or
// nullptr with status 1 and the message unchanged. letters: the lowercase
// variable letters that the text may use. count receives the number of words
// before the end word (0 on failure).
ExprCode* ml_compile(const wchar_t* text, const wchar_t* letters, int* count, MathContext* ctx);
// Compiles the range [first, last) into output, writing no word at or past
// limit; returns the position after the last word written, or nullptr when the
// range is not a valid expression or does not fit.
ExprCode* ml_compile_node(ExprCode* output, const wchar_t* first, const wchar_t* last, const ExprCode* limit);
// Next top-level comma-separated argument of a function's argument text: the
// first call passes the (writable) text, later calls nullptr. Terminates the
// argument in place; nullptr when none is left.
wchar_t* ml_next_arg(wchar_t* text);
// Number of code words to reserve for a text.
int ml_code_size(const wchar_t* text);
// Index of a name in FunctionTable (exact comparison), or -1.
int ml_function_index(const wchar_t* name);

// Evaluates code; returns the result, or 0.0 with status 1 on failure.
double ml_run(const ExprCode* code, MathContext* ctx);
// Assigns the values (doubles, one per letter of letters) to the variables,
// then runs the code.
double ml_eval(MathContext* ctx, const ExprCode* code, const wchar_t* letters, ...);
// Runs the equation slot's code at x (0 when the slot is empty).
double ml_eval_x(MathContext* ctx, double x);
void ml_code_free(ExprCode* code);

// The library-wide variable table, indexed by a letter's character code
// (the program uses a to z). Letters outside the table read 0 and ignore writes.
inline constexpr int ML_VARIABLE_COUNT = 128;
double ml_variable(wchar_t letter);
void ml_set_variable(wchar_t letter, double value);

// ===========================================================================
// Root finder
// ===========================================================================

// The equation slot: the compiled code of the calculator's current equation,
// a function of the variable x of the variable table. nullptr while none.
extern const ExprCode* ml_equation_code;

using MlRootFunction = double (*)(double x);

// Widens [a, b] until the equation changes sign between them; 1 when found,
// 0 after maxiter widenings, when a equals b, or as soon as the equation is
// not a finite number at a bound (the bound stays where that value was met).
// Reads only maxiter from ctx.
int ml_bracket(double* a, double* b, MathContext* ctx);
// Root of f between a and b, to the absolute tolerance ctx->tol: the middle
// of a bracket narrower than it, or a point whose value is within it of
// zero on the function's own scale. 0.0 with status 1 when f(a) and f(b)
// have the same sign, or when f is not a finite number at a bound or at any
// estimate on the way (no message), and when maxiter steps end before a
// root ("Root not found within maxiter steps.").
double ml_root(MlRootFunction f, MathContext* ctx, double a, double b);
double ml_root_x(MlRootFunction f, MathContext* ctx, double a, double b);
// Whether fx, the value of f at x, is within tol of zero on the function's
// own scale: |fx| no larger than tol times the slope of f across
// [x - tol, x + tol] cut to [lo, hi]. Always for 0, never for a value that
// is not a finite number.
bool ml_root_value_within(MlRootFunction f, double x, double fx, double lo, double hi, double tol);

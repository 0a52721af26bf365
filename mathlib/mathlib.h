// Velamor math library: the shared context and its status protocol, number
// texts, data columns, fit models and the fitting engine, statistics,
// expressions, built-in functions and the root finder.
//
// Plain functions over plain records. No Qt, no window system: the message
// pump is a callback that the application installs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>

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

// ===========================================================================
// Number texts
// ===========================================================================

// Program-wide fixed and exponent formats ("%.9f" and "%.5e" after ml_init).
extern wchar_t ml_fixed_format[16];
extern wchar_t ml_exp_format[16];

// The infinity sign that tidied texts use.
inline constexpr wchar_t ML_INFINITY_SIGN = L'\u221E';

// Writes x in the house style; returns the text's length (0 for a capacity
// outside 1..256). Ends with ctx->status 0.
int ml_format_real(wchar_t* text, int capacity, wchar_t* format_used, int* exponent,
                   MathContext* ctx, double x);
// Tidies a formatted number in place; returns the new length, or 0 when the
// text was left as it was or replaced by a special text.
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

void ml_put_u8(uint8_t* p, uint8_t v);
void ml_put_i16(uint8_t* p, int16_t v);
void ml_put_u16(uint8_t* p, uint16_t v);
void ml_put_i32(uint8_t* p, int32_t v);
void ml_put_u32(uint8_t* p, uint32_t v);
void ml_put_f64(uint8_t* p, double v);
uint8_t ml_get_u8(const uint8_t* p);
int16_t ml_get_i16(const uint8_t* p);
uint16_t ml_get_u16(const uint8_t* p);
int32_t ml_get_i32(const uint8_t* p);
uint32_t ml_get_u32(const uint8_t* p);
double ml_get_f64(const uint8_t* p);
// A text field of `units` UTF-16LE code units, terminated within the field
// and zero-filled after the terminator.
void ml_put_text(uint8_t* p, const wchar_t* text, int units);
// Reads such a field into a wide text of `units` characters, terminated.
void ml_get_text(wchar_t* text, const uint8_t* p, int units);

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
  uint8_t kind;         // ML_KIND_X, ML_KIND_Y, 0x30, 0x40 in the high nibble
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
int ml_vector_delete(DataColumn* column, MathContext* ctx);
int ml_vector_add(DataColumn* column, double value, MathContext* ctx);
int ml_vector_insert(DataColumn* column, int after, double value, MathContext* ctx);
int ml_vector_rem(DataColumn* column, int a, int b, MathContext* ctx);
int ml_vector_dup(DataColumn* destination, const DataColumn* source, MathContext* ctx);
int ml_vector_dup_attr(DataColumn* destination, const DataColumn* source, MathContext* ctx);
int ml_vector_check(DataColumn* column);
int ml_vector_sort(DataColumn* columns, int count, int key, int ascending, const uint8_t* moves,
                   int end, MathContext* ctx);
int ml_vector_rev(DataColumn* column, int count, MathContext* ctx);

// ===========================================================================
// Fit models
// ===========================================================================

// ===========================================================================
// Levenberg-Marquardt engine
// ===========================================================================

// ===========================================================================
// Statistics, sorting, masking and smoothing
// ===========================================================================

// ===========================================================================
// Built-in functions and constants
// ===========================================================================

// ===========================================================================
// Expression compiler and evaluator
// ===========================================================================

// ===========================================================================
// Root finder
// ===========================================================================

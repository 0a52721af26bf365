// What the grid asks of its host: the cell contents of one document's data
// sets, read and written through the document's data-set accessors, and the
// expression evaluator that typed cells go through. The grid never reads a
// document record itself. Qt-free.
#pragma once

#include <cstdint>
#include <string>

namespace velamor::datasheet {

// Point status: low nibble 0 valid, 1 masked, 0xF empty. New points are 0xFF.
inline constexpr uint8_t POINT_VALID = 0x00;
inline constexpr uint8_t POINT_MASKED = 0x01;
inline constexpr uint8_t POINT_EMPTY_NIBBLE = 0x0F;
inline constexpr uint8_t POINT_NEW = 0xFF;
inline bool IsMaskedPoint(uint8_t status) { return (status & 0x0F) == POINT_MASKED; }
inline bool IsEmptyPoint(uint8_t status) { return (status & 0x0F) == POINT_EMPTY_NIBBLE; }

class CellSource {
 public:
  virtual ~CellSource() = default;
  // False while the grid has no document (its cells then read empty).
  virtual bool HasDocument() const = 0;
  // Columns of a data set (0 measured, 1 fit) and the length of its first
  // column (0 without columns).
  virtual int ColumnCount(int kind) const = 0;
  virtual int PointCount(int kind) const = 0;
  // The heading text of a column; false when it cannot be had.
  virtual bool GetColumnHeading(int kind, int col, wchar_t* text, int capacity) const = 0;
  // The column's number format (a printf format of one conversion).
  virtual bool GetColumnFormat(int kind, int col, wchar_t* format, int capacity) const = 0;
  // A point's status byte and value; a point beyond the end of a shorter
  // column reads as a valid 0.
  virtual uint8_t GetMask(int kind, int col, int point) const = 0;
  virtual double GetValue(int kind, int col, int point) const = 0;
  virtual bool SetValue(int kind, int col, int point, double value) = 0;
  virtual bool SetMask(int kind, int col, int point, uint8_t status) = 0;
  // The column holds data from now on (no longer placeholder data).
  virtual void ClearColumnEmptyFlag(int kind, int col) = 0;
  // The document's data-changed flag (cell edits set it).
  virtual void SetDataChanged() = 0;
  virtual void SetModifiedFlag(bool modified) = 0;
  // Copies the data record into its undo copy; the redo copy becomes
  // unavailable. False when the copy failed.
  virtual bool TakeUndoSnapshot() = 0;
};

// The calculator's expression-only mode, as the cells use it.
class CellEvaluator {
 public:
  virtual ~CellEvaluator() = default;
  // Evaluates an expression (no commands, no assignments). On success the
  // value is finite and result holds it written with the format (at most
  // capacity - 1 characters). On failure message tells why.
  virtual bool Evaluate(const wchar_t* text, const wchar_t* format, wchar_t* result, int capacity, double* value,
                        std::wstring* message) = 0;
};

// An evaluator over the math library's expression compiler, reading the
// shared variables a to z. The application hands the calculator's instead
// once it has one.
class MathCellEvaluator : public CellEvaluator {
 public:
  bool Evaluate(const wchar_t* text, const wchar_t* format, wchar_t* result, int capacity, double* value,
                std::wstring* message) override;
};

}  // namespace velamor::datasheet

namespace velamor {
class Calculator;
}

namespace velamor::datasheet {

// The application's calculator in its expression-only mode: the cells share
// its 26 variables and its functions and constants.
class CalculatorCellEvaluator : public CellEvaluator {
 public:
  explicit CalculatorCellEvaluator(Calculator* calculator) : calculator_(calculator) {}
  bool Evaluate(const wchar_t* text, const wchar_t* format, wchar_t* result, int capacity, double* value,
                std::wstring* message) override;

 private:
  Calculator* calculator_;
};

}  // namespace velamor::datasheet

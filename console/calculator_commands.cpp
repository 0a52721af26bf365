// The calculator's command words: whole lines, case ignored, tried in a fixed
// order before a line is read as an expression.
#include <cstdio>
#include <cwchar>

#include "console/calculator.h"
#include "console/calculator_internal.h"

namespace velamor {

namespace {

// Command ids. FindCommand hands out a member's int value and RunCommand casts it back; an int
// outside the enum reaches no case there and gets 0.
enum class Command {
  Author,
  Stop,
  Help,
  Exit,
  Save,
  New,
  FormatLong,
  FormatShort,
  FormatAuto,
  TolQuery,
  IterQuery,
  UnitRadian,
  UnitDegree,
  UnitGrad,
  UnitQuery,
  Unset,
  SetQuery,
  Name,
  Version,
  Release,
  Copyright,
  Description,
  LibraryVersion,
};

// Binds one command word, compared whole with case ignored, to a command id. Several words may
// share an id, as "quit" and "exit" do.
struct CommandWord {
  const wchar_t* word;
  int command;
};

using C = int;
constexpr int id(Command c) { return static_cast<int>(c); }
// In the order they are tried; "unset " is found anywhere in a line and is
// tried between "unit ?" and "set ?".
const CommandWord kWordsBeforeUnset[] = {
    {L"author", id(Command::Author)},
    {L"stop", id(Command::Stop)},
    {L"help", id(Command::Help)},
    {L"exit", id(Command::Exit)},
    {L"quit", id(Command::Exit)},
    {L"save", id(Command::Save)},
    {L"new", id(Command::New)},
    {L"format long", id(Command::FormatLong)},
    {L"format short", id(Command::FormatShort)},
    {L"format auto", id(Command::FormatAuto)},
    {L"tol ?", id(Command::TolQuery)},
    {L"iter ?", id(Command::IterQuery)},
    {L"unit radian", id(Command::UnitRadian)},
    {L"unit rad", id(Command::UnitRadian)},
    {L"unit degree", id(Command::UnitDegree)},
    {L"unit deg", id(Command::UnitDegree)},
    {L"unit grad", id(Command::UnitGrad)},
    {L"unit ?", id(Command::UnitQuery)},
};
const CommandWord kWordsAfterUnset[] = {
    {L"set ?", id(Command::SetQuery)},
    {L"name", id(Command::Name)},
    {L"version", id(Command::Version)},
    {L"release", id(Command::Release)},
    {L"copyright", id(Command::Copyright)},
    {L"description", id(Command::Description)},
    {L"libmath version", id(Command::LibraryVersion)},
    {L"libplot version", id(Command::LibraryVersion)},
    {L"libfile version", id(Command::LibraryVersion)},
};

// The trailing space is part of the word. A bare "unset" is no command, while "unset x" and even
// "y unset x" are.
constexpr const wchar_t* kUnsetWord = L"unset ";
constexpr const wchar_t* kAuthorLine = L"Velamor was written by the Morvangel developers.";
constexpr const wchar_t* kHelpText = L"For help, please click on the Help menu.";
constexpr const wchar_t* kNotAvailable = L"! Command not available here.";
constexpr const wchar_t* kNoDocument = L"! No document to save.";
constexpr const wchar_t* kNotSaved = L"! Document not saved.";
// The libraries' version, the same for the three.
constexpr int kLibraryVersion[3] = {2, 4, 8};

// Position of the first "unset " in the text, case ignored, or npos.
size_t find_unset(const std::wstring& text) {
  // Slides the lowercase word over every start position, lowering each text character before
  // comparing, so "UnSet b" is found at 0. A text shorter than six characters gives npos at once.
  const size_t n = std::wcslen(kUnsetWord);
  for (size_t at = 0; at + n <= text.size(); ++at) {
    size_t k = 0;
    while (k < n && calc_lower(text[at + k]) == kUnsetWord[k]) ++k;
    if (k == n) return at;
  }
  return std::wstring::npos;
}

// Formats the three numbers as major.minor.patch, so 2, 4 and 8 give "2.4.8".
std::wstring version_text(int major, int minor, int patch) {
  wchar_t buf[48];
  std::swprintf(buf, 48, L"%d.%d.%d", major, minor, patch);
  return buf;
}

}  // namespace

int Calculator::FindCommand(const std::wstring& text) {
  // Whole-line matches with equal sizes only: "help" and "HELP" match, but "help " with a trailing
  // space does not.
  for (const CommandWord& w : kWordsBeforeUnset)
    if (calc_equal_nocase(text, w.word)) return w.command;
  // From here on, any line containing "unset " is Unset, so it wins over "set ?" and over the
  // words that follow.
  if (find_unset(text) != std::wstring::npos) return static_cast<C>(Command::Unset);
  for (const CommandWord& w : kWordsAfterUnset)
    if (calc_equal_nocase(text, w.word)) return w.command;
  // -1 means the line is no command word.
  return -1;
}

int Calculator::RunHostCommand(int command, std::wstring* answer) {
  // Without a host, each host command answers "! Command not available here." and returns 0.
  if (host_ == nullptr) {
    *answer = kNotAvailable;
    return 0;
  }
  switch (static_cast<Command>(command)) {
    case Command::Stop:
      host_->ClearBusy();
      break;
    case Command::Exit:
      // Exit and New are handed to the host's queue rather than run here.
      host_->QueueCommand(QueuedCommand::Exit);
      break;
    case Command::New:
      host_->QueueCommand(QueuedCommand::New);
      break;
    case Command::Save:
      // A save that finds no document or fails returns 0 with its own message; a saved document
      // falls through to "done.".
      switch (host_->SaveActiveDocument()) {
        case SaveOutcome::Saved:
          break;
        case SaveOutcome::NoDocument:
          *answer = kNoDocument;
          return 0;
        case SaveOutcome::NotSaved:
          *answer = kNotSaved;
          return 0;
      }
      break;
    default:
      break;
  }
  *answer = kCalcDone;
  return 1;
}

int Calculator::RunCommand(int command, const std::wstring& text, std::wstring* answer) {
  // Used only by the tolerance query.
  wchar_t buf[kCalcResultCapacity];
  switch (static_cast<Command>(command)) {
    case Command::Author: *answer = kAuthorLine; return 1;
    case Command::Help: *answer = kHelpText; return 1;
    case Command::Stop:
    case Command::Exit:
    case Command::Save:
    case Command::New: return RunHostCommand(command, answer);
    case Command::FormatLong:
      // Long format: 15 fixed decimals, or 9 in exponent form; SetFormats also clears the
      // automatic flag.
      SetFormats(L"%.15f", L"%.9e");
      *answer = kCalcDone;
      return 1;
    case Command::FormatShort:
      SetFormats(L"%.9f", L"%.5e");
      *answer = kCalcDone;
      return 1;
    case Command::FormatAuto:
      // Keeps the current format strings and only raises the flag, then tells the host.
      formats_.automatic = 1;
      if (host_ != nullptr) host_->FormatsChanged(formats_);
      *answer = kCalcDone;
      return 1;
    case Command::TolQuery:
      FormatNumber(buf, 255, ctx_->tol);
      *answer = buf;
      return 1;
    // The iteration limit is shown as a plain decimal integer.
    case Command::IterQuery: *answer = std::to_wstring(ctx_->maxiter); return 1;
    case Command::UnitRadian:
    case Command::UnitDegree:
    case Command::UnitGrad:
      // Picked by id: radian, degree, and otherwise grad.
      ml_angle_unit = command == static_cast<C>(Command::UnitRadian)   ? ML_RADIAN
                      : command == static_cast<C>(Command::UnitDegree) ? ML_DEGREE
                                                                        : ML_GRAD;
      *answer = kCalcDone;
      return 1;
    case Command::UnitQuery:
      *answer = ml_angle_unit == ML_DEGREE ? L"angle unit: degree."
                : ml_angle_unit == ML_GRAD ? L"angle unit: grad."
                                           : L"angle unit: radian.";
      return 1;
    // Unset gets the whole line, since the word may sit anywhere in it.
    case Command::Unset: return Unset(text, answer);
    case Command::SetQuery: *answer = ListSetVariables(); return 1;
    case Command::Name: *answer = info_.product; return 1;
    case Command::Version:
      *answer = version_text(static_cast<int>((info_.version >> 12) & 0xF), static_cast<int>((info_.version >> 8) & 0xF),
                             static_cast<int>((info_.version >> 4) & 0xF));
      return 1;
    // Date and time are joined by one space.
    case Command::Release: *answer = info_.build_date + L" " + info_.build_time; return 1;
    case Command::Copyright: *answer = info_.owner; return 1;
    case Command::Description: *answer = info_.description; return 1;
    case Command::LibraryVersion:
      *answer = version_text(kLibraryVersion[0], kLibraryVersion[1], kLibraryVersion[2]);
      return 1;
  }
  return 0;
}

int Calculator::Unset(const std::wstring& text, std::wstring* answer) {
  const size_t at = find_unset(text);
  // The name is everything after the first "unset ", spaces included. "unset b" gives "b", while
  // "unset  b" gives " b", which no slot name matches.
  const std::wstring name = text.substr(at + std::wcslen(kUnsetWord));
  for (int i = 0; i < kCalcSlotCount; ++i) {
    CalculatorSlot& slot = state_.variables[i];
    // The first slot whose current name matches, case ignored, is the one cleared.
    if (!calc_equal_nocase(name, slot.name)) continue;
    slot.set = 0;
    // Clears the set flag and gives slot i back its letter name 'a'+i, so slot 2 becomes "c".
    slot.name[0] = static_cast<wchar_t>(L'a' + i);
    slot.name[1] = L'\0';
    *answer = kCalcDone;
    return 1;
  }
  *answer = kCalcInvalid;
  return 0;
}

std::wstring Calculator::ListSetVariables() const {
  constexpr size_t kListLimit = 221;
  std::wstring list;
  for (const CalculatorSlot& slot : state_.variables) {
    if (!slot.set) continue;
    // The limit is checked before each name is added, so the list can pass 221 characters by one
    // name. After that, "...," stands for every remaining set variable.
    if (list.size() > kListLimit) {
      list += L"...,";
      break;
    }
    list += slot.name;
    list += L',';
  }
  // With no set variable, a fixed text is returned instead of an empty list.
  if (list.empty()) return L"variable not set.";
  // Drops the trailing comma: "a,b," becomes "a,b" and "a,...," becomes "a,...".
  list.pop_back();
  return list;
}

void Calculator::SetFormats(const wchar_t* fixed, const wchar_t* exponent) {
  // Each format is copied, at most 16 wide characters per call, into the math library's global
  // formats and into this calculator's own copy. The host then mirrors the new formats.
  ml_copy_text(ml_fixed_format, fixed, 16);
  ml_copy_text(ml_exp_format, exponent, 16);
  ml_copy_text(formats_.fixed, fixed, 16);
  ml_copy_text(formats_.exponent, exponent, 16);
  formats_.automatic = 0;
  if (host_ != nullptr) host_->FormatsChanged(formats_);
}

// The reset formats are the same as "format short".
void Calculator::ResetFormats() { SetFormats(L"%.9f", L"%.5e"); }

}  // namespace velamor

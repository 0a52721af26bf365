// The rules of a document's note window: its title, and the note text kept
// in the document (at most 1023 characters, lines ended by CR LF as the
// document file stores them) against the text the edit shows (lines ended
// by LF). Qt-free.
#pragma once

#include <string>

namespace velamor {

inline constexpr int kNoteCapacity = 1024;  // the document's note, terminator included
inline constexpr int kNoteMaxLength = kNoteCapacity - 1;

inline constexpr wchar_t kNoteTitleSuffix[] = L" : Note";
inline constexpr wchar_t kNoteWindowError[] = L"Cannot show note window: internal error.";

// The document's title without its trailing run of "*", then " : Note".
std::wstring NoteWindowTitle(const std::wstring& document_title);

// The stored note as the edit shows it: CR LF and a lone CR become LF.
std::wstring NoteDisplayText(const wchar_t* note);
// Units the edit's text takes in the stored note, counted as the document
// file stores it (UTF-16): a line end is two (CR LF), a character outside
// the Basic Multilingual Plane two, any other one.
size_t NoteStoredLength(const std::wstring& display);
// The part of `inserted` that fits when the stored form may grow by `room`
// units; never splits a line end or a character.
std::wstring NoteFitting(const std::wstring& inserted, long room);
// Copies the edit's text into the document's note (kNoteCapacity
// characters), as much of it as takes at most 1023 stored units, lines ended
// by CR LF.
void StoreNoteText(const std::wstring& display, wchar_t* note);

}  // namespace velamor

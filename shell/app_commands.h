// The application's commands that make, open and copy documents and that
// belong to no one document: New (also for a file handed over by the
// command line or a drop), Open, the recent files, Duplicate, Copy Format
// and Paste Format, Help Contents, About and Print Setup. At most 16 documents are open.
// Qt-free: the application object is reached through AppCommandHost.
#pragma once

#include <string>

#include "platform/command.h"
#include "platform/document.h"
#include "plotlib/plotlib.h"
#include "shell/zelta_doc.h"

namespace velamor {

inline constexpr wchar_t kOpenFilter[] =
    L"Velamor Document (*.vlm)|*.vlm|ASCII Files (*.txt;*.dat;*.csv)|*.txt;*.dat;*.csv|All files (*.*)|*.*||";
inline constexpr wchar_t kCopyFormatFailed[] = L"Cannot copy plot format: invalid data.\r\n";
inline constexpr wchar_t kPasteFormatFailed[] = L"Cannot paste plot format: invalid data.\r\n";

// What the commands need of the application object beyond a document's host.
class AppCommandHost : public DocumentHost {
 public:
  virtual DocManager& Documents() = 0;
  // The handed-over file flag and path (the whole path).
  virtual int32_t& HandedOver() = 0;
  virtual std::wstring& HandedOverFile() = 0;
  virtual PlotRecord* FormatClipboard() = 0;
  virtual int32_t& FormatCopied() = 0;
  virtual std::wstring ContentsHelpFile() = 0;
  // The application's one printer (null: no printer, Print Setup does nothing).
  virtual PageSetupTarget* Printer() { return nullptr; }
};

// 1 when the plot library's format copy left neither the target's busy word
// nor the library's error flag set.
int PastePlotFormat(PlotRecord* target, PlotRecord* source);

class AppCommands : public CommandTarget {
 public:
  explicit AppCommands(AppCommandHost* host) : host_(host) {}
  bool OnCmdMsg(int id, CmdPhase phase, CmdUi* ui) override;

  void OnFileNew();
  void OnFileOpen();
  void OnOpenRecentFile(int id);
  // An entry is enabled while the list holds it (the placeholder of an
  // empty list is not).
  void OnUpdateRecentFile(CmdUi* ui);
  void OnWindowDuplicate();
  void OnCopyFormat();
  void OnPasteFormat();
  void OnUpdateCopyFormat(CmdUi* ui);
  void OnUpdatePasteFormat(CmdUi* ui);
  void OnHelpContents();
  void OnAppAbout();
  // Print Setup: the page set-up dialog over the application's printer;
  // what is chosen applies to every later print and preview.
  void OnFilePrintSetup();

 private:
  // The messages of one command's refusals.
  struct Refusals {
    const wchar_t* limit;
    const wchar_t* no_template;
    const wchar_t* no_document;
    const wchar_t* no_frame;
  };
  // A new document of the data template with its frame, or false after the
  // refusal was logged (nothing left behind).
  bool MakeDocumentAndFrame(const Refusals& text, DocTemplate** t, CZeltaDoc** doc, ViewFrame** frame);
  // Opens a ".vlm" or imports a ".txt", ".dat" or ".csv" path into the new
  // document; any other extension drops it. False when nothing was made.
  bool OpenOrImport(DocTemplate* t, CZeltaDoc* doc, ViewFrame* frame, const std::wstring& path);
  CZeltaDoc* ActiveDocument() const;
  void Refuse(const wchar_t* text);

  AppCommandHost* host_;
};

}  // namespace velamor

// Documents and views: a document holds its views as links and tells them of
// changes (UpdateAllViews); a view lives in a child frame (ViewFrame, whose
// Qt side is a QMdiSubWindow); a template makes documents of one kind and
// frames with one kind of view for them; the document manager holds the
// templates; the application base holds the manager and the recent-file
// list. Qt-free.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/command.h"

namespace velamor {

class Document;
class DocTemplate;
class DocManager;
class Application;
class ViewFrame;

// A view of a document. The program's view classes derive from it beside
// their widget; ViewKind tells them apart (the application gives the codes).
class View : public CommandTarget {
 public:
  View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  ~View() override;

  Document* GetDocument() const { return document_; }
  ViewFrame* GetParentFrame() const { return frame_; }
  virtual int ViewKind() const { return 0; }

  // Once, before the frame shows; the base hands it to OnUpdate.
  virtual void OnInitialUpdate();
  // A change of the document (sender: the view that made it, or none).
  virtual void OnUpdate(View* sender, int64_t hint, void* hint_object);

  // Shown: the view's frame is visible.
  bool IsShown() const;

 private:
  friend class Document;
  friend class ViewFrame;
  Document* document_ = nullptr;
  ViewFrame* frame_ = nullptr;
};

enum class FrameShow { Normal, Maximized, Minimized, Hide };

// A child frame holding one view. The Qt side implements the window part.
class ViewFrame : public CommandTarget {
 public:
  ViewFrame() = default;
  ViewFrame(const ViewFrame&) = delete;
  ViewFrame& operator=(const ViewFrame&) = delete;
  ~ViewFrame() override;

  // Links the view into this frame and into the document (the view is
  // owned by the frame's window).
  void AttachView(View* view, Document* document);
  // Unlinks the view from its document; the document goes when this was
  // its last view and it deletes itself automatically.
  void DetachView();

  View* GetActiveView() const { return view_; }
  Document* GetActiveDocument() const;
  DocTemplate* GetTemplate() const { return template_; }
  void SetTemplate(DocTemplate* t) { template_ = t; }

  virtual void SetFrameTitle(const std::wstring& title) = 0;
  virtual std::wstring GetFrameTitle() const = 0;
  virtual bool IsFrameVisible() const = 0;
  virtual bool IsFrameMaximized() const = 0;
  virtual void ShowFrame(FrameShow how) = 0;
  virtual void ActivateFrame() = 0;
  // Removes the frame: the view is detached at once, the window may go
  // later (when the removal starts inside one of its own handlers).
  virtual void DestroyFrame() = 0;

 private:
  friend class View;
  View* view_ = nullptr;
  DocTemplate* template_ = nullptr;
};

// A document. The program builds every title itself; the base only keeps it.
class Document : public CommandTarget {
 public:
  Document() = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  ~Document() override;

  void AddView(View* view);
  void RemoveView(View* view);
  const std::vector<View*>& GetViews() const { return views_; }
  View* FirstView() const { return views_.empty() ? nullptr : views_.front(); }
  // The first view of a kind, or none.
  View* FindView(int view_kind) const;
  // Calls OnUpdate of every view but the sender, synchronously.
  void UpdateAllViews(View* sender, int64_t hint = 0, void* hint_object = nullptr);

  // The base: contents deleted, no path, not modified; true.
  virtual bool OnNewDocument();
  // The base: contents deleted, not modified; true. The program's class reads the file.
  virtual bool OnOpenDocument(const std::wstring& path);
  // Destroys the frames (automatic deletion held off meanwhile), then the
  // document itself: nothing of it may be touched after the call.
  virtual void OnCloseDocument();
  virtual void DeleteContents() {}
  // Saves the document as the program's Save does; true only when it was
  // written (false also when the user cancelled). The base saves nothing.
  virtual bool DoSave() { return false; }

  virtual void SetTitle(const std::wstring& title);
  const std::wstring& GetTitle() const { return title_; }
  virtual void SetModifiedFlag(bool modified = true);
  bool IsModified() const { return modified_; }
  // Sets the path; offers it to the application's recent-file list when asked.
  virtual void SetPathName(const std::wstring& path, bool add_to_recent = true);
  const std::wstring& GetPathName() const { return path_; }

  DocTemplate* GetDocTemplate() const { return template_; }
  Application* GetApplication() const;

  // The document deletes itself when its last view goes.
  bool auto_delete = true;

 private:
  friend class DocTemplate;
  std::vector<View*> views_;
  std::wstring title_;
  std::wstring path_;
  bool modified_ = false;
  bool closing_ = false;
  DocTemplate* template_ = nullptr;
};

// Makes documents of one kind and frames with one kind of view. The
// document factory comes from the application, the frame factory from the
// Qt side (it makes the child frame and its view, and attaches the view).
class DocTemplate {
 public:
  using DocumentFactory = std::function<std::unique_ptr<Document>()>;
  using FrameFactory = std::function<ViewFrame*(DocTemplate* self, Document* document)>;

  DocTemplate(int resource_id, int view_kind, DocumentFactory documents, FrameFactory frames = nullptr);
  DocTemplate(const DocTemplate&) = delete;
  DocTemplate& operator=(const DocTemplate&) = delete;
  ~DocTemplate();

  int GetResourceId() const { return resource_id_; }
  int GetViewKind() const { return view_kind_; }
  void SetFrameFactory(FrameFactory frames) { frames_ = std::move(frames); }
  bool HasFrameFactory() const { return bool(frames_); }

  // A new document owned by this template, or none.
  Document* CreateNewDocument();
  // A new frame with its view for the document, or none.
  ViewFrame* CreateNewFrame(Document* document);
  // Gives every view of the frame its initial update, then shows the frame.
  void InitialUpdateFrame(ViewFrame* frame, Document* document, bool make_visible = true);
  // Deletes a document of this template (after its frames are gone).
  void DeleteDocument(Document* document);

  std::vector<Document*> GetDocuments() const;
  DocManager* GetDocManager() const { return manager_; }

 private:
  friend class DocManager;
  int resource_id_;
  int view_kind_;
  DocumentFactory documents_;
  FrameFactory frames_;
  std::vector<std::unique_ptr<Document>> owned_;
  DocManager* manager_ = nullptr;
};

// The templates in the order they were added, and what they share.
class DocManager {
 public:
  explicit DocManager(Application* app = nullptr) : app_(app) {}
  DocManager(const DocManager&) = delete;
  DocManager& operator=(const DocManager&) = delete;
  ~DocManager();

  DocTemplate* AddDocTemplate(std::unique_ptr<DocTemplate> t);
  const std::vector<std::unique_ptr<DocTemplate>>& Templates() const { return templates_; }
  DocTemplate* TemplateAt(int index) const;
  // Every document of every template, in template order.
  std::vector<Document*> AllDocuments() const;
  // Closes every document through OnCloseDocument.
  void CloseAllDocuments();
  Application* GetApplication() const { return app_; }

  // Told when a document's title or modified mark changes (the main frame
  // retitles itself and the frames).
  std::function<void(Document*)> on_title_changed;

 private:
  Application* app_;
  std::vector<std::unique_ptr<DocTemplate>> templates_;
};

class RecentFileList;

// What the program's application class builds on: the operations it
// overrides, the document manager and the recent-file list. The Qt side
// runs InitInstance, the event loop and ExitInstance (also after a failed
// start).
class Application : public CommandTarget {
 public:
  Application();
  ~Application() override;

  // true to run; false ends the program at once.
  virtual bool InitInstance() { return true; }
  // The exit code; the base saves the recent-file list.
  virtual int ExitInstance();
  // Opens a file by name for the framework's routes; the base opens nothing.
  virtual Document* OpenDocumentFile(const std::wstring& path);
  // Adds a path to the recent-file list (the base adds it as it stands).
  virtual void AddToRecentFileList(const std::wstring& path);

  DocManager& GetDocManager() { return docs_; }
  const DocManager& GetDocManager() const { return docs_; }
  RecentFileList* GetRecentFileList() const { return recent_; }
  void SetRecentFileList(RecentFileList* recent) { recent_ = recent; }

 private:
  DocManager docs_;
  RecentFileList* recent_ = nullptr;
};

}  // namespace velamor

// Documents, views and templates: views as links, updates to every other
// view, the close that destroys the frames and then the document once, the
// automatic deletion with the last view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/document.h"
#include "platform/recent_file_list.h"

namespace velamor {
namespace {

// Views and frames append to one shared log, so a test can check the order of their events.
struct Log {
  std::vector<std::string> lines;
};

// kind is what FindView matches on; every view made by the fixture is of kind 1.
class TestView : public View {
 public:
  TestView(Log* log, std::string name, int kind = 1) : log_(log), name_(std::move(name)), kind_(kind) {}
  int ViewKind() const override { return kind_; }
  void OnInitialUpdate() override { log_->lines.push_back(name_ + ".initial"); }
  // The log line holds the hint and whether a sender was passed, which shows which views an update
  // reached.
  void OnUpdate(View* sender, int64_t hint, void*) override {
    log_->lines.push_back(name_ + ".update " + std::to_string(hint) + (sender ? " from sender" : ""));
  }

 private:
  Log* log_;
  std::string name_;
  int kind_;
};

// A frame that owns its view and can be destroyed by the document.
class TestFrame : public ViewFrame {
 public:
  // The view is attached to doc in the constructor, so a frame counts as one of the document's
  // views as soon as the template creates it.
  TestFrame(Log* log, std::unique_ptr<TestView> view, Document* doc) : log_(log), view_(std::move(view)) {
    AttachView(view_.get(), doc);
  }
  void SetFrameTitle(const std::wstring& t) override { title_ = t; }
  std::wstring GetFrameTitle() const override { return title_; }
  bool IsFrameVisible() const override { return visible_; }
  bool IsFrameMaximized() const override { return false; }
  void ShowFrame(FrameShow how) override { visible_ = how != FrameShow::Hide; }
  void ActivateFrame() override {}
  // Detaching the view here is what can let the document go with its last view; the frame object
  // itself stays owned by the fixture, so tests can still read destroyed afterwards.
  void DestroyFrame() override {
    log_->lines.push_back("frame destroyed");
    DetachView();
    destroyed = true;
  }
  bool destroyed = false;

 private:
  Log* log_;
  std::unique_ptr<TestView> view_;
  std::wstring title_;
  bool visible_ = false;
};

class CountingDoc : public Document {
 public:
  explicit CountingDoc(int* deleted) : deleted_(deleted) {}
  // Counts destructions through a pointer to the fixture's counter, which outlives the document.
  ~CountingDoc() override { ++*deleted_; }

 private:
  int* deleted_;
};

// deleted and log are declared before app and frames, so they are destroyed after them and are
// still valid if a document or frame is destroyed while the fixture tears down.
struct Fixture {
  Log log;
  int deleted = 0;
  Application app;
  std::vector<std::unique_ptr<TestFrame>> frames;
  DocTemplate* tmpl = nullptr;

  Fixture() {
    tmpl = app.GetDocManager().AddDocTemplate(std::make_unique<DocTemplate>(
        111, 1, [this] { return std::make_unique<CountingDoc>(&deleted); },
        [this](DocTemplate*, Document* doc) {
          // Views are named v0, v1, ... after the number of frames made so far, which is what the
          // expected log lines refer to.
          const std::string name = std::string("v").append(std::to_string(frames.size()));
          frames.push_back(std::make_unique<TestFrame>(&log, std::make_unique<TestView>(&log, name), doc));
          return frames.back().get();
        }));
  }
};

TEST(Document, ViewsAreLinksAndUpdatesSkipTheSender) {
  Fixture f;
  Document* doc = f.tmpl->CreateNewDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetDocTemplate(), f.tmpl);
  EXPECT_EQ(doc->GetApplication(), &f.app);
  ViewFrame* a = f.tmpl->CreateNewFrame(doc);
  ViewFrame* b = f.tmpl->CreateNewFrame(doc);
  ASSERT_EQ(doc->GetViews().size(), 2u);
  EXPECT_EQ(a->GetActiveDocument(), doc);
  EXPECT_EQ(a->GetTemplate(), f.tmpl);
  EXPECT_EQ(doc->FindView(1), a->GetActiveView());
  EXPECT_EQ(doc->FindView(7), nullptr);

  // Only frame a gets the initial update: it becomes visible with a shown view, while b's view
  // stays hidden.
  f.tmpl->InitialUpdateFrame(a, doc);
  EXPECT_TRUE(a->IsFrameVisible());
  EXPECT_TRUE(a->GetActiveView()->IsShown());
  EXPECT_FALSE(b->GetActiveView()->IsShown());
  // With a's view as sender only v1 gets hint 5; with no sender, hint 6 reaches both views.
  doc->UpdateAllViews(a->GetActiveView(), 5);
  doc->UpdateAllViews(nullptr, 6);
  EXPECT_EQ(f.log.lines, (std::vector<std::string>{"v0.initial", "v1.update 5 from sender", "v0.update 6",
                                                   "v1.update 6"}));
  doc->OnCloseDocument();
  EXPECT_EQ(f.deleted, 1);
}

TEST(Document, CloseDestroysEveryFrameThenTheDocumentOnce) {
  Fixture f;
  Document* doc = f.tmpl->CreateNewDocument();
  f.tmpl->CreateNewFrame(doc);
  f.tmpl->CreateNewFrame(doc);
  doc->OnCloseDocument();
  EXPECT_EQ(f.deleted, 1);
  EXPECT_TRUE(f.frames[0]->destroyed);
  EXPECT_TRUE(f.frames[1]->destroyed);
  // Destroying the frames detaches their views, so a frame no longer reports the closed document.
  EXPECT_EQ(f.frames[0]->GetActiveDocument(), nullptr);
  EXPECT_TRUE(f.tmpl->GetDocuments().empty());
}

TEST(Document, LastViewGoneDeletesTheDocumentUnlessHeldOff) {
  Fixture f;
  Document* doc = f.tmpl->CreateNewDocument();
  f.tmpl->CreateNewFrame(doc);
  f.tmpl->CreateNewFrame(doc);
  f.frames[0]->DestroyFrame();
  EXPECT_EQ(f.deleted, 0);
  f.frames[1]->DestroyFrame();  // the last view: the document goes with it
  EXPECT_EQ(f.deleted, 1);

  Document* kept = f.tmpl->CreateNewDocument();
  // With auto_delete off, the document outlives its last view and stays with the manager until
  // CloseAllDocuments deletes it.
  kept->auto_delete = false;
  f.tmpl->CreateNewFrame(kept);
  f.frames[2]->DestroyFrame();
  EXPECT_EQ(f.deleted, 1);
  EXPECT_EQ(f.app.GetDocManager().AllDocuments(), std::vector<Document*>{kept});
  f.app.GetDocManager().CloseAllDocuments();
  EXPECT_EQ(f.deleted, 2);
}

TEST(Document, FlagsTitlesAndPathReachTheRecentList) {
  Fixture f;
  RecentFileList recent(4);
  f.app.SetRecentFileList(&recent);
  std::vector<Document*> retitled;
  // SetTitle reports the document through on_title_changed.
  f.app.GetDocManager().on_title_changed = [&](Document* d) { retitled.push_back(d); };
  Document* doc = f.tmpl->CreateNewDocument();
  doc->SetModifiedFlag(true);
  EXPECT_TRUE(doc->IsModified());
  doc->SetTitle(L"Admittance 1");
  EXPECT_EQ(doc->GetTitle(), L"Admittance 1");
  EXPECT_EQ(retitled, std::vector<Document*>{doc});
  // OnNewDocument is expected to succeed and clear the modified flag.
  EXPECT_TRUE(doc->OnNewDocument());
  EXPECT_FALSE(doc->IsModified());
  doc->SetPathName(L"/data/a.vlm");
  // Passing false changes the path without adding it to the recent list, so only the first path
  // appears there.
  doc->SetPathName(L"/data/b.vlm", false);
  EXPECT_EQ(doc->GetPathName(), L"/data/b.vlm");
  EXPECT_EQ(recent.List(), std::vector<std::wstring>{L"/data/a.vlm"});
  f.tmpl->DeleteDocument(doc);
  EXPECT_EQ(f.deleted, 1);
}

}  // namespace
}  // namespace velamor

// The recent-file list's rules: newest first, four entries, exact compare,
// pruning of unreadable entries, menu texts, the store.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/recent_file_list.h"

namespace velamor {
namespace {

class MemoryStore : public RecentFileStore {
 public:
  std::vector<std::wstring> Load() override { return saved; }
  void Save(const std::vector<std::wstring>& e) override { saved = e; }
  std::vector<std::wstring> saved;
};

using Paths = std::vector<std::wstring>;

// Capacity 4, newest first: the fifth add drops "/a.vlm", and re-adding the listed "/c.vlm" only
// moves it to the front. The compare is case-sensitive, so "/C.vlm" is a new entry that pushes out
// "/b.vlm", leaving C, c, e, d.
TEST(RecentFileList, NewestFirstFourEntriesExactCompare) {
  RecentFileList r(4);
  for (const wchar_t* p : {L"/a.vlm", L"/b.vlm", L"/c.vlm", L"/d.vlm", L"/e.vlm"}) r.Add(p);
  EXPECT_EQ(r.List(), (Paths{L"/e.vlm", L"/d.vlm", L"/c.vlm", L"/b.vlm"}));
  r.Add(L"/c.vlm");  // listed: moves up, nothing drops
  EXPECT_EQ(r.List(), (Paths{L"/c.vlm", L"/e.vlm", L"/d.vlm", L"/b.vlm"}));
  r.Add(L"/C.vlm");  // another file on Linux
  EXPECT_EQ(r.IndexOf(L"/C.vlm"), 0);
  EXPECT_EQ(r.IndexOf(L"/c.vlm"), 1);
  EXPECT_EQ(r.IndexOf(L"/x.vlm"), -1);
  // An empty path is not added, so the count stays at 4.
  r.Add(L"");
  EXPECT_EQ(r.Count(), 4);
  r.Remove(0);
  // Indices past the end or below zero are ignored; only Remove(0) takes "/C.vlm" out.
  r.Remove(9);
  r.Remove(-1);
  EXPECT_EQ(r.List(), (Paths{L"/c.vlm", L"/e.vlm", L"/d.vlm"}));
  EXPECT_EQ(r.At(5), L"");
}

TEST(RecentFileList, UnreadableEntriesGoAndTheNextTakesTheirIndex) {
  RecentFileList r(4);
  for (const wchar_t* p : {L"/4", L"/3", L"/2", L"/1"}) r.Add(p);
  const std::set<std::wstring> gone = {L"/1", L"/2", L"/4"};
  // The predicate returns true for a readable path. Newest first the list is /1, /2, /3, /4, so
  // removing /1 moves /2 to index 0, and /2 must still be tested there.
  r.RemoveUnreadable([&](const std::wstring& p) { return !gone.count(p); });
  EXPECT_EQ(r.List(), Paths{L"/3"});
}

TEST(RecentFileList, MenuTextsNumberAndDoubleAmpersands) {
  RecentFileList r(4);
  r.Add(L"/home/u/R&D.vlm");
  r.Add(L"/home/u/b.vlm");
  // Each text starts with its 1-based position as "&1 ", and every '&' in the path is doubled so
  // it shows as itself. An index with no entry gives an empty text.
  EXPECT_EQ(r.MenuText(0), L"&1 /home/u/b.vlm");
  EXPECT_EQ(r.MenuText(1), L"&2 /home/u/R&&D.vlm");
  EXPECT_EQ(r.MenuText(2), L"");
}

TEST(RecentFileList, LoadsAndSavesThroughTheStore) {
  MemoryStore store;
  store.saved = {L"/a", L"", L"/b", L"/a", L"/c", L"/d", L"/e"};
  RecentFileList r(4, &store);
  // Load drops the empty entry and the second "/a" and keeps the first four that remain, so "/e"
  // is cut.
  r.Load();
  EXPECT_EQ(r.List(), (Paths{L"/a", L"/b", L"/c", L"/d"}));
  r.Add(L"/z");
  r.Save();
  EXPECT_EQ(store.saved, (Paths{L"/z", L"/a", L"/b", L"/c"}));
}

}  // namespace
}  // namespace velamor

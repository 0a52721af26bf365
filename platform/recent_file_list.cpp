/*
 * Keeps recent paths newest first, compared exactly and capped at the capacity. Load and Save move
 * the whole list through an optional store; without a store both do nothing.
 */
#include "platform/recent_file_list.h"

#include <algorithm>

namespace velamor {

// A capacity of zero or less becomes 1, so Add always keeps the newest path.
RecentFileList::RecentFileList(int capacity, RecentFileStore* store)
    : capacity_(std::max(1, capacity)), store_(store) {}

void RecentFileList::Add(const std::wstring& path) {
  if (path.empty()) return;
  auto it = std::find(entries_.begin(), entries_.end(), path);
  // Erasing before inserting moves a listed path to the front instead of listing it twice: with
  // [b, a, c], Add(a) gives [a, b, c].
  if (it != entries_.end()) entries_.erase(it);
  entries_.insert(entries_.begin(), path);
  // With capacity 4 and four entries, a fifth path makes five, and the last (oldest) is cut off.
  if (int(entries_.size()) > capacity_) entries_.resize(size_t(capacity_));
}

void RecentFileList::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  entries_.erase(entries_.begin() + index);
}

std::wstring RecentFileList::At(int index) const {
  if (index < 0 || index >= Count()) return {};
  return entries_[size_t(index)];
}

int RecentFileList::IndexOf(const std::wstring& path) const {
  auto it = std::find(entries_.begin(), entries_.end(), path);
  return it == entries_.end() ? -1 : int(it - entries_.begin());
}

void RecentFileList::RemoveUnreadable(const std::function<bool(const std::wstring&)>& readable) {
  for (int i = 0; i < Count();) {
    // An empty readable function removes nothing.
    if (readable && !readable(entries_[size_t(i)]))
      Remove(i);  // the next entry takes this index
    else
      ++i;
  }
}

std::wstring RecentFileList::MenuText(int index) const {
  if (index < 0 || index >= Count()) return {};
  // The leading "&" makes the number the menu accelerator. Doubling keeps a path's own ampersands
  // literal: entry 0 "a&b" gives "&1 a&&b".
  std::wstring text = L"&" + std::to_wstring(index + 1) + L" ";
  for (wchar_t c : entries_[size_t(index)]) {
    if (c == L'&') text += L'&';
    text += c;
  }
  return text;
}

void RecentFileList::Load() {
  if (!store_) return;
  entries_.clear();
  for (const std::wstring& e : store_->Load()) {
    // Empty and repeated stored entries are skipped, so the first copy of each path wins.
    if (e.empty() || IndexOf(e) >= 0) continue;
    // Stored entries beyond the capacity are dropped, and the next Save leaves them out of the
    // store.
    if (Count() >= capacity_) break;
    entries_.push_back(e);
  }
}

void RecentFileList::Save() {
  if (store_) store_->Save(entries_);
}

}  // namespace velamor

// The recent-file list: a fixed number of paths, the newest first, kept in a
// store (QSettings on the Qt side). Paths are compared exactly (Linux file
// names are case-sensitive). Qt-free.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace velamor {

class RecentFileStore {
 public:
  virtual ~RecentFileStore() = default;
  virtual std::vector<std::wstring> Load() = 0;
  virtual void Save(const std::vector<std::wstring>& entries) = 0;
};

class RecentFileList : public RecentFiles {
 public:
  explicit RecentFileList(int capacity = 4, RecentFileStore* store = nullptr);

  // Puts the path first; an entry already listed moves up; the oldest goes
  // when the list is full. An empty path is not taken.
  void Add(const std::wstring& path) override;
  // Removes entry index; the entries after it move up.
  void Remove(int index) override;
  std::vector<std::wstring> List() const override { return entries_; }

  int Capacity() const { return capacity_; }
  int Count() const { return int(entries_.size()); }
  // The entry, or an empty text.
  std::wstring At(int index) const;
  // The index of an entry equal to path, or -1.
  int IndexOf(const std::wstring& path) const;
  // Removes every entry for which readable is false.
  void RemoveUnreadable(const std::function<bool(const std::wstring&)>& readable);
  // The menu text of entry index: "&<n> " then the path with every "&"
  // doubled; empty when there is no entry.
  std::wstring MenuText(int index) const;

  void Load();
  void Save();

 private:
  int capacity_;
  RecentFileStore* store_;
  std::vector<std::wstring> entries_;
};

}  // namespace velamor

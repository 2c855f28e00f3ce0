// Lists of pointers and of texts, and ways to split a text into one. No locks.
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <vector>

namespace qm {

/// Pointers in order; it owns none of them. Every getter gives null past either end.
class CPtrList {
 public:
  /// A place in the list, valid until its item is removed.
  using Position = std::list<void*>::const_iterator;

  CPtrList() = default;
  CPtrList(const CPtrList&) = delete;
  CPtrList& operator=(const CPtrList&) = delete;

  /// Appends. Returns the new count.
  int Add(void* item);
  void* RemoveHead();
  /// Removes every occurrence.
  void Delete(void* item);
  void Delete(int index);
  void DeleteNode(Position position);

  [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
  [[nodiscard]] void* Item(int index) const;
  /// -1 when absent.
  [[nodiscard]] int IndexOf(const void* item) const;

  // These move the list's own cursor and return the item under it.
  void* getHead() { return ItemAt(cursor_ = GetHead()); }
  void* getTail() { return ItemAt(cursor_ = GetTail()); }
  void* getNext();
  void* getPrev();

  // These walk with the caller's position: they return its item, then move it.
  [[nodiscard]] Position GetHead() const { return items_.begin(); }
  [[nodiscard]] Position GetTail() const;
  void* GetNext(Position& position) const;
  void* GetPrev(Position& position) const;

 private:
  [[nodiscard]] void* ItemAt(Position position) const;
  [[nodiscard]] Position PositionOf(int index) const;

  std::list<void*> items_;
  Position cursor_ = items_.end();
};

/// Texts in order, none of them empty.
class CStringList {
 public:
  /// Returns the new count.
  int Add(std::string text);
  void Clear() { texts_.clear(); }

  [[nodiscard]] int Count() const { return static_cast<int>(texts_.size()); }
  /// Null outside the list.
  [[nodiscard]] const char* Strings(int index) const;
  /// -1 when absent.
  [[nodiscard]] int IndexOf(const std::string& text) const;

 private:
  std::vector<std::string> texts_;
};

// Both replace the list's content and return its count. A piece loses its leading blanks and
// control characters, and is cut to 4,000 characters.

/// Splits at line feeds and NUL characters.
int ParseToLine(const char* text, size_t length, CStringList* lines);
/// Splits at carriage returns and at `separator`.
int ParseToItem(const char* text, size_t length, char separator, CStringList* items);

}  // namespace qm

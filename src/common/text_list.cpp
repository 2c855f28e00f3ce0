/*
 * Keeps ordered lists of pointers and of texts, and cuts a text into such a list. Pointer lookups
 * by index and by cursor all end in a position, where the list's end stands for no item, so an
 * absent item reads as null and deleting it does nothing. Both parsers run through one splitter
 * and differ only in their separators.
 */
#include "src/common/text_list.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "src/common/text.h"

namespace qm {
namespace {

template <typename List, typename Item>
int IndexIn(const List& list, const Item& item) {
  const auto found = std::find(list.begin(), list.end(), item);
  return found == list.end() ? -1 : static_cast<int>(std::distance(list.begin(), found));
}

int Split(std::string_view text, char separator, char other_separator, CStringList* pieces) {
  constexpr size_t kMaxPieceLength = 4000;
  const char separators[] = {separator, other_separator};
  // The list is emptied before the text is looked at, so a blank text leaves it empty and gives 0.
  pieces->Clear();
  while (!(text = SkipBlanks(text)).empty()) {
    // The count of 2 is needed because a separator may be NUL, which would otherwise end the set.
    const std::string_view piece = text.substr(0, text.find_first_of(separators, 0, 2));
    // Add drops an empty piece: "a,,b" split at a comma gives two items, and "b" has index 1. The
    // tail of an overlong piece is lost, not made a piece of its own.
    pieces->Add(std::string(piece.substr(0, kMaxPieceLength)));
    text.remove_prefix(std::min(piece.size() + 1, text.size()));
  }
  return pieces->Count();
}

}  // namespace

int CPtrList::Add(void* item) {
  items_.push_back(item);
  return Count();
}

void* CPtrList::RemoveHead() {
  void* const head = Item(0);
  Delete(0);
  return head;
}

void CPtrList::Delete(void* item) {
  for (Position position = GetHead(); position != items_.end();) {
    // The walk moves on before the node is erased, since erasing invalidates that node's position
    // alone.
    const Position current = position++;
    if (*current == item) DeleteNode(current);
  }
}

void CPtrList::Delete(int index) { DeleteNode(PositionOf(index)); }

void CPtrList::DeleteNode(Position position) {
  if (position == items_.end()) return;
  // A cursor on the erased node would dangle. At the end, getNext and getPrev both give null until
  // getHead or getTail sets it again.
  if (position == cursor_) cursor_ = items_.end();
  items_.erase(position);
}

void* CPtrList::Item(int index) const { return ItemAt(PositionOf(index)); }

int CPtrList::IndexOf(const void* item) const { return IndexIn(items_, item); }

void* CPtrList::getNext() {
  GetNext(cursor_);
  return ItemAt(cursor_);
}

void* CPtrList::getPrev() {
  GetPrev(cursor_);
  return ItemAt(cursor_);
}

CPtrList::Position CPtrList::GetTail() const {
  return items_.empty() ? items_.end() : std::prev(items_.end());
}

void* CPtrList::GetNext(Position& position) const {
  return position == items_.end() ? nullptr : *position++;
}

void* CPtrList::GetPrev(Position& position) const {
  // The end has no way back to the tail, so a walk that has run out stays out.
  if (position == items_.end()) return nullptr;
  return *std::exchange(position, position == GetHead() ? items_.end() : std::prev(position));
}

void* CPtrList::ItemAt(Position position) const {
  return position == items_.end() ? nullptr : *position;
}

CPtrList::Position CPtrList::PositionOf(int index) const {
  return index >= 0 && index < Count() ? std::next(GetHead(), index) : items_.end();
}

int CStringList::Add(std::string text) {
  if (!text.empty()) texts_.push_back(std::move(text));
  return Count();
}

// The pointer is into the list's own text and holds only until the list is next changed.
const char* CStringList::Strings(int index) const {
  return index >= 0 && index < Count() ? texts_[index].c_str() : nullptr;
}

int CStringList::IndexOf(const std::string& text) const { return IndexIn(texts_, text); }

int ParseToLine(const char* text, size_t length, CStringList* lines) {
  return Split({text, length}, '\n', '\0', lines);
}

int ParseToItem(const char* text, size_t length, char separator, CStringList* items) {
  return Split({text, length}, '\r', separator, items);
}

}  // namespace qm

#pragma once

#include <algorithm>
#include <array>

namespace qm::lane {

/// A list with its storage inside, so that no frame allocates. It never grows past `Capacity`.
template <typename T, int Capacity>
class BoundedList {
 public:
  static constexpr int kCapacity = Capacity;

  BoundedList() = default;
  ~BoundedList() = default;
  BoundedList(const BoundedList& other) { Append(other); }
  /// Copies only the entries in use, which are few in most lists.
  BoundedList& operator=(const BoundedList& other) {
    if (this != &other) {
      clear();
      Append(other);
    }
    return *this;
  }

  [[nodiscard]] int size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] bool full() const { return size_ == Capacity; }

  T* begin() { return items_.data(); }
  T* end() { return begin() + size_; }
  [[nodiscard]] const T* begin() const { return items_.data(); }
  [[nodiscard]] const T* end() const { return begin() + size_; }
  T& operator[](int index) { return begin()[index]; }
  const T& operator[](int index) const { return begin()[index]; }
  [[nodiscard]] const T& front() const { return *begin(); }
  [[nodiscard]] const T& back() const { return end()[-1]; }
  T& back() { return end()[-1]; }

  void clear() { size_ = 0; }

  /// A full list ignores the item.
  void Push(const T& item) {
    if (!full()) begin()[size_++] = item;
  }

  /// A full list drops its oldest entry to make room.
  void PushRolling(const T& item) {
    if (full()) {
      std::copy(begin() + 1, end(), begin());
      --size_;
    }
    Push(item);
  }

  template <typename Range>
  void Append(const Range& items) {
    for (const T& item : items) Push(item);
  }

  template <typename Predicate>
  void RemoveIf(Predicate predicate) {
    size_ = static_cast<int>(std::remove_if(begin(), end(), predicate) - begin());
  }

  template <typename Predicate>
  [[nodiscard]] int CountIf(Predicate predicate) const {
    return static_cast<int>(std::count_if(begin(), end(), predicate));
  }

 private:
  std::array<T, Capacity> items_{};
  int size_ = 0;
};

}  // namespace qm::lane

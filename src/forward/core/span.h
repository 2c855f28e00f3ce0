#pragma once

namespace qm::forward {

/// The occupied head of a fixed pool.
template <typename T>
class Span {
 public:
  Span(T* first, int size) : first_(first), size_(size) {}

  [[nodiscard]] T* begin() const { return first_; }
  [[nodiscard]] T* end() const { return first_ + size_; }
  [[nodiscard]] int size() const { return size_; }
  [[nodiscard]] T& operator[](int index) const { return first_[index]; }

  /// The slot of an element of this span.
  [[nodiscard]] int IndexOf(const T& element) const { return static_cast<int>(&element - first_); }

 private:
  T* first_;
  int size_;
};

}  // namespace qm::forward

#pragma once

#include <algorithm>

namespace qm::forward {

/// Appends to a history kept oldest first. A full one drops its oldest entry.
template <typename T, int kCapacity>
void PushRecent(T (&values)[kCapacity], int& count, const T& value) {
  if (count >= kCapacity) {
    std::copy(values + 1, values + kCapacity, values);
    count = kCapacity - 1;
  }
  values[count++] = value;
}

/// Removes the `drop` oldest of `count` entries.
template <typename T>
void DropOldest(T* values, int count, int drop) {
  if (count > drop) std::copy(values + drop, values + count, values);
}

}  // namespace qm::forward

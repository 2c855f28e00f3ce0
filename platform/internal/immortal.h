#pragma once

namespace zq::platform {

/// The process's one T. It is never destroyed, since threads and the destructors of other
/// statics still use the platform while the process exits.
template <typename T>
T& Immortal() {
  static union Holder {
    Holder() : value() {}
    ~Holder() {}
    T value;
  } holder;
  return holder.value;
}

}  // namespace zq::platform

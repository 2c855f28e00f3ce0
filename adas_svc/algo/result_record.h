// Reading and making the algorithm layer's per-frame result record.
#pragma once

#include <algorithm>
#include <cstdint>

#include "adas/layer_types.h"

namespace zq::rpc {

/// The objects of a result, as a range.
class ObjectsOf {
 public:
  explicit ObjectsOf(const _ObjectTrackEventResult& result)
      : m_Begin(result.objInfo),
        m_End(m_Begin + std::clamp<int>(result.nObjectNumber, 0, QM_MAX_RESULT_OBJECTS)) {}

  [[nodiscard]] const _ObjectInfo* begin() const { return m_Begin; }
  [[nodiscard]] const _ObjectInfo* end() const { return m_End; }
  [[nodiscard]] int size() const { return static_cast<int>(m_End - m_Begin); }
  [[nodiscard]] bool empty() const { return m_Begin == m_End; }

  /// -1 for null.
  [[nodiscard]] int IndexOf(const _ObjectInfo* object) const {
    return object != nullptr ? static_cast<int>(object - m_Begin) : -1;
  }

  /// Null when no object matches.
  template <typename Predicate>
  [[nodiscard]] const _ObjectInfo* FindFirst(Predicate matches) const {
    const _ObjectInfo* const found = std::find_if(m_Begin, m_End, matches);
    return found != m_End ? found : nullptr;
  }

  [[nodiscard]] const _ObjectInfo* FirstOfClass(int32_t object_class) const {
    return FindFirst([=](const _ObjectInfo& object) { return object.nDetectType == object_class; });
  }

 private:
  const _ObjectInfo* m_Begin;
  const _ObjectInfo* m_End;
};

/// The motor-vehicle classes of the forward and the blind-spot channels.
constexpr bool IsVehicleClass(int32_t object_class) {
  return object_class >= 2 && object_class <= 6;
}

struct tagFcwInfo;

/// Appends the object's box to the host's target list, unless the list is full.
void AppendTarget(const _ObjectInfo& object, tagFcwInfo& list);

/// A test pattern for a bench without cameras: eleven objects of one class and a grid of
/// landmarks, spread over the image.
_ObjectTrackEventResult MakeSyntheticResult(uint32_t frame_id, uint32_t event,
                                            int32_t object_class);

}  // namespace zq::rpc

// Where the planes lie inside a network's segmentation output. A plane is row-major, one byte a
// cell; the pointers own nothing.
#pragma once

#include <cstdint>

#include "src/common/road_info.h"

namespace qm {

/// Points `entry` into `buffer` by the plane layout of a `_DATA_CHANNEL_TYPE_`. Slots that the
/// type has no plane for are left alone.
void ConvertDetectToTrackSeg(uint8_t* buffer, _DaxSegDataPointer* entry, int channel_type);

/// The same for a network that delivers free space, lane, curb and line colour.
void QmSetCnnSegDataToDataPointer(uint8_t* buffer, _DaxSegDataPointer* entry);

// A process-wide table of five entries, owned by whoever installs it. The getters return null
// without a table or for an index outside it.
inline constexpr int kSegTableEntries = 5;
void SetDataSegPointerArm(_DaxSegDataPointer* table);
void SetDataSegPointer(void* value, void** slot);
[[nodiscard]] _DaxSegDataPointer* GetSegDataPointer(int index);
[[nodiscard]] uint8_t* GetLaneSegMap(int index);
[[nodiscard]] uint8_t* GetLaneSegFreeSpaceMap(int index);
[[nodiscard]] uint8_t* GetLaneSegCurbMap(int index);
[[nodiscard]] uint8_t* GetSegPeopleMap(int index);
[[nodiscard]] uint8_t* GetSegCarMap(int index);
[[nodiscard]] uint8_t* GetSegBikeMap(int index);
[[nodiscard]] uint8_t* GetSegWheelsMap(int index);
[[nodiscard]] uint8_t* GetSegWhiteBrokenMap(int index);

}  // namespace qm

// Records that the face database and face identification exchange with each other and the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zq::rpc {

inline constexpr size_t kDriverNameSize = 32;
inline constexpr size_t kFaceSlotCount = 5;        ///< Pictures, and features, per driver.
inline constexpr size_t kFaceFeatureLength = 512;  ///< Floats per feature.

/// One driver's face features.
struct fid_FEATURELIST {
  uint32_t uDriverId;
  char uDriverName[kDriverNameSize];  ///< Zero-padded; a full name has no terminator.
  uint32_t featureNum;
  uint32_t uFeatureLen;                                     ///< Always `kFaceFeatureLength`.
  float pFeatureData[kFaceSlotCount * kFaceFeatureLength];  ///< Back to back, in slot order.
  uint32_t spare;
};
static_assert(sizeof(fid_FEATURELIST) == 10288);

/// Every registered driver's features, in table order. It never leaves the process.
struct fid_All_FEATURELIST {
  std::vector<fid_FEATURELIST> drivers;
};

/// The host's choice of recognition mode.
struct fid_CVemla_tagRECOGMODE {
  uint8_t uMode;
  uint8_t uDbMode;  ///< 0 switches automatic identification on, anything else off.
  uint16_t uTimeInterval;
  uint32_t uDriverId;
};
static_assert(sizeof(fid_CVemla_tagRECOGMODE) == 8);

/// The head of a recognition result; `imgDataSize` bytes of JPEG follow it.
struct FidRecogResult {
  uint32_t isMatched;  ///< 0 not found, 1 found, 2 no face, 5 face slanted, 7 still looking.
  float similarity;
  float distance;                      ///< Always 0.
  uint32_t uMatchedId;                 ///< All bits set when there is no match.
  char uMatchedName[kDriverNameSize];  ///< Always empty.
  uint32_t imgDataSize;
};
static_assert(sizeof(FidRecogResult) == 52);

}  // namespace zq::rpc

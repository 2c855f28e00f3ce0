// Whether a blind-spot demarcation makes geometric sense for its camera's layout.

#include <algorithm>
#include <iterator>

#include "adas_svc/base/zq_tool.h"
#include "adas_svc/params/param_store.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

using Edges = std::array<CVemla_BsdLine, 4>;

Edges FromVehicleOutwards(const CVemla_BsdBands& bands) {
  return {bands.B, bands.O1, bands.O2, bands.O3};
}

template <typename Relation>
bool NeighboursAre(const Edges& edges, Relation related) {
  return std::equal(edges.begin(), edges.end() - 1, edges.begin() + 1, related);
}

/// Points 2 and 3 are the base, left and right; 1, 0 and 4 are the roof from left to right.
bool IsPentagon(const CVemla_HostPoint (&p)[5]) {
  const bool in_image = std::all_of(std::begin(p), std::end(p), [](CVemla_HostPoint point) {
    return point.x <= ASI_REFERENCE_WIDTH && point.y <= ASI_REFERENCE_HEIGHT;
  });
  return in_image && std::max({p[0].y, p[1].y, p[4].y}) < std::min(p[2].y, p[3].y) &&
         std::max(p[1].x, p[2].x) < std::min(p[3].x, p[4].x);
}

/// A camera that looks along the vehicle's side sees the edges run downwards, side by side.
bool IsSideView(const tagAsiCVemla_BSDDEMARCATE& demarcation, bool vehicle_on_the_left) {
  const CVemla_BsdBands& bands = demarcation.Bands;
  const uint32_t top = bands.B.Y1;
  if (top != demarcation.Collision) return false;
  if (top != bands.O1.Y1 && top != bands.O2.Y1 && top != bands.O3.Y1) return false;

  Edges left_to_right = FromVehicleOutwards(bands);
  if (!vehicle_on_the_left) std::reverse(left_to_right.begin(), left_to_right.end());
  const auto runs_downwards_in_image = [](const CVemla_BsdLine& edge) {
    return edge.Y1 <= edge.Y2 && edge.Y2 <= ASI_REFERENCE_HEIGHT &&
           edge.X1 <= ASI_REFERENCE_WIDTH && edge.X2 <= ASI_REFERENCE_WIDTH;
  };
  return std::all_of(left_to_right.begin(), left_to_right.end(), runs_downwards_in_image) &&
         NeighboursAre(left_to_right, [](const CVemla_BsdLine& left, const CVemla_BsdLine& right) {
           return left.X1 < right.X1 && left.X2 < right.X2;
         });
}

/// A fisheye camera looks down and away: the edges are level, and higher and shorter with distance.
bool IsFisheyeView(const CVemla_BsdBands& bands) {
  const Edges edges = FromVehicleOutwards(bands);
  const auto is_level = [](const CVemla_BsdLine& edge) {
    return edge.Y1 == edge.Y2 && edge.X1 <= edge.X2;
  };
  return bands.B.Y1 <= ASI_REFERENCE_HEIGHT && bands.B.X1 >= 1 &&
         bands.B.X2 <= ASI_REFERENCE_WIDTH && std::all_of(edges.begin(), edges.end(), is_level) &&
         NeighboursAre(edges, [](const CVemla_BsdLine& near, const CVemla_BsdLine& far) {
           return far.Y1 < near.Y1 && near.X1 <= far.X1 && far.X2 <= near.X2;
         });
}

/// `good` and `bad` are formats that take the camera's position.
bool Report(const tagAsiCVemla_BSDDEMARCATE& demarcation, bool valid, const char* good,
            const char* bad) {
  const auto position = static_cast<uint8_t>(
      zq_svc_param_mgr::CvtBsdTypeAsiToQmtype(demarcation.Deviceid, demarcation.Dettype));
  ZQ_LOG(valid ? X_LOG_DETAIL : X_LOG_INFO, valid ? good : bad, position);
  return valid;
}

}  // namespace

bool ZqTool::IsValidPentagonBsdParam(const tagAsiCVemla_BSDDEMARCATE* demarcation) {
  if (demarcation == nullptr) return false;
  const auto& polylines = demarcation->Polylines.Point;
  return Report(*demarcation, std::all_of(std::begin(polylines), std::end(polylines), IsPentagon),
                "BSD(%d): Pentagon BSD  calc paran valid",
                "BSD(%d): Pentagon BSD calc param invalid");
}

bool ZqTool::IsValidRightBackBsdParam(const tagAsiCVemla_BSDDEMARCATE* demarcation) {
  return demarcation != nullptr && Report(*demarcation, IsSideView(*demarcation, true),
                                          "BSD(%d): RightBack BSD  calc paran valid",
                                          "BSD(%d): RightBack BSD calc param invalid");
}

bool ZqTool::IsValidRightForntBsdParam(const tagAsiCVemla_BSDDEMARCATE* demarcation) {
  return demarcation != nullptr && Report(*demarcation, IsSideView(*demarcation, false),
                                          "BSD(%d): RightFornt BSD  calc paran valid",
                                          "BSD(%d): RightFornt BSD calc param invalid");
}

bool ZqTool::IsValidFishEyeBsdParam(const tagAsiCVemla_BSDDEMARCATE* demarcation) {
  return demarcation != nullptr &&
         Report(*demarcation, IsFisheyeView(demarcation->Bands),
                "BSD(%u): fish eye calc paran valid", "BSD(%u): fish eye calc param invalid");
}

}  // namespace zq::rpc

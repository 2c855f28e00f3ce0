#include "src/chessboard/chess_fields.h"

#include <algorithm>
#include <optional>

namespace qm::chessboard::Calibration {
namespace {

bool IsEmpty(const FieldContact& slot) { return slot.other < 0; }

/// The first other square that has a point within reach of this point of `square`.
std::optional<FieldContact> FindNearestQuad(const std::vector<DChessFieldInfo>& fields, int square,
                                            int point) {
  const cv::Point2f from = fields[square].points[point];
  for (int other = 0; other < static_cast<int>(fields.size()); ++other) {
    const std::vector<cv::Point2f>& points = fields[other].points;
    if (other == square || points.empty()) continue;
    const auto nearest = std::min_element(points.begin(), points.end(), [from](auto a, auto b) {
      return DistanceSquared(from, a) < DistanceSquared(from, b);
    });
    const double distance_sq = DistanceSquared(from, *nearest);
    if (distance_sq <= fields[square].reach) {
      return FieldContact{other, static_cast<int>(nearest - points.begin()), point, distance_sq};
    }
  }
  return std::nullopt;
}

/// Keeps the closest contact with each of the first four squares met.
void AddNearestQuad(DChessFieldInfo& field, const FieldContact& contact) {
  for (FieldContact& slot : field.contacts) {
    if (!IsEmpty(slot) && slot.other != contact.other) continue;
    if (IsEmpty(slot) || contact.distance_sq < slot.distance_sq) slot = contact;
    return;
  }
}

/// Only the corners where a square touches another are known. The rest are stand-ins, placed so
/// that no side comes out shorter than the square's.
QuadOutline OutlineOf(const std::vector<DChessFieldInfo>& fields, const DChessFieldInfo& field) {
  QuadOutline outline;
  for (int i = 0; i < kQuadCorners; ++i) {
    const FieldContact& contact = field.contacts[i];
    if (!IsEmpty(contact)) {
      outline[i] = Midpoint(field.points[contact.own_point],
                            fields[contact.other].points[contact.other_point]);
    } else if (i == 1) {
      outline[i] = outline[0] + cv::Point2f(0, static_cast<float>(field.reach));
    } else if (i > 1) {
      outline[i] = outline[i - 2];
    }
  }
  return outline;
}

int SlotOf(const DChessFieldInfo& field, int other) {
  for (int slot = 0; slot < kQuadCorners; ++slot) {
    if (field.contacts[slot].other == other) return slot;
  }
  return -1;
}

}  // namespace

void FindQuadsNeighbours(std::vector<DChessFieldInfo>& fields) {
  for (int square = 0; square < static_cast<int>(fields.size()); ++square) {
    for (int point = 0; point < static_cast<int>(fields[square].points.size()); ++point) {
      const std::optional<FieldContact> contact = FindNearestQuad(fields, square, point);
      if (!contact) continue;
      AddNearestQuad(fields[square], *contact);
      AddNearestQuad(fields[contact->other],
                     {square, point, contact->other_point, contact->distance_sq});
    }
  }
}

bool InitQuads(const std::vector<DChessFieldInfo>& fields, QuadList& quads) {
  quads.clear();
  for (const DChessFieldInfo& field : fields) {
    if (IsEmpty(field.contacts[0])) return false;
    quads.emplace_back(OutlineOf(fields, field));
  }
  for (int square = 0; square < static_cast<int>(fields.size()); ++square) {
    for (int slot = 0; slot < kQuadCorners; ++slot) {
      const FieldContact& contact = fields[square].contacts[slot];
      if (IsEmpty(contact)) break;
      const int other_slot = SlotOf(fields[contact.other], square);
      // A contact that only one side holds: the other square's four slots were full, so this would
      // be its fifth neighbour, which no square of a chessboard has, and a link would have no
      // corner of the other quad to share. Such a board is not taken, rather than ordering corners
      // of a broken grid.
      if (other_slot < 0) return false;
      LinkQuads(quads[square], slot, quads[contact.other], other_slot);
    }
  }
  return true;
}

}  // namespace qm::chessboard::Calibration

/*
 * Turns the detector's raw array into a list of road users. Building a Pairing gives each
 * detection a role and links every body to every tail that could belong to it. The two public
 * generators differ in the width they allow a tail and in how they choose among the links, and
 * both end in Write, which lists what was joined and what stayed alone. Links and partners are
 * indices into the input array, so that must stay unchanged until Write is done.
 */
#include "src/forward/matching/pairing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

namespace qm::forward {
namespace {

// Roles, partners and entries are all indexed or bounded by kMaxPairs, so the input array has to
// have just that length.
static_assert(std::size(_QM_PARAS{}.mDetectArrObj) == kMaxPairs);

constexpr float kMinTailShare = 0.75f;
constexpr float kMaxTailOverBodyWidth = 1.25f;

enum class Role { kNoPart, kPerson, kBody, kTail };

Role RoleOf(const _QM_ALGINPUTOBJECT& detection) {
  const Box box = BoxOf(detection);
  // Every distance divides by the box's size.
  const bool has_area = box.width > 0 && box.height > 0 && std::isfinite(Area(box));
  if (detection.nSkip == 1 || !has_area) return Role::kNoPart;
  if (IsPersonClass(detection.nClass)) return Role::kPerson;
  if (IsTailClass(detection.nClass)) return Role::kTail;
  // A body 30 wide and 100 high gets no role and no entry; a tail detected with it can then only
  // join another body or stand alone.
  const bool body = IsVehicleClass(detection.nClass) && box.height <= 3 * box.width;
  return body ? Role::kBody : Role::kNoPart;
}

/// The share of the tail that lies in the body; 0 when the two cannot be one vehicle.
float TailShare(const Box& body, const Box& tail, float max_width_ratio) {
  // The heights must agree both ways: a body 100 rows high takes tails from 70 to about 142 rows.
  if (tail.width > max_width_ratio * body.width || tail.height < 0.7f * body.height ||
      body.height < 0.7f * tail.height) {
    return 0;
  }
  const float share = get_overlap_ratio(tail, body);
  return share > kMinTailShare ? share : 0;
}

/// One frame's detections, the bodies and tails that could go together, and those that do.
class Pairing {
 public:
  struct Link {
    float share;
    uint8_t body;
    uint8_t tail;
  };

  /// `max_width_ratio` gives, for a tail, how much wider than its body it may be.
  template <typename WidthRule>
  Pairing(const _QM_PARAS& input, WidthRule max_width_ratio) : detections_(DetectionsOf(input)) {
    partner_.fill(kNone);
    for (int i = 0; i < detections_.size(); ++i) roles_[i] = RoleOf(detections_[i]);
    for (int body = 0; body < detections_.size(); ++body) {
      if (roles_[body] != Role::kBody) continue;
      for (int tail = 0; tail < detections_.size(); ++tail) {
        if (roles_[tail] != Role::kTail) continue;
        const Box tail_box = BoxOf(detections_[tail]);
        const float share =
            TailShare(BoxOf(detections_[body]), tail_box, max_width_ratio(tail_box));
        if (share <= 0) continue;
        links_[link_count_++] = {share, static_cast<uint8_t>(body), static_cast<uint8_t>(tail)};
      }
    }
  }

  /// Ordered by body, then by tail.
  Span<Link> Links() { return {links_.data(), link_count_}; }

  void JoinIfFree(const Link& link) {
    // Each part is joined once and a join is not undone, so the order in which links are offered
    // decides the outcome.
    if (partner_[link.body] != kNone || partner_[link.tail] != kNone) return;
    partner_[link.body] = link.tail;
    partner_[link.tail] = link.body;
  }

  void Write(PairList& pairs) const {
    pairs.count = 0;
    for (int i = 0; i < detections_.size(); ++i) {
      if (roles_[i] == Role::kPerson || roles_[i] == Role::kBody) Append(i, partner_[i], pairs);
    }
    for (int i = 0; i < detections_.size(); ++i) {
      // A lone tail is its own body and tail, so both boxes of the entry are the same. Each
      // detection ends up in at most one entry, which keeps the list within kMaxPairs.
      if (roles_[i] == Role::kTail && partner_[i] == kNone) Append(i, i, pairs);
    }
  }

 private:
  void Append(int body, int tail, PairList& pairs) const {
    // The entry is reset first, so nothing of an earlier frame survives in the tail fields when
    // there is no tail.
    _MatchTailPair& entry = pairs.entries[pairs.count++] = {};
    entry.nType = get_obj_source_type(detections_[body].nClass);
    entry.stBody = BoxOf(detections_[body]);
    entry.fScore = detections_[body].fWeight;
    if (tail == kNone) return;
    entry.nTailType = detections_[tail].nClass;
    entry.stTail = BoxOf(detections_[tail]);
  }

  Span<const _QM_ALGINPUTOBJECT> detections_;
  std::array<Role, kMaxPairs> roles_;
  std::array<int, kMaxPairs> partner_;
  // A detection is either body or tail, so the most links arise from an even split: 40 bodies
  // times 40 tails. Only the first link_count_ elements are set.
  std::array<Link, (kMaxPairs / 2) * (kMaxPairs / 2)> links_;
  int link_count_ = 0;
};

}  // namespace

Span<const _QM_ALGINPUTOBJECT> DetectionsOf(const _QM_PARAS& input) {
  // A negative count gives an empty span.
  return {input.mDetectArrObj, std::clamp(input.nObjectNum, 0, kMaxPairs)};
}

Span<_QM_ALGINPUTOBJECT> DetectionsOf(_QM_PARAS& input) {
  return {input.mDetectArrObj, std::clamp(input.nObjectNum, 0, kMaxPairs)};
}

Box BoxOf(const _QM_ALGINPUTOBJECT& detection) {
  return {detection.fLeft, detection.fTop, detection.fRight - detection.fLeft,
          detection.fBottom - detection.fTop};
}

float get_overlap_ratio(const Box& a, const Box& b) {
  const float width = std::min(Right(a), Right(b)) - std::max(a.x, b.x);
  const float height = std::min(Bottom(a), Bottom(b)) - std::max(a.y, b.y);
  if (width <= 0 || height <= 0) return 0;
  const float shared = width * height;
  // A body that lies wholly inside a wider tail counts as 1 too, although it covers only part of
  // that tail.
  return shared == Area(a) || shared == Area(b) ? 1 : shared / Area(a);
}

void generatePairs_hungary_2(const _QM_PARAS& input, PairList& pairs) {
  Pairing pairing(input, [](const Box&) { return kMaxTailOverBodyWidth; });
  const Span<Pairing::Link> links = pairing.Links();
  std::sort(links.begin(), links.end(), [](const Pairing::Link& a, const Pairing::Link& b) {
    // Body and tail break ties so that equal shares come out in the same order each time. If a
    // tail shares 0.8 with body A and 0.95 with body B, A is offered it first and B must find
    // another.
    return std::tie(a.share, a.body, a.tail) < std::tie(b.share, b.body, b.tail);
  });
  for (const Pairing::Link& link : links) pairing.JoinIfFree(link);
  pairing.Write(pairs);
}

void generatePairs(const _QM_PARAS& input, float image_height, PairList& pairs) {
  // Close up the body box often covers only part of the vehicle.
  Pairing pairing(input, [image_height](const Box& tail) {
    // In an image of 720 rows this holds for tails that end below row 600.
    return 1.2f * Bottom(tail) > image_height ? 1.8f : kMaxTailOverBodyWidth;
  });
  std::array<const Pairing::Link*, kMaxPairs> best{};
  for (const Pairing::Link& link : pairing.Links()) {
    for (const int end : {link.body, link.tail}) {
      // Bodies and tails can use one array because their indices differ. On equal shares the
      // earlier link stays. The pointers lead into the pairing's own links, which must not be
      // reordered before the next loop.
      if (best[end] == nullptr || link.share > best[end]->share) best[end] = &link;
    }
  }
  for (const Pairing::Link& link : pairing.Links()) {
    // There is no second choice: a tail whose best body prefers another tail is left to stand
    // alone.
    if (best[link.body] == &link && best[link.tail] == &link) pairing.JoinIfFree(link);
  }
  pairing.Write(pairs);
}

}  // namespace qm::forward

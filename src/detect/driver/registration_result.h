#pragma once

namespace qm::detect {

/// How taking a face's feature from a picture ended. The host sees these numbers.
enum RegistrationResult : int {
  kRegistered = 0,
  kNetworkError = 1,
  kNoUsableFace = 2,
  kFaceTooSmall = 6,
};

}  // namespace qm::detect

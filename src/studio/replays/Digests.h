#pragma once
// Digests of the game at the moments a replay checks: the end of every attempt
// and of the run.
#include <string>

#include "app/Session.h"

namespace ringfall::studio::detail {

inline constexpr const char* kEndDigest = "end of the run";

// The game's score and ball height now, with what happened and the frame.
std::string Digest(const char* what, int frame);
// The digest at the end of an attempt.
std::string AttemptDigest(const app::Attempt& a, int frame);

}  // namespace ringfall::studio::detail

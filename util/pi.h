// Pi as the filters take it, to nine decimal places: their angles, phases, kernels and tables are made with
// these values, not with the double nearest pi (std::numbers::pi), and their pictures follow them bit for bit.
#pragma once

namespace qf {

inline constexpr double kPi = 3.141592653;
// Two pi to nine decimal places, as the hue turns of the glue modes and scribble's angle wrap take it; it is
// not 2 kPi, which ends in 6.
inline constexpr double kTwoPi = 6.283185307;

}  // namespace qf

#pragma once
// The measures of the authored tower, for whoever places the ball and the camera.
// Heights come from Config (rings are LayerStep apart and LayerThickness thick);
// these are the horizontal measures, before the level's width wave (x 0.88 to 1.12).
namespace ringfall::content {

// Every ring fragment spans these radii around the tower's axis.
inline constexpr float kRingInnerRadius = 0.55f;
inline constexpr float kRingOuterRadius = 2.0f;
// The ball stands on the side of the tower at world yaw 180, that is on -z, at
// this distance from the axis: over the flat top of every fragment style.
inline constexpr float kBallLaneRadius = 1.3f;
// Radius of the base platform's mesh; the level scales it by 8 (to 2.4).
inline constexpr float kStageMeshRadius = 0.3f;

}  // namespace ringfall::content

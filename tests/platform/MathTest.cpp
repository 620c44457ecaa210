#include <gtest/gtest.h>

#include "platform/math/Math.h"

using namespace ringfall::platform;

TEST(Math, EulerRoundTripsThroughQuaternion) {
  const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 270, 0}, {45, 135, 300}, {350, 1, 359}, {0, 180, 90}};
  for (Vector3 e : cases) {
    Quaternion q = Quaternion::Euler(e);
    Quaternion back = Quaternion::Euler(q.EulerAngles());
    EXPECT_LT(Quaternion::Angle(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
  }
}

TEST(Math, EulerAppliesZThenXThenY) {
  // A yaw of 90 turns forward (+z) into right (+x).
  Vector3 v = Quaternion::Euler(0, 90, 0) * Vector3::Forward();
  EXPECT_NEAR(v.x, 1.f, 1e-5f);
  EXPECT_NEAR(v.z, 0.f, 1e-5f);
  // z first, then x: (1,0,0) -> roll 90 -> (0,1,0) -> pitch 90 -> (0,0,-1)? pitch of +90 about x takes +y to +z.
  Vector3 w = Quaternion::Euler(90, 0, 90) * Vector3::Right();
  EXPECT_NEAR(w.z, 1.f, 1e-5f);
}

TEST(Math, ClampKeepsMinWhenRangeIsInverted) {
  EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
  EXPECT_EQ(Mathf::Clamp(-1, 0, 3), 0);
  EXPECT_EQ(Mathf::Clamp(2, 5, 1), 5);  // v < min wins
  EXPECT_EQ(Mathf::Clamp(7, 5, 1), 1);
}

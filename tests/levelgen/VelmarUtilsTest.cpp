/*
 * Checks the helpers for random picks, emptiness, percentages, angles and curve keys. Fixed inputs
 * are compared with exact or nearly exact results, while the random helpers are called many times
 * and judged by which values turn up and how often.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <set>

#include "levelgen/VelmarUtils.h"

using namespace Velmar;
using ringfall::platform::Random;

TEST(VelmarUtils, RandomElementsAreDistinctClampedAndShuffled) {
  Random::InitState(3);
  std::vector<int> five{0, 1, 2, 3, 4};
  // Asking for 7 of 5 is cut down to 5. Sorting takes out the random order, so equality means each
  // element came back exactly once.
  auto all = VelmarUtils::GetRandomElements(five, 7);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, five);
  EXPECT_TRUE(VelmarUtils::GetRandomElements(five, 0).empty());
  EXPECT_TRUE(VelmarUtils::GetRandomElements(five, -1).empty());
  // Every ordered pair should turn up over many draws: uniform shuffle, random order.
  std::set<std::pair<int, int>> pairs;
  for (int i = 0; i < 500; ++i) {
    auto two = VelmarUtils::GetRandomElements(five, 2);
    ASSERT_NE(two[0], two[1]);
    pairs.insert({two[0], two[1]});
  }
  // Five elements give 5 * 4 = 20 ordered pairs, each expected about 25 times in 500 draws.
  EXPECT_EQ(pairs.size(), 20u);
  EXPECT_EQ(five, (std::vector<int>{0, 1, 2, 3, 4})) << "input untouched";
}

TEST(VelmarUtils, RandomElementOfEmptyIsTheEmptyValue) {
  EXPECT_EQ(VelmarUtils::GetRandomElement(std::vector<int>{}), 0);
  int x = 1;
  EXPECT_EQ(VelmarUtils::GetRandomElement(std::vector<int*>{}), nullptr);
  EXPECT_EQ(VelmarUtils::GetRandomElement(std::vector<int*>{&x}), &x);
  std::map<int, int> counts;
  for (int i = 0; i < 3000; ++i) ++counts[VelmarUtils::GetRandomElement(std::list<int>{7, 8, 9})];
  // A value that was never drawn has no entry here, but the other two would then average 1500 and
  // fail.
  for (auto& [v, n] : counts) EXPECT_NEAR(n, 1000, 150) << v;
}

TEST(VelmarUtils, NullOrEmptyAndPercentagesAndRadians) {
  const std::vector<int>* none = nullptr;
  EXPECT_TRUE(VelmarUtils::IsNullOrEmpty(none));
  EXPECT_TRUE(VelmarUtils::IsNullOrEmpty(std::vector<int>{}));
  EXPECT_FALSE(VelmarUtils::IsNullOrEmpty(std::vector<int>{1}));
  for (int i = 0; i < 200; ++i) {
    EXPECT_TRUE(VelmarUtils::RandomPercentage(100.f));
    EXPECT_FALSE(VelmarUtils::RandomPercentage(0.f));
  }
  // The double overload uses the float constant widened, which leaves pi/180 at the ninth
  // significant digit; a full-precision factor would fail this check.
  EXPECT_DOUBLE_EQ(VelmarUtils::ToRadians(180.0), 180.0 * 0.01745329238474369);
  EXPECT_FLOAT_EQ(VelmarUtils::ToRadians(90.f), 90.f * 0.0174532924f);
}

TEST(VelmarUtils, AddOrEditKeyFrameReplacesAKeyAtTheSameTime) {
  AnimationCurve curve;
  EXPECT_EQ(VelmarUtils::AddOrEditKeyFrame(curve, {1.f, 10.f}), 0);
  EXPECT_EQ(VelmarUtils::AddOrEditKeyFrame(curve, {0.f, 5.f}), 0);
  // The result is the key's index in time order: the key at 0 went in front, so the one at 1 is
  // now at index 1.
  EXPECT_EQ(VelmarUtils::AddOrEditKeyFrame(curve, {1.f, 20.f}), 1);
  ASSERT_EQ(curve.keys.size(), 2u);
  EXPECT_FLOAT_EQ(curve.keys[0].time, 0.f);
  EXPECT_FLOAT_EQ(curve.keys[1].value, 20.f);
}

TEST(MathUtils, Clamp360) {
  // 360 itself is kept and only values beyond it wrap, while -720 comes out as 0.
  const std::pair<float, float> cases[] = {{-30, 330}, {725, 5}, {360, 360}, {0, 0}, {-720, 0}, {360.5f, 0.5f}};
  for (auto [in, out] : cases) EXPECT_FLOAT_EQ(MathUtils::Clamp360(in), out) << in;
}

/*
 * Pins the built-in settings as a fresh engine run presents them, so that a changed tuning number,
 * switch or size fails here and has to be confirmed by editing the test.
 */
#include <gtest/gtest.h>

#include "foundation/Config.h"
#include "support/EngineFixture.h"

using namespace ringfall;
using ringfall::testing::EngineTest;

using ConfigTest = EngineTest;

TEST_F(ConfigTest, DefaultsAreTheTuningOfTheGame) {
  Config* c = Config::Instance();
  // Ends the test when there is no instance, since the checks below go through this pointer.
  ASSERT_NE(c, nullptr);
  EXPECT_FLOAT_EQ(c->JumpHeight, 1.5f);
  EXPECT_FLOAT_EQ(c->JumpHeightLow, 0.3f);
  EXPECT_FLOAT_EQ(c->Gravity, 9.8f);
  EXPECT_FLOAT_EQ(c->LayerThickness, 0.6f);
  EXPECT_FLOAT_EQ(c->LayerStep, 0.9f);
  EXPECT_FLOAT_EQ(c->SmashSpeed, 20.f);
  EXPECT_FLOAT_EQ(c->RotationSpeed, 90.f);
  EXPECT_FLOAT_EQ(c->BallRadius, 0.36f);
  EXPECT_EQ(c->SuperCombo, 20);
  EXPECT_FLOAT_EQ(c->LightComboThreshold, 0.00001f);
  EXPECT_FLOAT_EQ(c->SuperComboDuration, 2.f);
  EXPECT_FLOAT_EQ(c->ComboDimSpeed, 0.25f);
  EXPECT_EQ(c->MinLayers, 50);
  EXPECT_EQ(c->MaxLayers, 150);
  EXPECT_FALSE(c->DefaultMusic);
  EXPECT_FALSE(c->ShowScore);
  EXPECT_FALSE(c->NewLevelDesign);
  EXPECT_FALSE(c->Initialized());
  EXPECT_FALSE(c->InterstitialAsRewadedVideo());
  EXPECT_EQ(c->GamesForRating(), 10);
  EXPECT_FALSE(c->SafeInCombo());
  // Compared with the constant itself, and then by length: another key of eight characters would
  // pass without an edit here.
  EXPECT_EQ(c->AdAppKey(), Config::AD_DEFAULT_APP_KEY);
  EXPECT_EQ(c->AdAppKey().size(), 8u);
  EXPECT_EQ(c->MiniXPromoWidth(), 584);
  EXPECT_EQ(c->MiniXPromoHeight(), 660);
  EXPECT_EQ(c->MiniXPromoEnabled(), build::kXPromo) << "off in the shipped game, on in a studio build";
  // The gauge step of one ring is computed in floating point, and one ring's worth passes the threshold.
  EXPECT_FLOAT_EQ(1.f / static_cast<float>(c->SuperCombo), 0.05f);
  // At 0.05 a step is far above 0.00001; SuperCombo would have to exceed about 100000 before a
  // single ring fell short.
  EXPECT_GE(1.f / static_cast<float>(c->SuperCombo), c->LightComboThreshold);
}

/*
 * Checks what the pushnotification component does with an address handed over at launch under
 * marketUrl. On creation it leaves full screen and shows the activity indicator, a following frame
 * opens the address, and the indicator stays until the app has been paused and resumed. Device
 * keeps its state outside the engine object, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/device/Device.h"
#include "platform/log/Debug.h"
#include "platform/scene/GameObject.h"
#include "services/pushnotification.h"
#include "support/EngineFixture.h"

using namespace ringfall;
using namespace ringfall::platform;
using Velmar::pushnotification;

namespace {

class DeepLinkTest : public ringfall::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Device::ResetLaunchState();
    Device::ClearOpenedURLs();
  }
  void TearDown() override {
    EngineTest::TearDown();
    Device::ResetLaunchState();
  }
  pushnotification* Launch() { return CreateObject("pushnotification")->AddComponent<pushnotification>(); }
};

TEST_F(DeepLinkTest, OpensTheAddressOnceUnderTheIndicatorUntilTheGameComesBack) {
  Device::SetFullScreen(true);
  Device::SetLaunchExtras({{"marketUrl", "https://play.google.com/store/apps/details?id=a.b"}});
  pushnotification* first = Launch();
  EXPECT_FALSE(Device::IsFullScreen());
  EXPECT_TRUE(Device::IsActivityIndicatorShown());
  EXPECT_TRUE(Device::OpenedURLs().empty());  // the next frame hands the address on
  Frames(2);
  EXPECT_EQ(Device::OpenedURLs(), std::vector<std::string>{"https://play.google.com/store/apps/details?id=a.b"});
  EXPECT_TRUE(Device::IsActivityIndicatorShown());

  // A copy in a later scene goes at once and reads nothing.
  pushnotification* second = Launch();
  EXPECT_EQ(pushnotification::instance(), first);
  Frames(2);
  EXPECT_EQ(Device::OpenedURLs().size(), 1u);
  // Nothing in the test cleared the extras, so a copy that acted on them would have raised this to
  // 2.
  EXPECT_EQ(Device::ActivityIndicatorStarts(), 1);
  (void)second;
  EXPECT_EQ(engine->FindObjectsOfType<pushnotification>().size(), 1u);

  LogCapture log;
  engine->SetPaused(true);
  EXPECT_TRUE(Device::IsActivityIndicatorShown());
  engine->SetPaused(false);
  EXPECT_FALSE(Device::IsActivityIndicatorShown());
  EXPECT_TRUE(log.Contains("Application Paused"));
  EXPECT_TRUE(log.Contains("Application Resumed"));
}

TEST_F(DeepLinkTest, MissingEmptyOrUnsafeAddressesOpenNothingAndStartNoIndicator) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> extras;
    // A missing or empty address is passed over silently, while a refused one is logged. The shell
    // case is an https address, so looking at the scheme alone would not be enough to refuse it.
    bool warned;
  } cases[] = {
      {"none", {}, false},
      {"empty", {{"marketUrl", ""}}, false},
      {"javascript", {{"marketUrl", "javascript:alert(1)"}}, true},
      {"file", {{"marketUrl", "file:///data/save.dat"}}, true},
      {"shell", {{"marketUrl", "https://x.org/`reboot`; rm -rf ~"}}, true},
  };
  for (const Case& c : cases) {
    // There is one live instance at a time: without a restart, the one from the last case would
    // make this one a copy that reads nothing.
    Restart();
    Device::ResetLaunchState();
    Device::SetLaunchExtras(c.extras);
    LogCapture log;
    Launch();
    Frames(3);
    EXPECT_TRUE(Device::OpenedURLs().empty()) << c.name;
    EXPECT_EQ(Device::ActivityIndicatorStarts(), 0) << c.name;
    EXPECT_EQ(log.Count(LogLevel::Warning) > 0, c.warned) << c.name;
  }
}

}  // namespace

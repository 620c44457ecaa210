// The remote document's limit on key length: a key of the longest length is
// kept, one character more and it is skipped with the empty key.
#include <gtest/gtest.h>

#include <string>

#include "services/RemoteConfigDocument.h"

namespace {

using ringfall::services::kMaxRemoteKeyLength;
using ringfall::services::ParseRemoteConfigDocument;

TEST(RemoteDocument, KeysUpToTheLimitAreKeptLongerOnesSkipped) {
  const std::string longest(kMaxRemoteKeyLength, 'k'), tooLong(kMaxRemoteKeyLength + 1, 'k');
  auto doc = ParseRemoteConfigDocument(R"({")" + longest + R"(": 1, ")" + tooLong + R"(": 2, "": 3, "a": 4})");
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->values.size(), 2u);
  EXPECT_EQ(doc->values.count(longest), 1u);
  EXPECT_EQ(doc->values.count("a"), 1u);
  EXPECT_EQ(doc->skipped, 2);
}

}  // namespace

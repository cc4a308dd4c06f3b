/*
 * Checks that status codes 0 to 7 each give a text of their own, and that a sample of higher codes
 * up to 65535 gives an empty one.
 */
#include "ui/control_rules.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(StatusTexts, CodesZeroToSevenHaveTheirOwnTextOthersNone)
{
   std::set<std::string> seen;
   for (std::uint16_t code = 0; code < 8; ++code) {
      auto text = ui::status_text(code);
      EXPECT_FALSE(text.empty()) << code;
      EXPECT_TRUE(seen.emplace(text).second) << "repeated text for " << code;
   }
   for (std::uint16_t code : {8, 9, 255, 256, 65535})
      EXPECT_TRUE(ui::status_text(code).empty()) << code;
}

}  // namespace

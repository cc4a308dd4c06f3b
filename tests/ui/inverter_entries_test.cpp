/*
 * Checks the way from inverter ids to the texts a user sees, and from a picked text back to an id.
 * Entries go into a list and a map that the caller owns, and inverter_row_text needs both to build
 * a row. Ids from a flat byte sequence take a separate path through known_id_texts, which needs no
 * such containers. A picked text is first cut down by the box filter and then parsed, so what the
 * box shows and which id is selected are checked together.
 */
#include "ui/inverter_choice.hpp"

#include <gtest/gtest.h>

namespace {

using ui::add_inverter_entry;
using ui::inverter_row_text;

inverter_id const roof_id = {0x11, 0x60, 0x12, 0x34, 0x56, 0x78};

TEST(InverterEntries, LabelIsTheDisplayTextFollowedByTheName)
{
   std::vector<std::string> list;
   std::unordered_map<std::string, std::string> names;
   EXPECT_TRUE(add_inverter_entry(list, names, roof_id, " Roof"));
   EXPECT_TRUE(add_inverter_entry(list, names, {0x1A, 0xBC, 0xDE, 0xF0, 0x12, 0x34}, ""));
   EXPECT_TRUE(add_inverter_entry(list, names, {0x20, 0, 0, 0, 0, 1}, "Shed"));
   EXPECT_TRUE(add_inverter_entry(list, names, {0x28, 0, 0, 0, 0, 0}, ""));

   // All four ids differ, so none is turned away as a duplicate and the indexes below follow the
   // order of adding.
   ASSERT_EQ(list.size(), 4u);
   EXPECT_EQ(list[0], "116012345678");
   EXPECT_EQ(inverter_row_text(list, names, 0), "116012345678 Roof");
   EXPECT_EQ(inverter_row_text(list, names, 1), "1ABCDEF01234");
   EXPECT_EQ(inverter_row_text(list, names, 2), "200000000001Shed");
   EXPECT_EQ(list[3].size(), 13u);
   EXPECT_EQ(list[3].substr(0, 10), "A00000000-");
   EXPECT_EQ(names.size(), list.size());
}

TEST(InverterEntries, TheSameIdTwiceKeepsTheFirstLabel)
{
   std::vector<std::string> list;
   std::unordered_map<std::string, std::string> names;
   ASSERT_TRUE(add_inverter_entry(list, names, roof_id, " Roof"));
   // The id alone decides what a duplicate is: the new name " Garage" does not make a second
   // entry, nor does it replace " Roof".
   EXPECT_FALSE(add_inverter_entry(list, names, roof_id, " Garage"));
   EXPECT_EQ(list.size(), 1u);
   EXPECT_EQ(inverter_row_text(list, names, 0), "116012345678 Roof");
}

TEST(InverterEntries, RowsWithoutAnEntryReadSearching)
{
   std::vector<std::string> list;
   std::unordered_map<std::string, std::string> names;
   EXPECT_EQ(inverter_row_text(list, names, 0), "Searching...");
   add_inverter_entry(list, names, roof_id, "");
   EXPECT_EQ(inverter_row_text(list, names, 1), "Searching...");
   // A session end empties both containers; rows built later read "Searching...".
   list.clear();
   // Both containers are emptied together, since a row text is made from the two of them.
   names.clear();
   EXPECT_EQ(inverter_row_text(list, names, 0), "Searching...");
}

TEST(KnownIds, OneItemPerIdInListOrderRepeatsKept)
{
   std::vector<std::uint8_t> ids = {0x11, 0x60, 0x12, 0x34, 0x56, 0x78,
                                    0x10, 0xAB, 0x00, 0x00, 0x00, 0x01,
                                    0x11, 0x60, 0x12, 0x34, 0x56, 0x78,
                                    0x20, 0x00, 0x00, 0x00, 0x00, 0x02};
   auto texts = ui::known_id_texts(ids);
   EXPECT_EQ(texts, (std::vector<std::string>{"116012345678", "10AB00000001",
                                              "116012345678", "200000000002"}));
   // No bytes give an empty list, not a placeholder text.
   EXPECT_TRUE(ui::known_id_texts({}).empty());
}

TEST(KnownIds, SerialClassIdsShowAsSerialTexts)
{
   std::vector<std::uint8_t> ids = {0x28, 0x01, 0x02, 0x03, 0x04, 0x05};
   auto texts = ui::known_id_texts(ids);
   ASSERT_EQ(texts.size(), 1u);
   EXPECT_EQ(texts[0].size(), 13u);
   EXPECT_EQ(texts[0][0], 'A');
   // The dash sits at index 9, after 'A' and eight more characters, and is followed by the digit
   // '1'.
   EXPECT_EQ(texts[0].substr(9, 2), "-1");
}

TEST(SerialPick, ThePickedTextGoesThroughTheBoxFilterBeforeSubmission)
{
   struct {
      std::string picked;
      std::string box;
      bool valid;
   } const cases[] = {
      {"116012345678", "116012345678", true},
      {"1ABCDEF01234", "1", false},
      {"10AB00000001", "10", false},
      {"ABCDEF012345", "ABCDEF012345", false},
      {"B00000000001", "", false},
      {"116012345678 Roof", "116012345678", true},
   };
   // Box text and id are checked separately because a text can stay whole in the box and still
   // select nothing, as "ABCDEF012345" does.
   for (auto const& c : cases) {
      auto pick = ui::pick_serial(c.picked);
      EXPECT_EQ(pick.box_text, c.box) << c.picked;
      EXPECT_EQ(pick.id.has_value(), c.valid) << c.picked;
   }
   auto pick = ui::pick_serial("116012345678");
   ASSERT_TRUE(pick.id);
   EXPECT_EQ(*pick.id, roof_id);
}

// Closes the circle for a 0x28 id: its serial text must pass the filter unchanged, dash included,
// and parse back to the same six bytes.
TEST(SerialPick, ASerialTextShownForAnIdSelectsThatId)
{
   inverter_id const id = {0x28, 0x12, 0x34, 0x05, 0x67, 0x89};
   auto shown = ui::known_id_texts(id);
   ASSERT_EQ(shown.size(), 1u);
   auto pick = ui::pick_serial(shown[0]);
   EXPECT_EQ(pick.box_text, shown[0]);
   ASSERT_TRUE(pick.id);
   EXPECT_EQ(*pick.id, id);
}

}  // namespace

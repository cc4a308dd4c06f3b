// Choosing the inverter: the entries the selector lists, what the
// serial-number box accepts and submits, and the selector's list row.
#include "core/inverter_id.hpp"
#include "elements/canvas.hpp"
#include "elements/context.hpp"
#include "elements/view.hpp"
#include "ui/inverter_choice.hpp"

#include <gtest/gtest.h>

#include <cairo.h>

using namespace ui;

namespace {

using ui::add_inverter_entry;
using ui::inverter_row_text;

// The hex digits of these bytes happen to be decimal, so the id reads "116012345678" and can also
// be typed into the box. An id such as 0x1A, 0xBC... is listed too, but its text does not select
// it when picked.
inverter_id const roof_id = {0x11, 0x60, 0x12, 0x34, 0x56, 0x78};

// The name is appended exactly as given: " Roof" brings its own space, while "Shed" runs straight
// on. The first byte settles the form of the text: 0x11, 0x1A and 0x20 give twelve hex digits,
// 0x28 a 13-character serial text.
TEST(InverterEntries, LabelIsTheDisplayTextFollowedByTheName)
{
   std::vector<std::string> list;
   std::unordered_map<std::string, std::string> names;
   EXPECT_TRUE(add_inverter_entry(list, names, roof_id, " Roof"));
   EXPECT_TRUE(add_inverter_entry(list, names, {0x1A, 0xBC, 0xDE, 0xF0, 0x12, 0x34}, ""));
   EXPECT_TRUE(add_inverter_entry(list, names, {0x20, 0, 0, 0, 0, 1}, "Shed"));
   EXPECT_TRUE(add_inverter_entry(list, names, {0x28, 0, 0, 0, 0, 0}, ""));

   ASSERT_EQ(list.size(), 4u);
   EXPECT_EQ(list[0], "116012345678");
   EXPECT_EQ(inverter_row_text(list, names, 0), "116012345678 Roof");
   EXPECT_EQ(inverter_row_text(list, names, 1), "1ABCDEF01234");
   EXPECT_EQ(inverter_row_text(list, names, 2), "200000000001Shed");
   EXPECT_EQ(list[3].size(), 13u);
   EXPECT_EQ(list[3].substr(0, 10), "A00000000-");
   // An entry with an empty name still gets its place in the map, so both containers grow
   // together.
   EXPECT_EQ(names.size(), list.size());
}

TEST(InverterEntries, TheSameIdTwiceKeepsTheFirstLabel)
{
   std::vector<std::string> list;
   std::unordered_map<std::string, std::string> names;
   ASSERT_TRUE(add_inverter_entry(list, names, roof_id, " Roof"));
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
   // Index 1 is one past the single entry, and must give the placeholder instead of a read beyond
   // the list.
   EXPECT_EQ(inverter_row_text(list, names, 1), "Searching...");
   // A session end empties both containers; rows built later read "Searching...".
   list.clear();
   names.clear();
   EXPECT_EQ(inverter_row_text(list, names, 0), "Searching...");
}

// The ids lie back to back, six bytes apiece, so 24 bytes give four texts. Unlike
// add_inverter_entry, this conversion does not drop the repeated id.
TEST(KnownIds, OneItemPerIdInListOrderRepeatsKept)
{
   std::vector<std::uint8_t> ids = {0x11, 0x60, 0x12, 0x34, 0x56, 0x78, 0x10, 0xAB,
                                    0x00, 0x00, 0x00, 0x01, 0x11, 0x60, 0x12, 0x34,
                                    0x56, 0x78, 0x20, 0x00, 0x00, 0x00, 0x00, 0x02};
   auto texts = ui::known_id_texts(ids);
   EXPECT_EQ(texts, (std::vector<std::string>{"116012345678", "10AB00000001", "116012345678",
                                              "200000000002"}));
   EXPECT_TRUE(ui::known_id_texts({}).empty());
}

TEST(KnownIds, SerialClassIdsShowAsSerialTexts)
{
   std::vector<std::uint8_t> ids = {0x28, 0x01, 0x02, 0x03, 0x04, 0x05};
   auto texts = ui::known_id_texts(ids);
   ASSERT_EQ(texts.size(), 1u);
   EXPECT_EQ(texts[0].size(), 13u);
   EXPECT_EQ(texts[0][0], 'A');
   EXPECT_EQ(texts[0].substr(9, 2), "-1");
}

// The filter keeps the leading part of a text up to the first character it refuses and does not
// skip over it: "10AB00000001" becomes "10", not "1000000001". A text starting with 'A' may go on
// with letters, so "ABCDEF012345" survives whole, yet it is neither twelve digits nor a serial
// text and gives no id.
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
   for (auto const& c : cases) {
      auto pick = ui::pick_serial(c.picked);
      EXPECT_EQ(pick.box_text, c.box) << c.picked;
      EXPECT_EQ(pick.id.has_value(), c.valid) << c.picked;
   }
   auto pick = ui::pick_serial("116012345678");
   ASSERT_TRUE(pick.id);
   EXPECT_EQ(*pick.id, roof_id);
}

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

// What the serial-number box accepts as it is typed into, and which texts
// "Apply" and Enter send as request 255.
namespace {

// Runs the filter after each key, as typing does. A refused key leaves the box as it was and later
// keys still count, so "1a2" typed ends as "12", while the same text filtered in one go stops at
// "1".
std::string typed(std::string_view keys)
{
   std::string box;
   for (char k : keys)
      box = filter_serial_text(box + k);
   return box;
}

// The first character sets the rules: after a digit neither letters nor a dash get in, after 'A'
// both do, in either case. The limit is 13 characters, the length of a serial text, so the box can
// hold one digit more than an id takes.
TEST(SerialBox, TypingIsFilteredAsItHappens)
{
   EXPECT_EQ(typed("12a"), "12");
   EXPECT_EQ(typed("1-"), "1");
   EXPECT_EQ(typed("a"), "");
   EXPECT_EQ(typed("A1b-x"), "A1b-x");
   EXPECT_EQ(typed("12345678901234"), "1234567890123");
   EXPECT_EQ(filter_serial_text("ABCDEFGHJKLMNP"), "ABCDEFGHJKLMN");
}

TEST(SerialSubmission, TwelveDigitsOrAValidSerialTextSelectAnInverter)
{
   inverter_id const id = {0x28, 0x12, 0x34, 0x05, 0x67, 0x89};
   std::string const good_serial = serial_text(id);
   ASSERT_EQ(good_serial.size(), 13u);

   auto parsed = parse_typed_id("116012345678");
   ASSERT_TRUE(parsed);
   EXPECT_EQ(*parsed, (inverter_id{0x11, 0x60, 0x12, 0x34, 0x56, 0x78}));
   EXPECT_EQ(*parse_typed_id("000000000000"), (inverter_id{}));
   ASSERT_TRUE(parse_typed_id(good_serial));
   EXPECT_EQ(*parse_typed_id(good_serial), id);

   std::string wrong_version = good_serial;
   wrong_version[10] = '2';
   std::string wrong_check = good_serial;
   // Picks a character that differs from the present one; a fixed '0' would leave the text valid
   // whenever the check character is '0' already.
   wrong_check[12] = wrong_check[12] == '0' ? '1' : '0';
   std::string lower = good_serial;
   // The box lets lower-case letters through after an 'A', so refusing them is left to the parser.
   lower[1] = 'a';
   std::string letter_i = good_serial;
   letter_i[1] = 'I';
   std::string no_dash = good_serial;
   no_dash[9] = '1';
   for (std::string const& bad :
        {std::string(), std::string("11601234567"), std::string("1160123456789"),
         std::string("11601234567A"), wrong_version, wrong_check, lower, letter_i, no_dash})
      EXPECT_FALSE(parse_typed_id(bad)) << bad;
}

}  // namespace

// The selector's list row, drawn on an image surface.
namespace {

namespace el = cycfi::elements;

el::rect const row_bounds = {20, 100, 300, 125};

// The row drawn alone on a transparent 320 x 140 surface.
class drawn_row {
public:
   // Draws at once and keeps the pixels for the checks. A new ARGB32 surface is fully transparent,
   // so any alpha above 0 was put there by the row.
   explicit drawn_row(selectable_listitem& row)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 140))
   {
      el::view view(el::extent{320, 140});
      cairo_t* cr = cairo_create(surface_);
      el::canvas cnv(cr);
      el::context ctx(view, cnv, &row, row_bounds);
      row.draw(ctx);
      cairo_destroy(cr);
      // Cairo requires the flush before the pixel memory is read directly.
      cairo_surface_flush(surface_);
   }
   ~drawn_row() { cairo_surface_destroy(surface_); }

   // Lines are a stride apart and pixels 4 bytes wide: with a stride of 1280, pixel (25, 112)
   // starts at byte 112 x 1280 + 100 = 143460. The value has alpha in its top byte, then red,
   // green and blue.
   std::uint32_t at(int x, int y) const
   {
      auto* data = cairo_image_surface_get_data(surface_);
      return *reinterpret_cast<std::uint32_t const*>(
         data + y * cairo_image_surface_get_stride(surface_) + x * 4);
   }
   int alpha(int x, int y) const { return int(at(x, y) >> 24); }

   // The extent of the pixels that are drawn at all, inside rows [top, bottom).
   el::rect ink(int top, int bottom) const
   {
      // Starts inside out, so the first drawn pixel replaces all four sides. With nothing drawn,
      // right stays below left, which callers can test for. The sides are the last pixels hit, not
      // one past them.
      el::rect r{1e9f, 1e9f, -1, -1};
      for (int y = top; y < bottom; ++y)
         for (int x = 0; x < 320; ++x)
            if (alpha(x, y) > 0) {
               r.left = std::min(r.left, float(x));
               r.right = std::max(r.right, float(x));
               r.top = std::min(r.top, float(y));
               r.bottom = std::max(r.bottom, float(y));
            }
      return r;
   }

private:
   cairo_surface_t* surface_;
};

TEST(SelectableListitem, StartsUnselectedAndKeepsWhatItIsTold)
{
   selectable_listitem row("116012345678 Roof");
   EXPECT_FALSE(row.is_selected());
   row.select(true);
   EXPECT_TRUE(row.is_selected());
   row.select(false);
   EXPECT_FALSE(row.is_selected());
}

// The empty text leaves the highlight as the only ink. Right and bottom of the bounds are
// exclusive, so 300 and 125 give 299 and 124 as the last pixels.
TEST(SelectableListitem, TheHighlightCoversExactlyTheRowsBounds)
{
   selectable_listitem row("");
   row.select(true);
   drawn_row img(row);
   auto covered = img.ink(0, 140);
   EXPECT_EQ(covered.left, 20);
   EXPECT_EQ(covered.top, 100);
   EXPECT_EQ(covered.right, 299);
   EXPECT_EQ(covered.bottom, 124);
   // The theme's indicator blue at 0.6 alpha, premultiplied.
   auto p = img.at(25, 112);
   EXPECT_NEAR(int(p >> 24), 153, 1);
   EXPECT_NEAR(int(p & 0xFF), 153, 1);      // blue 1.0 x 0.6
   EXPECT_NEAR(int(p >> 8 & 0xFF), 76, 1);  // green 0.498 x 0.6
   EXPECT_EQ(int(p >> 16 & 0xFF), 0);
}

TEST(SelectableListitem, TextStartsTenPixelsInAndIsCentredVertically)
{
   selectable_listitem row("Searching...");
   drawn_row img(row);
   auto text = img.ink(0, 140);
   ASSERT_GT(text.right, text.left) << "no text drawn";
   EXPECT_GE(text.left, 30);
   EXPECT_LE(text.left, 32);  // the first glyph's own side bearing
   // Unselected: nothing behind the text, nothing outside the row's height.
   EXPECT_EQ(img.alpha(22, 102), 0);
   EXPECT_GE(text.top, 100);
   EXPECT_LE(text.bottom, 124);
   // The middle of 100 to 125 is 112.5; the tolerance allows for letters such as 'g' that reach
   // below the baseline.
   EXPECT_NEAR((text.top + text.bottom) / 2, 112.5, 3);
}

// The surface is 20 pixels wider than the row's right edge, which leaves room for overflowing text
// to show up.
TEST(SelectableListitem, AWideTextIsNeitherClippedNorShortened)
{
   selectable_listitem row(std::string(60, 'W'));
   drawn_row img(row);
   EXPECT_GT(img.ink(100, 125).right, 300) << "the text stops at the row's edge";
}

}  // namespace

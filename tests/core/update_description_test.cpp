// Reading the update description, its time stamps and digests.
#include "core/client_id.hpp"
#include "core/digest.hpp"
#include "core/update_description.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the pieces that an update check is built from: parsing the JSON description, turning
// version stamps into comparable times, wording the question to the user and computing SHA-256
// digests. A version text goes through the stamp parser so that the installed build and the
// offered one can be ordered, while the digest functions produce the lower-case hex text. The
// parsers return an empty optional on bad input, so the tests assert a result before they
// dereference it. Some stamp tests set the process-wide time zone and unset it at their end.
std::string const good =
   R"({"version":"2025-05-11-19:05:50","file":"https://h/f","hash":"ab","x":[1,{}]})";

TEST(update_description, reads_the_three_string_members_and_ignores_others)
{
   // White space is allowed on both sides of the object. The extra member "x" holds a nested array
   // and object, so unknown members must be skipped whatever their type.
   auto d = parse_update_description("\r\n\t " + good + " \n");
   ASSERT_TRUE(d);
   EXPECT_EQ(d->version, "2025-05-11-19:05:50");
   EXPECT_EQ(d->file, "https://h/f");
   EXPECT_EQ(d->hash, "ab");

   // Escapes are decoded; an embedded NUL stays part of the text.
   auto e = parse_update_description(R"({"hash":"\u0041\"","file":"a\u0000b","version":"v"})");
   ASSERT_TRUE(e);
   EXPECT_EQ(e->hash, "A\"");
   // The length 3 is given because a plain literal would end at the NUL and leave just "a".
   EXPECT_EQ(e->file, std::string("a\0b", 3));
}

TEST(update_description, rejects_anything_but_one_object_with_three_strings)
{
   // Apart from the texts that are no object at all, each entry has one fault: something around or
   // after the object, a member missing, a member of the wrong type, a name in the wrong case or
   // no closing brace. Numbers and null are not converted to text.
   std::vector<std::string> const bad{
      "",
      "   ",
      "not json",
      "[" + good + "]",
      "\"a string\"",
      "null",
      good + " x",
      good + good,
      R"({"file":"f","hash":"h"})",
      R"({"version":"v","hash":"h"})",
      R"({"version":"v","file":"f"})",
      R"({"version":20250511,"file":"f","hash":"h"})",
      R"({"version":"v","file":null,"hash":"h"})",
      R"({"version":"v","file":"f","hash":12345})",
      R"({"version":"v","file":"f","hash":["h"]})",
      R"({"Version":"v","file":"f","hash":"h"})",
      R"({"version":"v","file":"f","hash":"h")",
   };
   for (auto const& text : bad)
      EXPECT_FALSE(parse_update_description(text)) << text;
}

TEST(update_time_stamp, reads_the_build_stamp_form_in_local_time)
{
   ::setenv("TZ", "Europe/Berlin", 1);
   ::tzset();
   // The comparisons below fix this constant at 2025-05-11-19:05:49, so a changed build stamp
   // needs new expected values here.
   auto installed = parse_time_stamp(build_stamp);
   ASSERT_TRUE(installed);
   auto one_later = parse_time_stamp("2025-05-11-19:05:50");
   ASSERT_TRUE(one_later);
   EXPECT_EQ(*one_later - *installed, std::chrono::seconds(1));

   // Leading white space is skipped, what follows the seconds is ignored.
   EXPECT_EQ(parse_time_stamp("  2025-05-11-19:05:49"), installed);
   EXPECT_EQ(parse_time_stamp("2025-05-11-19:05:49.123 build 7"), installed);
   EXPECT_EQ(parse_time_stamp("2025-05-11-19:05:49Z"), installed);

   // Daylight saving is not applied to either side, so stamps order by
   // their fields, across the change of year too.
   EXPECT_LT(*parse_time_stamp("2024-12-31-23:59:59"), *parse_time_stamp("2025-01-01-00:00:00"));
   ::unsetenv("TZ");
   ::tzset();
}

TEST(update_time_stamp, compares_every_four_digit_year_without_overflow)
{
   // In universal time the differences are plain calendar arithmetic. A
   // count of nanoseconds since 1970 ends at 2262-04-11-23:47:16.
   ::setenv("TZ", "UTC", 1);
   ::tzset();
   struct row {
      char const* later;
      char const* earlier;
      // The largest difference, 251655310450, does not fit in 32 bits. As nanoseconds it would be
      // about 2.5e20, beyond the 9.2e18 a signed 64-bit count can hold.
      long long seconds;  // later - earlier
   };
   // The third row can be worked out by hand: from 23:47:16 to midnight is 764 seconds, and from
   // 12 April to 1 January is 264 days or 22809600 seconds, together 22810364. Rows with equal
   // stamps are there to show that the comparison is strict.
   row const rows[] = {
      {"9999-12-31-23:59:59", "2025-05-11-19:05:49", 251655310450LL},
      {"2263-01-01-00:00:00", "2262-12-31-23:59:59", 1},
      {"2263-01-01-00:00:00", "2262-04-11-23:47:16", 22810364},
      {"2262-04-11-23:47:17", "2262-04-11-23:47:16", 1},
      {"9999-12-31-23:59:59", "9999-12-31-23:59:58", 1},
      {"1000-01-01-00:00:00", "0999-12-31-23:59:59", 1},
      {"9999-12-31-23:59:59", "9999-12-31-23:59:59", 0},
      {"2263-06-01-12:00:00", "2263-06-01-12:00:00", 0},
      {"2025-05-11-19:05:49", "2025-05-11-19:05:49", 0},
   };
   for (auto const& r : rows) {
      SCOPED_TRACE(std::string(r.later) + " vs " + r.earlier);
      auto const later = parse_time_stamp(r.later);
      auto const earlier = parse_time_stamp(r.earlier);
      ASSERT_TRUE(later);
      ASSERT_TRUE(earlier);
      // The bare count is compared, so stamp differences must be in whole seconds; a finer unit
      // would change the numbers.
      EXPECT_EQ((*later - *earlier).count(), r.seconds);
      // The check's own question: is the installed one strictly earlier?
      EXPECT_EQ(*earlier<*later, r.seconds> 0);
      EXPECT_FALSE(*later < *earlier);
   }
   ::unsetenv("TZ");
   ::tzset();
}

// Every 4-digit year orders by its fields: far years neither overflow nor
// wrap around to an early time (2263 and later once came out before 1970).
TEST(update_time_stamp, orders_every_four_digit_year)
{
   auto const installed = parse_time_stamp(build_stamp);
   ASSERT_TRUE(installed);
   // Must stay in ascending order, as each entry is compared with the one before it. In universal
   // time, 1677-09-21-00:12:43 and 2262-04-11-23:47:17 lie just outside the two ends of a signed
   // 64-bit nanosecond count from 1970.
   char const* const ordered[] = {
      "0000-01-01-00:00:00", "1000-06-15-12:00:00", "1677-09-21-00:12:43",
      "1969-12-31-23:59:59", "2025-05-11-19:05:50", "2262-04-11-23:47:17",
      "2263-01-01-00:00:00", "9999-12-31-23:59:58", "9999-12-31-23:59:59"};
   // Empty on the first round, since the first stamp has nothing before it to compare with.
   std::optional<stamp_time> previous;
   for (char const* text : ordered) {
      auto const stamp = parse_time_stamp(text);
      ASSERT_TRUE(stamp) << text;
      if (previous) {
         EXPECT_LT(*previous, *stamp) << text;
      }
      previous = stamp;
   }
   EXPECT_LT(*installed, *parse_time_stamp("2263-01-01-00:00:00"));
   EXPECT_LT(*installed, *parse_time_stamp("9999-12-31-23:59:59"));
   EXPECT_GT(*installed, *parse_time_stamp("1000-01-01-00:00:00"));
}

TEST(update_time_stamp, rejects_other_forms)
{
   // Separators must match exactly, and the seconds must be there even though text after them is
   // ignored. Leading white space is fine but a leading letter is not. Month 13, hour 25 and
   // minute 61 have the right shape and fail on their range, so they must not roll over into the
   // next year, day or hour.
   for (char const* text :
        {"", "2025-05-11", "2025-05-11 19:05:49", "2025/05/11-19:05:49", "2025-05-11-19-05-49",
         "2025-05-11-19:05", "2025-05-11-19:05:", "x2025-05-11-19:05:49", "2025-13-11-19:05:49",
         "2025-05-11-25:05:49", "2025-05-11-19:61:49"})
      EXPECT_FALSE(parse_time_stamp(text)) << text;
}

TEST(update_question_text, names_the_date_part_of_the_offered_version)
{
   // The time "-19:05:50" is left out of the question, so two builds of one day are worded alike.
   EXPECT_EQ(update_question("2025-05-11-19:05:50"),
             "New version available: 2025-05-11\n\nWould you like to update now?");
}

TEST(update_digest, writes_sha256_in_lower_case_hex)
{
   std::string const abc = "abc";
   EXPECT_EQ(sha256_hex(reinterpret_cast<std::uint8_t const*>(abc.data()), abc.size()),
             "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
   // A null pointer is valid input when the size is 0 and gives the digest of no bytes.
   EXPECT_EQ(sha256_hex(nullptr, 0),
             "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
   // 0x00 and 0x0a need their leading zero, and 0xff and 0x9b have the top bit set, which would go
   // wrong if the bytes were treated as signed.
   std::uint8_t const bytes[] = {0x00, 0x0a, 0xff, 0x9b};
   EXPECT_EQ(hex_lower(bytes, 4), "000aff9b");
   EXPECT_EQ(hex_lower(bytes, 0), "");
}

TEST(update_digest, pieces_give_the_digest_of_the_whole)
{
   std::string const abc_digest =
      "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
   // The split into "a", "" and "bc" shows that piece borders leave no trace and that an empty
   // piece changes nothing.
   sha256_stream digest;
   for (char const* piece : {"a", "", "bc"})
      digest.update(reinterpret_cast<std::uint8_t const*>(piece), std::strlen(piece));
   EXPECT_EQ(digest.final_hex(), abc_digest);
   // Once read, the stream starts anew.
   digest.update(reinterpret_cast<std::uint8_t const*>("abc"), 3);
   EXPECT_EQ(digest.final_hex(), abc_digest);
   // Reading twice in a row does not repeat the last digest: the read before it reset the stream,
   // so this is the digest of no bytes.
   EXPECT_EQ(digest.final_hex(),
             "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace

// The settings' start-up check as a pure function over the values, and the
// readers that the program uses after it. The real executable's refusals
// (status, stderr, no window) are tested in the integration tests.
#include "core/settings.hpp"
#include "core/settings_check.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using settings::values;
using value_slot = std::optional<std::string> values::*;

// Exercises the settings in two ways: as a pure check over a hand-filled set of values, and
// through reader functions that look at environment variables. The table-driven check tests start
// from a set in which everything passes and change one member through a pointer to member, so a
// different result can only come from that member. The check's result has two lists, refused
// values and missing credentials, and the tests look at both because a value may belong in one but
// not the other. The reader tests change the environment of the whole process, so their fixture
// clears it after each test.
std::string const good_sha1 = "0A:1B:2C:3D:4E:5F:60:71:82:93:A4:B5:C6:D7:E8:F9:00:11:22:33";
// Eight characters, 244 zeros and the final 1 make 253, the longest host the check accepts. The
// refusal table appends one more character to get 254, so this length must stay exact.
std::string const host_253 = "127.0.0." + std::string(244, '0') + "1";

// Twenty pairs of one hex digit, joined by ':'.
std::string pin_of(char digit)
{
   std::string pin;
   // The separator is put before every pair but the first, which gives 20 * 2 + 19 = 59 characters
   // with no colon at either end. Wrapping it in std::string makes the two additions append
   // characters; on a bare literal they would move the pointer instead.
   for (int i = 0; i < 20; ++i)
      pin += std::string(i ? ":" : "") + digit + digit;
   return pin;
}

// Every checked setting set to a value that works.
values all_good()
{
   values v;
   v.server_host = "control.example.com";
   v.server_port = "41902";
   v.client_cert = "/etc/zwl/client.pem";
   v.client_key = "/etc/zwl/client.key";
   v.server_subject = "control";
   v.server_sha1 = good_sha1;
   v.update_url = "https://www.example.com/updates/linuxversion.txt";
   v.website_url = "https://www.example.com";
   v.support_mail = "mailto://support@example.com";
   v.permissions_url = "https://www.example.com/permissions.html";
   return v;
}

struct value_case {
   char const* variable;
   // A pointer to member lets a row say which optional the loop overwrites, so one loop serves
   // settings of different names.
   value_slot slot;
   std::string value;
};

// Keeps the order and any duplicates of the refusals, so comparing the result with a list also
// proves that nothing was refused twice or out of turn.
std::vector<std::string> refused_variables(settings::check_result const& r)
{
   std::vector<std::string> out;
   for (auto const& refusal : r.refused)
      out.push_back(refusal.variable);
   return out;
}

TEST(settings_check, every_good_value_passes_and_nothing_is_missing)
{
   auto const result = settings::check(all_good());
   EXPECT_TRUE(result.refused.empty());
   EXPECT_TRUE(result.missing.empty());
   // Nothing set at all: the built-in defaults hold, only credentials miss.
   EXPECT_TRUE(settings::check(values{}).refused.empty());
}

// Values at the edges of each rule that must still be accepted.
TEST(settings_check, boundary_values_are_accepted)
{
   value_case const cases[] = {
      {"ZWL_SERVER_HOST", &values::server_host, "h"},
      {"ZWL_SERVER_HOST", &values::server_host, host_253},
      {"ZWL_SERVER_HOST", &values::server_host, "a-very-long-control-server-name.example.com"},
      {"ZWL_SERVER_PORT", &values::server_port, "1"},
      {"ZWL_SERVER_PORT", &values::server_port, "65535"},
      {"ZWL_SERVER_PORT", &values::server_port, "00443"},
      {"ZWL_SERVER_SHA1", &values::server_sha1, pin_of('0')},
      {"ZWL_SERVER_SHA1", &values::server_sha1, pin_of('9')},
      {"ZWL_SERVER_SHA1", &values::server_sha1, pin_of('A')},
      {"ZWL_SERVER_SHA1", &values::server_sha1, pin_of('F')},
      {"ZWL_UPDATE_URL", &values::update_url, "https://h"},
      {"ZWL_WEBSITE_URL", &values::website_url, "http://"},
      {"ZWL_WEBSITE_URL", &values::website_url, "https://"},
      {"ZWL_SUPPORT_MAIL", &values::support_mail, "mailto://help@example.com"},
      {"ZWL_PERMISSIONS_URL", &values::permissions_url, "http://intranet/permissions.html"},
   };
   for (auto const& c : cases) {
      values v = all_good();
      // Member access binds tighter than .*, so this reads as v.*(c.slot) and needs no
      // parentheses. Each round works on a fresh copy, so no earlier row's value is left in it.
      v.*c.slot = c.value;
      auto const result = settings::check(v);
      EXPECT_TRUE(result.refused.empty()) << c.variable << "=" << c.value;
   }
}

// Each set value that cannot work is refused, naming its own variable only.
TEST(settings_check, each_invalid_value_is_refused_naming_its_variable)
{
   // The same digits as the good pin with only the letters in lower case, so the case alone must
   // cause the refusal.
   std::string const lower_sha1 = "0a:1b:2c:3d:4e:5f:60:71:82:93:a4:b5:c6:d7:e8:f9:00:11:22:33";
   // The large ports catch a conversion that wraps: cut to 16 bits, 65536 becomes 0 and 70000
   // becomes 4464, and 2^64 + 1 becomes 1 in 64 bits. Among the pins, 56 characters are exactly 19
   // whole pairs, and adding ":44" makes 21. The rows that replace one character keep the length
   // at 59, so a check of the length alone would let them through.
   value_case const cases[] = {
      {"ZWL_SERVER_HOST", &values::server_host, ""},
      {"ZWL_SERVER_HOST", &values::server_host, host_253 + "1"},
      {"ZWL_SERVER_HOST", &values::server_host, std::string(4096, 'h')},
      {"ZWL_SERVER_PORT", &values::server_port, ""},
      {"ZWL_SERVER_PORT", &values::server_port, "abc"},
      {"ZWL_SERVER_PORT", &values::server_port, "0"},
      {"ZWL_SERVER_PORT", &values::server_port, "00000"},
      {"ZWL_SERVER_PORT", &values::server_port, "65536"},
      {"ZWL_SERVER_PORT", &values::server_port, "70000"},
      {"ZWL_SERVER_PORT", &values::server_port, "18446744073709551617"},  // 2^64 + 1
      {"ZWL_SERVER_PORT", &values::server_port, "-1"},
      {"ZWL_SERVER_PORT", &values::server_port, "+443"},
      {"ZWL_SERVER_PORT", &values::server_port, " 443"},
      {"ZWL_SERVER_PORT", &values::server_port, "443 "},
      {"ZWL_SERVER_PORT", &values::server_port, "0x1bb"},
      {"ZWL_SERVER_PORT", &values::server_port, "443abc"},
      {"ZWL_SERVER_SHA1", &values::server_sha1, lower_sha1},
      {"ZWL_SERVER_SHA1", &values::server_sha1, good_sha1.substr(0, 56)},
      {"ZWL_SERVER_SHA1", &values::server_sha1, good_sha1 + ":44"},
      {"ZWL_SERVER_SHA1", &values::server_sha1, good_sha1 + ":"},
      {"ZWL_SERVER_SHA1", &values::server_sha1, std::string(40, 'A')},
      {"ZWL_SERVER_SHA1", &values::server_sha1, std::string(good_sha1).replace(2, 1, "-")},
      {"ZWL_SERVER_SHA1", &values::server_sha1, std::string(good_sha1).replace(0, 1, "G")},
      {"ZWL_SERVER_SHA1", &values::server_sha1, pin_of('f')},
      {"ZWL_SERVER_SHA1", &values::server_sha1, " " + good_sha1.substr(1)},
      {"ZWL_UPDATE_URL", &values::update_url, "http://www.example.com/updates/linuxversion.txt"},
      {"ZWL_UPDATE_URL", &values::update_url, "https://"},
      {"ZWL_UPDATE_URL", &values::update_url, "HTTPS://www.example.com/u.txt"},
      {"ZWL_UPDATE_URL", &values::update_url, "file:///tmp/linuxversion.txt"},
      {"ZWL_UPDATE_URL", &values::update_url, ""},
      {"ZWL_WEBSITE_URL", &values::website_url, ""},
      {"ZWL_WEBSITE_URL", &values::website_url, "www.example.com"},
      {"ZWL_WEBSITE_URL", &values::website_url, "Https://www.example.com"},
      {"ZWL_WEBSITE_URL", &values::website_url, "https:/"},
      {"ZWL_SUPPORT_MAIL", &values::support_mail, "mailto:support@example.com"},
      {"ZWL_SUPPORT_MAIL", &values::support_mail, "support@example.com"},
      {"ZWL_PERMISSIONS_URL", &values::permissions_url, "file:///etc/passwd"},
      {"ZWL_PERMISSIONS_URL", &values::permissions_url, "javascript:alert(1)"},
      {"ZWL_PERMISSIONS_URL", &values::permissions_url, " https://www.example.com"},
   };
   for (auto const& c : cases) {
      values v = all_good();
      v.*c.slot = c.value;
      auto const result = settings::check(v);
      // Comparing the whole list, not just looking for the name, also fails when a second setting
      // is refused along with the wrong one. The message shows at most 80 characters because one
      // host here is 4096 long.
      EXPECT_EQ(refused_variables(result), std::vector<std::string>{c.variable})
         << c.variable << "=\"" << c.value.substr(0, 80) << "\"";
      // EXPECT_EQ lets the test go on after a failure, so the list may be empty here and indexing
      // it would then be undefined.
      if (!result.refused.empty()) {
         EXPECT_FALSE(result.refused[0].reason.empty());
      }
      // A set but malformed value must not be listed as missing as well, which matters for the pin
      // because it can end up in either list.
      EXPECT_TRUE(result.missing.empty()) << c.variable;
   }
}

TEST(settings_check, several_invalid_values_are_all_refused_in_table_order)
{
   // The three are assigned in the reverse of the expected order. The empty host is a refusal,
   // unlike an empty credential, which only counts as missing.
   values v = all_good();
   v.support_mail = "mailto:x@example.com";
   v.server_port = "70000";
   v.server_host = "";
   EXPECT_EQ(refused_variables(settings::check(v)),
             (std::vector<std::string>{"ZWL_SERVER_HOST", "ZWL_SERVER_PORT", "ZWL_SUPPORT_MAIL"}));
}

// Unset or empty credentials and pins are allowed but reported as missing;
// an empty pin is not refused as a malformed one.
TEST(settings_check, unset_or_empty_credentials_are_missing_not_refused)
{
   struct credential_case {
      char const* variable;
      value_slot slot;
   } const cases[] = {
      {"ZWL_CLIENT_CERT", &values::client_cert},
      {"ZWL_CLIENT_KEY", &values::client_key},
      {"ZWL_SERVER_SUBJECT", &values::server_subject},
      {"ZWL_SERVER_SHA1", &values::server_sha1},
   };
   for (auto const& c : cases) {
      // Unset is an optional without a value, and empty is an optional that holds "". The check
      // has to treat the two alike for these four settings.
      for (bool empty : {false, true}) {
         values v = all_good();
         if (empty)
            v.*c.slot = "";
         else
            (v.*c.slot).reset();
         auto const result = settings::check(v);
         EXPECT_TRUE(result.refused.empty()) << c.variable << (empty ? " empty" : " unset");
         EXPECT_EQ(result.missing, std::vector<std::string>{c.variable})
            << (empty ? "empty" : "unset");
      }
   }
   // With nothing set, exactly the four credentials are listed, in this fixed order. The host,
   // port and links do not appear, because an unset one falls back to a default.
   EXPECT_EQ(settings::check(values{}).missing,
             (std::vector<std::string>{"ZWL_CLIENT_CERT", "ZWL_CLIENT_KEY", "ZWL_SERVER_SUBJECT",
                                       "ZWL_SERVER_SHA1"}));
}

TEST(settings_check, each_report_is_one_line_naming_its_variables)
{
   auto const refused = settings::refusal_line({"ZWL_SERVER_PORT", "must be a port"});
   EXPECT_NE(refused.find("ZWL_SERVER_PORT"), std::string::npos);
   EXPECT_EQ(refused.find('\n'), std::string::npos);
   auto const missing = settings::missing_line({"ZWL_CLIENT_CERT", "ZWL_SERVER_SHA1"});
   // The names are joined with a comma and a space in the order given, so the whole list can be
   // found as one piece of text.
   EXPECT_NE(missing.find("ZWL_CLIENT_CERT, ZWL_SERVER_SHA1"), std::string::npos) << missing;
   EXPECT_EQ(missing.find('\n'), std::string::npos);
}

TEST(settings_check, an_accepted_port_is_the_number_written)
{
   // Digits are read as decimal even after a leading zero: "0443" gives 443, where an octal
   // reading would give 291. 65535 is the largest number the 16-bit result can hold.
   struct {
      char const* text;
      std::uint16_t port;
   } const cases[] = {{"1", 1}, {"443", 443}, {"0443", 443}, {"41902", 41902}, {"65535", 65535}};
   for (auto const& c : cases)
      EXPECT_EQ(settings::parse_port(c.text), std::optional<std::uint16_t>(c.port)) << c.text;
}

// The readers the program uses once start-up accepted the values.
class settings_readers : public ::testing::Test {
protected:
   // GoogleTest also runs this when a test body ends early, so no variable leaks into a later test
   // that expects a default. A test that sets a further variable must add its name here. The
   // defaults are also read before anything is set, so these variables have to be unset when the
   // program starts.
   void TearDown() override
   {
      for (char const* name : {"ZWL_SERVER_HOST", "ZWL_SERVER_PORT", "ZWL_WEBSITE_URL",
                               "ZWL_CLIENT_CERT", "ZWL_COPYRIGHT"})
         ::unsetenv(name);
   }
};

TEST_F(settings_readers, the_host_is_used_whole)
{
   ::setenv("ZWL_SERVER_HOST", host_253.c_str(), 1);
   // All 253 characters have to come back; a reader with a shorter fixed buffer would cut the
   // final 1.
   EXPECT_EQ(settings::server_host(), host_253);
   ::unsetenv("ZWL_SERVER_HOST");
   EXPECT_EQ(settings::server_host(), "control.example.com");
}

TEST_F(settings_readers, the_port_is_the_one_given_and_never_silently_the_default)
{
   EXPECT_EQ(settings::server_port(), 41902);
   ::setenv("ZWL_SERVER_PORT", "8443", 1);
   // The new value shows without any reload, so the reader must look at the environment on each
   // call and not keep its first answer.
   EXPECT_EQ(settings::server_port(), 8443);
   // Reached only when start-up was skipped: port 0 connects nowhere,
   // instead of the built-in server.
   for (char const* bad : {"abc", "0", "70000", ""}) {
      ::setenv("ZWL_SERVER_PORT", bad, 1);
      // An empty value gives 0 as well: only an unset variable selects the default 41902.
      EXPECT_EQ(settings::server_port(), 0) << bad;
   }
}

TEST_F(settings_readers, links_credentials_and_notice_read_as_documented)
{
   EXPECT_EQ(settings::website_link(), "https://www.example.com");
   ::setenv("ZWL_WEBSITE_URL", "https://vendor.example.net", 1);
   EXPECT_EQ(settings::website_link(), "https://vendor.example.net");
   // A credential has no default, so an unset path reads as the empty text, the same state the
   // check reports as missing.
   EXPECT_EQ(settings::client_cert_path(), "");
   ::setenv("ZWL_CLIENT_CERT", "/etc/zwl/client.pem", 1);
   EXPECT_EQ(settings::client_cert_path(), "/etc/zwl/client.pem");
   ::setenv("ZWL_COPYRIGHT", "", 1);
   // Here an empty variable counts as unset and brings back the default notice, unlike the port,
   // where empty does not select the default.
   EXPECT_EQ(settings::copyright_notice(), "Copyright (c) Zovik-Watt-Lane developers");
   ::setenv("ZWL_COPYRIGHT", "(c) Maker", 1);
   EXPECT_EQ(settings::copyright_notice(), "(c) Maker");
}

}  // namespace

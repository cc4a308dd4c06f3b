/*
 * Checks the client identification string and its two system lookups, then the digit tests and the
 * hex writer. The identification functions take the uname and gethostname calls as arguments, so
 * fakes with fixed results drive the success and failure paths; called without arguments they are
 * compared with what the running system reports. The hex cases pin the return codes and which
 * output bytes are touched.
 */
#include "core/client_id.hpp"

#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

int uname_pc(struct utsname* name)
{
   std::strcpy(name->sysname, "Linux");
   std::strcpy(name->release, "5.15.0");
   return 0;
}

int uname_fails(struct utsname*)
{
   errno = EFAULT;
   return -1;
}

int host_pc1(char* buffer, std::size_t size)
{
   std::strncpy(buffer, "pc1", size);
   return 0;
}

// Success with an empty name: the string then ends in its slash, and Unknown is kept for failed
// calls.
int host_empty(char* buffer, std::size_t)
{
   buffer[0] = '\0';
   return 0;
}

int host_fails(char*, std::size_t)
{
   errno = ENAMETOOLONG;
   return -1;
}

// A name that fills the buffer without a terminating NUL, as POSIX allows
// for a truncated name.
int host_unterminated(char* buffer, std::size_t size)
{
   // Fills all size bytes; the case below expects 255 of them back, so the reader must bound the
   // name itself.
   std::memset(buffer, 'h', size);
   return 0;
}

TEST(client_id, pieces_and_failures)
{
   struct id_case {
      char const* name;
      uname_function get_uname;
      gethostname_function get_host;
      std::string expected;
   };
   id_case const cases[] = {
      {"both calls succeed", uname_pc, host_pc1,
       "Linux Linux 5.15.0/Zovik-Watt-Lane-2025-05-11-19:05:49/pc1"},
      {"both calls fail", uname_fails, host_fails,
       "Linux Unknown/Zovik-Watt-Lane-2025-05-11-19:05:49/Unknown"},
      {"uname fails", uname_fails, host_pc1,
       "Linux Unknown/Zovik-Watt-Lane-2025-05-11-19:05:49/pc1"},
      {"gethostname fails", uname_pc, host_fails,
       "Linux Linux 5.15.0/Zovik-Watt-Lane-2025-05-11-19:05:49/Unknown"},
      {"empty host name", uname_pc, host_empty,
       "Linux Linux 5.15.0/Zovik-Watt-Lane-2025-05-11-19:05:49/"},
      {"unterminated host name", uname_pc, host_unterminated,
       "Linux Linux 5.15.0/Zovik-Watt-Lane-2025-05-11-19:05:49/" + std::string(255, 'h')},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(client_id_string(c.get_uname, c.get_host), c.expected);
   }
   EXPECT_EQ(os_name(uname_fails), "Unknown");
   EXPECT_EQ(host_name(host_fails), "Unknown");
}

TEST(client_id, from_this_system)
{
   struct utsname name {};
   ASSERT_EQ(uname(&name), 0);
   // The last byte is zeroed and kept out of the call, so a name cut to fit is still terminated.
   char host[256] = {};
   ASSERT_EQ(gethostname(host, sizeof host - 1), 0);

   std::string const expected_os = std::string(name.sysname) + " " + name.release;
   EXPECT_EQ(os_name(), expected_os);
   EXPECT_EQ(host_name(), host);
   EXPECT_EQ(client_id_string(),
             "Linux " + expected_os + "/Zovik-Watt-Lane-" + build_stamp + "/" + host);
}

TEST(text_utilities, digit_tests)
{
   struct text_case {
      char const* text;
      bool digits;
      bool decimal;
   };
   // Empty text passes both tests. The decimal test adds comma and period to the digits and checks
   // no number format, so 1,5.0 and 1. pass; minus and slash, their neighbours in ASCII, do not.
   text_case const cases[] = {
      {"", true, true},     {"0123456789", true, true}, {"1,5.0", false, true},
      {"-1", false, false}, {"1/2", false, false},      {"12a", false, false},
      {" 1", false, false}, {"1.", false, true},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(all_digits(c.text), c.digits);
      EXPECT_EQ(is_decimal_text(c.text), c.decimal);
   }
}

TEST(text_utilities, bytes_to_hex)
{
   std::uint8_t const data[] = {0x0A, 0xFF};

   // Two bytes need four digits and a NUL, 5 in all. The comparison by length includes the NUL.
   char five[5] = {'x', 'x', 'x', 'x', 'x'};
   EXPECT_EQ(bytes_to_hex(data, 2, five, sizeof five), 0);
   EXPECT_EQ(std::string(five, 5), std::string("0AFF\0", 5));

   // One byte short gives -2 and an empty string, with no partial digits; a size of 0 gives -2 too
   // but writes nothing.
   char four[4] = {'x', 'x', 'x', 'x'};
   EXPECT_EQ(bytes_to_hex(data, 2, four, sizeof four), -2);
   EXPECT_EQ(std::string(four, 4), std::string("\0xxx", 4));

   char untouched = 'x';
   EXPECT_EQ(bytes_to_hex(data, 2, &untouched, 0), -2);
   EXPECT_EQ(untouched, 'x');
   EXPECT_EQ(bytes_to_hex(data, 2, nullptr, 5), -1);

   char one[1] = {'x'};
   EXPECT_EQ(bytes_to_hex(data, 0, one, sizeof one), 0);
   EXPECT_EQ(one[0], '\0');

   std::uint8_t const all[] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
   char text[17];
   EXPECT_EQ(bytes_to_hex(all, sizeof all, text, sizeof text), 0);
   EXPECT_STREQ(text, "0123456789ABCDEF");
}

}  // namespace

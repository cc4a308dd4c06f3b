/*
 * Checks the exact bytes of the requests sent to the server. A frame is 0x01, the command, the
 * payload length as two bytes with the high one first, and then the payload filled up with zeros
 * to a multiple of 16. The tests compare whole frames for typical commands, then sizes around the
 * padding steps, a null payload, and the dongle serial, which is converted to bytes before it is
 * framed.
 */
#include "core/request_frame.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using bytes = std::vector<std::uint8_t>;

bytes with_zeros(bytes head, std::size_t zeros)
{
   head.insert(head.end(), zeros, 0);
   return head;
}

struct frame_case {
   char const* name;
   std::uint8_t command;
   bytes payload;
   bytes expected;
};

TEST(request_frame, bytes_on_the_wire)
{
   // The two numbers use opposite byte orders: the window id goes out as 78 56 34 12, while the
   // limit 500 is 0x01F4 and goes out as 01 F4.
   auto const refresh_id = little_endian_u32(0x12345678);
   auto const half_limit = big_endian_u16(500);
   bytes const sixteen(16, 0xAB);
   bytes const seventeen(17, 0xCD);

   frame_case const cases[] = {
      {"read alarm data, no payload", command::read_alarm_data, {}, {0x01, 0x08, 0x00, 0x00}},
      {"start search",
       command::inverter_search,
       {0x01},
       with_zeros({0x01, 0xF7, 0x00, 0x01, 0x01}, 15)},
      {"active power limit 50 %",
       command::active_power_limit,
       {half_limit.begin(), half_limit.end()},
       with_zeros({0x01, 0x0D, 0x00, 0x02, 0x01, 0xF4}, 14)},
      {"table refresh with window id 0x12345678",
       0x42,
       {refresh_id.begin(), refresh_id.end()},
       with_zeros({0x01, 0x42, 0x00, 0x04, 0x78, 0x56, 0x34, 0x12}, 12)},
      {"select inverter",
       command::select_inverter,
       {0x11, 0x60, 0x12, 0x34, 0x56, 0x78},
       with_zeros({0x01, 0xFF, 0x00, 0x06, 0x11, 0x60, 0x12, 0x34, 0x56, 0x78}, 10)},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.name);
      auto const frame =
         build_request_frame(c.command, c.payload.empty() ? nullptr : c.payload.data(),
                             static_cast<std::uint16_t>(c.payload.size()));
      EXPECT_EQ(frame, c.expected);
   }

   auto const frame16 = build_request_frame(1, sixteen.data(), 16);
   ASSERT_EQ(frame16.size(), 20u);
   EXPECT_TRUE(std::equal(sixteen.begin(), sixteen.end(), frame16.begin() + 4));

   // One byte over a block adds a whole block: 17 is padded to 32, which makes 36 bytes with the
   // header and leaves 15 zeros at the end.
   auto const frame17 = build_request_frame(1, seventeen.data(), 17);
   ASSERT_EQ(frame17.size(), 36u);
   EXPECT_EQ(frame17[3], 17);
   EXPECT_TRUE(std::equal(seventeen.begin(), seventeen.end(), frame17.begin() + 4));
   EXPECT_EQ(bytes(frame17.end() - 15, frame17.end()), bytes(15, 0));
}

TEST(request_frame, size_follows_the_padded_length)
{
   struct size_case {
      std::uint16_t length;
      std::size_t frame_size;
   };
   // The length 65521 is padded to 65536, which no longer fits in 16 bits, so the padded size has
   // to be computed in a wider type. 65520 is already a multiple of 16 and gets no padding.
   size_case const cases[] = {{0, 4},         {1, 20},        {15, 20},      {16, 20},
                              {17, 36},       {32, 36},       {33, 52},      {256, 260},
                              {65520, 65524}, {65521, 65540}, {65535, 65540}};
   for (auto const& c : cases) {
      SCOPED_TRACE(c.length);
      // A nonzero fill lets the checks below tell payload from padding.
      bytes const payload(c.length, 0x5A);
      auto const frame = build_request_frame(7, payload.data(), c.length);
      ASSERT_EQ(frame.size(), c.frame_size);
      // The header carries the length before padding, so 17 is sent as 17 and not as 32.
      EXPECT_EQ(frame[2], c.length >> 8);
      EXPECT_EQ(frame[3], c.length & 0xFF);
      EXPECT_TRUE(std::all_of(frame.begin() + 4, frame.begin() + 4 + c.length,
                              [](std::uint8_t b) { return b == 0x5A; }));
      EXPECT_TRUE(std::all_of(frame.begin() + 4 + c.length, frame.end(),
                              [](std::uint8_t b) { return b == 0; }));
   }
}

TEST(request_frame, null_payload_sends_zero_bytes)
{
   // The header still says 3, and one full block of zeros follows it.
   EXPECT_EQ(build_request_frame(9, nullptr, 3), with_zeros({0x01, 0x09, 0x00, 0x03}, 16));
   EXPECT_EQ(build_request_frame(9, nullptr, 0), (bytes{0x01, 0x09, 0x00, 0x00}));
}

TEST(request_frame, dongle_serial_payload)
{
   // An empty serial gives the same 4 bytes as the "Update dongle" request.
   auto const empty = dongle_serial_payload(L"");
   // The frames can be equal only if both commands have the same value, 0xFC. Only the length
   // tells the two requests apart.
   EXPECT_EQ(build_request_frame(command::dongle_serial, empty.data(), 0),
             build_request_frame(command::update_dongle, nullptr, 0));
   EXPECT_EQ(build_request_frame(command::update_dongle, nullptr, 0),
             (bytes{0x01, 0xFC, 0x00, 0x00}));

   auto const serial = dongle_serial_payload(L"0123456789ABCDEF");
   EXPECT_EQ(std::string(serial.begin(), serial.end()), "0123456789ABCDEF");
   auto const frame = build_request_frame(command::dongle_serial, serial.data(),
                                          static_cast<std::uint16_t>(serial.size()));
   ASSERT_EQ(frame.size(), 20u);
   EXPECT_EQ(frame[3], 16);

   // Outside ASCII the conversion stops; the length stays the character count.
   EXPECT_EQ(dongle_serial_payload(L"AB\u00e9CD"), (bytes{'A', 'B', 0, 0, 0}));
}

}  // namespace

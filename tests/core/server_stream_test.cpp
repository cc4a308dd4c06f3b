/*
 * Checks the parser that cuts the server's byte stream into frames and hands each one to a sink.
 * Test frames are built by frame(), fed whole or in pieces, and the text that a recorder logs is
 * compared with what was expected. The parser keeps its position in a server_stream_state between
 * calls, so the same bytes must give the same events wherever they are cut. Further tests cover a
 * reset in the middle of a frame, sinks that throw or are missing, random input, and the number of
 * heap allocations, which is counted through a replaced operator new.
 */
#include "core/server_stream.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <stdexcept>
#include <string>

// Counts heap allocations while enabled, to show that the parser allocates
// per frame and not per byte.
namespace {
// Off except around the measured loop, since the replaced operator new serves the whole test
// program.
std::atomic<bool> counting{false};
std::atomic<std::size_t> allocations{0};
}  // namespace

// GCC pairs the replaced new with its own delete when it inlines them and
// warns of a mismatch; here both sides are malloc and free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
   if (counting)
      ++allocations;
   // malloc(0) may return null, but operator new must return a usable pointer even for size 0, so
   // at least one byte is requested.
   if (void* p = std::malloc(size ? size : 1))
      return p;
   throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using bytes = std::vector<std::uint8_t>;

// What reached the sink, in order: "D:" and the report's bytes in hex for a
// dongle report, "A<type>:" and the payload in hex for a message.
struct recorder {
   std::vector<std::string> events;

   static std::string hex(std::span<std::uint8_t const> data)
   {
      static constexpr char digits[] = "0123456789abcdef";
      std::string text;
      for (auto b : data) {
         text += digits[b >> 4];
         text += digits[b & 15];
      }
      return text;
   }

   // The functions capture this, so the recorder must outlive the sink and stay at the same
   // address.
   server_stream_sink sink()
   {
      return {
         [this](std::span<std::uint8_t const> report) { events.push_back("D:" + hex(report)); },
         [this](std::uint8_t type, std::span<std::uint8_t const> payload) {
            events.push_back("A" + std::to_string(type) + ":" + hex(payload));
         }};
   }
};

bytes counting_bytes(std::size_t n, std::uint8_t start)
{
   bytes data(n);
   for (std::size_t i = 0; i < n; ++i)
      data[i] = static_cast<std::uint8_t>(start + i);
   return data;
}

// A frame as the server sends it; padding bytes are 0xEE to show that they
// are never taken for payload.
bytes frame(std::uint8_t route, std::uint8_t type, bytes const& payload)
{
   bytes out = {route, type};
   // Route 0 carries a two-byte length, every other route a single byte. Payloads for those routes
   // must therefore stay within 255 bytes, or the cast would cut the length short.
   if (route == 0)
      out.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
   out.push_back(static_cast<std::uint8_t>(payload.size()));
   out.insert(out.end(), payload.begin(), payload.end());
   // Rounds up to a multiple of 16: for 17 bytes, 16 | 15 is 31, plus 1 is 32, while 16 bytes stay
   // 16. An empty payload gets no padding at all.
   std::size_t const padded = payload.empty() ? 0 : ((payload.size() - 1) | 15) + 1;
   out.insert(out.end(), padded - payload.size(), 0xEE);
   return out;
}

struct frame_case {
   char const* name;
   bytes stream;
   std::vector<std::string> expected;
};

std::vector<frame_case> frame_cases()
{
   std::string const ee11(22, 'e');
   // A message reaches the sink without its padding, but a dongle report keeps it, together with
   // the type and length bytes. Five payload bytes thus give 7a 05, the five bytes and eleven
   // times ee. Dropped routes yield no event, yet their padding must still be consumed for the
   // next frame to start in the right place.
   return {
      {"message with padding", frame(0, 3, {1, 2, 3, 4, 5}), {"A3:0102030405"}},
      {"message without payload", frame(0, 0, {}), {"A0:"}},
      {"message of exactly 16 bytes",
       frame(0, 6, counting_bytes(16, 0x10)),
       {"A6:" + recorder::hex(counting_bytes(16, 0x10))}},
      {"message of 17 bytes",
       frame(0, 8, counting_bytes(17, 0x20)),
       {"A8:" + recorder::hex(counting_bytes(17, 0x20))}},
      {"message of 256 bytes",
       frame(0, 3, counting_bytes(256, 0)),
       {"A3:" + recorder::hex(counting_bytes(256, 0))}},
      {"dongle frame", frame(1, 0x7A, {1, 2, 3, 4, 5}), {"D:7a050102030405" + ee11}},
      {"dongle frame without payload", frame(1, 0x7A, {}), {"D:7a00"}},
      {"dongle frame of 255 bytes",
       frame(1, 0x33, counting_bytes(255, 1)),
       {"D:33ff" + recorder::hex(counting_bytes(255, 1)) + "ee"}},
      {"route 2 is dropped", frame(2, 9, counting_bytes(20, 0)), {}},
      {"route 2 without payload is dropped", frame(2, 9, {}), {}},
      {"route 255 is dropped", frame(255, 1, {7}), {}},
   };
}

// The cuts are offsets into the stream and must be in ascending order and within its size, because
// cut - from is unsigned and would wrap. A repeated cut, or one at 0 or at the end, feeds an empty
// piece, which must change nothing. Whatever follows the last cut is fed at the end.
std::vector<std::string> feed_in_pieces(bytes const& stream, std::vector<std::size_t> const& cuts)
{
   recorder rec;
   server_stream_state state;
   auto const sink = rec.sink();
   std::size_t from = 0;
   for (std::size_t cut : cuts) {
      feed_server_stream(state, stream.data() + from, cut - from, sink);
      from = cut;
   }
   feed_server_stream(state, stream.data() + from, stream.size() - from, sink);
   return rec.events;
}

TEST(server_stream, each_frame_alone)
{
   for (auto const& c : frame_cases()) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(feed_in_pieces(c.stream, {}), c.expected);
   }
}

TEST(server_stream, frame_is_handed_on_when_its_last_byte_arrives)
{
   for (auto const& c : frame_cases()) {
      SCOPED_TRACE(c.name);
      recorder rec;
      server_stream_state state;
      auto const sink = rec.sink();
      // For a padded frame the last byte is padding, so a message must wait for it even when its
      // payload is already complete.
      for (std::size_t i = 0; i + 1 < c.stream.size(); ++i) {
         feed_server_stream(state, &c.stream[i], 1, sink);
         ASSERT_TRUE(rec.events.empty()) << "after byte " << i;
      }
      feed_server_stream(state, &c.stream.back(), 1, sink);
      EXPECT_EQ(rec.events, c.expected);
   }
}

TEST(server_stream, stream_cut_at_every_boundary)
{
   bytes stream;
   std::vector<std::string> expected;
   for (auto const& c : frame_cases()) {
      stream.insert(stream.end(), c.stream.begin(), c.stream.end());
      expected.insert(expected.end(), c.expected.begin(), c.expected.end());
   }
   // The uncut stream comes first, so that a failure in the loop below points to the cut and not
   // to the frames.
   ASSERT_EQ(feed_in_pieces(stream, {}), expected);
   for (std::size_t cut = 0; cut <= stream.size(); ++cut)
      ASSERT_EQ(feed_in_pieces(stream, {cut}), expected) << "cut at " << cut;

   // Two cuts, everywhere, within the frames that matter most: a message,
   // a dongle frame and a dropped frame back to back.
   bytes small = frame(0, 2, {0, 3, 9, 9});
   bytes const dongle = frame(1, 0x10, {1, 2, 3});
   bytes const dropped = frame(2, 1, {4});
   small.insert(small.end(), dongle.begin(), dongle.end());
   small.insert(small.end(), dropped.begin(), dropped.end());
   // The message fills 20 bytes and the other two frames 19 each, 58 in all, so the loops try 59 *
   // 60 / 2 = 1770 pairs of cuts. The report has 3 payload bytes and 13 padding bytes, hence 26
   // times 'e'. The dropped frame adds nothing.
   std::vector<std::string> const small_expected = {"A2:00030909",
                                                    "D:1003010203" + std::string(26, 'e')};
   for (std::size_t a = 0; a <= small.size(); ++a)
      for (std::size_t b = a; b <= small.size(); ++b)
         ASSERT_EQ(feed_in_pieces(small, {a, b}), small_expected) << "cuts at " << a << ", " << b;

   // One byte at a time.
   std::vector<std::size_t> every;
   for (std::size_t i = 1; i < stream.size(); ++i)
      every.push_back(i);
   EXPECT_EQ(feed_in_pieces(stream, every), expected);
}

TEST(server_stream, largest_message)
{
   bytes const payload = counting_bytes(65535, 3);
   bytes stream = frame(0, 3, payload);
   // 65535 is the largest length the two header bytes can hold, and its padded size 65536 does not
   // fit in 16 bits. The frame that follows shows that the parser found the true end.
   ASSERT_EQ(stream.size(), 4u + 65536u);
   bytes const next = frame(0, 4, {1});
   stream.insert(stream.end(), next.begin(), next.end());

   // The cuts fall where an off-by-one would show: inside the header, right after it, after the
   // first payload byte, before the last payload byte (65538), between payload and padding
   // (65539), and between the two frames (65540).
   for (std::size_t cut :
        {std::size_t{0}, std::size_t{3}, std::size_t{4}, std::size_t{5}, std::size_t{65538},
         std::size_t{65539}, std::size_t{65540}, stream.size()}) {
      SCOPED_TRACE(cut);
      std::size_t messages = 0;
      server_stream_state state;
      server_stream_sink const sink{
         nullptr, [&](std::uint8_t type, std::span<std::uint8_t const> data) {
            // The large payload is compared directly instead of through the recorder, which would
            // turn it into hex text for every cut.
            if (messages++ == 0) {
               EXPECT_EQ(type, 3);
               EXPECT_TRUE(std::equal(data.begin(), data.end(), payload.begin(), payload.end()));
            } else {
               EXPECT_EQ(type, 4);
               EXPECT_EQ(bytes(data.begin(), data.end()), bytes{1});
            }
         }};
      feed_server_stream(state, stream.data(), cut, sink);
      feed_server_stream(state, stream.data() + cut, stream.size() - cut, sink);
      EXPECT_EQ(messages, 2u);
   }
}

TEST(server_stream, reset_drops_a_cut_off_frame)
{
   bytes const whole = frame(0, 7, {'h', 't', 't', 'p'});
   recorder rec;
   server_stream_state state;
   auto const sink = rec.sink();

   // The session ends in the middle of a frame; the next starts afresh.
   feed_server_stream(state, whole.data(), 9, sink);
   // Without the reset, the first bytes of the next session would be taken as the missing padding
   // of the old frame.
   reset_server_stream(state);
   EXPECT_TRUE(state.buffer.empty());
   EXPECT_EQ(state.step, server_stream_step::route);
   feed_server_stream(state, whole.data(), whole.size(), sink);
   EXPECT_EQ(rec.events, (std::vector<std::string>{"A7:68747470"}));

   // Cut off inside the header as well.
   rec.events.clear();
   // Three bytes stop between the two halves of the length.
   feed_server_stream(state, whole.data(), 3, sink);
   reset_server_stream(state);
   feed_server_stream(state, whole.data(), whole.size(), sink);
   EXPECT_EQ(rec.events, (std::vector<std::string>{"A7:68747470"}));
}

TEST(server_stream, failing_or_missing_sink_loses_one_frame_only)
{
   bytes stream = frame(0, 3, {1});
   for (auto const& more : {frame(0, 5, {2}), frame(1, 9, {3}), frame(0, 6, {4})})
      stream.insert(stream.end(), more.begin(), more.end());

   std::vector<int> seen;
   server_stream_state state;
   server_stream_sink const throwing{
      [](std::span<std::uint8_t const>) { throw std::runtime_error("write failed"); },
      [&](std::uint8_t type, std::span<std::uint8_t const>) {
         // The type is noted before the throw, so a frame counts as seen even if its handling
         // fails. The dongle frame throws as well, and the types 5 and 6 around it must still
         // arrive.
         seen.push_back(type);
         if (type == 3)
            throw std::runtime_error("bad message");
      }};
   feed_server_stream(state, stream.data(), stream.size(), throwing);
   EXPECT_EQ(seen, (std::vector<int>{3, 5, 6}));

   // With no sink functions at all the frames are read and dropped.
   server_stream_state quiet;
   feed_server_stream(quiet, stream.data(), stream.size(), server_stream_sink{});
   // After a complete frame the state rests at done, not at route as after a reset. The next frame
   // has to be accepted from there too, which the recorder below confirms.
   EXPECT_EQ(quiet.step, server_stream_step::done);
   recorder rec;
   bytes const after = frame(0, 2, {0, 1, 0, 0});
   feed_server_stream(quiet, after.data(), after.size(), rec.sink());
   EXPECT_EQ(rec.events, (std::vector<std::string>{"A2:00010000"}));
}

TEST(server_stream, random_frames_in_random_pieces)
{
   // A fixed seed lets a failing round be repeated.
   std::mt19937 random(1902);
   for (int round = 0; round < 200; ++round) {
      bytes stream;
      std::vector<std::string> expected;
      int const frames = 1 + static_cast<int>(random() % 8);
      for (int f = 0; f < frames; ++f) {
         auto const route = static_cast<std::uint8_t>(random() % 4);
         auto const type = static_cast<std::uint8_t>(random());
         // Routes other than 0 have one length byte, so their payload must stay below 256.
         std::size_t const limit = route == 0 ? 600 : 256;
         bytes const payload = counting_bytes(random() % 5 == 0 ? 0 : random() % limit,
                                              static_cast<std::uint8_t>(random()));
         bytes const one = frame(route, type, payload);
         stream.insert(stream.end(), one.begin(), one.end());
         if (route == 0)
            expected.push_back("A" + std::to_string(type) + ":" + recorder::hex(payload));
         // The report is the frame without its route byte, padding included. Routes 2 and 3 add
         // nothing to the expected list.
         if (route == 1)
            expected.push_back("D:" + recorder::hex(std::span(one).subspan(1)));
      }
      std::vector<std::size_t> cuts;
      // The first cut is at 0, so every round begins with an empty piece.
      for (std::size_t at = 0; at < stream.size(); at += 1 + random() % 40)
         cuts.push_back(at);
      ASSERT_EQ(feed_in_pieces(stream, cuts), expected) << "round " << round;
   }
}

TEST(server_stream, any_bytes_are_safe)
{
   // The stream is trusted to be well formed, but nothing the server sends
   // may make the parser read or write outside its buffer.
   std::mt19937 random(41902);
   // One state serves all rounds, so a frame left open at the end of one block of noise continues
   // in the next.
   server_stream_state state;
   std::size_t frames = 0;
   server_stream_sink const sink{[&](std::span<std::uint8_t const> r) { frames += r.size() >= 2; },
                                 [&](std::uint8_t, std::span<std::uint8_t const>) { ++frames; }};
   bytes noise(1 << 16);
   for (int round = 0; round < 20; ++round) {
      for (auto& b : noise)
         b = static_cast<std::uint8_t>(random() % 3 == 0 ? random() % 3 : random());
      feed_server_stream(state, noise.data(), noise.size(), sink);
   }
   EXPECT_GT(frames, 0u);
}

TEST(server_stream, no_allocation_per_byte)
{
   bytes stream;
   for (int i = 0; i < 100; ++i) {
      auto const one = frame(static_cast<std::uint8_t>(i % 3), 3, counting_bytes(40, 0));
      stream.insert(stream.end(), one.begin(), one.end());
   }
   std::size_t frames = 0;
   server_stream_sink const sink{[&](std::span<std::uint8_t const>) { ++frames; },
                                 [&](std::uint8_t, std::span<std::uint8_t const>) { ++frames; }};
   server_stream_state state;
   // The stream, the sink and the state are built before counting starts, so only allocations made
   // during the feeding are counted.
   allocations = 0;
   counting = true;
   // Frames take 52 bytes on route 0 and 51 on the others, which makes 34 * 52 + 66 * 51 = 5134
   // calls of one byte each.
   for (auto const& b : stream)
      feed_server_stream(state, &b, 1, sink);
   counting = false;
   EXPECT_EQ(frames, 67u);  // routes 0 and 1 of 100 frames
   // Frames of one size share the one buffer; at most one allocation each.
   EXPECT_LE(allocations.load(), 1u);
}

}  // namespace

// Drives off-screen views in tests: renders them on cairo image surfaces,
// sends synthetic pointer, key and text events, and runs the view's loop.
#pragma once

#include "elements/elements.hpp"
#include "tests/support/wait.hpp"

#include <cairo.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace elements_test {

namespace el = cycfi::elements;

// An image surface with the view drawn on it.
class rendering {
public:
   explicit rendering(el::view& v)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(v.size().x), int(v.size().y)))
   {
      cairo_t* cr = cairo_create(surface_);
      v.draw(cr);
      cairo_destroy(cr);
      cairo_surface_flush(surface_);
   }
   ~rendering() { cairo_surface_destroy(surface_); }
   rendering(rendering const&) = delete;

   // The pixel at x, y as 0xAARRGGBB.
   std::uint32_t pixel(int x, int y) const
   {
      auto* data = cairo_image_surface_get_data(surface_);
      int stride = cairo_image_surface_get_stride(surface_);
      return *reinterpret_cast<std::uint32_t const*>(data + y * stride + x * 4);
   }

   // Writes the picture to tests/output (or the build dir) and returns the path.
   std::string save(std::string const& name) const
   {
      std::filesystem::path dir = std::filesystem::path(ZWL_BUILD_DIR) / "tests" / "output";
      std::filesystem::create_directories(dir);
      auto path = (dir / (name + ".png")).string();
      cairo_surface_write_to_png(surface_, path.c_str());
      return path;
   }

private:
   cairo_surface_t* surface_;
};

inline void draw(el::view& v) { rendering r(v); }

inline void press(el::view& v, el::point p, el::mouse_button::what which = el::mouse_button::left,
                  int mods = 0)
{
   el::mouse_button b;
   b.down = true;
   b.num_clicks = 1;
   b.state = which;
   b.modifiers = mods;
   b.pos = p;
   v.click(b);
}

inline void release(el::view& v, el::point p, el::mouse_button::what which = el::mouse_button::left,
                    int mods = 0)
{
   el::mouse_button b;
   b.down = false;
   b.num_clicks = 2;
   b.state = which;
   b.modifiers = mods;
   b.pos = p;
   v.click(b);
}

inline void click(el::view& v, el::point p, el::mouse_button::what which = el::mouse_button::left,
                  int mods = 0)
{
   press(v, p, which, mods);
   release(v, p, which, mods);
}

inline void type(el::view& v, std::u32string const& s)
{
   for (char32_t c : s)
      v.text({c, 0});
}

inline bool key(el::view& v, el::key_code k, int mods = 0)
{
   return v.key({k, el::key_action::press, mods});
}

inline el::point center(el::rect r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Runs the view's loop until pred holds or the (generous) time is up.
template <typename P>
bool poll_until(el::view& v, P pred, std::chrono::milliseconds limit = test_support::patience)
{
   return test_support::wait_until(
      [&] {
         v.poll();
         return pred();
      },
      limit, std::chrono::milliseconds(1));
}

// Runs the view's loop through a quiet period, for a test that then checks
// that something did not happen (a dialog that must not open, a worker
// that must still be waiting). A state to come is waited for with
// poll_until instead.
inline void poll_through_quiet_period(el::view& v, std::chrono::milliseconds length)
{
   poll_until(
      v, [] { return false; }, length);
}

// Finds where an element was laid out: records the bounds it is drawn in.
template <typename Base>
class probe : public Base {
public:
   using Base::Base;
   void draw(el::context const& ctx) override
   {
      drawn = ctx.bounds;
      Base::draw(ctx);
   }
   el::rect drawn{};
};

}  // namespace elements_test

// The font loader on this machine's real fonts: embedded families first and
// whatever the weight, system families through fontconfig with the closest
// weight and slant, one shared cache, any thread.
#include <gtest/gtest.h>

#include "host/font_loader.hpp"

#include <cairo-ft.h>

#include <thread>

namespace {

using namespace cycfi::elements;

struct face_info {
   std::string family;
   std::string style;
   bool operator==(face_info const&) const = default;
};

std::ostream& operator<<(std::ostream& out, face_info const& info)
{
   return out << info.family << " / " << info.style;
}

// The FreeType face behind a cairo face, through a scaled font.
template <typename Fn>
auto with_ft_face(cairo_font_face_t* face, Fn fn)
{
   cairo_matrix_t size, ctm;
   cairo_matrix_init_scale(&size, 12, 12);
   cairo_matrix_init_identity(&ctm);
   cairo_font_options_t* options = cairo_font_options_create();
   cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &size, &ctm, options);
   FT_Face ft = cairo_ft_scaled_font_lock_face(scaled);
   auto result = fn(ft);
   cairo_ft_scaled_font_unlock_face(scaled);
   cairo_scaled_font_destroy(scaled);
   cairo_font_options_destroy(options);
   return result;
}

face_info info_of(loaded_font const& font)
{
   return with_ft_face(font.face(), [](FT_Face ft) {
      return face_info{ft ? ft->family_name : "", ft ? ft->style_name : ""};
   });
}

TEST(font_loader, an_embedded_family_has_one_cached_face_whatever_the_weight)
{
   loaded_font regular = load_font({"Open Sans", 14});
   ASSERT_TRUE(regular);
   EXPECT_EQ(regular.size(), 14);
   auto references = cairo_font_face_get_reference_count(regular.face());
   {
      loaded_font bold = load_font({"Open Sans", 20, 70, 90, 100});
      EXPECT_EQ(bold.face(), regular.face());
      EXPECT_EQ(bold.size(), 20);
      EXPECT_EQ(cairo_font_face_get_reference_count(regular.face()), references + 1);
      loaded_font copy = bold;
      EXPECT_EQ(cairo_font_face_get_reference_count(regular.face()), references + 2);
   }
   EXPECT_EQ(cairo_font_face_get_reference_count(regular.face()), references);
   EXPECT_EQ(info_of(regular), (face_info{"Open Sans", "Regular"}));
}

TEST(font_loader, the_three_embedded_families)
{
   EXPECT_EQ(info_of(load_font({"Roboto", 15, 50})), (face_info{"Roboto", "Regular"}));
   EXPECT_EQ(info_of(load_font({"Open Sans"})), (face_info{"Open Sans", "Regular"}));
   EXPECT_EQ(info_of(load_font({"elements_basic", 16})), (face_info{"elements_basic", "Regular"}));
}

TEST(font_loader, the_icon_font_has_the_icons_where_the_toolkit_draws_them)
{
   loaded_font icons = load_font({"elements_basic", 16});
   ASSERT_TRUE(icons);
   for (unsigned long code : {0xE807ul, 0xE849ul, 0xE84Bul, 0xE84Cul, 0xF256ul})
      EXPECT_NE(with_ft_face(icons.face(), [&](FT_Face ft) { return FT_Get_Char_Index(ft, code); }),
                0u)
         << std::hex << code;
   // Only those: Font Awesome's own code points are gone.
   EXPECT_EQ(with_ft_face(icons.face(), [](FT_Face ft) { return FT_Get_Char_Index(ft, 0xF0D7); }),
             0u);
}

TEST(font_loader, a_family_list_is_never_embedded)
{
   // "Roboto" alone would be the embedded face for any weight; in a list it
   // goes to fontconfig, which has Roboto Bold for weight 70.
   loaded_font embedded = load_font({"Roboto", 15, 70});
   loaded_font listed = load_font({"Roboto, DejaVu Sans", 15, 70});
   ASSERT_TRUE(listed);
   EXPECT_NE(listed.face(), embedded.face());
   EXPECT_EQ(info_of(listed), (face_info{"Roboto", "Bold"}));
   EXPECT_EQ(info_of(embedded), (face_info{"Roboto", "Regular"}));
}

TEST(font_loader, system_families_by_weight_and_slant)
{
   struct system_case {
      font_request request;
      face_info expected;
   } const cases[] = {
      {{"DejaVu Sans", 12}, {"DejaVu Sans", "Book"}},
      {{"DejaVu Sans", 12, 70}, {"DejaVu Sans", "Bold"}},
      {{"DejaVu Sans", 12, 40, 90}, {"DejaVu Sans", "Oblique"}},
      {{"DejaVu Sans", 12, 70, 100}, {"DejaVu Sans", "Bold Oblique"}},
      {{" \"DejaVu Sans\" ", 12}, {"DejaVu Sans", "Book"}},
      {{"No Such Family, DejaVu Sans", 12}, {"DejaVu Sans", "Book"}},
      {{"DejaVu Sans Mono", 12}, {"DejaVu Sans Mono", "Book"}},
   };
   for (auto const& c : cases) {
      loaded_font font = load_font(c.request);
      ASSERT_TRUE(font) << c.request.families;
      EXPECT_EQ(font.size(), c.request.size);
      EXPECT_EQ(info_of(font), c.expected) << c.request.families;
   }
   // Cached by full name: the same request gives the same face.
   EXPECT_EQ(load_font({"DejaVu Sans", 12, 70}).face(),
             load_font({"\"DejaVu Sans\"", 9, 71}).face());
}

TEST(font_loader, unknown_families_give_a_font_without_a_face)
{
   for (char const* families :
        {"", "No Such Family", "\tDejaVu Sans", "DejaVu", ",", "Roboto Mon"}) {
      loaded_font font = load_font({families, 17});
      EXPECT_FALSE(font) << "[" << families << "]";
      EXPECT_EQ(font.size(), 17) << families;
   }
}

TEST(font_loader, system_and_embedded_faces_share_one_cache)
{
   // The installed Roboto Regular's full name is "Roboto": once the embedded
   // Roboto is cached under that text, the system look-up gets it too.
   loaded_font embedded = load_font({"Roboto"});
   loaded_font system = load_font({"Roboto,"});  // a list: fontconfig's way
   EXPECT_EQ(system.face(), embedded.face());
}

TEST(font_loader, any_thread_may_load)
{
   loaded_font expected_open = load_font({"Open Sans"});
   loaded_font expected_dejavu = load_font({"DejaVu Sans", 12, 70});
   std::vector<std::thread> threads;
   std::atomic<int> wrong{0};
   for (int t = 0; t < 8; ++t)
      threads.emplace_back([&] {
         for (int i = 0; i < 40; ++i) {
            if (load_font({"Open Sans"}).face() != expected_open.face())
               ++wrong;
            if (load_font({"DejaVu Sans", 12, 70}).face() != expected_dejavu.face())
               ++wrong;
            if (load_font({"Nothing Here"}))
               ++wrong;
            loaded_font icons = load_font({"elements_basic"});
            loaded_font copy = icons;  // references move across threads freely
            if (!copy)
               ++wrong;
         }
      });
   for (auto& t : threads)
      t.join();
   EXPECT_EQ(wrong.load(), 0);
}

}  // namespace

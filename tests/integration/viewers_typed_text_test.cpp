// Typed text beyond ASCII with the real program: "Zähler 20°C" typed into a
// server form's text question reaches the server as UTF-8, whatever locale
// the environment names (a UTF-8 one, "C", or none at all) and with or
// without an input method.
#include "viewers_app.hpp"

using namespace viewers_test;

namespace {

// A modal dialog dims the page: its top-left corner turns darker.
bool dialog_up(image const& img) { return img.at(3, 3).r < 30; }

struct locale_case {
   char const* name;
   environment set;
   std::vector<std::string> unset;
};

void PrintTo(locale_case const& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> const locale_variables = {"LANG",     "LANGUAGE",   "LC_ALL",
                                                   "LC_CTYPE", "LC_NUMERIC", "LC_MESSAGES"};

class TypedText : public viewers_fixture, public ::testing::WithParamInterface<locale_case> {};

TEST_P(TypedText, accented_text_reaches_the_server_as_utf8)
{
   auto const& c = GetParam();
   unset_env_ = c.unset;
   for (auto const& [name, value] : c.set)
      extra_env_[name] = value;
   // A keyboard with keys for "ä" and "°", as a German one has.
   ASSERT_TRUE(screen_->connection().add_keys({0xE4 /* adiaeresis */, 0xB0 /* degree */}))
      << "no unused keycode left";

   auto from = start_with_page();
   send(8, R"({"c":33,"q":[{"q":"Meter","n":false}]})");
   std::optional<spot> ok;
   ASSERT_TRUE(shows([&](image const& img) {
      ok = dialog_up(img) ? find_pixels(img, blue_body, 0, 0, img.width(), img.height())
                          : std::nullopt;
      return ok.has_value();
   }));
   // The box lies above the buttons; clicking it gives it the keys.
   click_main({ok->x - 150, ok->y - 50});
   screen_->type("Z\xC3\xA4hler 20\xC2\xB0"
                 "C");
   click_main(*ok);

   // Command 33, 14 payload bytes: the text's length (13) and its UTF-8.
   std::string const typed = "Z\xC3\xA4hler 20\xC2\xB0"
                             "C";
   auto sent = sim_->wait_requests(from, 1);
   ASSERT_EQ(sent.size(), 1u);
   EXPECT_EQ(sent.front(), frame20("0121000e0d" + to_hex(typed)));
}

INSTANTIATE_TEST_SUITE_P(
   locales, TypedText,
   ::testing::Values(
      locale_case{"utf8_locale", {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}}, {}},
      locale_case{"no_locale", {}, locale_variables},
      locale_case{"c_locale", {{"LC_ALL", "C"}}, {}},
      locale_case{
         "utf8_locale_no_input_method", {{"LC_ALL", "C.UTF-8"}, {"XMODIFIERS", "@im=ibus"}}, {}},
      locale_case{"no_locale_no_input_method", {{"XMODIFIERS", "@im=ibus"}}, locale_variables}),
   [](auto const& info) { return std::string(info.param.name); });

}  // namespace

// The generated licence text: one section per library with its own wording,
// laid out for the About box.
#include "ui/licence.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace viewers;

namespace {

std::vector<std::string> split_sections(std::string const& text)
{
   std::vector<std::string> sections;
   std::string_view rest = text;
   for (;;) {
      auto gap = rest.find("\n\n\n\n");
      sections.emplace_back(rest.substr(0, gap));
      if (gap == std::string_view::npos)
         break;
      rest.remove_prefix(gap + 4);
   }
   return sections;
}

TEST(licence_text, one_section_per_package_in_order)
{
   auto const& text = licence_text();
   ASSERT_GE(text.size(), 3u);
   // Ends with exactly two line breaks.
   EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
   EXPECT_NE(text[text.size() - 3], '\n');

   auto sections = split_sections(text.substr(0, text.size() - 2));
   auto packages = licence_packages();
   // One section per package, then the full Apache licence that the fonts use.
   ASSERT_EQ(sections.size(), packages.size() + 1);
   for (std::size_t i = 0; i < packages.size(); ++i) {
      auto heading = std::string(packages[i].name) + "\n\n";
      EXPECT_EQ(sections[i].substr(0, heading.size()), heading) << packages[i].name;
   }
   EXPECT_EQ(sections.back().substr(0, 29), "Apache License, Version 2.0\n\n");
}

TEST(licence_text, wording_of_each_copyright_file)
{
   auto const& text = licence_text();
   // Each package's copyright file, read here independently, appears with
   // its paragraphs joined: compare the words, not the line breaks.
   auto words = [](std::string const& s) {
      std::istringstream in(s);
      std::string w, all;
      while (in >> w)
         if (w != ".")
            all += w + ' ';
      return all;
   };
   auto const all_words = words(text);
   for (auto const& p : licence_packages()) {
      std::ifstream file("/usr/share/doc/" + std::string(p.package) + "/copyright");
      ASSERT_TRUE(file) << p.package;
      std::stringstream content;
      content << file.rdbuf();
      EXPECT_NE(all_words.find(words(content.str())), std::string::npos) << p.package;
   }
}

TEST(licence_text, names_the_libraries_the_program_uses)
{
   std::vector<std::string_view> names;
   for (auto const& p : licence_packages())
      names.push_back(p.name);
   // What every build contains; the shared libraries are checked against
   // the executable itself by an end-to-end test.
   for (std::string_view expected : {"Botan", "RapidJSON", "asio", "hidapi", "cairo", "FreeType",
                                     "Fontconfig", "libX11", "Open Sans", "Roboto",
                                     "Font Awesome"})
      EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
   // Paragraphs are single lines: Botan's disclaimer is not broken up.
   EXPECT_NE(licence_text().find("Redistribution and use in source and binary forms, with or "
                                 "without modification, are permitted"),
             std::string::npos);
}

}  // namespace

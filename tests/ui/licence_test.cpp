// The generated licence text: one section per library the program contains,
// each its name and its own licence wording, laid out for the About box, and
// nothing of the Debian packaging around it.
#include "ui/licence.hpp"

#include "tests/support/files.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace ui;

namespace {

std::vector<std::string> split_sections(std::string_view text)
{
   std::vector<std::string> sections;
   for (;;) {
      auto gap = text.find("\n\n\n\n");
      sections.emplace_back(text.substr(0, gap));
      if (gap == std::string_view::npos)
         break;
      text.remove_prefix(gap + 4);
   }
   return sections;
}

using test_support::lines_of;

std::vector<std::string> const expected_sections = {"Botan", "curl", "rapidjson", "asio"};

TEST(licence_text, one_section_per_library_in_order)
{
   auto const& text = licence_text();
   ASSERT_GE(text.size(), 3u);
   // Ends with exactly two line breaks.
   EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
   EXPECT_NE(text[text.size() - 3], '\n');

   auto sections = split_sections(std::string_view(text).substr(0, text.size() - 2));
   std::vector<std::string> names;
   for (auto const& s : sections) {
      // No section starts or ends with further empty lines: the gaps are
      // exactly three empty lines.
      EXPECT_NE(s.front(), '\n');
      EXPECT_NE(s.back(), '\n');
      names.push_back(s.substr(0, s.find('\n')));
   }
   EXPECT_EQ(names, expected_sections);

   ASSERT_EQ(licence_packages().size(), expected_sections.size());
   for (std::size_t i = 0; i < expected_sections.size(); ++i)
      EXPECT_EQ(licence_packages()[i].name, expected_sections[i]);
}

TEST(licence_text, carries_no_packaging_field_or_packaging_licence)
{
   // Every field of a machine-readable copyright file, as a line of its own.
   std::regex const field(
      R"(^(Format|Upstream-Name|Upstream-Contact|Source|Files|Files-Excluded|Comment|)"
      R"(Copyright|License|Disclaimer|X-[A-Za-z-]*):.*)");
   for (auto const& line : lines_of(licence_text())) {
      EXPECT_FALSE(std::regex_match(line, field)) << line;
      // Continuation lines and DEP-5 empty-line dots are undone.
      EXPECT_FALSE(line.starts_with(" ")) << line;
      EXPECT_NE(line, ".");
   }
   // The packaging's own licences (the GPL of debian/*) are not the
   // libraries'.
   EXPECT_EQ(licence_text().find("GNU General Public License"), std::string::npos);
   EXPECT_EQ(licence_text().find("debian"), std::string::npos);
}

TEST(licence_text, each_section_carries_its_licence_one_line_a_paragraph)
{
   auto const& text = licence_text();
   auto sections = split_sections(std::string_view(text).substr(0, text.size() - 2));
   ASSERT_EQ(sections.size(), expected_sections.size());

   // The core sentences of each licence, each the whole of a line or its
   // beginning: a paragraph is never broken into several lines.
   struct core {
      std::size_t section;
      std::string sentence;
   };
   std::vector<core> const cores = {
      {0, "Copyright (c) 1999-2022 The Botan Authors"},
      {0, "Redistribution and use in source and binary forms, with or without modification, "
          "are permitted provided that the following conditions are met:"},
      {0, "1. Redistributions of source code must retain the above copyright notice, this list "
          "of conditions and the following disclaimer."},
      {0, "2. Redistributions in binary form must reproduce the above copyright notice,"},
      {0, "THIS SOFTWARE IS PROVIDED BY THE AUTHOR AND CONTRIBUTORS ``AS IS'' AND ANY EXPRESS OR "
          "IMPLIED WARRANTIES,"},
      {1, "Copyright (c) 1997-2022, Daniel Stenberg, <daniel@haxx.se>, et al."},
      {1, "Permission to use, copy, modify, and distribute this software for any purpose with "
          "or without fee is hereby granted, provided that the above copyright notice and this "
          "permission notice appear in all copies."},
      {1, "Except as contained in this notice, the name of a copyright holder shall not be used "
          "in advertising"},
      {2, "Copyright (C) 2011-2014 Milo Yip"},
      {2, "Permission is hereby granted, free of charge, to any person obtaining a copy of this "
          "software and associated documentation files (the \"Software\"), to deal in the "
          "Software without restriction,"},
      {2, "The above copyright notice and this permission notice shall be included in all "
          "copies or substantial portions of the Software."},
      {2, "msinttypes"},
      {2, "Copyright (c) 2006-2013 Alexander Chemeris"},
      {2, "3. Neither the name of the product nor the names of its contributors may be used to "
          "endorse or promote products derived from this software without specific prior "
          "written permission."},
      {3, "Copyright (c) 2003-2022 Christopher M. Kohlhoff <chris@kohlhoff.com>"},
      {3, "Boost Software License - Version 1.0 - August 17th, 2003"},
      {3, "Permission is hereby granted, free of charge, to any person or organization "
          "obtaining a copy of the software and accompanying documentation covered by this "
          "license (the \"Software\")"},
   };
   for (auto const& c : cores) {
      auto lines = lines_of(sections[c.section]);
      bool found = false;
      for (auto const& line : lines)
         found = found || line.starts_with(c.sentence);
      EXPECT_TRUE(found) << expected_sections[c.section] << ": " << c.sentence;
   }
   // A notice that the licence text itself repeats is given once.
   auto const& rapidjson = sections[2];
   auto first = rapidjson.find("Copyright (c) 2006-2013 Alexander Chemeris");
   EXPECT_EQ(rapidjson.find("Copyright (c) 2006-2013 Alexander Chemeris", first + 1),
             std::string::npos);
}

}  // namespace

// The licence notices of the libraries and fonts this program is built with,
// generated at build time from their Debian copyright files. Read-only;
// any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace ui {

// The whole text: one section per library, its name on the first line,
// sections set apart by three empty lines, one line per paragraph.
std::string const& licence_text();

// The Debian package behind each section, for checking the text against
// what the executable really links.
struct licence_package {
   std::string_view name;     // the section's heading
   std::string_view package;  // the Debian binary package
};
std::span<licence_package const> licence_packages();

}  // namespace ui

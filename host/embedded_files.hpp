// The files the build compiled into the program (generated source), in the
// order the store enters them. Internal to host/.
#pragma once

#include <cstddef>

namespace cycfi::elements {

struct embedded_file {
   char const* name;  // name inside "resources/fonts"
   unsigned char const* begin;
   unsigned char const* end;
};

extern const embedded_file embedded_files[];
extern const std::size_t embedded_file_count;

}  // namespace cycfi::elements

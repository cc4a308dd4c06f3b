// Hands a link to the desktop's URL opener ("xdg-open" on PATH). The text may
// come from the server, so only three schemes pass and the text travels as
// one plain argument, never through a shell. Any thread.
#pragma once

#include <cstdint>

#include "core/url_filter.hpp"

namespace ui {

// Takes exactly `length` bytes (no NUL needed). A rejected text is dropped
// without notice; the opener is not waited for and leaves no zombie.
void open_url(char const* text, std::uint16_t length);

}  // namespace ui

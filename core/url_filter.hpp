// Which texts the desktop's URL opener may be given. Links can come from the
// server, so only three schemes pass; the settings' links are held to the
// same rule at start-up. Pure; any thread.
#pragma once

#include <string_view>

// True for texts starting "http://", "https://" or "mailto://" (exact bytes,
// case sensitive).
bool url_scheme_accepted(std::string_view text);

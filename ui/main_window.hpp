// The main window as the program opens it: the application's name, the
// window style and the window's place and size. Viewer windows open with
// the same style, place and size.
#pragma once

#include "elements/element.hpp"  // rect, extent

namespace ui::main_window {

constexpr char const app_name[] = "Zovik-Watt-Lane";

// The style value the window is created with (the host decorates every
// window alike).
constexpr int style = 15;

// Left, top, width, height: the host takes the right and bottom of the
// bounds as the size itself.
constexpr cycfi::elements::rect bounds = {20, 20, 660, 500};

// The size of the window's view.
constexpr cycfi::elements::extent size = {bounds.right, bounds.bottom};

}  // namespace ui::main_window

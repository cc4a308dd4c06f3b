// A group: a framed area with a heading at its top. Layers of (the heading,
// the content, the frame).
#pragma once

#include "elements/align.hpp"
#include "elements/box.hpp"
#include "elements/label.hpp"
#include "elements/layer.hpp"
#include "elements/margin.hpp"

#include <string>

namespace cycfi::elements {

// group(title, content, label_size = 1.0, center_heading = true): the title
// as a heading (relative size label_size), centred or at the left, over the
// content and a frame. The content brings its own top margin to keep clear
// of the heading.
template <typename Content>
auto group(std::string title, Content&& content, float label_size = 1.0f,
           bool center_heading = true)
{
   auto title_label = heading(std::move(title));
   title_label.font_size(label_size);
   return layer(valign(0.0f, halign(center_heading ? 0.5f : 0.0f,
                                    margin(rect{10, 4, 10, 4}, std::move(title_label)))),
                detail::to_subject(std::forward<Content>(content)), frame{});
}

}  // namespace cycfi::elements

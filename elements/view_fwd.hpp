// The element library's names that headers use only by pointer or
// reference: the element, the view and the window. Including this instead of
// view.hpp keeps the view's io_context (asio) out of those headers.
#pragma once

#include <memory>

namespace cycfi::elements {

class element;
using element_ptr = std::shared_ptr<element>;

class view;
using view_ptr = std::shared_ptr<view>;

class window;

}  // namespace cycfi::elements

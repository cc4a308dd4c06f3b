// Plain surfaces: filled boxes, rounded boxes, the popup/dialog panel and
// the frame drawn around groups.
#pragma once

#include "elements/color.hpp"
#include "elements/element.hpp"
#include "elements/theme.hpp"

namespace cycfi::elements {

// Fills its bounds with one colour.
class box_element : public element {
public:
   explicit box_element(color c = get_theme().background_color) : color_(c) {}
   void draw(context const& ctx) override;

   color color_;  // read and written by owners (the page background copies it)
};

inline box_element box(color c) { return box_element(c); }

// Fills its bounds as a rounded rectangle.
class rbox_element : public element {
public:
   explicit rbox_element(color c = get_theme().background_color, float radius = 4)
      : color_(c), radius_(radius)
   {}
   void draw(context const& ctx) override;

   color color_;
   float radius_;
};

inline rbox_element rbox(color c, float radius = 4) { return rbox_element(c, radius); }

// The background of popups, menus and dialogs: a rounded panel with a
// faint edge and shadow.
class panel : public element {
public:
   explicit panel(float opacity = get_theme().panel_color.alpha) : opacity_(opacity) {}
   void draw(context const& ctx) override;

private:
   float opacity_;
};

// A rounded outline around its bounds.
class frame : public element {
public:
   void draw(context const& ctx) override;
};

}  // namespace cycfi::elements

// A list row with one line of text that a selection list can select; drawn
// with the theme's indicator colour behind the text while selected.
#pragma once

#include "elements/element.hpp"

#include <string>

namespace el = cycfi::elements;

class selectable_listitem final : public el::element, public el::selectable {
public:
   explicit selectable_listitem(std::string text) : text_(std::move(text)) {}

   void draw(el::context const& ctx) override;

   bool is_selected() const override { return selected_; }
   // Redrawing after a change is the selection list's business.
   void select(bool state) override { selected_ = state; }

   std::string const& text() const { return text_; }

private:
   bool selected_ = false;
   std::string text_;
};

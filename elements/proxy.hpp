// Proxies: elements that wrap one subject and change one thing about it
// (its bounds, its limits, its look). A proxy passes everything else on.
#pragma once

#include "elements/element.hpp"

#include <utility>

namespace cycfi::elements {

class proxy_base : public element {
public:
   virtual element& subject() = 0;
   virtual element const& subject() const = 0;

   // Turns the proxy's context bounds into the subject's bounds.
   virtual void prepare_subject(context& ctx);
   // Turns the proxy's limits into the subject's (the default: unchanged).
   virtual view_limits subject_limits(basic_context const& ctx) const;

   view_limits limits(basic_context const& ctx) const override;
   // The subject's: a proxy that changes the limits changes these alike.
   view_limits fill_limits(basic_context const& ctx) const override;
   view_stretch stretch() const override;
   void layout(context const& ctx) override;
   void draw(context const& ctx) override;
   element* hit_test(context const& ctx, point p) override;

   bool wants_control() const override;
   bool click(context const& ctx, mouse_button btn) override;
   void drag(context const& ctx, mouse_button btn) override;
   bool key(context const& ctx, key_info k) override;
   bool text(context const& ctx, text_info info) override;
   bool cursor(context const& ctx, point p, cursor_tracking status) override;

   void enable(bool state = true) override;
   bool is_enabled() const override;
   bool wants_focus() const override;
   void begin_focus() override;
   void end_focus() override;

protected:
   context subject_context(context const& ctx);
};

// A proxy that holds its subject by value.
template <typename Subject, typename Base = proxy_base>
class proxy : public Base {
public:
   template <typename... Args>
   explicit proxy(Subject subject, Args&&... args)
      : Base(std::forward<Args>(args)...), subject_(std::move(subject))
   {}

   element& subject() override { return subject_; }
   element const& subject() const override { return subject_; }
   Subject& actual_subject() { return subject_; }
   Subject const& actual_subject() const { return subject_; }

private:
   Subject subject_;
};

// Follows proxies down from e to the first element of type T; null when
// there is none.
template <typename T>
T* find_subject(element* e)
{
   while (e) {
      if (auto* found = dynamic_cast<T*>(e))
         return found;
      auto* p = dynamic_cast<proxy_base*>(e);
      if (!p)
         return nullptr;
      e = &p->subject();
   }
   return nullptr;
}

}  // namespace cycfi::elements

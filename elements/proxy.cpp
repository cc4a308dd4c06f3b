/*
 * Passes limits, layout, drawing, input and focus from a proxy to the one subject it wraps. Calls
 * that take a full context go through subject_context, which copies the caller's context and lets
 * prepare_subject adjust the copy, so overriding that one hook moves layout, drawing and hit
 * testing together. The remaining calls go straight to the subject.
 */
#include "elements/proxy.hpp"

namespace cycfi::elements {

void proxy_base::prepare_subject(context&) {}

view_limits proxy_base::subject_limits(basic_context const& ctx) const
{
   return subject().limits(ctx);
}

// Built afresh for each call and returned by value: ctx stays untouched, and prepare_subject
// starts from the proxy's own bounds.
context proxy_base::subject_context(context const& ctx)
{
   context sctx(ctx, &subject(), ctx.bounds);
   prepare_subject(sctx);
   return sctx;
}

view_limits proxy_base::limits(basic_context const& ctx) const { return subject_limits(ctx); }
// Bypasses subject_limits, so a proxy that overrides only that hook leaves these limits unchanged.
view_limits proxy_base::fill_limits(basic_context const& ctx) const
{
   return subject().fill_limits(ctx);
}
view_stretch proxy_base::stretch() const { return subject().stretch(); }

void proxy_base::layout(context const& ctx) { subject().layout(subject_context(ctx)); }

void proxy_base::draw(context const& ctx)
{
   auto sctx = subject_context(ctx);
   // A subject outside the clip is skipped, but one of zero width or height is drawn whatever the
   // clip.
   if (intersects(sctx.bounds, sctx.clip) || sctx.bounds.width() == 0 || sctx.bounds.height() == 0)
      subject().draw(sctx);
}

element* proxy_base::hit_test(context const& ctx, point p)
{
   return subject().hit_test(subject_context(ctx), p);
}

bool proxy_base::wants_control() const { return subject().wants_control(); }

bool proxy_base::click(context const& ctx, mouse_button btn)
{
   return subject().click(subject_context(ctx), btn);
}

void proxy_base::drag(context const& ctx, mouse_button btn)
{
   subject().drag(subject_context(ctx), btn);
}

bool proxy_base::key(context const& ctx, key_info k)
{
   return subject().key(subject_context(ctx), k);
}

bool proxy_base::text(context const& ctx, text_info info)
{
   return subject().text(subject_context(ctx), info);
}

bool proxy_base::cursor(context const& ctx, point p, cursor_tracking status)
{
   return subject().cursor(subject_context(ctx), p, status);
}

// Sets both states, while is_enabled reads the subject's alone.
void proxy_base::enable(bool state)
{
   element::enable(state);
   subject().enable(state);
}

bool proxy_base::is_enabled() const { return subject().is_enabled(); }
bool proxy_base::wants_focus() const { return subject().wants_focus(); }
void proxy_base::begin_focus() { subject().begin_focus(); }
void proxy_base::end_focus() { subject().end_focus(); }

}  // namespace cycfi::elements

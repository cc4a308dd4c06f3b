// Modal popups: dialogs with one or two buttons and the plain message box
// without buttons. A modal element covers the whole view: the content under
// it takes no pointer or key input while it is open. Pressing a dialog's
// button runs its action and then closes the dialog. Dialogs may be built
// on any thread and handed to open_popup (popup.hpp).
#pragma once

#include "elements/element.hpp"
#include "elements/indirect.hpp"
#include "elements/proxy.hpp"
#include "elements/theme.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace cycfi::elements {

class view;

// Takes all pointer and key input over the whole view; passes it to its
// subject first. Escape and Enter go to the subject too.
class modal_element : public proxy_base {
public:
   element* hit_test(context const& ctx, point p) override;
   void draw(context const& ctx) override;  // dims what lies under it
   bool wants_control() const override { return true; }
   bool click(context const& ctx, mouse_button btn) override;
   void drag(context const& ctx, mouse_button btn) override;
   bool key(context const& ctx, key_info k) override;
   bool text(context const& ctx, text_info info) override;
   bool cursor(context const& ctx, point p, cursor_tracking status) override;
   bool wants_focus() const override { return true; }
   void begin_focus() override;  // the first input inside gets the focus
};

template <typename Subject>
using modal_popup = proxy<Subject, modal_element>;

template <typename S>
auto modal(S&& s)
{
   return modal_popup<detail::subject_t<S>>(detail::to_subject(std::forward<S>(s)));
}

// A one-button dialog: content above an "OK"-style button, on a panel,
// centred, modal. The button runs on_ok, then closes the dialog.
element_ptr dialog1(view& v, element_ptr content, std::function<void()> on_ok,
                    std::string ok_text = "OK", color ok_color = get_theme().dialog_ok_color);

// A two-button dialog: ok_text (body ok_color) and cancel_text (the theme's
// default button colour). Each runs its action, then closes the dialog.
element_ptr dialog2(view& v, element_ptr content, std::function<void()> on_ok,
                    std::function<void()> on_cancel, std::string ok_text = "OK",
                    std::string cancel_text = "Cancel",
                    color ok_color = get_theme().dialog_ok_color);

// The plain message box without buttons: a panel (opacity 0.98) under a
// tile of the icon (size 2.5, top) and, with a left margin of 20, the
// message in a static text box of size text_size; margin 20 all round,
// centred, modal.
element_ptr message_box0(std::string message, std::uint32_t icon_code,
                         extent text_size = get_theme().message_textbox_size);

}  // namespace cycfi::elements

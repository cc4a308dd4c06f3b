// Choosing the inverter to control: the serial-number box and its
// submission (request 255), the known-ids drop-down beside it (message 11),
// and the selector dialog over the inverters that message 12 reports, with
// the lists they show and the selectable row the selector draws.
#pragma once

#include "core/inverter_id.hpp"
#include "elements/element.hpp"
#include "elements/menu.hpp"
#include "elements/view_fwd.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ui {

namespace el = cycfi::elements;

// The serial-number box and the submission of an inverter's serial number:
// 12 decimal digits or a valid serial text select that inverter (request
// 255); anything else tells the user "Invalid serial number!". UI thread,
// except where said.

constexpr char const invalid_serial_text[] = "Invalid serial number!";

// Builds serial_input unless it exists. Connection thread, before the first
// session (so before any page can place it).
void ensure_serial_input();

// Gives the box this page's Enter handler (apply_serial with view) and its
// text filter.
void install_serial_handlers(el::view_ptr const& view);

// Sends request 255 for the text, or opens the alert on view. The box is
// left as it is.
void apply_serial(el::view_ptr const& view, std::string_view text);

// A pick from the drop-down or the selector: the text goes into the box
// through its filter, and what the box then holds is submitted.
void submit_pick(el::view_ptr const& view, std::string_view picked);

// The end of a session empties the box.
void clear_serial_input();

// The inverters the server reported for the selector (message 12), the texts
// of the known ids for the drop-down (message 11), and what a pick of either
// puts into the serial-number box. The containers are the UI thread's (see
// ui/ui_state.hpp); the functions here are pure and work on the containers
// they are given.

// The text of a selector row that has no inverter (yet).
constexpr std::string_view searching_text = "Searching...";

// Adds an inverter unless one with the same display text is listed; its row
// label is the display text followed directly by the name bytes. True when
// added.
bool add_inverter_entry(std::vector<std::string>& list,
                        std::unordered_map<std::string, std::string>& names, inverter_id const& id,
                        std::string_view name);

// The text of selector row `index`: the entry's label, or "Searching...".
std::string inverter_row_text(std::vector<std::string> const& list,
                              std::unordered_map<std::string, std::string> const& names,
                              std::size_t index);

// The drop-down's item texts for a known-ids byte list, in list order; a
// trailing piece shorter than an id is skipped.
std::vector<std::string> known_id_texts(std::span<std::uint8_t const> ids);

// A pick from the drop-down or the selector: what the box then holds (the
// picked text through the box's filter) and the id that text selects, if any.
struct serial_pick {
   std::string box_text;
   std::optional<inverter_id> id;
};
serial_pick pick_serial(std::string_view picked);

// The drop-down beside the serial-number box: lists known_ids (message 11)
// each time it opens; a pick goes into the box and is submitted at once.

// UI thread. Never disabled.
std::shared_ptr<el::basic_button_menu> make_known_ids_button(el::view_ptr const& view);

// The inverter selector: the dialog "Select the inverter you want to
// control" over the inverters that message 12 reported. "OK" submits the
// chosen one like a typed serial number, "Cancel" does not; both empty the
// list and stop the search (request 247 with 0). UI thread only.

constexpr char const selector_prompt[] = "Select the inverter you want to control";

// Message 12 with fewer than 6 bytes: opens a selector dialog.
void open_inverter_selector(el::view_ptr const& view);

// Message 12 with an id and its name: lists it unless listed already.
void add_inverter(el::view_ptr const& view, inverter_id const& id, std::string const& name);

// The end of a session: empties the list and drops its rows, so that an
// open dialog shows "Searching..." with nothing selected.
void clear_inverter_entries();

// A list row with one line of text that a selection list can select; drawn
// with the theme's indicator colour behind the text while selected.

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

}  // namespace ui

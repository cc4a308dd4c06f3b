// The host half of a view: attaching it to its window (drawing surface, input
// context, event mask, registry entry, size limits), its default operations,
// the whole-window redraw and the host functions the toolkit calls.
#include "host/base_view.hpp"
#include "host/cursors.hpp"
#include "host/host_state.hpp"

#include <X11/Xutil.h>
#include <cairo-xlib.h>

#include <climits>

namespace cycfi::elements {

namespace {

// Keys, buttons, crossing, motion, exposure and focus, and the window's own
// changes (its destruction by another client ends it as a close does).
constexpr long view_event_mask =
   KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask |
   LeaveWindowMask | PointerMotionMask | ExposureMask | FocusChangeMask | StructureNotifyMask;

// The largest size the hints carry. X windows cannot be larger than 16 bits
// anyway, and the toolkit's unbounded extent (1e30) must reach the window
// manager as a large positive number, not as an overflowed negative one.
constexpr int max_hint_size = 32767;

int to_hint_size(float size)
{
   if (!(size > 0))  // also catches NaN
      return 0;
   if (size >= max_hint_size)
      return max_hint_size;
   return static_cast<int>(size);
}

// Opens the view's own input method and an input context on it. Either may
// fail (an input method named by XMODIFIERS that is not running): then the
// view has no context and keys are looked up without one.
XIC open_input_context(Display* display, Window x_window)
{
   // Xlib keeps the modifiers per locale: set them for the locale in force
   // now, which main took from the environment, so XMODIFIERS chooses the
   // input method. When the locale has no modifiers support Xlib keeps its
   // built-in input method, which still delivers text.
   XSetLocaleModifiers("");
   XIM im = XOpenIM(display, nullptr, nullptr, nullptr);
   if (!im)
      return nullptr;
   XIC ic = XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                      x_window, nullptr);
   if (!ic) {
      XCloseIM(im);
      return nullptr;
   }
   XSetICFocus(ic);
   return ic;
}

void release_back_buffer(Display* display, host_view_record* record)
{
   if (record->context)
      cairo_destroy(record->context);
   if (record->surface)
      cairo_surface_destroy(record->surface);
   if (record->back_buffer)
      XFreePixmap(display, record->back_buffer);
   record->context = nullptr;
   record->surface = nullptr;
   record->back_buffer = 0;
   record->buffer_width = 0;
   record->buffer_height = 0;
}

// (Re)makes the back buffer at the window's size. It is made on the root
// window, not on the view's window, so it does not depend on that window.
void make_back_buffer(Display* display, host_view_record* record)
{
   release_back_buffer(display, record);
   auto width = to_x_dimension(static_cast<float>(record->width));
   auto height = to_x_dimension(static_cast<float>(record->height));
   record->back_buffer =
      XCreatePixmap(display, record->root, width, height, static_cast<unsigned>(record->depth));
   if (!record->copy_gc) {
      XGCValues values{};
      values.graphics_exposures = False;  // the source is a pixmap: nothing to report
      record->copy_gc = XCreateGC(display, record->back_buffer, GCGraphicsExposures, &values);
   }
   record->buffer_width = static_cast<int>(width);
   record->buffer_height = static_cast<int>(height);
   record->surface = cairo_xlib_surface_create(display, record->back_buffer, record->visual,
                                               record->buffer_width, record->buffer_height);
   record->context = cairo_create(record->surface);
}

}  // namespace

void release_view_record(host_view_record* record)
{
   // Only the program's own resources are freed here, never the window's:
   // the window may be gone already.
   Display* display = process_display();
   release_back_buffer(display, record);
   if (record->copy_gc)
      XFreeGC(display, record->copy_gc);
   record->copy_gc = nullptr;
   if (hovered_view == record)
      hovered_view = nullptr;

   // Only the entry that still belongs to this record goes: another view may
   // have taken the window over since.
   auto& registry = window_registry();
   if (auto it = registry.find(record->x_window);
       it != registry.end() && it->second->host() == record)
      registry.erase(it);

   if (record->input_context) {
      XIM im = XIMOfIC(record->input_context);
      XDestroyIC(record->input_context);
      XCloseIM(im);
      record->input_context = nullptr;
   }
   if (record->win && record->win->host()->view == record)
      record->win->host()->view = nullptr;
}

base_view::base_view() = default;

base_view::base_view(window& win)
{
   Display* display = process_display();
   host_window_record* wrec = win.host();
   if (!display || !wrec || wrec->closed)
      return;  // stays off-screen

   auto* record = new host_view_record;
   record->win = &win;
   record->key_states.max_load_factor(1.0f);

   // Selected before the window is asked for: once the answer came, its
   // destruction cannot pass unnoticed (see with_live_window).
   XSelectInput(display, wrec->x_window, view_event_mask);
   XWindowAttributes attributes{};
   if (!XGetWindowAttributes(display, wrec->x_window, &attributes)) {
      delete record;
      return;
   }
   record->width = attributes.width;
   record->height = attributes.height;
   record->root = attributes.root;
   record->visual = attributes.visual;
   record->depth = attributes.depth;

   record->x_window = wrec->x_window;
   // A window carries one view: a view made for it earlier loses its place.
   auto& registry = window_registry();
   if (auto it = registry.find(record->x_window); it != registry.end() && it->second != this) {
      if (host_view_record* old = it->second->record_) {
         it->second->record_ = nullptr;
         release_view_record(old);
         delete old;
      }
   }
   registry[record->x_window] = this;
   wrec->view = record;
   record_ = record;

   make_back_buffer(display, record);
   record->input_context = open_input_context(display, record->x_window);

   apply_size_limits(view_limits{});
}

base_view::~base_view()
{
   // A view destroyed while its window is open must not stay registered: the
   // loop would call into a dead object. The X window itself stays; it belongs
   // to the window object.
   if (record_) {
      host_view_record* record = record_;
      release_view_record(record);  // finds its registry entry through record_
      record_ = nullptr;
      delete record;
   }
}

void base_view::draw(cairo_t*) {}
void base_view::click(mouse_button const&) {}
void base_view::drag(mouse_button const&) {}
void base_view::cursor(point, cursor_tracking) {}
void base_view::scroll(point, point) {}
bool base_view::key(key_info const&) { return false; }
bool base_view::text(text_info const&) { return false; }
void base_view::begin_focus() {}
void base_view::end_focus() {}
void base_view::track_drop() {}
bool base_view::drop() { return false; }
void base_view::poll() {}

void base_view::refresh()
{
   if (!record_)
      return;
   double x1, y1, x2, y2;
   cairo_clip_extents(record_->context, &x1, &y1, &x2, &y2);
   host_redraw({static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                static_cast<float>(y2)});
}

void base_view::refresh(rect area) { host_redraw(area); }

void base_view::host_redraw(rect /*area: the whole window is always drawn*/)
{
   Display* display = process_display();
   if (!record_ || !display)
      return;
   host_view_record* record = record_;
   if (record->width != record->buffer_width || record->height != record->buffer_height)
      make_back_buffer(display, record);

   // Drawn whole into the back buffer and copied once, so the window never
   // shows a half-drawn picture. The drawing starts from black, as a fresh
   // buffer would.
   cairo_t* context = record->context;
   cairo_save(context);
   cairo_set_source_rgb(context, 0, 0, 0);
   cairo_paint(context);
   cairo_restore(context);
   cairo_save(context);
   draw(context);
   cairo_restore(context);
   cairo_surface_flush(record->surface);
   with_live_window(display, record->x_window, [&] {
      XCopyArea(display, record->back_buffer, record->x_window, record->copy_gc, 0, 0,
                static_cast<unsigned>(record->buffer_width),
                static_cast<unsigned>(record->buffer_height), 0, 0);
   });
}

extent base_view::size() const
{
   if (!record_)
      return {0, 0};
   return {static_cast<float>(record_->width), static_cast<float>(record_->height)};
}

point base_view::cursor_pos() const
{
   Display* display = process_display();
   if (!record_ || !display)
      return {0, 0};
   point pos{0, 0};  // also when the pointer is on another screen
   with_live_window(display, record_->x_window, [&] {
      Window root, child;
      int root_x, root_y, x, y;
      unsigned mask;
      if (XQueryPointer(display, record_->x_window, &root, &child, &root_x, &root_y, &x, &y, &mask))
         pos = {static_cast<float>(x), static_cast<float>(y)};
   });
   return pos;
}

void base_view::set_cursor(cursor_type shape)
{
   // The shape goes to the window under the pointer, whichever view asked.
   Display* display = process_display();
   auto glyph = static_cast<unsigned>(shape);
   if (!display || !hovered_view || hovered_view->cursor_shape == glyph)
      return;
   Cursor cursor = shape_cursor(display, glyph);
   if (cursor == None)
      return;
   host_view_record* hovered = hovered_view;
   if (with_live_window(display, hovered->x_window,
                        [&] { XDefineCursor(display, hovered->x_window, cursor); }))
      hovered->cursor_shape = glyph;
}

void base_view::apply_size_limits(view_limits limits)
{
   Display* display = process_display();
   if (!record_ || !display)
      return;
   XSizeHints hints{};
   hints.flags = PMinSize | PMaxSize;
   hints.min_width = to_hint_size(limits.min.x);
   hints.min_height = to_hint_size(limits.min.y);
   hints.max_width = to_hint_size(limits.max.x);
   hints.max_height = to_hint_size(limits.max.y);
   with_live_window(display, record_->x_window,
                    [&] { XSetWMNormalHints(display, record_->x_window, &hints); });
}

}  // namespace cycfi::elements

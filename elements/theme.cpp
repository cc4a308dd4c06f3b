/*
 * Keeps one theme for the whole process, built on first use and replaced by assignment.
 */
#include "elements/theme.hpp"

namespace cycfi::elements {
namespace {

theme& current()
{
   static theme t;
   return t;
}

}  // namespace

theme const& get_theme() { return current(); }
void set_theme(theme const& t) { current() = t; }

}  // namespace cycfi::elements

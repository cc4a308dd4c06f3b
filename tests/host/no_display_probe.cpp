// Opens a window; run without a display it must print "No display found."
// and abort.
#include "host/window.hpp"

int main()
{
   cycfi::elements::window win("probe", 15, {20, 20, 660, 500});
   return 0;
}

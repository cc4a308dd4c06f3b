// The toolkit's application object and its X11 event loop.
#pragma once

#include <string>

namespace cycfi::elements {

class app {
public:
   explicit app(std::string name);  // stores the name, nothing else

   // Runs the event loop on the calling thread (the UI thread) until stop.
   void run();

   // Ends the loop within its current iteration. Any thread.
   void stop();

   std::string const& name() const { return name_; }

private:
   std::string name_;
};

}  // namespace cycfi::elements

// The licence text of the probe executable: nothing. The probe is linked
// like the program only so that the build can read which shared libraries
// the linker kept, before the real text is generated from them.
#include "ui/licence.hpp"

namespace viewers {

std::string const& licence_text()
{
   static std::string const text;
   return text;
}

std::span<licence_package const> licence_packages()
{
   return {};
}

}  // namespace viewers

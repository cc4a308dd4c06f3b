// The one check of the fuzz targets: a property that fails aborts, so
// libFuzzer keeps the input that broke it.
#pragma once

#include <cstdlib>

inline void require(bool condition)
{
   if (!condition)
      std::abort();
}

// The set-up test of a test run: makes the run's credentials once, for every
// test that needs them (the CTest fixture "credentials").
#include "tests/support/credentials.hpp"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
   if (argc != 2) {
      std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
      return 2;
   }
   try {
      test_support::make_credentials(argv[1]);
   } catch (std::exception const& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
   }
   std::printf("credentials made in %s\n", argv[1]);
   return 0;
}

// The set-up test of a test run: makes the run's credentials once, for every
// test that needs them (the CTest fixture "credentials"). The run gets a new
// set; the sets that tests of an earlier run still read stay as they are.
#include "tests/support/credentials.hpp"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
   if (argc != 2) {
      std::fprintf(stderr, "usage: %s LINK\n", argv[0]);
      return 2;
   }
   try {
      auto dir = test_support::renew_credentials(argv[1]);
      std::printf("credentials made in %s, linked from %s\n", dir.c_str(), argv[1]);
   } catch (std::exception const& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
   }
   return 0;
}

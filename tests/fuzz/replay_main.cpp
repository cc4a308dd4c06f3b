// A plain driver for the fuzz targets where libFuzzer is not at hand (the
// 32-bit build, made with gcc): it feeds every file named, or found in a
// folder named, to the target once, in name order, and says which it runs,
// so a crash or a failed property points at its input.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size);

namespace {

bool replay(std::filesystem::path const& file)
{
   std::ifstream in(file, std::ios::binary);
   if (!in) {
      std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
      return false;
   }
   std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
   std::fprintf(stderr, "replay: %s (%zu bytes)\n", file.c_str(), bytes.size());
   // An empty input still gets a valid pointer, as libFuzzer gives it.
   static std::uint8_t const none = 0;
   auto const* data = bytes.empty() ? &none : reinterpret_cast<std::uint8_t const*>(bytes.data());
   LLVMFuzzerTestOneInput(data, bytes.size());
   return true;
}

}  // namespace

int main(int argc, char** argv)
{
   std::vector<std::filesystem::path> files;
   for (int i = 1; i < argc; ++i) {
      std::filesystem::path const arg(argv[i]);
      if (std::filesystem::is_directory(arg)) {
         for (auto const& entry : std::filesystem::directory_iterator(arg))
            if (entry.is_regular_file())
               files.push_back(entry.path());
      } else {
         files.push_back(arg);
      }
   }
   if (files.empty()) {
      std::fprintf(stderr, "usage: %s <input file or folder>...  (no inputs found)\n", argv[0]);
      return 2;
   }
   std::sort(files.begin(), files.end());
   bool all_read = true;
   for (auto const& file : files)
      all_read = replay(file) && all_read;
   std::fprintf(stderr, "replay: %zu inputs, %s\n", files.size(), all_read ? "all read" : "some unreadable");
   return all_read ? 0 : 1;
}

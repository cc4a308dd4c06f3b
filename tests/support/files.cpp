// Temporary directories, whole files and the /proc reader.
#include "tests/support/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {

temp_dir::temp_dir(std::string const& prefix)
{
   char const* base = std::getenv("TMPDIR");
   // An empty TMPDIR counts as unset. mkdtemp replaces the XXXXXX inside pattern itself, so path_
   // can be taken only after the call.
   std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
   if (!::mkdtemp(pattern.data()))
      throw std::runtime_error("mkdtemp failed in " + pattern);
   path_ = pattern;
}

temp_dir::~temp_dir()
{
   std::error_code ignored;
   // Deleting entries needs write and search permission on the directory, so the owner's are put
   // back first. Both calls report into the error code, since a destructor must not throw.
   fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
   fs::remove_all(path_, ignored);
}

std::string read_file(fs::path const& path)
{
   std::ifstream in(path, std::ios::binary);
   std::ostringstream text;
   text << in.rdbuf();
   return text.str();
}

void write_file(fs::path const& path, std::string const& text)
{
   std::ofstream out(path, std::ios::binary | std::ios::trunc);
   out << text;
   if (!out)
      throw std::runtime_error("cannot write " + path.string());
}

void append_file(fs::path const& path, std::string const& text)
{
   int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
   if (fd < 0)
      throw std::runtime_error("cannot append to " + path.string());
   // One write on an O_APPEND descriptor puts the text at the end in one piece. A short count
   // throws instead of being continued, as a second write would let a reader see the gap.
   ssize_t n = ::write(fd, text.data(), text.size());
   ::close(fd);
   if (n != static_cast<ssize_t>(text.size()))
      throw std::runtime_error("short write to " + path.string());
}

std::vector<std::string> lines_of(std::string const& text)
{
   std::vector<std::string> lines;
   std::istringstream s(text);
   for (std::string line; std::getline(s, line);)
      lines.push_back(line);
   return lines;
}

int count_entries(fs::path const& dir)
{
   std::error_code ec;
   int n = 0;
   for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      ++n;
   // An error on opening or part-way discards the count, so a partial number is not returned.
   return ec ? -1 : n;
}

namespace {

// The fields of /proc/<pid>/stat after the command name (which may hold
// spaces and parentheses): field 3 (the state) first.
std::vector<std::string> stat_fields(pid_t pid)
{
   std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
   // The name may itself contain ')', so the last one ends it: in "7 (a) b) S 1" the rest starts
   // at "S 1". Field N is thus at index N - 3. A vanished process reads as empty text and gives no
   // fields.
   auto close = stat.rfind(')');
   if (close == std::string::npos || close + 2 > stat.size())
      return {};
   std::istringstream in(stat.substr(close + 2));
   std::vector<std::string> fields;
   for (std::string f; in >> f;)
      fields.push_back(f);
   return fields;
}

}  // namespace

long long cpu_ticks(pid_t pid)
{
   auto f = stat_fields(pid);
   // utime is field 14, stime field 15.
   if (f.size() < 13)
      return -1;
   // Index 14 - 3 = 11 is utime and 15 - 3 = 12 is stime, hence the minimum of 13 fields.
   return std::atoll(f[11].c_str()) + std::atoll(f[12].c_str());
}

char process_state(pid_t pid)
{
   auto f = stat_fields(pid);
   return f.empty() || f[0].empty() ? 0 : f[0][0];
}

pid_t parent_of(pid_t pid)
{
   auto f = stat_fields(pid);
   return f.size() < 2 ? -1 : static_cast<pid_t>(std::atol(f[1].c_str()));
}

std::vector<pid_t> children_of(pid_t parent)
{
   std::vector<pid_t> out;
   std::error_code ec;
   for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
      auto name = it->path().filename().string();
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
         continue;
      pid_t pid = static_cast<pid_t>(std::atol(name.c_str()));
      // A process that ends between the listing and this read gives -1 and is passed over.
      if (parent_of(pid) == parent)
         out.push_back(pid);
   }
   return out;
}

std::vector<std::string> command_line(pid_t pid)
{
   std::string raw = read_file("/proc/" + std::to_string(pid) + "/cmdline");
   std::vector<std::string> args;
   std::string::size_type from = 0, nul;
   // Each argument ends in a NUL, so an empty argument is kept: "ls\0\0" gives "ls", then "" from
   // index 3.
   while ((nul = raw.find('\0', from)) != std::string::npos) {
      args.push_back(raw.substr(from, nul - from));
      from = nul + 1;
   }
   return args;
}

}  // namespace test_support

/*
 * Builds an in-memory tree of the embedded fonts once and answers path lookups from it. The index
 * is a flat map from full path to entry, with child pointers between its nodes for walking
 * directories. is_file and open both go through lookup, which normalises the path first, so extra
 * slashes do not matter to them.
 */
#include "host/resource_store.hpp"
#include "host/embedded_files.hpp"

#include <cerrno>
#include <system_error>

namespace cycfi::elements::resources {

namespace {

store_index build_index()
{
   store_index result;
   entry& root = result[""];
   root.is_directory = true;
   entry& res = result["resources"];
   res.is_directory = true;
   root.children["resources"] = &res;
   entry& fonts = result["resources/fonts"];
   fonts.is_directory = true;
   res.children["fonts"] = &fonts;

   // std::map nodes never move, so the children may point at them.
   for (std::size_t i = 0; i < embedded_file_count; ++i) {
      embedded_file const& f = embedded_files[i];
      entry& file = result[std::string("resources/fonts/") + f.name];
      file.bytes = {f.begin, f.end};
      fonts.children[f.name] = &file;
   }
   // The map is moved or built in place, which keeps its nodes; a copy would leave the children
   // pointing into the destroyed result.
   return result;
}

}  // namespace

store_index const* embedded_fs()
{
   static store_index const store = build_index();
   return &store;
}

std::string normalise_path(std::string path)
{
   while (!path.empty() && path.front() == '/')
      path.erase(0, 1);
   while (!path.empty() && path.back() == '/')
      path.pop_back();
   // The search resumes at pos, not after it, so a run of three shrinks fully: a///b, a//b, a/b.
   for (auto pos = path.find("//"); pos != std::string::npos; pos = path.find("//", pos))
      path.erase(pos, 1);
   return path;
}

entry const* lookup(std::string const& path)
{
   store_index const* store = embedded_fs();
   auto it = store->find(normalise_path(path));
   return it == store->end() ? nullptr : &it->second;
}

bool is_file(std::string const& path)
{
   entry const* e = lookup(path);
   return e && !e->is_directory;
}

byte_range open(std::string const& path)
{
   entry const* e = lookup(path);
   if (!e || e->is_directory)
      throw std::system_error(ENOENT, std::generic_category(), path);
   return e->bytes;
}

}  // namespace cycfi::elements::resources

// The font loader. Sections:
//   1. process-wide state and its release order at exit
//   2. faces from the embedded store or from a file
//   3. the table of installed fonts from fontconfig
//   4. load_font
//   5. the font object
#include "host/font_loader.hpp"
#include "host/font_match.hpp"
#include "host/resource_store.hpp"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace cycfi::elements {

namespace {

// ---- 1. state ---------------------------------------------------------------

// Serialises every look-up, every face load and every change of the cache.
std::mutex font_mutex;

// Its address identifies the FreeType face attached to a cairo face.
cairo_user_data_key_t face_key;

// Set once FT_Done_FreeType has run: it closed every face of the library
// already, so a face released later must not be closed again.
std::atomic<bool> ft_library_released{false};

// release_ft_face: cairo calls it when a face's last reference goes.
void release_ft_face(void* face)
{
   if (!ft_library_released.load())
      FT_Done_Face(static_cast<FT_Face>(face));
}

struct ft_library_state {
   FT_Library library = nullptr;
   // The embedded fonts' bytes that memory faces read from; they must stay
   // as long as the library's faces, so they go after it.
   std::vector<std::unique_ptr<unsigned char[]>> blocks;

   ft_library_state()
   {
      if (FT_Init_FreeType(&library) != 0)
         library = nullptr;  // every face creation then fails
   }
   // release_ft_library
   ~ft_library_state()
   {
      if (library) {
         ft_library_released.store(true);
         FT_Done_FreeType(library);
      }
   }
};

// Family text (embedded fonts) or full name (system fonts) -> face; the
// cache holds one reference to each face.
using face_cache_map = std::map<std::string, cairo_font_face_t*>;

void clear_font_cache(face_cache_map& cache)
{
   std::lock_guard lock(font_mutex);
   for (auto& [key, face] : cache)
      cairo_font_face_destroy(face);
   cache.clear();
}

// Made on the first call of load_font. Members are destroyed in reverse, so
// at exit the cache is emptied (its faces closing their FreeType faces while
// the library exists), then its storage goes, then the library.
struct loader_state {
   ft_library_state ft;
   face_cache_map face_cache;

   // face_cache_cleaner
   ~loader_state() { clear_font_cache(face_cache); }
};

loader_state& loader()
{
   static loader_state state;
   return state;
}

// One font that fontconfig lists.
struct installed_font {
   FcPattern* pattern = nullptr;  // one counted reference
   std::string full_name;
   std::string file;
   font_traits traits;

   installed_font(FcPattern* p, std::string name, std::string path, font_traits t)
      : pattern(p), full_name(std::move(name)), file(std::move(path)), traits(t)
   {}
   installed_font(installed_font&& other) noexcept
      : pattern(std::exchange(other.pattern, nullptr)), full_name(std::move(other.full_name)),
        file(std::move(other.file)), traits(other.traits)
   {}
   installed_font(installed_font const&) = delete;
   installed_font& operator=(installed_font const&) = delete;
   ~installed_font()
   {
      if (pattern)
         FcPatternDestroy(pattern);
   }
};

// Made on the first look-up that reaches fontconfig, so released before the
// loader's state: first the configuration, then the table.
struct system_fonts {
   std::map<std::string, std::vector<installed_font>> installed_fonts;
   FcConfig* fc_config = nullptr;
   bool fc_tried = false;

   // release_fc_config
   ~system_fonts()
   {
      if (fc_config)
         FcConfigDestroy(fc_config);
   }
};

system_fonts& system_state()
{
   static system_fonts state;
   return state;
}

// ---- 2. faces ---------------------------------------------------------------

std::string embedded_path(std::string const& name) { return "resources/fonts/" + name + ".ttf"; }

// A face from the embedded file of that name, else from the file at the path
// `name`. Returns the face's one reference, or null. font_mutex held.
cairo_font_face_t* load_embedded_font(std::string const& name)
{
   ft_library_state& ft = loader().ft;
   if (!ft.library)
      return nullptr;

   FT_Face face = nullptr;
   std::string path = embedded_path(name);
   if (resources::is_file(path)) {
      resources::byte_range bytes = resources::open(path);
      auto block = std::make_unique<unsigned char[]>(bytes.size());
      std::memcpy(block.get(), bytes.begin, bytes.size());
      if (FT_New_Memory_Face(ft.library, block.get(), static_cast<FT_Long>(bytes.size()), 0,
                             &face) == 0)
         ft.blocks.push_back(std::move(block));
      else
         face = nullptr;
   }
   if (!face && FT_New_Face(ft.library, name.c_str(), 0, &face) != 0)
      return nullptr;
   if (!face)
      return nullptr;

   cairo_font_face_t* cairo_face = cairo_ft_font_face_create_for_ft_face(face, 0);
   if (cairo_font_face_status(cairo_face) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(cairo_face);
      FT_Done_Face(face);
      return nullptr;
   }
   if (cairo_font_face_get_user_data(cairo_face, &face_key) == face)
      return cairo_face;
   if (cairo_font_face_set_user_data(cairo_face, &face_key, face, release_ft_face) !=
       CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(cairo_face);
      FT_Done_Face(face);
      return nullptr;
   }
   return cairo_face;
}

// ---- 3. installed fonts -----------------------------------------------------

std::optional<int> pattern_int(FcPattern* pattern, char const* object)
{
   int value = 0;
   if (FcPatternGetInteger(pattern, object, 0, &value) != FcResultMatch)
      return std::nullopt;
   return value;
}

char const* pattern_string(FcPattern* pattern, char const* object)
{
   FcChar8* value = nullptr;
   if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch)
      return nullptr;
   return reinterpret_cast<char const*>(value);
}

std::string font_dir_in_working_dir()
{
   std::vector<char> buffer(4096);
   while (!::getcwd(buffer.data(), buffer.size())) {
      if (errno != ERANGE)
         return {};
      buffer.resize(buffer.size() * 2);
   }
   return std::string(buffer.data()) + "/resources";
}

// Fills installed_fonts from fontconfig. font_mutex held.
void build_installed_fonts(system_fonts& sys)
{
   if (!sys.fc_tried) {
      sys.fc_tried = true;  // once per process, also when it fails
      if (FcInit() == FcTrue)
         sys.fc_config = FcInitLoadConfigAndFonts();
   }
   if (!sys.fc_config)
      throw std::runtime_error("Failed to initialize font config library!");

   // Font files beside the program's working directory join the system's.
   // A missing directory is no error: the result is not needed.
   std::string dir = font_dir_in_working_dir();
   if (!dir.empty())
      FcConfigAppFontAddDir(sys.fc_config, reinterpret_cast<FcChar8 const*>(dir.c_str()));

   FcPattern* pattern = FcPatternCreate();
   FcObjectSet* objects =
      FcObjectSetBuild(FC_FAMILY, FC_FULLNAME, FC_WIDTH, FC_WEIGHT, FC_SLANT, FC_FILE, nullptr);
   FcFontSet* list = (pattern && objects) ? FcFontList(sys.fc_config, pattern, objects) : nullptr;
   if (!list) {
      if (objects)
         FcObjectSetDestroy(objects);
      if (pattern)
         FcPatternDestroy(pattern);
      throw std::runtime_error("FcFontList returned null pointer!");
   }

   for (int i = 0; i < list->nfont; ++i) {
      FcPattern* font = list->fonts[i];
      char const* file = pattern_string(font, FC_FILE);
      char const* family = pattern_string(font, FC_FAMILY);
      char const* full_name = pattern_string(font, FC_FULLNAME);
      if (!file || !family || !full_name)
         continue;
      font_traits traits{map_weight(pattern_int(font, FC_WEIGHT)),
                         map_slant(pattern_int(font, FC_SLANT)),
                         map_stretch(pattern_int(font, FC_WIDTH))};
      FcPatternReference(font);
      sys.installed_fonts[trim_family(family)].emplace_back(font, full_name, file, traits);
   }

   FcFontSetDestroy(list);
   FcObjectSetDestroy(objects);
   FcPatternDestroy(pattern);
}

// The face cached under `key`, or the one loaded from `source` and then
// cached; null when nothing could be loaded (and then nothing is cached, so
// a later request tries again). font_mutex held.
cairo_font_face_t* cached_face(std::string const& key, std::string const& source)
{
   face_cache_map& cache = loader().face_cache;
   if (auto it = cache.find(key); it != cache.end())
      return cairo_font_face_reference(it->second);
   cairo_font_face_t* face = load_embedded_font(source);
   if (face)
      cache[key] = cairo_font_face_reference(face);
   return face;
}

}  // namespace

// ---- 4. load_font -----------------------------------------------------------

loaded_font load_font(font_request const& request)
{
   loader();  // the library and the cache exist before the lock is taken
   std::lock_guard lock(font_mutex);

   // The whole text names the embedded file: a list is never embedded.
   if (resources::is_file(embedded_path(request.families)))
      return {cached_face(request.families, request.families), request.size};

   system_fonts& sys = system_state();
   if (sys.installed_fonts.empty())
      build_installed_fonts(sys);

   for (std::string const& piece : split_families(request.families)) {
      auto it = sys.installed_fonts.find(piece);
      if (it == sys.installed_fonts.end())
         continue;
      std::vector<font_traits> traits;
      traits.reserve(it->second.size());
      for (auto const& font : it->second)
         traits.push_back(font.traits);
      int best = best_match(traits, {request.weight, request.slant, request.stretch});
      if (best < 0)
         break;
      installed_font const& chosen = it->second[static_cast<std::size_t>(best)];
      return {cached_face(chosen.full_name, chosen.file), request.size};
   }
   return {nullptr, request.size};
}

// ---- 5. the font object -------------------------------------------------------

loaded_font::loaded_font(loaded_font const& other)
   : face_(other.face_ ? cairo_font_face_reference(other.face_) : nullptr), size_(other.size_)
{}

loaded_font::loaded_font(loaded_font&& other) noexcept
   : face_(std::exchange(other.face_, nullptr)), size_(other.size_)
{}

loaded_font& loaded_font::operator=(loaded_font other) noexcept
{
   std::swap(face_, other.face_);
   std::swap(size_, other.size_);
   return *this;
}

loaded_font::~loaded_font()
{
   if (face_)
      cairo_font_face_destroy(face_);
}

cairo_font_face_t* loaded_font::release() { return std::exchange(face_, nullptr); }

}  // namespace cycfi::elements

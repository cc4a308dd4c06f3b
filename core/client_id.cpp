/*
 * Builds the identification text from the kernel's and the host's names, and checks or converts
 * small texts. The overloads without arguments pass the system wrappers to those taking function
 * pointers, so both run the same code. A failed system call only puts "Unknown" in its place; the
 * text is still built.
 */
#include "core/client_id.hpp"

#include <sys/utsname.h>
#include <unistd.h>

#include <array>

namespace {

int system_uname(struct utsname* name) { return ::uname(name); }
int system_gethostname(char* buffer, std::size_t size) { return ::gethostname(buffer, size); }

constexpr char unknown[] = "Unknown";

}  // namespace

std::string os_name(uname_function get_uname)
{
   struct utsname name {};
   if (get_uname(&name) != 0)
      return unknown;
   return std::string(name.sysname) + " " + name.release;
}

std::string os_name() { return os_name(system_uname); }

std::string host_name(gethostname_function get_host)
{
   std::array<char, 256> buffer{};
   if (get_host(buffer.data(), buffer.size()) != 0)
      return unknown;
   // POSIX leaves a truncated name without its NUL; never read past the end.
   buffer.back() = '\0';
   return buffer.data();
}

std::string host_name() { return host_name(system_gethostname); }

std::string client_id_string(uname_function get_uname, gethostname_function get_host)
{
   std::string id = "Linux ";
   id += os_name(get_uname);
   id += "/Zovik-Watt-Lane-";
   id += build_stamp;
   id += "/";
   id += host_name(get_host);
   return id;
}

std::string client_id_string() { return client_id_string(system_uname, system_gethostname); }

bool all_digits(char const* text)
{
   for (; *text; ++text)
      if (*text < '0' || *text > '9')
         return false;
   return true;
}

bool is_decimal_text(char const* text)
{
   // Only the characters count, not their order: "1,2.3" and a lone "." pass too.
   for (; *text; ++text)
      if ((*text < '0' || *text > '9') && *text != ',' && *text != '.')
         return false;
   return true;
}

// Two bytes need an out_size of 5: (5 - 1) / 2 = 2 admits them, while 4 gives 3 / 2 = 1 and
// returns -2. The byte 0x3A becomes "3A": the shift picks '3', the mask 'A'.
int bytes_to_hex(std::uint8_t const* bytes, std::size_t length, char* out, std::size_t out_size)
{
   static constexpr char digits[] = "0123456789ABCDEF";
   if (!out)
      return -1;
   // out_size < 2 * length + 1, written so that it cannot overflow.
   if (out_size == 0 || length > (out_size - 1) / 2) {
      if (out_size != 0)
         out[0] = '\0';
      return -2;
   }
   for (std::size_t i = 0; i < length; ++i) {
      out[2 * i] = digits[bytes[i] >> 4];
      out[2 * i + 1] = digits[bytes[i] & 0x0F];
   }
   out[2 * length] = '\0';
   return 0;
}

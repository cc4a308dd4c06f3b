#include "core/http_get.hpp"

#include "core/client_id.hpp"

#include <curl/curl.h>

#include <cstdlib>
#include <exception>

namespace {

// What the write callback needs of one transfer.
struct transfer {
   body_sink const& sink;
   std::uint64_t max_bytes;
   std::uint64_t received = 0;
};

// libcurl's write callback: counts each piece against the cap and hands it
// on; 0 (aborting the transfer) past the cap or when the sink refuses. The
// library checks only a length that the response announces; this catches a
// body that has none or lies about it.
std::size_t http_write_cb(char* data, std::size_t size, std::size_t count, void* user)
{
   auto& t = *static_cast<transfer*>(user);
   std::size_t const bytes = size * count;
   if (bytes > t.max_bytes - t.received)
      return 0;
   t.received += bytes;
   return t.sink(data, bytes) ? bytes : 0;
}

// Releases the handle and the library's global state whatever happens.
struct curl_session {
   CURL* handle = nullptr;
   bool global = false;
   ~curl_session()
   {
      if (handle)
         curl_easy_cleanup(handle);
      if (global)
         curl_global_cleanup();
   }
};

template <class Value>
bool set(CURL* handle, CURLoption option, Value value)
{
   return curl_easy_setopt(handle, option, value) == CURLE_OK;
}

}  // namespace

bool http_get(std::string const& url, std::uint64_t max_bytes, body_sink const& sink,
              transfer_limits const& limits)
{
   curl_session session;
   if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK)
      return false;
   session.global = true;
   session.handle = curl_easy_init();
   if (!session.handle)
      return false;

   CURL* const h = session.handle;
   transfer state{sink, max_bytes};
   std::string const user_agent = client_id_string();
   char const* const extra_authorities = std::getenv("CURL_CA_BUNDLE");

   bool ok =
      set(h, CURLOPT_URL, url.c_str()) && set(h, CURLOPT_WRITEFUNCTION, &http_write_cb) &&
      set(h, CURLOPT_WRITEDATA, static_cast<void*>(&state)) &&
      set(h, CURLOPT_USERAGENT, user_agent.c_str())
      // Refused from the headers when the announced length passes the cap.
      && set(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_bytes))
      // Worker threads must not get the library's alarm signals.
      && set(h, CURLOPT_NOSIGNAL, 1L) && set(h, CURLOPT_CONNECTTIMEOUT, limits.connect_seconds) &&
      set(h, CURLOPT_LOW_SPEED_LIMIT, 1L) && set(h, CURLOPT_LOW_SPEED_TIME, limits.stall_seconds);
   if (ok && extra_authorities && *extra_authorities)
      ok = set(h, CURLOPT_CAINFO, extra_authorities);
   if (!ok)
      return false;
   return curl_easy_perform(h) == CURLE_OK;
}

bool http_get(std::string const& url, std::uint64_t max_bytes, std::string& body,
              transfer_limits const& limits)
{
   body.clear();
   return http_get(
      url, max_bytes,
      [&body](char const* data, std::size_t size) {
         try {
            body.append(data, size);
         } catch (std::exception const&) {
            return false;
         }
         return true;
      },
      limits);
}

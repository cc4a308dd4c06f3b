#include "core/http_get.hpp"

#include "core/client_id.hpp"

#include <curl/curl.h>

#include <cstdlib>
#include <new>

namespace {

// libcurl's write callback: appends each piece; 0 (aborting the transfer)
// when the buffer cannot grow.
std::size_t http_write_cb(char* data, std::size_t size, std::size_t count, void* user)
{
   auto& body = *static_cast<std::string*>(user);
   std::size_t const bytes = size * count;
   try
   {
      body.append(data, bytes);
   }
   catch (std::exception const&)
   {
      return 0;
   }
   return bytes;
}

// Releases the handle and the library's global state whatever happens.
struct curl_session
{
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

bool http_get(std::string const& url, std::string& body, transfer_limits const& limits)
{
   body.clear();
   curl_session session;
   if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK)
      return false;
   session.global = true;
   session.handle = curl_easy_init();
   if (!session.handle)
      return false;

   CURL* const h = session.handle;
   std::string const user_agent = client_id_string();
   char const* const extra_authorities = std::getenv("CURL_CA_BUNDLE");

   bool ok = set(h, CURLOPT_URL, url.c_str())
      && set(h, CURLOPT_WRITEFUNCTION, &http_write_cb)
      && set(h, CURLOPT_WRITEDATA, static_cast<void*>(&body))
      && set(h, CURLOPT_USERAGENT, user_agent.c_str())
      // Worker threads must not get the library's alarm signals.
      && set(h, CURLOPT_NOSIGNAL, 1L)
      && set(h, CURLOPT_CONNECTTIMEOUT, limits.connect_seconds)
      && set(h, CURLOPT_LOW_SPEED_LIMIT, 1L)
      && set(h, CURLOPT_LOW_SPEED_TIME, limits.stall_seconds)
      && set(h, CURLOPT_TIMEOUT, limits.total_seconds);
   if (ok && extra_authorities && *extra_authorities)
      ok = set(h, CURLOPT_CAINFO, extra_authorities);
   if (!ok)
      return false;
   return curl_easy_perform(h) == CURLE_OK;
}

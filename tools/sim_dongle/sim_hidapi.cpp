// Simulated dongle: a stand-in for Debian's libhidapi-hidraw.so.0.
//
// Built with the same SONAME and the same C symbols as the real library, so a
// program linked against hidapi picks it up when its directory comes first on
// LD_LIBRARY_PATH. It presents at most one device, vendor 0x1902, product
// 0x0002, at the path "/dev/hidraw-sim0". The path may be opened more than
// once, as a hidraw node may; every handle holds a descriptor of its own (as
// the real open does), so a handle left open shows in descriptor counts.
//
// The real library's hazard is kept: every read, write and serial-number
// call frees and replaces its handle's error string without a lock, as
// Debian's hidapi 0.13 does in hid_read_timeout and hid_write. Calls on one
// handle from two threads at once are therefore a data race that
// ThreadSanitizer reports (and may free the string twice), while calls on
// separate handles of the device are safe: the device's script and records
// are shared under the library's own lock.
//
// Control: the environment variable ZWL_SIM_DONGLE_DIR names a directory that
// the test owns. Every file in it is optional and re-read when it matters, so
// a test changes the device while the program runs just by writing files:
//
//   device   one word: "present", "absent" (the default), "unopenable" (listed
//            but hid_open_path fails, as without access rights), "single"
//            (present, but while one handle is open every further open
//            fails) or "noinit" (hid_init fails).
//   serial   the USB serial-number string (first line, ASCII). Without the
//            file hid_get_serial_number_string fails and leaves the buffer.
//   input    the script of input reports, appended by the test while the
//            program runs. Each complete line (ending in '\n') is consumed by
//            one read, in order, across opens (a replugged device continues
//            where the script stands; a new control directory starts anew):
//              hex bytes, e.g. "02 05 11 22 33 44 55"  -> one input report
//              "timeout"  -> the read waits its whole time-out and returns 0
//              "fail"     -> the read returns -1 and the device is unplugged:
//                            every handle open now is dead from then on
//                            (every later read, write or serial-number call
//                            on it fails); handles opened later work again,
//                            as after plugging it back in
//            With no complete line pending, a read waits for one up to its
//            time-out and then returns 0.
//   written  appended by the library: one line of hex per hid_write (the
//            bytes as the program wrote them).
//   log      appended by the library: one line per event ("init", "exit",
//            "enumerate <device word>", "open", "open-refused", "close",
//            "read-fail", "serial"); "open" and "close" are per handle.
#include <hidapi/hidapi.h>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct hid_device_ {
   int fd = -1;                   // stands for the hidraw node's descriptor
   unsigned long plugged_in = 0;  // the device's unplug count at the open
   // Freed and replaced by every call on the handle without any lock, as in
   // the real library: only one thread at a time may use a handle.
   wchar_t* last_error = nullptr;
};

namespace {

constexpr unsigned short sim_vendor = 0x1902;
constexpr unsigned short sim_product = 0x0002;
constexpr char const* sim_path = "/dev/hidraw-sim0";

// The device's state, shared by its handles.
std::mutex sim_mutex;           // guards everything below and the files
std::string script_path;        // the "input" file the cursor belongs to
std::size_t script_offset = 0;  // bytes of it already consumed
unsigned long unplugs = 0;      // "fail" lines taken so far
int open_handles = 0;

std::string control_file(char const* name)
{
   char const* dir = std::getenv("ZWL_SIM_DONGLE_DIR");
   if (!dir || !*dir)
      return {};
   return std::string(dir) + "/" + name;
}

bool read_file(std::string const& path, std::string& out)
{
   out.clear();
   if (path.empty())
      return false;
   int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
   if (fd < 0)
      return false;
   char buf[4096];
   for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR)
         continue;
      if (n <= 0)
         break;
      out.append(buf, static_cast<std::size_t>(n));
   }
   ::close(fd);
   return true;
}

void append_line(char const* name, std::string const& line)
{
   std::string path = control_file(name);
   if (path.empty())
      return;
   int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
   if (fd < 0)
      return;
   std::string text = line + "\n";
   // One write per line keeps lines whole for a reader polling the file.
   ssize_t n = ::write(fd, text.data(), text.size());
   (void)n;  // a lost record line only weakens the test that reads it
   ::close(fd);
}

std::string first_word(std::string const& text)
{
   std::size_t b = 0;
   while (b < text.size() && std::isspace(static_cast<unsigned char>(text[b])))
      ++b;
   std::size_t e = b;
   while (e < text.size() && !std::isspace(static_cast<unsigned char>(text[e])))
      ++e;
   return text.substr(b, e - b);
}

std::string device_state()
{
   std::string text;
   if (!read_file(control_file("device"), text))
      return "absent";
   std::string word = first_word(text);
   return word.empty() ? "absent" : word;
}

std::string to_hex(unsigned char const* data, std::size_t length)
{
   static char const digits[] = "0123456789abcdef";
   std::string out;
   for (std::size_t i = 0; i < length; ++i) {
      if (i)
         out += ' ';
      out += digits[data[i] >> 4];
      out += digits[data[i] & 15];
   }
   return out;
}

std::vector<unsigned char> from_hex(std::string const& line)
{
   std::vector<unsigned char> out;
   int high = -1;
   for (char c : line) {
      int v;
      if (c >= '0' && c <= '9')
         v = c - '0';
      else if (c >= 'a' && c <= 'f')
         v = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
         v = c - 'A' + 10;
      else
         continue;
      if (high < 0) {
         high = v;
      } else {
         out.push_back(static_cast<unsigned char>(high << 4 | v));
         high = -1;
      }
   }
   return out;
}

// Takes the next complete script line, if any. Caller holds sim_mutex.
bool next_script_line(std::string& line)
{
   std::string path = control_file("input");
   if (path != script_path) {
      // Another control directory (the next test in this process): its
      // script starts from the beginning.
      script_path = path;
      script_offset = 0;
   }
   std::string text;
   if (!read_file(path, text) || text.size() <= script_offset)
      return false;
   std::size_t end = text.find('\n', script_offset);
   if (end == std::string::npos)
      return false;
   line = text.substr(script_offset, end - script_offset);
   script_offset = end + 1;
   return true;
}

hid_device_info* make_info()
{
   auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
   if (!info)
      return nullptr;
   info->path = strdup(sim_path);
   info->vendor_id = sim_vendor;
   info->product_id = sim_product;
   info->serial_number = wcsdup(L"");
   info->manufacturer_string = wcsdup(L"Simulated");
   info->product_string = wcsdup(L"Simulated dongle");
   info->interface_number = 0;
   info->bus_type = HID_API_BUS_USB;
   return info;
}

// A handle opened before the latest unplug is dead. Caller holds sim_mutex.
bool dead(hid_device const* dev) { return dev->plugged_in != unplugs; }

// Frees the handle's error string and stores a new one (none for null),
// unlocked, like the real library's register_device_error. The calls below
// do it outside sim_mutex, which would otherwise order them for
// ThreadSanitizer where a real device does not.
void register_error(hid_device* dev, wchar_t const* message)
{
   std::free(dev->last_error);
   dev->last_error = message ? wcsdup(message) : nullptr;
}

}  // namespace

extern "C" {

int HID_API_EXPORT HID_API_CALL hid_init(void)
{
   std::lock_guard lock(sim_mutex);
   append_line("log", "init");
   return device_state() == "noinit" ? -1 : 0;
}

int HID_API_EXPORT HID_API_CALL hid_exit(void)
{
   std::lock_guard lock(sim_mutex);
   append_line("log", "exit");
   return 0;
}

hid_device_info HID_API_EXPORT* HID_API_CALL hid_enumerate(unsigned short vendor_id,
                                                           unsigned short product_id)
{
   std::lock_guard lock(sim_mutex);
   std::string state = device_state();
   append_line("log", "enumerate " + state);
   if (state != "present" && state != "unopenable" && state != "single")
      return nullptr;
   if ((vendor_id != 0 && vendor_id != sim_vendor) ||
       (product_id != 0 && product_id != sim_product))
      return nullptr;
   return make_info();
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration(hid_device_info* devs)
{
   while (devs) {
      hid_device_info* next = devs->next;
      std::free(devs->path);
      std::free(devs->serial_number);
      std::free(devs->manufacturer_string);
      std::free(devs->product_string);
      std::free(devs);
      devs = next;
   }
}

HID_API_EXPORT hid_device* HID_API_CALL hid_open_path(char const* path)
{
   std::lock_guard lock(sim_mutex);
   std::string state = device_state();
   bool openable = state == "present" || (state == "single" && open_handles == 0);
   int fd = -1;
   if (path && std::strcmp(path, sim_path) == 0 && openable)
      fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
   if (fd < 0) {
      append_line("log", "open-refused");
      return nullptr;
   }
   append_line("log", "open");
   auto* dev = new hid_device_;
   dev->fd = fd;
   dev->plugged_in = unplugs;
   ++open_handles;
   return dev;
}

HID_API_EXPORT hid_device* HID_API_CALL hid_open(unsigned short vendor_id,
                                                 unsigned short product_id,
                                                 wchar_t const* /*serial_number*/)
{
   if (vendor_id != sim_vendor || product_id != sim_product)
      return nullptr;
   return hid_open_path(sim_path);
}

void HID_API_EXPORT HID_API_CALL hid_close(hid_device* dev)
{
   if (!dev)
      return;
   std::lock_guard lock(sim_mutex);
   append_line("log", "close");
   --open_handles;
   ::close(dev->fd);
   std::free(dev->last_error);
   delete dev;
}

int HID_API_EXPORT HID_API_CALL hid_write(hid_device* dev, unsigned char const* data, size_t length)
{
   if (!dev || !data)
      return -1;
   bool gone;
   {
      std::lock_guard lock(sim_mutex);
      gone = dead(dev);
      if (!gone)
         append_line("written", to_hex(data, length));
   }
   // As the real library: the outcome of every write replaces the string.
   register_error(dev, gone ? L"No such device" : nullptr);
   return gone ? -1 : static_cast<int>(length);
}

int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device* dev, unsigned char* data,
                                                 size_t length, int milliseconds)
{
   if (!dev || !data)
      return -1;
   using clock = std::chrono::steady_clock;
   auto deadline = clock::now() + std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
   enum class outcome { none, report, fail, scripted_timeout };
   for (;;) {
      // The real read clears the string as it starts; here it is cleared
      // again after every look at the script, outside the lock, so that a
      // call on this handle from another thread during the wait is never
      // ordered against it by sim_mutex.
      register_error(dev, nullptr);
      outcome result = outcome::none;
      std::size_t n = 0;
      {
         std::lock_guard lock(sim_mutex);
         std::string line;
         if (dead(dev)) {
            result = outcome::fail;
         } else if (next_script_line(line)) {
            std::string word = first_word(line);
            if (word == "fail") {
               ++unplugs;
               append_line("log", "read-fail");
               result = outcome::fail;
            } else if (word == "timeout") {
               result = outcome::scripted_timeout;
            } else {
               std::vector<unsigned char> report = from_hex(line);
               n = report.size() < length ? report.size() : length;
               std::memcpy(data, report.data(), n);
               result = outcome::report;
            }
         }
      }
      switch (result) {
         case outcome::fail:
            register_error(dev, L"hid_read_timeout: unexpected poll error (device disconnected)");
            return -1;
         case outcome::report: return static_cast<int>(n);
         case outcome::scripted_timeout:
            // Waits outside the lock, so writes go on meanwhile, as on a device.
            if (milliseconds > 0)
               std::this_thread::sleep_until(deadline);
            return 0;
         case outcome::none: break;
      }
      if (milliseconds >= 0 && clock::now() >= deadline)
         return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
   }
}

int HID_API_EXPORT HID_API_CALL hid_read(hid_device* dev, unsigned char* data, size_t length)
{
   return hid_read_timeout(dev, data, length, -1);
}

int HID_API_EXPORT HID_API_CALL hid_set_nonblocking(hid_device* dev, int /*nonblock*/)
{
   return dev ? 0 : -1;
}

int HID_API_EXPORT_CALL hid_get_serial_number_string(hid_device* dev, wchar_t* string,
                                                     size_t maxlen)
{
   if (!dev || !string || maxlen == 0)
      return -1;
   std::string text;
   bool found;
   {
      std::lock_guard lock(sim_mutex);
      append_line("log", "serial");
      found = !dead(dev) && read_file(control_file("serial"), text);
   }
   // The real library keeps the device's strings and their errors in the
   // handle too; one handle, one thread.
   register_error(dev, found ? nullptr : L"serial number not available");
   if (!found)
      return -1;
   std::size_t end = text.find('\n');
   if (end != std::string::npos)
      text.resize(end);
   // Like hidapi: at most maxlen - 1 characters and always a terminator.
   std::size_t n = text.size() < maxlen - 1 ? text.size() : maxlen - 1;
   for (std::size_t i = 0; i < n; ++i)
      string[i] = static_cast<unsigned char>(text[i]);
   string[n] = 0;
   return 0;
}

static int copy_wide(wchar_t const* text, wchar_t* string, size_t maxlen)
{
   if (!string || maxlen == 0)
      return -1;
   std::wcsncpy(string, text, maxlen - 1);
   string[maxlen - 1] = 0;
   return 0;
}

int HID_API_EXPORT_CALL hid_get_manufacturer_string(hid_device* dev, wchar_t* string, size_t maxlen)
{
   return dev ? copy_wide(L"Simulated", string, maxlen) : -1;
}

int HID_API_EXPORT_CALL hid_get_product_string(hid_device* dev, wchar_t* string, size_t maxlen)
{
   return dev ? copy_wide(L"Simulated dongle", string, maxlen) : -1;
}

int HID_API_EXPORT_CALL hid_get_indexed_string(hid_device* /*dev*/, int /*string_index*/,
                                               wchar_t* /*string*/, size_t /*maxlen*/)
{
   return -1;
}

int HID_API_EXPORT HID_API_CALL hid_send_feature_report(hid_device*, unsigned char const*, size_t)
{
   return -1;
}

int HID_API_EXPORT HID_API_CALL hid_get_feature_report(hid_device*, unsigned char*, size_t)
{
   return -1;
}

int HID_API_EXPORT HID_API_CALL hid_get_input_report(hid_device*, unsigned char*, size_t)
{
   return -1;
}

HID_API_EXPORT struct hid_device_info* HID_API_CALL hid_get_device_info(hid_device* /*dev*/)
{
   return nullptr;
}

HID_API_EXPORT const wchar_t* HID_API_CALL hid_error(hid_device* dev)
{
   if (!dev)
      return L"simulated dongle";
   return dev->last_error ? dev->last_error : L"Success";
}

HID_API_EXPORT const struct hid_api_version* HID_API_CALL hid_version(void)
{
   static hid_api_version const version = {HID_API_VERSION_MAJOR, HID_API_VERSION_MINOR,
                                           HID_API_VERSION_PATCH};
   return &version;
}

HID_API_EXPORT const char* HID_API_CALL hid_version_str(void) { return HID_API_VERSION_STR; }

}  // extern "C"

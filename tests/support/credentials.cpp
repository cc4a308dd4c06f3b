// Making and reading the tests' credentials with the openssl CLI.
#include "tests/support/credentials.hpp"

#include "tests/support/files.hpp"
#include "tests/support/process.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#ifndef ZWL_CREDENTIALS_DIR
#error "ZWL_CREDENTIALS_DIR must name where the test run's credentials lie"
#endif

namespace test_support {

namespace {

std::string openssl(std::vector<std::string> args)
{
   args.insert(args.begin(), "openssl");
   auto r = run(args, current_environment(), 60s, true);
   if (r.status != 0)
      throw std::runtime_error("openssl " + args[1] + " failed: " + r.output);
   return r.output;
}

std::vector<std::string> const p256 = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                                       "-nodes"};

void self_signed(fs::path const& dir, std::string const& name, std::string const& subject,
                 std::vector<std::string> extra = {})
{
   std::vector<std::string> a = {"req", "-x509", "-days", "3"};
   a.insert(a.end(), p256.begin(), p256.end());
   a.insert(a.end(), {"-keyout", (dir / (name + ".key")).string(), "-out",
                      (dir / (name + ".pem")).string(), "-subj", subject});
   a.insert(a.end(), extra.begin(), extra.end());
   openssl(a);
}

// A key and a certificate of the subject issued by the test CA; the key in
// PKCS #8 (which the program reads).
void issued(fs::path const& dir, std::string const& name, std::string const& subject)
{
   auto raw_key = (dir / (name + "-raw.key")).string();
   auto csr = (dir / (name + ".csr")).string();
   std::vector<std::string> a = {"req", "-new"};
   a.insert(a.end(), p256.begin(), p256.end());
   a.insert(a.end(), {"-keyout", raw_key, "-out", csr, "-subj", subject});
   openssl(a);
   openssl({"x509", "-req", "-in", csr, "-CA", (dir / "ca.pem").string(), "-CAkey",
            (dir / "ca.key").string(), "-CAcreateserial", "-days", "3", "-out",
            (dir / (name + ".pem")).string()});
   openssl(
      {"pkcs8", "-topk8", "-nocrypt", "-in", raw_key, "-out", (dir / (name + ".key")).string()});
}

std::string sha1_of(fs::path const& cert)
{
   auto fp = openssl({"x509", "-noout", "-fingerprint", "-sha1", "-in", cert.string()});
   auto eq = fp.find('=');
   if (eq == std::string::npos)
      throw std::runtime_error("no fingerprint of " + cert.string());
   auto sha1 = fp.substr(eq + 1);
   while (!sha1.empty() && (sha1.back() == '\n' || sha1.back() == '\r'))
      sha1.pop_back();
   return sha1;
}

fs::path credentials_dir()
{
   char const* dir = std::getenv("ZWL_TEST_CREDENTIALS");
   return dir && *dir ? fs::path(dir) : fs::path(ZWL_CREDENTIALS_DIR);
}

bool complete_and_fresh(fs::path const& dir)
{
   std::error_code ec;
   auto made = fs::last_write_time(dir / "complete", ec);
   return !ec && fs::file_time_type::clock::now() - made < std::chrono::hours(24);
}

fs::path sets_of(fs::path const& link)
{
   return link.string() + ".sets";
}

// The makers' lock, <link>.lock, held while the object lives: one maker at a
// time, in any process.
class makers_lock {
public:
   explicit makers_lock(fs::path const& link)
   {
      if (link.has_parent_path())
         fs::create_directories(link.parent_path());
      auto path = link.string() + ".lock";
      fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0)
         throw std::runtime_error("cannot lock " + path + ": " + std::strerror(errno));
   }
   ~makers_lock() { ::close(fd_); }
   makers_lock(makers_lock const&) = delete;
   makers_lock& operator=(makers_lock const&) = delete;

private:
   int fd_ = -1;
};

fs::path new_set_folder(fs::path const& link)
{
   auto sets = sets_of(link);
   fs::create_directories(sets);
   std::string name = (sets / "XXXXXX").string();
   if (!::mkdtemp(name.data()))
      throw std::runtime_error("cannot make a folder in " + sets.string() + ": " +
                               std::strerror(errno));
   return name;
}

// Removes every set but `keep` that no reader holds. A reader that resolved
// the link to a set before it went finds its "complete" gone once it has its
// lock, and resolves the link again.
void remove_unused_sets(fs::path const& link, fs::path const& keep)
{
   std::error_code ec;
   std::vector<fs::path> others;
   for (auto const& entry : fs::directory_iterator(sets_of(link), ec))
      if (entry.path().filename() != keep.filename())
         others.push_back(entry.path());
   for (auto const& dir : others) {
      int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0)
         continue;
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
         fs::remove(dir / "complete", ec);
         fs::remove_all(dir, ec);
      }
      ::close(fd);
   }
}

// Makes a new set and points the link at it; the makers' lock is held.
fs::path make_new_set(fs::path const& link)
{
   auto dir = new_set_folder(link);
   try {
      make_credentials(dir);
   } catch (...) {
      std::error_code ec;
      fs::remove_all(dir, ec);
      throw;
   }
   // A folder where the link goes (made before sets had folders of their
   // own) joins the sets: it is removed with them.
   if (fs::is_directory(fs::symlink_status(link)))
      fs::rename(link, new_set_folder(link));
   auto staged = fs::path(link.string() + ".new");
   fs::remove(staged);
   fs::create_symlink(sets_of(link).filename() / dir.filename(), staged);
   fs::rename(staged, link);  // rename(2): readers see the old set or the new one
   remove_unused_sets(link, dir);
   return dir;
}

}  // namespace

void make_credentials(fs::path const& dir)
{
   fs::create_directories(dir);
   fs::remove(dir / "complete");
   self_signed(dir, "ca", "/O=Zovik Test/CN=test-ca");
   issued(dir, "client", "/O=Zovik Test/CN=client");
   self_signed(dir, "server", "/O=Zovik Test/CN=control-sim");
   self_signed(dir, "reissued", "/O=Zovik Test/CN=control-sim");
   self_signed(dir, "other", "/O=Zovik Test/CN=control-sim2");
   self_signed(dir, "nosubject", "/");
   issued(dir, "leaf", "/O=Zovik Test/CN=control-sim");
   write_file(dir / "chain.pem", read_file(dir / "leaf.pem") + read_file(dir / "ca.pem"));
   self_signed(dir, "update", "/CN=127.0.0.1", {"-addext", "subjectAltName=IP:127.0.0.1"});
   write_file(dir / "server.sha1", sha1_of(dir / "server.pem"));
   write_file(dir / "other.sha1", sha1_of(dir / "other.pem"));
   write_file(dir / "nosubject.sha1", sha1_of(dir / "nosubject.pem"));
   write_file(dir / "leaf.sha1", sha1_of(dir / "leaf.pem"));
   // Written last: readers take a directory only once it is whole.
   write_file(dir / "complete", "");
}

fs::path renew_credentials(fs::path const& link)
{
   makers_lock lock(link);
   return make_new_set(link);
}

std::optional<fs::path> hold_current_credentials(fs::path const& link)
{
   // A few rounds: each one lost only to a maker that removed the set
   // between the link's reading and the lock's taking.
   for (int round = 0; round < 8; ++round) {
      std::error_code ec;
      auto dir = fs::canonical(link, ec);
      if (ec || !complete_and_fresh(dir))
         return std::nullopt;
      int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0)
         continue;
      if (::flock(fd, LOCK_SH) == 0 && fs::exists(dir / "complete"))
         return dir;  // the descriptor stays open: the hold lasts the process
      ::close(fd);
   }
   return std::nullopt;
}

credentials const& test_credentials()
{
   static credentials const made = [] {
      auto link = credentials_dir();
      auto held = hold_current_credentials(link);
      if (!held) {
         // Test executables run by hand side by side: one makes them.
         makers_lock lock(link);
         held = hold_current_credentials(link);
         if (!held) {
            make_new_set(link);
            held = hold_current_credentials(link);
         }
         if (!held)
            throw std::runtime_error("no credentials in " + link.string());
      }
      auto const dir = *held;
      credentials c;
      c.dir = dir;
      auto f = [&](char const* name) { return (dir / name).string(); };
      c.ca_cert = f("ca.pem");
      c.ca_key = f("ca.key");
      c.client_cert = f("client.pem");
      c.client_key = f("client.key");
      c.server_cert = f("server.pem");
      c.server_key = f("server.key");
      c.server_sha1 = read_file(dir / "server.sha1");
      c.reissued_cert = f("reissued.pem");
      c.reissued_key = f("reissued.key");
      c.other_subject_cert = f("other.pem");
      c.other_subject_key = f("other.key");
      c.other_subject_sha1 = read_file(dir / "other.sha1");
      c.no_subject_cert = f("nosubject.pem");
      c.no_subject_key = f("nosubject.key");
      c.no_subject_sha1 = read_file(dir / "nosubject.sha1");
      c.chain_cert = f("chain.pem");
      c.chain_key = f("leaf.key");
      c.chain_leaf_sha1 = read_file(dir / "leaf.sha1");
      c.update_cert = f("update.pem");
      c.update_key = f("update.key");
      return c;
   }();
   return made;
}

}  // namespace test_support

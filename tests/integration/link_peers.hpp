// Test peers of the server link for the integration tests: throw-away
// credentials made with the openssl CLI, the control-server simulator run as
// a child process, the simulated dongle's control directory, and the
// settings that point the program at them. Header only.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <map>
#include <memory>
#include <optional>

#include "link_process.hpp"

namespace link_test {

// Throw-away EC P-256 credentials for both sides, and server certificates
// that must fail the pinned check.
struct credentials {
   temp_dir dir;
   std::string client_cert, client_key;
   std::string server_cert, server_key;  // subject .../CN=control-sim
   std::string server_subject = "control-sim";
   std::string server_sha1;
   // Same subject, its own key: the fingerprint differs.
   std::string reissued_cert, reissued_key;
   // Another subject; pin its fingerprint to test the subject alone.
   std::string other_subject_cert, other_subject_key, other_subject_sha1;
   // A subject without any attribute.
   std::string no_subject_cert, no_subject_key, no_subject_sha1;
   // control-sim issued by a test CA, presented together with the CA.
   std::string chain_cert, chain_key, chain_leaf_sha1;
};

inline std::string openssl_sha1(std::string const& cert)
{
   std::string out;
   run_program({"/usr/bin/openssl", "x509", "-in", cert, "-noout", "-fingerprint", "-sha1"}, &out);
   auto eq = out.find('=');
   if (eq == std::string::npos)
      throw std::runtime_error("no fingerprint of " + cert);
   std::string sha1 = out.substr(eq + 1);
   while (!sha1.empty() && (sha1.back() == '\n' || sha1.back() == '\r'))
      sha1.pop_back();
   return sha1;
}

inline void self_signed(std::string const& key, std::string const& cert, std::string const& subject)
{
   int rc = run_program({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                         "ec_paramgen_curve:P-256", "-nodes", "-keyout", key, "-out", cert,
                         "-days", "2", "-subj", subject});
   if (rc != 0)
      throw std::runtime_error("openssl req failed for " + cert);
}

inline std::unique_ptr<credentials> make_credentials()
{
   auto c = std::make_unique<credentials>();
   auto f = [&](char const* name) { return c->dir.file(name); };
   c->client_cert = f("client.pem");
   c->client_key = f("client.key");
   self_signed(c->client_key, c->client_cert, "/O=Zovik Test/CN=client");
   c->server_cert = f("server.pem");
   c->server_key = f("server.key");
   self_signed(c->server_key, c->server_cert, "/O=Zovik Test/CN=control-sim");
   c->server_sha1 = openssl_sha1(c->server_cert);
   c->reissued_cert = f("reissued.pem");
   c->reissued_key = f("reissued.key");
   self_signed(c->reissued_key, c->reissued_cert, "/O=Zovik Test/CN=control-sim");
   c->other_subject_cert = f("other.pem");
   c->other_subject_key = f("other.key");
   self_signed(c->other_subject_key, c->other_subject_cert, "/O=Zovik Test/CN=control-sim2");
   c->other_subject_sha1 = openssl_sha1(c->other_subject_cert);
   c->no_subject_cert = f("nosubject.pem");
   c->no_subject_key = f("nosubject.key");
   self_signed(c->no_subject_key, c->no_subject_cert, "/");
   c->no_subject_sha1 = openssl_sha1(c->no_subject_cert);

   std::string ca_cert = f("ca.pem"), ca_key = f("ca.key");
   self_signed(ca_key, ca_cert, "/O=Zovik Test/CN=test-ca");
   std::string csr = f("leaf.csr"), leaf = f("leaf.pem");
   c->chain_key = f("leaf.key");
   if (run_program({"/usr/bin/openssl", "req", "-new", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:P-256", "-nodes", "-keyout", c->chain_key, "-out", csr,
                    "-subj", "/O=Zovik Test/CN=control-sim"}) != 0
       || run_program({"/usr/bin/openssl", "x509", "-req", "-in", csr, "-CA", ca_cert, "-CAkey",
                       ca_key, "-CAcreateserial", "-out", leaf, "-days", "2"}) != 0)
      throw std::runtime_error("openssl could not issue the chain certificate");
   c->chain_cert = f("chain.pem");
   write_text(c->chain_cert, read_text(leaf) + read_text(ca_cert));
   c->chain_leaf_sha1 = openssl_sha1(leaf);
   return c;
}

// One event line of the control-server simulator.
struct server_event {
   std::string event;
   int conn = 0;
   std::string kind;  // frames: "request", "relay" or "unknown"
   int command = -1;  // requests
   int type = -1;     // relay frames
   int length = -1;
   int description = -1;  // alerts
   std::string payload, raw, reason, by, tag;
};

inline server_event parse_event(std::string const& line)
{
   rapidjson::Document d;
   d.Parse(line.c_str());
   server_event e;
   if (!d.IsObject())
      return e;
   auto str = [&](char const* key, std::string& out) {
      if (d.HasMember(key) && d[key].IsString())
         out = d[key].GetString();
   };
   auto num = [&](char const* key, int& out) {
      if (d.HasMember(key) && d[key].IsInt())
         out = d[key].GetInt();
   };
   str("event", e.event);
   num("conn", e.conn);
   str("kind", e.kind);
   num("command", e.command);
   num("type", e.type);
   num("length", e.length);
   num("description", e.description);
   str("payload", e.payload);
   str("raw", e.raw);
   str("reason", e.reason);
   str("by", e.by);
   str("tag", e.tag);
   return e;
}

inline std::string source_path(char const* relative)
{
   return std::string(ZWL_SOURCE_DIR) + "/" + relative;
}

// The control-server simulator with the identities of the credentials:
// "main" (the pinned one, presented first), "reissued", "other_subject",
// "no_subject" and "chain".
class sim_server {
public:
   explicit sim_server(credentials const& c, std::string const& log_dir)
      : process_({"/usr/bin/python3", source_path("tools/control_server_sim.py"),
                  "--identity", "main=" + c.server_cert + "," + c.server_key,
                  "--identity", "reissued=" + c.reissued_cert + "," + c.reissued_key,
                  "--identity", "other_subject=" + c.other_subject_cert + "," + c.other_subject_key,
                  "--identity", "no_subject=" + c.no_subject_cert + "," + c.no_subject_key,
                  "--identity", "chain=" + c.chain_cert + "," + c.chain_key,
                  "--client-ca", c.client_cert},
                 {"PATH=/usr/bin:/bin"}, log_dir + "/server.stderr")
   {
      int i = process_.wait_line([](std::string const& l) { return l.find("listening") != std::string::npos; },
                                 0, 10000ms);
      if (i < 0)
         throw std::runtime_error("simulator did not start: " + read_text(log_dir + "/server.stderr"));
      port_ = std::stoi(process_.lines()[static_cast<std::size_t>(i)].substr(
         process_.lines()[static_cast<std::size_t>(i)].find("\"port\": ") + 8));
   }

   int port() const { return port_; }

   void command(std::string const& line) { process_.write_line(line); }

   // Waits until every command written so far has been carried out.
   void sync()
   {
      std::string tag = std::to_string(++pings_);
      command("ping " + tag);
      if (!wait([&](server_event const& e) { return e.event == "pong" && e.tag == tag; }))
         throw std::runtime_error("simulator does not answer");
   }

   std::vector<server_event> events() const
   {
      std::vector<server_event> out;
      for (auto const& l : process_.lines())
         out.push_back(parse_event(l));
      return out;
   }

   // Every event that matches, in order.
   std::vector<server_event> select(std::function<bool(server_event const&)> const& test) const
   {
      std::vector<server_event> out;
      for (auto const& e : events())
         if (test(e))
            out.push_back(e);
      return out;
   }

   // Waits for the first event (from the start) that matches.
   std::optional<server_event> wait(std::function<bool(server_event const&)> const& test,
                                    std::chrono::milliseconds limit = 5000ms)
   {
      int i = process_.wait_line([&](std::string const& l) { return test(parse_event(l)); }, 0, limit);
      if (i < 0)
         return std::nullopt;
      return parse_event(process_.lines()[static_cast<std::size_t>(i)]);
   }

   // Waits until n events match.
   bool wait_count(std::function<bool(server_event const&)> const& test, std::size_t n,
                   std::chrono::milliseconds limit = 5000ms)
   {
      return eventually([&] { return select(test).size() >= n; }, limit);
   }

   std::vector<server_event> frames(int conn) const
   {
      return select([&](server_event const& e) { return e.event == "frame" && e.conn == conn; });
   }

   pid_t pid() const { return process_.pid(); }

private:
   child_process process_;
   int port_ = 0;
   int pings_ = 0;
};

inline auto is_event(std::string name, int conn = 0)
{
   return [name, conn](server_event const& e) { return e.event == name && (conn == 0 || e.conn == conn); };
}

// The loop opens the dongle twice a pass (the relay's reading handle and the
// connection thread's writing one); the simulator logs, and gives a
// descriptor to, every handle.
constexpr std::size_t handles_per_pass = 2;

// The control directory of the simulated dongle (see tools/sim_dongle).
class sim_dongle {
public:
   std::string const& path() const { return dir_.path(); }
   void set_device(std::string const& word) { write_text(dir_.file("device"), word + "\n"); }
   void set_serial(std::string const& serial) { write_text(dir_.file("serial"), serial + "\n"); }
   void add_input(std::string const& line) { append_text(dir_.file("input"), line + "\n"); }
   std::vector<std::string> written() const { return lines_of(read_text(dir_.file("written"))); }
   std::vector<std::string> log() const { return lines_of(read_text(dir_.file("log"))); }
   std::size_t count(std::string const& event) const
   {
      std::size_t n = 0;
      for (auto const& l : log())
         n += l == event;
      return n;
   }

private:
   temp_dir dir_;
};

// True when this process loaded the simulated dongle instead of hidapi.
inline bool simulated_dongle_loaded()
{
   Dl_info info{};
   void* symbol = ::dlsym(RTLD_DEFAULT, "hid_enumerate");
   return symbol && ::dladdr(symbol, &info) && info.dli_fname
      && std::string(info.dli_fname).find("sim_dongle") != std::string::npos;
}

// A TCP port on loopback that nothing listens on.
inline int closed_port()
{
   int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
   sockaddr_in a{};
   a.sin_family = AF_INET;
   a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
   socklen_t len = sizeof a;
   ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
   ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
   int port = ntohs(a.sin_port);
   ::close(fd);
   return port;
}

// Counts the entries of a /proc directory (descriptors, threads).
inline int count_entries(std::string const& dir)
{
   int n = 0;
   for (auto const& entry : std::filesystem::directory_iterator(dir)) {
      (void)entry;
      ++n;
   }
   return n;
}

// The settings that point the program at the simulator.
inline std::map<std::string, std::string> link_settings(credentials const& c, int port,
                                                        std::string const& dongle_dir)
{
   return {{"ZWL_SERVER_HOST", "localhost"},
           {"ZWL_SERVER_PORT", std::to_string(port)},
           {"ZWL_CLIENT_CERT", c.client_cert},
           {"ZWL_CLIENT_KEY", c.client_key},
           {"ZWL_SERVER_SUBJECT", c.server_subject},
           {"ZWL_SERVER_SHA1", c.server_sha1},
           {"ZWL_SIM_DONGLE_DIR", dongle_dir},
           {"ZWL_PERMISSIONS_URL", "https://permissions.test/permissions.html"}};
}

}  // namespace link_test

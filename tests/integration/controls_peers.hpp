// The real peers of the main window's end-to-end tests: throw-away TLS
// credentials made with the openssl CLI, the control-server simulator, the
// simulated dongle's control directory and a recording xdg-open.
#pragma once

#include "controls_process.hpp"

#include <rapidjson/document.h>

#include <condition_variable>
#include <functional>
#include <mutex>

#ifndef ZWL_SOURCE_DIR
#error "ZWL_SOURCE_DIR must name the source tree"
#endif
#ifndef ZWL_BUILD_DIR
#error "ZWL_BUILD_DIR must name the build tree"
#endif

namespace controls_test {

// A self-signed server certificate (EC P-256, CN "localhost") and a client
// certificate signed by a CA of its own, plus the server's pins as the program wants
// them.
struct credentials {
   fs::path ca_cert;
   fs::path server_cert, server_key;
   fs::path client_cert, client_key;
   std::string server_subject;  // the value of the subject's last attribute
   std::string server_sha1;     // "AB:CD:..."

   explicit credentials(fs::path const& dir)
   {
      auto env = current_environment();
      auto openssl = [&](std::vector<std::string> args) {
         args.insert(args.begin(), "openssl");
         auto r = run(args, env);
         if (r.status != 0)
            throw std::runtime_error("openssl failed: " + r.output);
         return r.output;
      };
      ca_cert = dir / "ca.pem";
      auto ca_key = dir / "ca.key";
      server_cert = dir / "server.pem";
      server_key = dir / "server.key";
      client_cert = dir / "client.pem";
      client_key = dir / "client.key";
      auto ec = std::vector<std::string>{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256"};

      auto req = [&](fs::path const& key, fs::path const& out, std::string const& subject,
                     bool self_signed) {
         std::vector<std::string> a = {"req", "-x509", "-nodes", "-days", "2"};
         if (!self_signed)
            a = {"req", "-nodes"};
         a.insert(a.end(), ec.begin(), ec.end());
         a.insert(a.end(), {"-keyout", key.string(), "-out", out.string(), "-subj", subject});
         openssl(a);
      };
      req(ca_key, ca_cert, "/CN=Controls Test CA", true);
      // The program pins the server by subject and fingerprint and takes a
      // single self-signed certificate.
      req(server_key, server_cert, "/O=Controls Test/CN=localhost", true);
      auto sign = [&](fs::path const& csr, fs::path const& out) {
         openssl({"x509", "-req", "-in", csr.string(), "-CA", ca_cert.string(), "-CAkey",
                  ca_key.string(), "-CAcreateserial", "-days", "2", "-out", out.string()});
      };
      auto client_csr = dir / "client.csr";
      auto client_key_raw = dir / "client-raw.key";
      req(client_key_raw, client_csr, "/CN=controls-test-client", false);
      sign(client_csr, client_cert);
      // The program reads PKCS #8.
      openssl({"pkcs8", "-topk8", "-nocrypt", "-in", client_key_raw.string(), "-out",
               client_key.string()});

      server_subject = "localhost";
      auto fp = openssl({"x509", "-noout", "-fingerprint", "-sha1", "-in", server_cert.string()});
      auto eq = fp.find('=');
      server_sha1 = fp.substr(eq + 1);
      while (!server_sha1.empty() && (server_sha1.back() == '\n' || server_sha1.back() == '\r'))
         server_sha1.pop_back();
   }
};

// The control-server simulator, driven through its stdin, its events read
// from its stdout by a thread of their own.
class simulator {
public:
   simulator(credentials const& creds, bool demo = false)
   {
      std::vector<std::string> argv = {
         "/usr/bin/python3", std::string(ZWL_SOURCE_DIR) + "/tools/control_server_sim.py",
         "--identity",
         "main=" + creds.server_cert.string() + "," + creds.server_key.string(),
         "--client-ca", creds.ca_cert.string(), "--port", "0"};
      if (demo)
         argv.push_back("--demo");
      process_ = std::make_unique<child_process>(
         argv, current_environment(),
         child_process::options{.pipe_stdin = true, .pipe_stdout = true});
      reader_ = std::thread([this] { read_events(); });
      auto listening = wait_event([](rapidjson::Value const& e) {
         return std::string_view(e["event"].GetString()) == "listening";
      });
      if (!listening)
         throw std::runtime_error("the simulator did not start");
      port_ = static_cast<std::uint16_t>((*listening)["port"].GetInt());
   }

   ~simulator()
   {
      try {
         process_->write_line("quit");
      }
      catch (...) {
      }
      // The reader thread uses the process until its pipe ends: end the
      // simulator (killed if it does not quit), let the reader see the end,
      // and only then let the process object go.
      if (!process_->wait_exit(2s))
         ::kill(process_->pid(), SIGKILL);
      if (reader_.joinable())
         reader_.join();
      process_.reset();
   }

   std::uint16_t port() const { return port_; }

   void command(std::string const& line) { process_->write_line(line); }

   // Sends an application message on the newest connection.
   void message(int type, std::string const& hex = "")
   {
      command("message last " + std::to_string(type) + (hex.empty() ? "" : " " + hex));
   }

   using event_ptr = std::shared_ptr<rapidjson::Document>;

   // The first event (from the start) that matches; waits for it.
   event_ptr wait_event(std::function<bool(rapidjson::Value const&)> const& match,
                        std::chrono::milliseconds timeout = 10s, std::size_t from = 0)
   {
      std::unique_lock lock(mutex_);
      event_ptr found;
      changed_.wait_for(lock, timeout, [&] {
         for (std::size_t i = from; i < events_.size(); ++i)
            if (match(*events_[i])) {
               found = events_[i];
               return true;
            }
         return false;
      });
      return found;
   }

   std::size_t event_count()
   {
      std::lock_guard lock(mutex_);
      return events_.size();
   }

   // Request frames (kind "request") received since event `from`, as raw hex.
   std::vector<std::string> requests_since(std::size_t from)
   {
      std::lock_guard lock(mutex_);
      std::vector<std::string> out;
      for (std::size_t i = from; i < events_.size(); ++i) {
         auto const& e = *events_[i];
         if (std::string_view(e["event"].GetString()) == "frame" &&
             std::string_view(e["kind"].GetString()) == "request")
            out.emplace_back(e["raw"].GetString());
      }
      return out;
   }

   // Waits until `count` requests have arrived since `from`; returns them.
   std::vector<std::string> wait_requests(std::size_t from, std::size_t count,
                                          std::chrono::milliseconds timeout = 5s)
   {
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, timeout, [&] {
         std::size_t n = 0;
         for (std::size_t i = from; i < events_.size(); ++i) {
            auto const& e = *events_[i];
            if (std::string_view(e["event"].GetString()) == "frame" &&
                std::string_view(e["kind"].GetString()) == "request")
               ++n;
         }
         return n >= count;
      });
      lock.unlock();
      return requests_since(from);
   }

   // Waits for a handshake; returns the index just past it.
   std::size_t wait_handshake(std::size_t from = 0, std::chrono::milliseconds timeout = 15s)
   {
      auto e = wait_event(
         [](rapidjson::Value const& v) {
            return std::string_view(v["event"].GetString()) == "handshake";
         },
         timeout, from);
      if (!e)
         throw std::runtime_error("no handshake");
      std::lock_guard lock(mutex_);
      for (std::size_t i = from; i < events_.size(); ++i)
         if (events_[i] == e)
            return i + 1;
      return events_.size();
   }

   // A round trip through the simulator: everything commanded before has been
   // done once this returns.
   void sync()
   {
      static int tag = 0;
      std::string t = "t" + std::to_string(++tag);
      command("ping " + t);
      wait_event([&](rapidjson::Value const& e) {
         return std::string_view(e["event"].GetString()) == "pong" &&
                std::string_view(e["tag"].GetString()) == t;
      });
   }

private:
   void read_events()
   {
      std::string buffer;
      char chunk[4096];
      for (;;) {
         ssize_t n = ::read(process_->stdout_fd(), chunk, sizeof chunk);
         if (n <= 0)
            return;
         buffer.append(chunk, static_cast<std::size_t>(n));
         std::size_t nl;
         while ((nl = buffer.find('\n')) != std::string::npos) {
            auto doc = std::make_shared<rapidjson::Document>();
            doc->Parse(buffer.substr(0, nl).c_str());
            buffer.erase(0, nl + 1);
            if (doc->HasParseError() || !doc->IsObject() || !doc->HasMember("event"))
               continue;
            std::lock_guard lock(mutex_);
            events_.push_back(doc);
            changed_.notify_all();
         }
      }
   }

   std::unique_ptr<child_process> process_;
   std::thread reader_;
   std::mutex mutex_;
   std::condition_variable changed_;
   std::vector<event_ptr> events_;
   std::uint16_t port_ = 0;
};

// The simulated dongle's control directory.
class dongle {
public:
   explicit dongle(fs::path dir) : dir_(std::move(dir))
   {
      fs::create_directories(dir_);
      set("absent");
   }
   fs::path const& dir() const { return dir_; }
   void set(std::string const& state) { write_file(dir_ / "device", state + "\n"); }
   void serial(std::string const& s) { write_file(dir_ / "serial", s + "\n"); }
   void input(std::string const& line)
   {
      std::ofstream(dir_ / "input", std::ios::app) << line << "\n";
   }
   std::string log() const { return read_file(dir_ / "log"); }

private:
   fs::path dir_;
};

// A recording xdg-open: each call appends its argument count and then each
// argument on a line of its own to the record file.
class url_recorder {
public:
   explicit url_recorder(fs::path dir) : dir_(std::move(dir))
   {
      fs::create_directories(dir_);
      auto script = dir_ / "xdg-open";
      write_file(script, "#!/bin/sh\n"
                         "{ echo \"argc $#\"; for a in \"$@\"; do printf 'arg %s\\n' \"$a\"; done; }"
                         " >> \"" + (dir_ / "record").string() + "\"\n");
      fs::permissions(script, fs::perms::owner_all);
   }
   fs::path const& dir() const { return dir_; }
   std::string record() const { return read_file(dir_ / "record"); }
   // The arguments of each call, in call order.
   std::vector<std::vector<std::string>> calls() const
   {
      std::vector<std::vector<std::string>> out;
      std::istringstream in(record());
      for (std::string line; std::getline(in, line);) {
         if (line.starts_with("argc "))
            out.emplace_back();
         else if (line.starts_with("arg ") && !out.empty())
            out.back().push_back(line.substr(4));
      }
      return out;
   }

private:
   fs::path dir_;
};

}  // namespace controls_test

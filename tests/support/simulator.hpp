// The control-server simulator (tools/control_server_sim.py) as a child of
// the test: commands go to its stdin, its events (one JSON object a line)
// are read from its stdout by a thread of their own.
#pragma once

#include "tests/support/credentials.hpp"
#include "tests/support/process.hpp"
#include "tests/support/wait.hpp"

#include <rapidjson/document.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// One event of the simulator, its fields as the tests read them.
struct server_event {
   std::string event;
   int conn = 0;
   std::string kind;  // frames: "request", "relay" or "unknown"
   int command = -1;  // requests
   int type = -1;     // relay frames
   int length = -1;
   int description = -1;  // alerts
   int port = -1;         // listening
   std::string payload, raw, reason, by, tag, client;
};

server_event parse_event(std::string const& line);

// A test for events: this event name (on this connection, unless 0).
std::function<bool(server_event const&)> is_event(std::string name, int conn = 0);

class simulator {
public:
   struct options {
      // The identities from the credentials, the first presented until an
      // "identity" command picks another: "main", "reissued",
      // "other_subject", "no_subject", "chain".
      std::vector<std::string> identities = {"main"};
      bool demo = false;
      fs::path stderr_file;  // empty: the test's stderr
   };

   explicit simulator(credentials const& creds) : simulator(creds, options{}) {}
   simulator(credentials const& creds, options opts);
   ~simulator();
   simulator(simulator const&) = delete;
   simulator& operator=(simulator const&) = delete;

   std::uint16_t port() const { return port_; }
   pid_t pid() const { return process_->pid(); }

   void command(std::string const& line) { process_->write_line(line); }
   // Sends an application message on the newest connection.
   void message(int type, std::string const& hex = "");
   // A round trip: everything commanded before has been done once this
   // returns.
   void sync();

   // Every event so far, in order; the index of an event is its place here.
   std::vector<server_event> events() const;
   std::size_t event_count() const { return lines_->count(); }
   // Every event from `from` on that matches, in order.
   std::vector<server_event> select(std::function<bool(server_event const&)> const& test,
                                    std::size_t from = 0) const;
   std::vector<server_event> frames(int conn) const;
   // Request frames (kind "request") from event `from` on, as raw hex.
   std::vector<std::string> requests_since(std::size_t from) const;

   // The first event (from the start) that matches; nothing when none
   // arrived in time (callers assert on it before reading it).
   [[nodiscard]] std::optional<server_event>
   wait(std::function<bool(server_event const&)> const& test,
        std::chrono::milliseconds limit = patience);
   // Waits until n events match; false when the time ran out.
   [[nodiscard]] bool wait_count(std::function<bool(server_event const&)> const& test,
                                 std::size_t n, std::chrono::milliseconds limit = patience);
   // Waits until `count` requests have arrived from event `from` on; throws
   // when they do not. Returns every request since `from`.
   std::vector<std::string> wait_requests(std::size_t from, std::size_t count,
                                          std::chrono::milliseconds limit = patience);
   // Waits for a handshake from event `from` on; the index just past it.
   // When none comes in time, the wait_timeout says what the simulator saw
   // of each connection since: its TLS errors (such as "certificate verify
   // failed"), the client's alerts and the closes.
   std::size_t wait_handshake(std::size_t from = 0, std::chrono::milliseconds limit = patience);

   // The raw JSON of the first event from `from` on that matches; throws a
   // wait_timeout naming `what` when none arrives in time.
   using event_ptr = std::shared_ptr<rapidjson::Document>;
   event_ptr wait_event(std::string const& what,
                        std::function<bool(rapidjson::Value const&)> const& match,
                        std::size_t from = 0, std::chrono::milliseconds limit = patience);

   // What the simulator saw of its connections from event `from` on, for a
   // wait's message: "; connection N: accepted, TLS error: ..., closed by
   // the server" (alike connections in a row told once), or that it
   // accepted none.
   std::string connections_seen(std::size_t from) const;

private:
   std::optional<std::size_t> find(std::function<bool(server_event const&)> const& test,
                                   std::size_t from, std::chrono::milliseconds limit);

   std::unique_ptr<child_process> process_;
   std::unique_ptr<line_reader> lines_;
   std::uint16_t port_ = 0;
   int pings_ = 0;
};

}  // namespace test_support

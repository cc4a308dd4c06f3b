// The control-server simulator's wrapper.
#include "tests/support/simulator.hpp"

#include "tests/support/files.hpp"

#ifndef ZWL_SOURCE_DIR
#error "ZWL_SOURCE_DIR must name the source tree"
#endif

namespace test_support {

// Drives the simulator as a child process: commands go out through its stdin, and the lines a
// reader thread collects from its stdout are parsed into events that tests filter and wait for.
// The position of a line is the index of its event, so an index taken from one wait can serve as
// the `from` of a later query. A line that is no JSON object still yields an event with default
// fields, which keeps the indices aligned. The constructor returns only once the listening event
// has told the port; the destructor ends the child before it joins the reader.
server_event parse_event(std::string const& line)
{
   rapidjson::Document d;
   d.Parse(line.c_str());
   server_event e;
   if (d.HasParseError() || !d.IsObject())
      return e;
   auto str = [&](char const* key, std::string& out) {
      if (d.HasMember(key) && d[key].IsString())
         out = d[key].GetString();
   };
   // A key that is missing or not an int leaves the default, so a matcher can tell an absent
   // command (-1) from command 0.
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
   num("port", e.port);
   str("payload", e.payload);
   str("raw", e.raw);
   str("reason", e.reason);
   str("by", e.by);
   str("tag", e.tag);
   str("client", e.client);
   return e;
}

// The name is captured by value because the returned function outlives this call.
// is_event("closed", 2) matches closes of connection 2 alone, is_event("closed", 0) those of any
// connection.
std::function<bool(server_event const&)> is_event(std::string name, int conn)
{
   return [name, conn](server_event const& e) {
      return e.event == name && (conn == 0 || e.conn == conn);
   };
}

simulator::simulator(credentials const& c, options opts)
{
   std::vector<std::string> argv = {"/usr/bin/python3",
                                    std::string(ZWL_SOURCE_DIR) + "/tools/control_server_sim.py"};
   for (auto const& name : opts.identities) {
      // An unknown name throws here, before any child has been started. The order of
      // opts.identities is kept on the command line, since the first one is presented first.
      std::pair<std::string, std::string> files =
         name == "main"            ? std::pair{c.server_cert, c.server_key}
         : name == "reissued"      ? std::pair{c.reissued_cert, c.reissued_key}
         : name == "other_subject" ? std::pair{c.other_subject_cert, c.other_subject_key}
         : name == "no_subject"    ? std::pair{c.no_subject_cert, c.no_subject_key}
         : name == "chain"         ? std::pair{c.chain_cert, c.chain_key}
                                   : throw std::invalid_argument("no identity " + name);
      argv.insert(argv.end(), {"--identity", name + "=" + files.first + "," + files.second});
   }
   // Port 0 asks for any free port, so simulators running side by side do not collide; the port in
   // use comes back in the listening event.
   argv.insert(argv.end(), {"--client-ca", c.ca_cert, "--port", "0"});
   if (opts.demo)
      argv.push_back("--demo");
   auto child_opts = child_process::options::piped(true);
   if (!opts.stderr_file.empty())
      child_opts.stderr_file = opts.stderr_file;
   environment env = {{"PATH", "/usr/bin:/bin"}};
   process_ = std::make_unique<child_process>(argv, env, child_opts);
   lines_ = std::make_unique<line_reader>(process_->stdout_fd());
   // The wait also ends when the output does, so a child that dies at startup is reported at once
   // and not after the full patience.
   auto i = find(is_event("listening"), 0, patience);
   if (!i) {
      auto why = opts.stderr_file.empty() ? std::string() : ": " + read_file(opts.stderr_file);
      throw std::runtime_error("the simulator did not start" + why);
   }
   port_ = static_cast<std::uint16_t>(parse_event(lines_->lines()[*i]).port);
}

simulator::~simulator()
{
   // write_line throws when the child has already closed its stdin, and an exception that left a
   // destructor would end the whole test program.
   try {
      process_->write_line("quit");
   } catch (...) {}
   // The child must be gone before the reader is reset: the reader's destructor joins a thread
   // that runs until the pipe ends.
   if (!process_->wait_exit(5s))
      process_->kill_now();
   // The simulator's end of the pipe is closed now: the reader sees the end.
   lines_.reset();
   process_.reset();
}

// Type 5 with "0a0b" sends "message last 5 0a0b"; with empty hex the last argument is left out
// altogether: "message last 5".
void simulator::message(int type, std::string const& hex)
{
   command("message last " + std::to_string(type) + (hex.empty() ? "" : " " + hex));
}

void simulator::sync()
{
   // Each call takes a new tag (t1, t2, ...). The search starts at event 0, so a repeated tag
   // would be satisfied by the pong of an earlier call.
   std::string tag = "t" + std::to_string(++pings_);
   command("ping " + tag);
   if (!find([&](server_event const& e) { return e.event == "pong" && e.tag == tag; }, 0, patience))
      throw wait_timeout("the simulator does not answer ping " + tag);
}

std::vector<server_event> simulator::events() const
{
   std::vector<server_event> out;
   for (auto const& l : lines_->lines())
      out.push_back(parse_event(l));
   return out;
}

// Works on a snapshot of the lines that have arrived and does not wait. A `from` past the end
// gives an empty result. Places in the result are not event indices.
std::vector<server_event> simulator::select(std::function<bool(server_event const&)> const& test,
                                            std::size_t from) const
{
   std::vector<server_event> out;
   auto all = events();
   for (std::size_t i = from; i < all.size(); ++i)
      if (test(all[i]))
         out.push_back(all[i]);
   return out;
}

std::vector<server_event> simulator::frames(int conn) const
{
   return select([&](server_event const& e) { return e.event == "frame" && e.conn == conn; });
}

std::vector<std::string> simulator::requests_since(std::size_t from) const
{
   std::vector<std::string> out;
   auto all = events();
   for (std::size_t i = from; i < all.size(); ++i)
      if (all[i].event == "frame" && all[i].kind == "request")
         out.push_back(all[i].raw);
   return out;
}

std::optional<std::size_t> simulator::find(std::function<bool(server_event const&)> const& test,
                                           std::size_t from, std::chrono::milliseconds limit)
{
   return lines_->wait_line([&](std::string const& l) { return test(parse_event(l)); }, from,
                            limit);
}

// Searches from event 0, so an event that arrived before the call satisfies it at once. To wait
// for a later one, use a function that takes `from`.
std::optional<server_event> simulator::wait(std::function<bool(server_event const&)> const& test,
                                            std::chrono::milliseconds limit)
{
   auto i = find(test, 0, limit);
   if (!i)
      return std::nullopt;
   return parse_event(lines_->lines()[*i]);
}

bool simulator::wait_count(std::function<bool(server_event const&)> const& test, std::size_t n,
                           std::chrono::milliseconds limit)
{
   // The whole list is counted anew at each check, including events from before the call; n = 0
   // therefore holds at once.
   return lines_->wait(
      [&](std::vector<std::string> const& lines) {
         std::size_t found = 0;
         for (auto const& l : lines)
            found += test(parse_event(l));
         return found >= n;
      },
      limit);
}

std::vector<std::string> simulator::wait_requests(std::size_t from, std::size_t count,
                                                  std::chrono::milliseconds limit)
{
   bool arrived = lines_->wait(
      [&](std::vector<std::string> const& lines) {
         std::size_t n = 0;
         // `from` counts events of every kind while `count` counts requests only, so other events
         // in between do not matter.
         for (std::size_t i = from; i < lines.size(); ++i) {
            auto e = parse_event(lines[i]);
            n += e.event == "frame" && e.kind == "request";
         }
         return n >= count;
      },
      limit);
   // Fetched before the outcome is judged, because the time-out message lists the requests that
   // did arrive. On success there can be more than `count` of them.
   auto got = requests_since(from);
   if (!arrived) {
      std::string seen;
      for (auto const& r : got)
         seen += " " + r;
      throw wait_timeout("timed out after " + std::to_string(limit.count()) + " ms waiting for " +
                         std::to_string(count) +
                         " requests; arrived:" + (seen.empty() ? " none" : seen));
   }
   return got;
}

namespace {

// Names for the TLS alert codes, used in time-out messages. A code outside the list keeps its
// number: 112 becomes "alert 112".
std::string alert_name(int description)
{
   switch (description) {
   case 0: return "close_notify";
   case 10: return "unexpected_message";
   case 20: return "bad_record_mac";
   case 40: return "handshake_failure";
   case 42: return "bad_certificate";
   case 43: return "unsupported_certificate";
   case 44: return "certificate_revoked";
   case 45: return "certificate_expired";
   case 46: return "certificate_unknown";
   case 47: return "illegal_parameter";
   case 48: return "unknown_ca";
   case 49: return "access_denied";
   case 50: return "decode_error";
   case 51: return "decrypt_error";
   case 70: return "protocol_version";
   case 71: return "insufficient_security";
   case 80: return "internal_error";
   case 90: return "user_canceled";
   default: return "alert " + std::to_string(description);
   }
}

}  // namespace

std::string simulator::connections_seen(std::size_t from) const
{
   // What each connection saw, in order of their numbers.
   std::vector<std::pair<int, std::string>> seen;
   // Extends the last entry while events of the same connection follow each other: accepted and
   // then closed on connection 3 become one entry, "accepted, closed by the server".
   auto note = [&](int conn, std::string const& what) {
      if (seen.empty() || seen.back().first != conn)
         seen.push_back({conn, what});
      else
         seen.back().second += ", " + what;
   };
   auto all = events();
   for (std::size_t i = from; i < all.size(); ++i) {
      auto const& e = all[i];
      if (e.event == "accepted")
         note(e.conn, "accepted");
      else if (e.event == "tls_error")
         note(e.conn, "TLS error: " + e.reason);
      else if (e.event == "alert")
         note(e.conn, "the client's alert " + alert_name(e.description) + " (" +
                         std::to_string(e.description) + ")");
      else if (e.event == "closed")
         note(e.conn, "closed by the " + e.by);
   }
   if (seen.empty())
      return "; the simulator accepted no connection";
   // A program that retries makes many connections alike: each run of them
   // is told once.
   std::string text;
   // Connections 1 to 3 with the same text and 4 with another give "; connections 1 to 3: ...;
   // connection 4: ...". j stops at the last entry alike, and i goes on just after it.
   for (std::size_t i = 0; i < seen.size();) {
      auto j = i;
      while (j + 1 < seen.size() && seen[j + 1].second == seen[i].second)
         ++j;
      text += "; connection" +
              (j == i ? " " + std::to_string(seen[i].first)
                      : "s " + std::to_string(seen[i].first) + " to " +
                           std::to_string(seen[j].first)) +
              ": " + seen[i].second;
      i = j + 1;
   }
   return text;
}

std::size_t simulator::wait_handshake(std::size_t from, std::chrono::milliseconds limit)
{
   auto i = find(is_event("handshake"), from, limit);
   if (!i)
      throw wait_timeout("timed out after " + std::to_string(limit.count()) +
                         " ms waiting for a handshake" + connections_seen(from));
   // One past the match, so passing the result as the next `from` cannot find the same handshake
   // again.
   return *i + 1;
}

simulator::event_ptr
simulator::wait_event(std::string const& what,
                      std::function<bool(rapidjson::Value const&)> const& match, std::size_t from,
                      std::chrono::milliseconds limit)
{
   auto parse = [](std::string const& l) {
      auto d = std::make_shared<rapidjson::Document>();
      d->Parse(l.c_str());
      return d;
   };
   auto i = lines_->wait_line(
      [&](std::string const& l) {
         auto d = parse(l);
         // match runs only on objects that have an "event" member, so it may read that one
         // unchecked. It must test for other members itself, as rapidjson asserts on a missing
         // key.
         return !d->HasParseError() && d->IsObject() && d->HasMember("event") && match(*d);
      },
      from, limit);
   if (!i)
      throw wait_timeout("timed out after " + std::to_string(limit.count()) +
                         " ms waiting for the simulator's event: " + what);
   // The document parsed during the wait is gone by now, so the matching line is parsed once more
   // for the caller.
   return parse(lines_->lines()[*i]);
}

}  // namespace test_support

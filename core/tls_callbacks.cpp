/*
 * Carries bytes and events between the Botan client and its session. Outgoing records go through
 * send_all to the socket, decrypted data and the activation event go to the two functions given at
 * construction, and the certificate callback passes the chain and the configured pins to
 * check_server_identity. Botan makes these calls from inside calls into the client.
 */
#include "core/tls_callbacks.hpp"

#include <botan/pkix_types.h>
#include <botan/tls_exceptn.h>

#include <cerrno>
#include <sys/socket.h>

#include "core/settings.hpp"

OurCallbacks::OurCallbacks(int socket, std::function<void()> on_activated,
                           std::function<void(std::span<std::uint8_t const>)> on_data)
   : socket_(socket), on_activated_(std::move(on_activated)), on_data_(std::move(on_data))
{}

bool send_all(int socket, std::uint8_t const* data, std::size_t size)
{
   while (size > 0) {
      ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
      if (sent < 0) {
         if (errno == EINTR)
            continue;
         return false;
      }
      // After a partial write the loop resumes behind the accepted bytes: 400 sent of 1000 leaves
      // 600 to go.
      data += sent;
      size -= static_cast<std::size_t>(sent);
   }
   return true;
}

void OurCallbacks::tls_emit_data(std::uint8_t const data[], std::size_t size)
{
   // A failed write is not reported: the peer is gone, and the session loop
   // ends the session when its next read sees that.
   send_all(socket_, data, size);
}

void OurCallbacks::tls_record_received(std::uint64_t, std::uint8_t const data[], std::size_t size)
{
   on_data_(std::span<std::uint8_t const>(data, size));
}

void OurCallbacks::tls_alert(Botan::TLS::Alert) {}

bool OurCallbacks::tls_session_established(Botan::TLS::Session const&) { return false; }

void OurCallbacks::tls_session_activated() { on_activated_(); }

void OurCallbacks::tls_verify_cert_chain(
   std::vector<Botan::X509_Certificate> const& cert_chain,
   std::vector<std::shared_ptr<Botan::OCSP::Response const>> const&,
   std::vector<Botan::Certificate_Store*> const&, Botan::Usage_Type, std::string const&,
   Botan::TLS::Policy const&)
{
   // This override replaces Botan's default chain validation, and returning without an exception
   // accepts the server. The pins are read anew for each handshake.
   check_server_identity(cert_chain, settings::server_subject(), settings::server_sha1());
}

void check_server_identity(std::vector<Botan::X509_Certificate> const& chain,
                           std::string const& pinned_subject, std::string const& pinned_sha1)
{
   // Each call throws, so the code after a guard may rely on it: front() needs a non-empty chain
   // and back() a non-empty attribute list.
   auto reject = [] { throw Botan::TLS::TLS_Exception(Botan::TLS::Alert::BAD_CERTIFICATE, ""); };
   if (chain.empty())
      reject();
   auto const& attributes = chain.front().subject_dn().dn_info();
   if (attributes.empty())
      reject();
   bool subject_ok = attributes.back().second.value() == pinned_subject;
   bool sha1_ok = chain.front().fingerprint("SHA-1") == pinned_sha1;
   if (!subject_ok || !sha1_ok || chain.size() != 1)
      reject();
}

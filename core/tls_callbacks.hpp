// The TLS callbacks of one session: they connect the Botan client to the
// session's socket and to the connection loop, and check the server's
// identity. Thin by design: no policy of their own beyond the pinned check.
#pragma once

#include <botan/tls_callbacks.h>
#include <botan/x509cert.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class OurCallbacks final : public Botan::TLS::Callbacks {
public:
   // socket: the session's connected socket, which the callbacks write to
   // and never close.
   OurCallbacks(int socket, std::function<void()> on_activated,
                std::function<void(std::span<std::uint8_t const>)> on_data);

   // Writes all the bytes to the session's socket. Runs under tls_mutex.
   void tls_emit_data(std::uint8_t const data[], std::size_t size) override;

   // Hands decrypted application data to on_data.
   void tls_record_received(std::uint64_t seq_no, std::uint8_t const data[],
                            std::size_t size) override;

   // Alerts need no action here: a fatal one closes the client, which the
   // session loop sees.
   void tls_alert(Botan::TLS::Alert alert) override;

   // Nothing is resumed across reconnects, so nothing is kept.
   bool tls_session_established(Botan::TLS::Session const& session) override;

   void tls_session_activated() override;

   // The server is accepted only by its pinned identity; see
   // check_server_identity.
   void tls_verify_cert_chain(
      std::vector<Botan::X509_Certificate> const& cert_chain,
      std::vector<std::shared_ptr<Botan::OCSP::Response const>> const& ocsp_responses,
      std::vector<Botan::Certificate_Store*> const& trusted_roots, Botan::Usage_Type usage,
      std::string const& hostname, Botan::TLS::Policy const& policy) override;

private:
   int socket_;
   std::function<void()> on_activated_;
   std::function<void(std::span<std::uint8_t const>)> on_data_;
};

// The server check: exactly one certificate, whose subject's last attribute
// (in encoded order) and SHA-1 fingerprint (upper-case hex pairs with ':')
// equal the pins byte for byte. Anything else throws a TLS exception with
// alert 42 (bad_certificate), which ends the handshake. There is no path
// validation: the pin is the whole check.
void check_server_identity(std::vector<Botan::X509_Certificate> const& chain,
                           std::string const& pinned_subject, std::string const& pinned_sha1);

// Writes all bytes to a stream socket: goes on after a partial write or an
// interrupted call, never raises SIGPIPE. Returns false when the socket
// failed (the session then ends on its next read).
bool send_all(int socket, std::uint8_t const* data, std::size_t size);

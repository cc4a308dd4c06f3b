// The client certificate and private key decoded from the bytes of their
// files, PEM or DER alike. The bytes come from files a user names, so
// anything that does not decode throws and ends only that session. Pure
// functions, any thread.
#pragma once

#include <botan/pk_keys.h>
#include <botan/x509cert.h>

#include <cstdint>
#include <memory>
#include <span>

// One X.509 certificate; throws a Botan::Exception when the bytes hold none.
Botan::X509_Certificate decode_client_certificate(std::span<std::uint8_t const> bytes);

// An unencrypted PKCS #8 private key; throws a Botan::Exception when the
// bytes hold none (an encrypted key included: no passphrase is ever asked).
std::unique_ptr<Botan::Private_Key> decode_client_key(std::span<std::uint8_t const> bytes);

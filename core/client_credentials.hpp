// The client's side of the mutual authentication: its certificate and
// private key, read from the files the settings name each time the TLS
// client asks for them. Built anew for every session; the system trust
// store it hands to the library is loaded once per process and shared.
#pragma once

#include <botan/certstor_system.h>
#include <botan/credentials_manager.h>
#include <botan/pk_keys.h>
#include <botan/secmem.h>

#include <memory>
#include <string>
#include <vector>

class Client_Credentials final : public Botan::Credentials_Manager {
public:
   // Takes the process's system trust store, loading it on the first call
   // that needs it; throws when it cannot be loaded (a later session tries
   // the load again).
   Client_Credentials();

   // The system trust store, for any type and context.
   std::vector<Botan::Certificate_Store*>
   trusted_certificate_authorities(std::string const& type, std::string const& context) override;

   // The one client certificate, read from its file on every call (with the
   // checks of read_secret_file); throws when the file is missing, is not a
   // regular file, is too big or does not decode.
   std::vector<Botan::X509_Certificate> cert_chain(std::vector<std::string> const& cert_key_types,
                                                   std::string const& type,
                                                   std::string const& context) override;

   // The client's private key, decoded from its file into memory that is
   // wiped when released. Botan 2 leaves the key's ownership with the
   // manager, so it is held until forget_private_key.
   Botan::Private_Key* private_key_for(Botan::X509_Certificate const& cert, std::string const& type,
                                       std::string const& context) override;

   // Drops the decoded key; the session calls it after every TLS call, so
   // the key lives no longer than the call that needed it.
   void forget_private_key() { key_.reset(); }

private:
   std::shared_ptr<Botan::System_Certificate_Store> trust_store_;
   std::unique_ptr<Botan::Private_Key> key_;
};

// The system trust store of the process: parsed from the system's bundle on
// the first call (some hundred certificates, most of a session attempt's
// CPU when it was done for every attempt) and kept for every later one. The
// library only reads it, so every session shares it. A load that fails is
// not kept; the next call tries again. Any thread.
std::shared_ptr<Botan::System_Certificate_Store> shared_system_store();

// The whole file in a buffer that is wiped when released; empty when the
// file cannot be read. Only regular files are read (not a FIFO, a device or
// a directory), and files above 64 KiB are refused: no key or certificate
// of ours is that big. Used for the certificate as well as the key.
Botan::secure_vector<std::uint8_t> read_secret_file(std::string const& path);

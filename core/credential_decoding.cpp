/*
 * Each decoder wraps its bytes in a memory source and hands that to Botan's parser, whose
 * exceptions pass through to the caller.
 */
#include "core/credential_decoding.hpp"

#include <botan/data_src.h>
#include <botan/pkcs8.h>

Botan::X509_Certificate decode_client_certificate(std::span<std::uint8_t const> bytes)
{
   Botan::DataSource_Memory source(bytes.data(), bytes.size());
   return Botan::X509_Certificate(source);
}

std::unique_ptr<Botan::Private_Key> decode_client_key(std::span<std::uint8_t const> bytes)
{
   Botan::DataSource_Memory source(bytes.data(), bytes.size());
   return Botan::PKCS8::load_key(source);
}

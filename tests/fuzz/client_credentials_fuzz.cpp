// The client certificate and private key decoded from the bytes of the
// files the settings name. The first byte chooses which; whatever decodes
// must encode again to what decodes to the same.
#include <botan/der_enc.h>
#include <botan/pkcs8.h>

#include <cstdlib>
#include <exception>

#include "core/credential_decoding.hpp"
#include "tests/fuzz/require.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
   if (size == 0)
      return 0;
   std::span<std::uint8_t const> const bytes(data + 1, size - 1);
   try {
      if (data[0] & 1) {
         auto const key = decode_client_key(bytes);
         require(key != nullptr);
         auto const der = Botan::PKCS8::BER_encode(*key);
         auto const again = decode_client_key(der);
         require(again->algo_name() == key->algo_name());
         require(again->public_key_bits() == key->public_key_bits());
      } else {
         auto const cert = decode_client_certificate(bytes);
         auto const der = cert.BER_encode();
         require(decode_client_certificate(der) == cert);
      }
   } catch (std::exception const&) {
      // Refused: the session that asked for it fails, nothing more.
   }
   return 0;
}

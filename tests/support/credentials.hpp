// Throw-away TLS credentials (EC P-256) for the tests, made once per test run
// by the CTest fixture test "test_credentials" into the build tree and read
// by every test that needs them. A test executable run by hand makes them
// when they are missing or stale.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

namespace fs = std::filesystem;

struct credentials {
   fs::path dir;
   // A CA of the tests: it issues the client certificate and the chain's
   // leaf; the simulator takes clients it issued.
   std::string ca_cert, ca_key;
   std::string client_cert, client_key;  // the client key in PKCS #8
   // The server the program pins: self-signed, subject .../CN=control-sim.
   std::string server_cert, server_key;
   std::string server_subject = "control-sim";  // the subject's last attribute
   std::string server_sha1;                     // "AB:CD:..."
   // Same subject, its own key: the fingerprint differs.
   std::string reissued_cert, reissued_key;
   // Another subject; pin its fingerprint to test the subject alone.
   std::string other_subject_cert, other_subject_key, other_subject_sha1;
   // A subject without any attribute.
   std::string no_subject_cert, no_subject_key, no_subject_sha1;
   // control-sim issued by the test CA, presented together with the CA.
   std::string chain_cert, chain_key, chain_leaf_sha1;
   // The update host's certificate (CN and address 127.0.0.1), which the
   // program is told to trust.
   std::string update_cert, update_key;
};

// Makes a complete set into dir (replacing what is there); throws when
// openssl fails.
void make_credentials(fs::path const& dir);

// The credentials of this test run: from ZWL_TEST_CREDENTIALS, else from the
// build tree; made there first when missing or older than a day.
credentials const& test_credentials();

}  // namespace test_support

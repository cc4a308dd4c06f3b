// Throw-away TLS credentials (EC P-256) for the tests, made once per test run
// by the CTest fixture test "test_credentials" into the build tree and read
// by every test that needs them. A test executable run by hand makes them
// when they are missing or stale.
//
// Runs overlap (a second ctest in the same build tree while the first one
// runs), so a set, once made, never changes: each making writes a whole new
// set into a folder of its own under <name>.sets/ and then points the link
// <name> at it by rename(2). A reader resolves the link once, holds a shared
// lock on the set's folder for its life and reads only from that folder; a
// set is removed only by a later making, and only when no reader holds it.
#pragma once

#include <filesystem>
#include <optional>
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

// Under the lock <link>.lock: makes a new set in a new folder under
// <link>.sets/, points <link> at it, and removes the older sets that no
// reader holds. Returns the new set's folder.
fs::path renew_credentials(fs::path const& link);

// Resolves <link> to its current complete set and holds that set (a shared
// lock on its folder, kept until the process ends); nothing when there is
// none or it is older than a day.
std::optional<fs::path> hold_current_credentials(fs::path const& link);

// The credentials of this test run: from ZWL_TEST_CREDENTIALS, else from the
// build tree; renewed there first when missing or older than a day. The
// paths name the set this process holds, whatever is made later.
credentials const& test_credentials();

}  // namespace test_support

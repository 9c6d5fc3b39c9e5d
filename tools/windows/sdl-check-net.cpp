// The HTTPS half of the check: cpp-httplib's client over OpenSSL makes its
// TLS context (no connection is made).
#include <httplib.h>
#include <openssl/crypto.h>

#include <string>

std::string CheckHttps() {
    httplib::SSLClient client("127.0.0.1", 9);
    if (!client.is_valid()) return "no TLS context";
    return OpenSSL_version(OPENSSL_VERSION);
}

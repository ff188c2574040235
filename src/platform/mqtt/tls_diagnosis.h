// Why a TLS connection to the broker failed, in words an integrator can act on: the broker's
// certificate is from an authority not trusted here, has expired or is not valid yet, is for
// another name; or a file for TLS cannot be used. libmosquitto only says "A TLS error occurred."
// and frees the connection's TLS state before it returns, so the connection is made through a
// TLS context of ours whose certificate check (OpenSSL's, with the broker's host name) notes its
// outcome as it happens.
#pragma once

#include <string>

struct mosquitto;
struct ssl_ctx_st;
struct x509_store_ctx_st;

namespace visor {

// The text for an OpenSSL certificate check's result (X509_V_ERR_...) on a connection to `host`;
// empty for a success.
std::string CertificateCheckText(int x509Error, const std::string& host);

class TlsDiagnosis {
public:
    TlsDiagnosis(std::string host, std::string caFile, std::string certFile, std::string keyFile);
    ~TlsDiagnosis();
    TlsDiagnosis(const TlsDiagnosis&) = delete;
    TlsDiagnosis& operator=(const TlsDiagnosis&) = delete;

    // Makes `client` use the context of ours (before mosquitto_tls_set); false when it cannot.
    bool attach(mosquitto* client);
    // The cause of a connection that failed with libmosquitto's `rc` and the system's `error`
    // (`unanswered`: before the broker answered the request to connect); `otherwise` when nothing
    // points at TLS.
    std::string explain(int rc, int error, const std::string& otherwise, bool unanswered) const;

private:
    static int check(x509_store_ctx_st* store, void* self);
    std::string host_, caFile_, certFile_, keyFile_;
    ssl_ctx_st* context_ = nullptr;
    bool checked_ = false;  // the broker's certificate was looked at
    int x509Error_ = 0;
};

}  // namespace visor

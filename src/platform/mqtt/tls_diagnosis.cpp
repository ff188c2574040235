#include "platform/mqtt/tls_diagnosis.h"

#include <mosquitto.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <memory>

namespace visor {

std::string CertificateCheckText(int x509Error, const std::string& host) {
    switch (x509Error) {
        case X509_V_OK:
            break;
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_CERT_SIGNATURE_FAILURE:
            return "el certificado del broker es de una autoridad desconocida aquí (revise --broker-ca)";
        case X509_V_ERR_CERT_HAS_EXPIRED:
            return "el certificado del broker ha caducado";
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return "el certificado del broker aún no es válido (revise la hora de esta máquina)";
        case X509_V_ERR_CERT_REVOKED:
            return "el certificado del broker está revocado";
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return "el certificado del broker no es para el nombre " + host;
        default:
            return "el certificado del broker no es válido (error " + std::to_string(x509Error) +
                   " de OpenSSL)";
    }
    return {};
}

TlsDiagnosis::TlsDiagnosis(std::string host, std::string caFile, std::string certFile, std::string keyFile)
    : host_(std::move(host)),
      caFile_(std::move(caFile)),
      certFile_(std::move(certFile)),
      keyFile_(std::move(keyFile)) {}

TlsDiagnosis::~TlsDiagnosis() {
    if (context_) SSL_CTX_free(context_);
}

int TlsDiagnosis::check(X509_STORE_CTX* store, void* self) {
    // The whole check is OpenSSL's own, the host name included, so that each refusal has its
    // code. (libmosquitto's check of each certificate is left out: given a context of ours it
    // never sets up what it looks for, and refuses every certificate.)
    auto& d = *static_cast<TlsDiagnosis*>(self);
    X509_STORE_CTX_set_verify_cb(store, [](int ok, X509_STORE_CTX*) { return ok; });
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(store);
    if (X509_VERIFY_PARAM_set1_ip_asc(param, d.host_.c_str()) != 1)
        X509_VERIFY_PARAM_set1_host(param, d.host_.c_str(), d.host_.size());
    const int ok = X509_verify_cert(store);
    d.checked_ = true;
    d.x509Error_ = ok > 0 ? X509_V_OK : X509_STORE_CTX_get_error(store);
    return ok;
}

bool TlsDiagnosis::attach(mosquitto* client) {
    context_ = SSL_CTX_new(TLS_client_method());
    if (!context_) return false;
    SSL_CTX_set_cert_verify_callback(context_, &TlsDiagnosis::check, this);
    // libmosquitto takes a reference of its own and applies its usual settings to it.
    return mosquitto_void_option(client, MOSQ_OPT_SSL_CTX, context_) == MOSQ_ERR_SUCCESS &&
           mosquitto_int_option(client, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 1) == MOSQ_ERR_SUCCESS;
}

std::string TlsDiagnosis::explain(int rc, int error, const std::string& otherwise, bool unanswered) const {
    // The handshake failed after the broker's certificate passed, or before it came; or the
    // broker closed the connection after the handshake without answering (it refused ours). With
    // TLS 1.3 the broker's refusal of our certificate comes after our side of the handshake ended:
    // as a closed connection, or, when its alert is read first, as the library's protocol error.
    const bool closedAfterHandshake = rc == MOSQ_ERR_CONN_LOST || (rc == MOSQ_ERR_ERRNO && error == EPROTO);
    std::string handshake = otherwise;
    if (rc == MOSQ_ERR_TLS || rc == MOSQ_ERR_TLS_HANDSHAKE)
        handshake = "falló la negociación TLS con el broker (¿es de TLS ese puerto?)";
    else if (closedAfterHandshake && unanswered && checked_)
        handshake =
            certFile_.empty()
                ? "el broker cortó la conexión TLS sin responder (¿pide un certificado de cliente?)"
                : "el broker cortó la conexión TLS sin responder (¿no acepta el certificado de cliente?)";
    if (checked_) {
        const std::string text = CertificateCheckText(x509Error_, host_);
        return text.empty() ? handshake : text;
    }
    if (rc != MOSQ_ERR_TLS) return handshake;
    // Nothing reached the broker's certificate: see whether our own files can be used.
    if (!caFile_.empty()) {
        const std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(),
                                                                            X509_STORE_free);
        if (store && X509_STORE_load_file(store.get(), caFile_.c_str()) != 1)
            return "el archivo de las autoridades no tiene certificados que se puedan leer: " + caFile_;
    }
    if (!certFile_.empty()) {
        const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> probe(SSL_CTX_new(TLS_client_method()),
                                                                      SSL_CTX_free);
        if (probe && SSL_CTX_use_certificate_chain_file(probe.get(), certFile_.c_str()) != 1)
            return "no se puede leer el certificado de cliente: " + certFile_;
        if (probe && SSL_CTX_use_PrivateKey_file(probe.get(), keyFile_.c_str(), SSL_FILETYPE_PEM) != 1)
            return "no se puede leer la clave del certificado de cliente: " + keyFile_;
        if (probe && SSL_CTX_check_private_key(probe.get()) != 1)
            return "la clave no es la del certificado de cliente: " + keyFile_;
    }
    return handshake;
}

}  // namespace visor

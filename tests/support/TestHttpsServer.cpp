/*
 * Builds a test TLS server: a fresh self-signed authority written as PEM for clients, an untrusted
 * second authority, and a server certificate picked by the Certificate option, loaded into a
 * server context. It binds a loopback listener on a port the kernel picks and starts one thread
 * running serve, which accepts one connection at a time and passes it to handle. handle reads the
 * request head and body, records the request under lock_, asks the handler for a Reply and writes
 * it. The destructor sets stopping_ under lock_ and wakes stalled handlers before joining the
 * thread.
 */
#include "tests/support/TestHttpsServer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace tollward::testing {

namespace {

// Lets unique_ptr free each OpenSSL object with its own free function.
struct KeyDeleter {
    void operator()(EVP_PKEY* key) const noexcept { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
    void operator()(X509* certificate) const noexcept { X509_free(certificate); }
};
struct ContextDeleter {
    void operator()(SSL_CTX* context) const noexcept { SSL_CTX_free(context); }
};
struct SslDeleter {
    void operator()(SSL* ssl) const noexcept { SSL_free(ssl); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Certificate = std::unique_ptr<X509, CertificateDeleter>;

// Any set-up step that fails throws out of the constructor, so no half-built server is left.
void require(bool condition, const char* what) {
    if (!condition) {
        throw std::runtime_error(std::string("test TLS set-up failed: ") + what);
    }
}

struct Identity {
    Key key;
    Certificate certificate;
};

// The context ties issuer and subject, so "hash" and "keyid:always" can be derived from their
// keys; X509_add_ext copies the extension, so the local one is freed here.
void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr, "extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate for `commonName`, signed by `issuer` or, without one, by itself as an authority.
Identity makeIdentity(const char* commonName, const Identity* issuer, const char* altName) {
    // Shared across calls, so each certificate made in the process gets its own serial: the first
    // server makes 1, 2 and 3, the next 4, 5 and 6.
    static long serial = 1;
    Identity identity{Key(EVP_EC_gen("P-256")), Certificate(X509_new())};
    require(identity.key && identity.certificate, "key");
    X509* certificate = identity.certificate.get();
    // The value 2 means X.509 v3, which extensions require.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial++);
    // Valid from an hour ago to seven days ahead, so small clock differences never make it not yet
    // valid.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 7 * 86400);
    X509_set_pubkey(certificate, identity.key.get());
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* issuerCertificate = issuer ? issuer->certificate.get() : certificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(issuerCertificate));
    addExtension(certificate, issuerCertificate, NID_subject_key_identifier, "hash");
    addExtension(certificate, issuerCertificate, NID_authority_key_identifier, "keyid:always");
    // An authority gets CA:TRUE and certificate signing; a server certificate gets CA:FALSE,
    // serverAuth and the alt name a client matches against the host it dialled.
    if (issuer == nullptr) {
        addExtension(certificate, certificate, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate, certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(certificate, issuerCertificate, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(certificate, issuerCertificate, NID_ext_key_usage, "serverAuth");
        addExtension(certificate, issuerCertificate, NID_subject_alt_name, altName);
    }
    // Signed with the issuer's key, or with its own key when it is the authority.
    EVP_PKEY* signingKey = issuer ? issuer->key.get() : identity.key.get();
    require(X509_sign(certificate, signingKey, EVP_sha256()) > 0, "sign");
    return identity;
}

void writePem(X509* certificate, const std::filesystem::path& path) {
    FILE* file = std::fopen(path.c_str(), "w");
    require(file != nullptr, "authority file");
    // Closes the file before checking the result, so it is closed on failure too.
    const bool written = PEM_write_X509(file, certificate) == 1;
    std::fclose(file);
    require(written, "authority file");
}

// Can read past `wanted`, since SSL_read returns up to 16384 available bytes; false when the peer
// closes or an error occurs.
bool readFully(SSL* ssl, std::string& buffer, std::size_t wanted) {
    char chunk[16384];
    while (buffer.size() < wanted) {
        const int read = SSL_read(ssl, chunk, sizeof chunk);
        if (read <= 0) {
            return false;
        }
        buffer.append(chunk, static_cast<std::size_t>(read));
    }
    return true;
}

// Caps each write at 1 MiB so the length fits the int SSL_write takes.
bool writeAll(SSL* ssl, std::string_view data) {
    while (!data.empty()) {
        const int written = SSL_write(
            ssl, data.data(), static_cast<int>(std::min<std::size_t>(data.size(), 1 << 20)));
        if (written <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Writes body bytes until the client hangs up or the server stops; returns how many went out.
std::int64_t writeEndlessly(SSL* ssl, const std::atomic<bool>& stopping) {
    // stopping is checked between 16 KiB chunks, so after the destructor's stop at most one
    // blocked write remains, bounded by the send time-out.
    const std::string chunk(16384, 'x');
    std::int64_t sent = 0;
    while (!stopping && writeAll(ssl, chunk)) {
        sent += static_cast<std::int64_t>(chunk.size());
    }
    return sent;
}

}  // namespace

// Keeps OpenSSL types out of the header.
struct TestHttpsServer::Tls {
    std::unique_ptr<SSL_CTX, ContextDeleter> context;
};

TestHttpsServer::TestHttpsServer(Handler handler, Certificate certificate)
    : handler_(std::move(handler)),
      authorityFile_(directory_.path() / "authority.pem"),
      tls_(std::make_unique<Tls>()) {
    // Only this authority goes to the file. otherAuthority signs the server certificate with the
    // stranger, and otherHost keeps the trusted authority but names `elsewhere.invalid`, so only
    // trusted matches a client dialling 127.0.0.1.
    const Identity authority = makeIdentity("Tollward Test Authority", nullptr, nullptr);
    writePem(authority.certificate.get(), authorityFile_);
    const Identity stranger = makeIdentity("Unknown Authority", nullptr, nullptr);
    const Identity server =
        certificate == Certificate::otherAuthority
            ? makeIdentity("127.0.0.1", &stranger, "IP:127.0.0.1")
            : makeIdentity(
                  "127.0.0.1", &authority,
                  certificate == Certificate::otherHost ? "DNS:elsewhere.invalid" : "IP:127.0.0.1");

    tls_->context.reset(SSL_CTX_new(TLS_server_method()));
    require(tls_->context != nullptr, "context");
    require(SSL_CTX_use_certificate(tls_->context.get(), server.certificate.get()) == 1, "cert");
    require(SSL_CTX_use_PrivateKey(tls_->context.get(), server.key.get()) == 1, "key");

    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    require(listener_ >= 0, "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the kernel choose a free port, which getsockname then reads back.
    address.sin_port = 0;
    require(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "bind");
    require(listen(listener_, 16) == 0, "listen");
    socklen_t length = sizeof address;
    require(getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0, "name");
    port_ = ntohs(address.sin_port);
    // Started last, once port_ and the context are set, because serve reads them.
    thread_ = std::thread([this] { serve(); });
}

TestHttpsServer::~TestHttpsServer() {
    {
        // Set under lock_, so a stalled handler between testing its predicate and waiting cannot
        // miss the wake-up.
        const std::lock_guard guard(lock_);
        stopping_ = true;
    }
    stopped_.notify_all();
    thread_.join();
    // Closed only after the join, since serve polls it until it stops.
    close(listener_);
}

std::string TestHttpsServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<TestHttpsServer::Request> TestHttpsServer::requests() const {
    const std::lock_guard guard(lock_);
    // Copied under the lock because the server thread appends to it.
    return requests_;
}

void TestHttpsServer::serve() {
    // A client that hangs up early must not end the test process with SIGPIPE.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        // A 20 ms poll lets the loop notice stopping_ soon even when no client connects.
        if (poll(&waiting, 1, 20) <= 0) {
            continue;
        }
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        // Ten-second limits stop a silent or non-reading client from holding the single serving
        // thread forever.
        timeval limit{10, 0};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        handle(connection);
        close(connection);
    }
}

void TestHttpsServer::handle(int connection) {
    const std::unique_ptr<SSL, SslDeleter> ssl(SSL_new(tls_->context.get()));
    if (!ssl || SSL_set_fd(ssl.get(), connection) != 1 || SSL_accept(ssl.get()) != 1) {
        return;
    }
    std::string buffer;
    std::size_t headerEnd = std::string::npos;
    // Reads whatever is available until the blank line ending the head; a head over 64 KiB drops
    // the connection.
    while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (buffer.size() > 65536 || !readFully(ssl.get(), buffer, buffer.size() + 1)) {
            return;
        }
    }
    Request request;
    const std::string head = buffer.substr(0, headerEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    // For "GET /a HTTP/1.1" the method is "GET" and the target "/a", the text between the first
    // two spaces.
    const std::size_t firstSpace = requestLine.find(' ');
    const std::size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    request.method = requestLine.substr(0, firstSpace);
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    std::size_t contentLength = 0;
    // Each line after the request line is split at its first colon, leading spaces are trimmed
    // from the value, and only the exact name "Content-Length" sets the body size.
    while (lineEnd != std::string::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd - start);
        const std::size_t colon = line.find(':');
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        request.headers.emplace_back(line.substr(0, colon), value);
        if (line.substr(0, colon) == "Content-Length") {
            contentLength = std::stoul(value);
        }
    }
    // Bytes read past the head already start the body; any beyond Content-Length are cut off.
    std::string body = buffer.substr(headerEnd + 4);
    if (!readFully(ssl.get(), body, contentLength)) {
        return;
    }
    request.body = body.substr(0, contentLength);
    {
        const std::lock_guard guard(lock_);
        // Recorded before the handler runs, so requests() shows it even when the reply stalls.
        requests_.push_back(request);
    }

    const Reply reply = handler_(request);
    if (reply.stall) {
        std::unique_lock guard(lock_);
        // Holds the connection open with nothing sent until the destructor sets stopping_.
        stopped_.wait(guard, [this] { return stopping_.load(); });
        return;
    }
    // An endless body has no length: it ends when the connection does.
    std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " Test\r\n";
    if (!reply.endless) {
        answer += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    }
    // One request per connection, so every reply asks the client to close.
    answer += "Connection: close\r\n";
    for (const auto& [name, value] : reply.headers) {
        answer += name + ": " + value + "\r\n";
    }
    answer += "\r\n";
    if (reply.endless) {
        // A fixed, small send buffer, so that the count follows what the client took.
        const int bufferBytes = 65536;
        // A small buffer keeps the count close to what the client actually read rather than what
        // sits queued in the kernel.
        setsockopt(connection, SOL_SOCKET, SO_SNDBUF, &bufferBytes, sizeof bufferBytes);
        // Only body bytes are counted, never the head.
        if (writeAll(ssl.get(), answer)) {
            bodyBytesSent_ += writeEndlessly(ssl.get(), stopping_);
        }
        return;
    }
    if (writeAll(ssl.get(), answer + reply.body)) {
        bodyBytesSent_ += static_cast<std::int64_t>(reply.body.size());
        // Sends close_notify so the client sees a clean end of the stream.
        SSL_shutdown(ssl.get());
    }
}

}  // namespace tollward::testing

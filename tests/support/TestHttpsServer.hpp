#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/TemporaryDirectory.hpp"

namespace tollward::testing {

// An HTTPS server on 127.0.0.1 with a certificate authority generated for it alone. It answers
// one connection at a time with what the handler says and records every request it read.
class TestHttpsServer {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    struct Request {
        std::string method;
        std::string target;
        // In the order sent, names as sent.
        Headers headers;
        std::string body;
    };

    struct Reply {
        int status = 200;
        std::string body;
        Headers headers;
        // Send nothing until the server stops, so the client runs into its time-out.
        bool stall = false;
        // After the head, send body bytes without end until the client hangs up.
        bool endless = false;
    };

    using Handler = std::function<Reply(const Request&)>;

    enum class Certificate {
        // Issued for 127.0.0.1 by the authority in `authorityFile()`.
        trusted,
        // Issued for 127.0.0.1 by an authority nobody trusts.
        otherAuthority,
        // Issued by the trusted authority, but for another host name.
        otherHost,
    };

    explicit TestHttpsServer(Handler handler, Certificate certificate = Certificate::trusted);
    ~TestHttpsServer();
    TestHttpsServer(const TestHttpsServer&) = delete;
    TestHttpsServer& operator=(const TestHttpsServer&) = delete;

    // A PEM file with the one authority a client should trust.
    [[nodiscard]] const std::filesystem::path& authorityFile() const noexcept {
        return authorityFile_;
    }
    [[nodiscard]] int port() const noexcept { return port_; }
    // "https://127.0.0.1:<port>" followed by the path.
    [[nodiscard]] std::string url(const std::string& path) const;
    [[nodiscard]] std::vector<Request> requests() const;
    // The body bytes of every finished reply, endless ones included.
    [[nodiscard]] std::int64_t bodyBytesSent() const noexcept { return bodyBytesSent_; }

private:
    struct Tls;

    void serve();
    void handle(int connection);

    Handler handler_;
    TemporaryDirectory directory_;
    std::filesystem::path authorityFile_;
    std::unique_ptr<Tls> tls_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::int64_t> bodyBytesSent_{0};
    mutable std::mutex lock_;
    std::condition_variable stopped_;
    std::vector<Request> requests_;
    std::thread thread_;
};

}  // namespace tollward::testing

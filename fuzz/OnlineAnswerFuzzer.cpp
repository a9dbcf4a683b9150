// Feeds arbitrary bytes to everything that reads what the online services send back: the
// version parser, the address check, both clients' answer decoding and the answer cache file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "TollwardCore/Online/AppVersion.hpp"
#include "TollwardCore/Online/ExplanationCache.hpp"
#include "TollwardCore/Online/NetworkExplanationFetcher.hpp"
#include "TollwardCore/Online/NetworkManifestFetcher.hpp"
#include "TollwardCore/Online/UpdateCheckPolicy.hpp"
#include "TollwardCore/Platform/WebAddress.hpp"

namespace {

using namespace tollward;

class FixedClock final : public Clock {
public:
    [[nodiscard]] Date now() const override { return Date(0); }
};

// Answers every request with status 200 and the fuzz input as its body.
class EchoTransport final : public HttpTransport {
public:
    explicit EchoTransport(std::string body) : body_(std::move(body)) {}
    std::optional<Response> send(const Request& request) override {
        return Response{200, static_cast<std::int64_t>(body_.size()),
                        body_.substr(0, request.maximumBodyBytes + 1)};
    }

private:
    std::string body_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)AppVersion::parse(text);
    (void)WebAddress::isSecure(text);

    FixedClock clock;
    NetworkLog log;
    EchoTransport transport(text);
    const NetworkExplanationFetcher explainer(transport, clock, "Tollward/1.0 (Linux 6.1.0)",
                                              "https://lookup.invalid/v1/explain", log);
    (void)explainer.fetchExplanation("fuzz");
    const NetworkManifestFetcher manifests(transport, clock, "Tollward/1.0 (Linux 6.1.0)", log);
    const auto fetched = manifests.fetchManifest("https://site.invalid/tollward/appcast.json");
    if (const auto* manifest = std::get_if<UpdateManifest>(&fetched)) {
        (void)UpdateCheckPolicy::outcome("1.0", *manifest, std::string("6.1.0"));
    }
    if (const auto document = Json::parseObject(text)) {
        (void)ExplanationCache::fromJson(*document);
    }
    return 0;
}

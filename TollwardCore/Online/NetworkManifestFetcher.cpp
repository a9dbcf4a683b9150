/*
 * Builds one GET for the manifest address and sends it through the shared log, so the exchange is
 * recorded whatever its result. It then turns the answer into a manifest or an error: no answer, a
 * status other than 200 or 0, an oversized body, unparsable JSON or a record without its required
 * fields.
 */
#include "TollwardCore/Online/NetworkManifestFetcher.hpp"

#include <utility>

namespace tollward {

NetworkManifestFetcher::NetworkManifestFetcher(HttpTransport& transport, const Clock& clock,
                                               std::string userAgent, NetworkLog& log)
    : transport_(transport), clock_(clock), userAgent_(std::move(userAgent)), log_(log) {}

UpdateManifestFetching::Result NetworkManifestFetcher::fetchManifest(const std::string& url) const {
    HttpTransport::Request request;
    request.method = "GET";
    request.url = url;
    request.headers = {{"User-Agent", userAgent_}};
    request.timeoutSeconds = timeoutSeconds;
    request.maximumBodyBytes = maximumPayloadBytes;

    // The log sends the request itself, so the log holds the exchange before any check below runs.
    const auto response =
        log_.sendAndRecord(transport_, clock_, request, NetworkLogEntry::Service::update,
                           NetworkLogEntry::Action::manifest);
    if (!response) {
        return UpdateCheckError::transport();
    }
    // Status 0 stands for an answer that was not HTTP; its body is judged like a 200's.
    if (response->status != 0 && response->status != 200) {
        return UpdateCheckError::badStatus(response->status);
    }
    // The transport keeps at most the limit plus one byte but counts what it received. A
    // 65537-byte body counts 65537 > 65536 and is rejected before parsing.
    if (response->bodyBytes > static_cast<std::int64_t>(maximumPayloadBytes)) {
        return UpdateCheckError::malformedPayload();
    }
    const auto document = Json::parse(response->body);
    if (!document) {
        return UpdateCheckError::malformedPayload();
    }
    auto manifest = UpdateManifest::fromJson(*document);
    if (!manifest) {
        return UpdateCheckError::malformedPayload();
    }
    return std::move(*manifest);
}

}  // namespace tollward

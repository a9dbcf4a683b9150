/*
 * Asks the online explain service to describe a process name. It POSTs a small JSON body through
 * the network log, so every attempt is recorded. It turns the answer into a description or an
 * ExplainError, checking in order: no answer, busy status, other non-200 status, oversized body,
 * unparsable JSON or description, then the recognition flag. A description that passes is stamped
 * as generated and from the cloud.
 */
#include "TollwardCore/Online/NetworkExplanationFetcher.hpp"

#include <utility>

#include "TollwardCore/Foundation/Json.hpp"
#include "TollwardCore/Online/ServiceHosts.hpp"

namespace tollward {

const std::string& NetworkExplanationFetcher::endpoint() {
    static const std::string url = "https://" + std::string(ServiceHosts::lookup()) + "/v1/explain";
    return url;
}

NetworkExplanationFetcher::NetworkExplanationFetcher(HttpTransport& transport, const Clock& clock,
                                                     std::string userAgent, std::string endpoint,
                                                     NetworkLog& log)
    : transport_(transport),
      clock_(clock),
      userAgent_(std::move(userAgent)),
      endpoint_(std::move(endpoint)),
      log_(log) {}

std::string NetworkExplanationFetcher::requestBody(const std::string& label) {
    Json::Ordered document = Json::Ordered::object();
    document["label"] = label;
    // Outside the one string there is no "/", so every slash is the name's own.
    std::string text;
    // Each slash gets a backslash after dumping, so the label "a/b" is sent as {"label":"a\/b"}.
    for (const char character : Json::dump(document)) {
        if (character == '/') {
            text += '\\';
        }
        text += character;
    }
    return text;
}

ExplanationFetching::Result NetworkExplanationFetcher::fetchExplanation(
    const std::string& label) const {
    HttpTransport::Request request;
    request.method = "POST";
    request.url = endpoint_;
    request.headers = {{"User-Agent", userAgent_}, {"Content-Type", "application/json"}};
    request.body = requestBody(label);
    request.timeoutSeconds = timeoutSeconds;
    // The limit is also given to the transport; the reported body size is still checked against it
    // below.
    request.maximumBodyBytes = maximumPayloadBytes;

    const auto response =
        log_.sendAndRecord(transport_, clock_, request, NetworkLogEntry::Service::explain,
                           NetworkLogEntry::Action::explain);
    if (!response) {
        return ExplainError::transport();
    }
    // Status 0 stands for an answer that was not HTTP; its body is judged like a 200's.
    if (response->status == 429 || response->status == 503) {
        return ExplainError::unavailable();
    }
    // Any other status, such as 404 or 500, is reported with its code.
    if (response->status != 0 && response->status != 200) {
        return ExplainError::badStatus(response->status);
    }
    // Judged by the reported size, so a body over the limit is refused before any parsing.
    if (response->bodyBytes > static_cast<std::int64_t>(maximumPayloadBytes)) {
        return ExplainError::malformedPayload();
    }
    const auto document = Json::parseObject(response->body);
    if (!document) {
        return ExplainError::malformedPayload();
    }
    Json::ObjectReader reader(*document);
    // The flag is optional to the reader, so a missing one passes the type check and is handled
    // below; only a non-boolean value makes the reader fail.
    const auto recognized = reader.optionalBool("recognized");
    auto explanation = AppExplanation::fromJson(*document);
    // The body must decode as a description with non-empty text before recognition is looked at,
    // so a malformed reply is never reported as unrecognized.
    if (!reader.ok() || !explanation || explanation->whatItIs.empty()) {
        return ExplainError::malformedPayload();
    }
    // Both false and an absent flag give unrecognized.
    if (recognized != true) {
        return ExplainError::unrecognized();
    }
    // Any confidence and source the service sent are overwritten.
    explanation->confidence = AppExplanation::Confidence::generated;
    explanation->source = AppExplanation::Source::cloud;
    return std::move(*explanation);
}

}  // namespace tollward

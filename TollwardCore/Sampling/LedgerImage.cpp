/*
 * Serializes a LedgerImage to the ledger JSON text by concatenating strings instead of building a
 * document. Labels are escaped once and pid lists formatted once up front, and each bucket entry
 * indexes those tables by its label and pids numbers. Each bucket writes its time, a "usage"
 * object of counted entries, and a "pids" object of pid arrays, in that key order. The
 * byte-for-byte match with the JSON document depends on this order.
 */
#include "TollwardCore/Sampling/LedgerImage.hpp"

#include <array>
#include <charconv>
#include <utility>

#include "TollwardCore/Foundation/Json.hpp"

namespace tollward {

namespace {

template <typename Integer>
void appendNumber(std::string& text, Integer value) {
    // 24 characters hold the longest uint64 (20 digits) and any int32 with its sign.
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    text.append(digits.data(), end);
}

// Each text as the JSON encoder quotes and escapes it.
std::vector<std::string> quoted(const std::vector<std::string>& labels) {
    std::vector<std::string> keys;
    keys.reserve(labels.size());
    for (const auto& label : labels) {
        keys.push_back(Json::dump(Json::Ordered(label)));
    }
    return keys;
}

// Each list as a JSON array.
std::vector<std::string> arrays(const std::vector<LedgerImage::PidList>& lists) {
    std::vector<std::string> texts;
    texts.reserve(lists.size());
    for (const auto& list : lists) {
        std::string text = "[";
        for (std::size_t index = 0; index < list.size(); ++index) {
            text += index == 0 ? "" : ",";
            appendNumber(text, list[index]);
        }
        texts.push_back(text + "]");
    }
    return texts;
}

}  // namespace

LedgerImage::LedgerImage(std::vector<Bucket> buckets, std::vector<std::string> labels,
                         std::vector<PidList> pidLists, std::string interface)
    : buckets_(std::move(buckets)),
      labels_(std::move(labels)),
      pidLists_(std::move(pidLists)),
      interface_(std::move(interface)) {}

std::string LedgerImage::encode() const {
    const std::vector<std::string> keys = quoted(labels_);
    const std::vector<std::string> lists = arrays(pidLists_);
    std::string text = R"({"buckets":[)";
    bool firstBucket = true;
    for (const auto& bucket : buckets_) {
        text += firstBucket ? R"({"at":)" : R"(,{"at":)";
        firstBucket = false;
        text += Json::dump(Json::Ordered(Json::finite(bucket.at.secondsSince2001())));
        text += R"(,"usage":{)";
        bool first = true;
        for (const auto& entry : bucket.content->entries) {
            // An entry with the counted bit clear is left out of "usage" but may still appear
            // under "pids".
            if (entry.counted) {
                text += first ? "" : ",";
                first = false;
                text += keys[entry.label];
                text += ':';
                appendNumber(text, entry.bytes);
            }
        }
        text += R"(},"pids":{)";
        first = true;
        for (const auto& entry : bucket.content->entries) {
            if (entry.pids != LedgerBucket::noPids) {
                text += first ? "" : ",";
                first = false;
                text += keys[entry.label];
                text += ':';
                text += lists[entry.pids];
            }
        }
        // One bucket becomes, for example,
        // {"at":<seconds>,"usage":{"Mail":42},"pids":{"Mail":[7,9]}}. A bucket with nothing
        // counted still writes an empty "usage" object.
        text += "}}";
    }
    text += "]";
    if (!interface_.empty()) {
        text += R"(,"interface":)";
        text += Json::dump(Json::Ordered(interface_));
    }
    text += "}";
    return text;
}

}  // namespace tollward

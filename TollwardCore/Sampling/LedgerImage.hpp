#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Sampling/LedgerBucket.hpp"

namespace tollward {

// The usage ledger's buckets at one moment, oldest first, with the interface they were counted
// on ("" when not known, and then not written): the buckets themselves are shared with the
// ledger, only its tables of labels and pid lists are copied. Cheap to take on the main thread
// and safe to read on any other.
class LedgerImage {
public:
    using PidList = std::vector<std::int32_t>;
    struct Bucket {
        Date at;
        std::shared_ptr<const LedgerBucket> content;
    };

    LedgerImage(std::vector<Bucket> buckets, std::vector<std::string> labels,
                std::vector<PidList> pidLists, std::string interface);

    [[nodiscard]] const std::vector<Bucket>& buckets() const noexcept { return buckets_; }
    [[nodiscard]] const std::string& label(const LedgerBucket::Entry& entry) const {
        return labels_[entry.label];
    }
    // The entry's pids, sorted without repeats; null when the bucket lists none for the app.
    [[nodiscard]] const PidList* pids(const LedgerBucket::Entry& entry) const {
        return entry.pids == LedgerBucket::noPids ? nullptr : &pidLists_[entry.pids];
    }

    // The text of "ledger.json", written in one pass: byte for byte what the snapshot's JSON
    // document gives, without building the document.
    [[nodiscard]] std::string encode() const;

private:
    std::vector<Bucket> buckets_;
    std::vector<std::string> labels_;
    std::vector<PidList> pidLists_;
    std::string interface_;
};

}  // namespace tollward

/*
 * Formats byte counts in binary megabytes, switching to gigabytes from 1024 MB.
 */
#include "TollwardCore/Foundation/ByteFormatter.hpp"

#include "TollwardCore/Foundation/DecimalText.hpp"

namespace tollward {

std::string MenuPresentation::format(std::uint64_t bytes) {
    const double mb = static_cast<double>(bytes) * (1.0 / 1024.0) * (1.0 / 1024.0);
    // Example: 1610612736 bytes is 1536 MB, which prints as 1.50 GB.
    if (mb >= 1024.0) {
        return DecimalText::fixed(mb / 1024.0, 2) + " GB";
    }
    return DecimalText::fixed(mb, 1) + " MB";
}

}  // namespace tollward

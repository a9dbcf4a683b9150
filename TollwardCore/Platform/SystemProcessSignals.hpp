#pragma once

#include "TollwardCore/Platform/ProcessSignals.hpp"

namespace tollward {

// kill(2), process descriptors and a double fork: the real processes of this machine.
class SystemProcessSignals final : public ProcessSignals {
public:
    [[nodiscard]] bool send(std::int32_t pid, int signo) override;
    // Holds the process by a pidfd; a kernel without pidfds gets the check and kill(2).
    [[nodiscard]] bool sendChecked(std::int32_t pid, int signo,
                                   const std::function<bool()>& isSame) override;
    [[nodiscard]] bool isAlive(std::int32_t pid) override;
    // The started program gets an empty signal mask, default signal dispositions, no inherited
    // descriptors beyond stdio and an environment holding only PATH=/usr/bin:/bin.
    [[nodiscard]] bool launchDetached(const std::string& path,
                                      const std::vector<std::string>& arguments) override;
};

}  // namespace tollward

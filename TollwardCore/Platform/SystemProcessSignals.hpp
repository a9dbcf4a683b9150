#pragma once

#include <map>
#include <mutex>

#include "TollwardCore/Platform/ProcessSignals.hpp"

namespace tollward {

// kill(2), process descriptors and a double fork: the real processes of this machine. Keeps a
// process descriptor of each process it stopped, until it continues it, and of each program it
// launched, until it ends it, so that neither is confused with a later holder of its pid; one it
// stopped is also let go of when the program lists it no more.
class SystemProcessSignals final : public ProcessSignals {
public:
    SystemProcessSignals() = default;
    ~SystemProcessSignals() override;
    SystemProcessSignals(const SystemProcessSignals&) = delete;
    SystemProcessSignals& operator=(const SystemProcessSignals&) = delete;

    [[nodiscard]] bool send(std::int32_t pid, int signo) override;
    // Holds the process by a pidfd; a kernel without pidfds gets the check and kill(2).
    [[nodiscard]] bool sendChecked(std::int32_t pid, int signo,
                                   const std::function<bool()>& isSame) override;
    void release(std::int32_t pid) override;
    // A process stopped through `sendChecked` is tested through its descriptor.
    [[nodiscard]] bool isAlive(std::int32_t pid) override;
    // From /proc: the pending signals first, then the state of each thread, so that a stop
    // taken between the two reads shows in the thread that took it.
    [[nodiscard]] bool mayBeStopped(std::int32_t pid) override;
    // From the state /proc gives the process's main thread or, once that has ended, the states
    // of its other threads.
    [[nodiscard]] bool isStopped(std::int32_t pid) const override;
    // The started program gets an empty signal mask, default signal dispositions, no inherited
    // descriptors beyond stdio and an environment holding only PATH=/usr/bin:/bin.
    [[nodiscard]] std::optional<std::int32_t> launchDetached(
        const std::string& path, const std::vector<std::string>& arguments) override;
    void endDetached(std::int32_t pid) override;
    [[nodiscard]] bool endEarlierDetached(std::int32_t pid,
                                          const std::function<bool()>& isSame) override;
    [[nodiscard]] std::int32_t ownPid() const override;

private:
    // The descriptor held for the pid in `held`, taken out of it; -1 when there is none.
    static int takeOut(std::map<std::int32_t, int>& held, std::int32_t pid);

    std::mutex mutex_;
    std::map<std::int32_t, int> stopped_;
    std::map<std::int32_t, int> launched_;
};

}  // namespace tollward

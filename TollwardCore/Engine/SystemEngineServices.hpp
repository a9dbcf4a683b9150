#pragma once

#include "TollwardCore/Engine/EngineDependencies.hpp"
#include "TollwardCore/Platform/CurlHttpTransport.hpp"
#include "TollwardCore/Platform/ShellCommandRunner.hpp"
#include "TollwardCore/Platform/SystemClock.hpp"
#include "TollwardCore/Platform/SystemProcessSignals.hpp"

namespace tollward {

// The real services of the running program, owned in one place so they outlive the engine
// built over them. The executor is the application's event loop, which the core does not have.
class SystemEngineServices {
public:
    explicit SystemEngineServices(Executor& executor);
    SystemEngineServices(const SystemEngineServices&) = delete;
    SystemEngineServices& operator=(const SystemEngineServices&) = delete;

    // The state directory of this process, this machine's tools and addresses, capabilities
    // left to detection, and both online features for this build's version.
    [[nodiscard]] EngineDependencies dependencies(EngineDependencies::Notifier notifier);

private:
    Executor& executor_;
    ShellCommandRunner commands_;
    SystemProcessSignals signals_;
    SystemClock clock_;
    CurlHttpTransport transport_;
};

}  // namespace tollward

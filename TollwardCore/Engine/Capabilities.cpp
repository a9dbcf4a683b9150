/*
 * Decides, from the edition and the environment, whether this process may sample traffic and step
 * in, and gives a text for each blocked case. detect runs the decision; the reasons read only the
 * stored flags.
 */
#include "TollwardCore/Engine/Capabilities.hpp"

#include <stdlib.h>

namespace tollward {

Capabilities::Capabilities(AppEdition appEdition, bool isSandboxed, bool canSample) noexcept
    : edition(appEdition),
      sandboxed(isSandboxed),
      canSampleTraffic(canSample),
      canEnforce(appEdition == AppEdition::pro && !isSandboxed) {}

Capabilities Capabilities::detect(AppEdition edition, const HasEnvironmentKey& hasEnvironmentKey) {
    // Either key marks a sandbox, whatever the edition. Sampling is then off as well.
    if (hasEnvironmentKey(sandboxKey) || hasEnvironmentKey(flatpakKey)) {
        return Capabilities(edition, true, false);
    }
    // Only pro outside every sandbox may sample.
    if (edition == AppEdition::pro) {
        return Capabilities(AppEdition::pro, false, true);
    }
    // appStore outside a sandbox can neither sample nor step in, so samplingBlockedReason gives
    // its non-sandbox text.
    return Capabilities(edition, false, false);
}

Capabilities Capabilities::detect(AppEdition edition) {
    return detect(edition,
                  [](std::string_view key) { return getenv(std::string(key).c_str()) != nullptr; });
}

std::optional<std::string> Capabilities::samplingBlockedReason() const {
    if (canSampleTraffic) {
        return std::nullopt;
    }
    if (sandboxed) {
        return "沙盒版无法直接读取各 App 的流量，需要启用网络扩展后才能统计。";
    }
    return "读取流量数据失败：系统未返回 nettop 结果。";
}

std::optional<std::string> Capabilities::enforcementBlockedReason() const {
    if (canEnforce) {
        return std::nullopt;
    }
    // Blocked for any other reason, there is no text.
    if (edition == AppEdition::appStore || sandboxed) {
        return "App Store 版受系统沙盒限制，只能提醒，无法暂停或结束其他 App。"
               "需要自动处置请使用官网下载的 Pro 版。";
    }
    return std::nullopt;
}

}  // namespace tollward

#pragma once

#include <string>
#include <string_view>

// Which update notice the panel shows and what the two notices say, decided without any
// widget.
namespace tollward::UpdateRowsModel {

enum class Shown { none, consent, available };

// The unanswered consent comes first; an available update shows only once it is answered.
[[nodiscard]] Shown shown(bool showsConsentPrompt, bool hasAvailableUpdate) noexcept;

inline constexpr std::string_view consentTitle = "Check for updates?";
inline constexpr std::string_view availableDetail = "You're running an older build.";

// Names the web site that serves the update feed and the running system.
[[nodiscard]] std::string consentDetail(std::string_view host);
[[nodiscard]] std::string availableTitle(std::string_view version);

}  // namespace tollward::UpdateRowsModel

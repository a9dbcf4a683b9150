#pragma once

#include <optional>
#include <string>
#include <string_view>

// The about page's texts. Plain functions without Qt widgets.
namespace tollward::AboutPresentation {

// Replaces the version label everywhere when set.
inline std::optional<std::string> versionOverride;

// The program's version label, shown on the about page and in the menu panel's footer.
[[nodiscard]] std::string appVersion();

// The override when one is set, else the label of the short version and build ("1.4 (212)",
// "dev" without a short version).
[[nodiscard]] std::string versionLabel(const std::optional<std::string>& override,
                                       std::string_view shortVersion, std::string_view build);

// "mailto:<address>?subject=Tollward feedback (<version>)", the subject percent-encoded (a
// blank as %20), so that nothing in the version can add a field of its own.
[[nodiscard]] std::string feedbackAddress(std::string_view contactEmail, std::string_view version);

[[nodiscard]] std::string_view copyButtonTitle(bool copied) noexcept;

// What the copied diagnostics hold, naming the running system.
[[nodiscard]] std::string diagnosticsNote();

}  // namespace tollward::AboutPresentation

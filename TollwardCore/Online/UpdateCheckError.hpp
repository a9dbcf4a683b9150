#pragma once

namespace tollward {

// Why a manifest fetch failed.
class UpdateCheckError {
public:
    enum class Kind {
        // An HTTP answer other than 200.
        badStatus,
        // No answer arrived.
        transport,
        // A body over the size limit or not a manifest.
        malformedPayload,
    };

    [[nodiscard]] static constexpr UpdateCheckError badStatus(int status) noexcept {
        return UpdateCheckError(Kind::badStatus, status);
    }
    [[nodiscard]] static constexpr UpdateCheckError transport() noexcept {
        return UpdateCheckError(Kind::transport, 0);
    }
    [[nodiscard]] static constexpr UpdateCheckError malformedPayload() noexcept {
        return UpdateCheckError(Kind::malformedPayload, 0);
    }

    [[nodiscard]] constexpr Kind kind() const noexcept { return kind_; }
    // The HTTP status of a bad status; 0 otherwise.
    [[nodiscard]] constexpr int status() const noexcept { return status_; }

    constexpr bool operator==(const UpdateCheckError&) const noexcept = default;

private:
    constexpr UpdateCheckError(Kind kind, int status) noexcept : kind_(kind), status_(status) {}

    Kind kind_;
    int status_;
};

}  // namespace tollward

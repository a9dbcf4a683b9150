#pragma once

namespace tollward {

// Why an online lookup gave no description.
class ExplainError {
public:
    enum class Kind {
        // An HTTP answer other than 200, 429 and 503.
        badStatus,
        // No answer arrived.
        transport,
        // The service is busy (429 or 503).
        unavailable,
        // A body over the size limit, not a description, or one without a text.
        malformedPayload,
        // The service did not say it recognized the name.
        unrecognized,
    };

    [[nodiscard]] static constexpr ExplainError badStatus(int status) noexcept {
        return ExplainError(Kind::badStatus, status);
    }
    [[nodiscard]] static constexpr ExplainError transport() noexcept {
        return ExplainError(Kind::transport, 0);
    }
    [[nodiscard]] static constexpr ExplainError unavailable() noexcept {
        return ExplainError(Kind::unavailable, 0);
    }
    [[nodiscard]] static constexpr ExplainError malformedPayload() noexcept {
        return ExplainError(Kind::malformedPayload, 0);
    }
    [[nodiscard]] static constexpr ExplainError unrecognized() noexcept {
        return ExplainError(Kind::unrecognized, 0);
    }

    [[nodiscard]] constexpr Kind kind() const noexcept { return kind_; }
    // The HTTP status of a bad status; 0 otherwise.
    [[nodiscard]] constexpr int status() const noexcept { return status_; }

    constexpr bool operator==(const ExplainError&) const noexcept = default;

private:
    constexpr ExplainError(Kind kind, int status) noexcept : kind_(kind), status_(status) {}

    Kind kind_;
    int status_;
};

}  // namespace tollward

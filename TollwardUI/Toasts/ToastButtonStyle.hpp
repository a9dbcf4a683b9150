#pragma once

#include <QColor>
#include <QFont>

namespace tollward {

// The look of a toast's answer button. A destructive answer is always red on light red; only
// its weight shows that it is the toast's first answer. A first answer's accent is deepened
// until its white text reads; every text takes the shade that reads on the button's face.
struct ToastButtonStyle {
    static constexpr qreal cornerRadius = 6.0;
    static constexpr int horizontalPadding = 10;
    static constexpr int verticalPadding = 5;
    static constexpr qreal pressedOpacity = 0.65;

    bool isPrimary = false;
    bool isDestructive = false;

    [[nodiscard]] QColor fill(const QColor& accent) const;
    // `face` is the fill as it shows over the toast.
    [[nodiscard]] QColor textColour(const QColor& primaryText, const QColor& face) const;
    [[nodiscard]] QFont::Weight weight() const noexcept;

    bool operator==(const ToastButtonStyle&) const = default;
};

}  // namespace tollward

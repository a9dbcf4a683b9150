/*
 * Describes a light and a dark desktop as six colours each, and installs one as the application
 * palette for the length of a test. `Scheme::palette` spreads the six colours over every palette
 * role. `ScopedPalette` puts that palette in place on construction and puts the earlier one back
 * on destruction, so widgets created while it lives take the scheme's colours.
 */
#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>

// The colours of a light and a dark desktop: Qt's own default palette, and a common dark scheme.
namespace tollward::testing {

struct Scheme {
    const char* name;
    QColor window;
    QColor base;
    QColor button;
    QColor text;
    QColor highlight;
    QColor link;

    // A whole palette of the scheme, its disabled texts stepped back.
    [[nodiscard]] QPalette palette() const {
        // Qt's nine-colour constructor fills every colour group at once. Window text and text take
        // `text`, the bevel shades come from `button` (light is 150% lighter, dark 200% darker,
        // mid 130% darker), and bright text is white; the setColor calls after it override single
        // roles.
        QPalette result(text, button, button.lighter(150), button.darker(200), button.darker(130),
                        text, Qt::white, base, window);
        result.setColor(QPalette::ButtonText, text);
        result.setColor(QPalette::AlternateBase, base.lighter(110));
        result.setColor(QPalette::ToolTipBase, window);
        result.setColor(QPalette::ToolTipText, text);
        result.setColor(QPalette::Highlight, highlight);
        result.setColor(QPalette::HighlightedText, Qt::white);
        result.setColor(QPalette::Link, link);
        result.setColor(QPalette::LinkVisited, link.darker(120));
        // Half-transparent text serves as the placeholder and, only in the Disabled group, as the
        // three text roles, so disabled labels look faded on either scheme.
        QColor placeholder = text;
        placeholder.setAlphaF(0.5F);
        result.setColor(QPalette::PlaceholderText, placeholder);
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            result.setColor(QPalette::Disabled, role, placeholder);
        }
        return result;
    }
};

inline const Scheme lightScheme{"light",
                                QColor(0xef, 0xef, 0xef),
                                QColor(0xff, 0xff, 0xff),
                                QColor(0xef, 0xef, 0xef),
                                QColor(0x00, 0x00, 0x00),
                                QColor(0x30, 0x8c, 0xc6),
                                QColor(0x00, 0x00, 0xff)};
inline const Scheme darkScheme{"dark",
                               QColor(0x20, 0x23, 0x26),
                               QColor(0x14, 0x16, 0x18),
                               QColor(0x29, 0x2c, 0x30),
                               QColor(0xfc, 0xfc, 0xfc),
                               QColor(0x3d, 0xae, 0xe9),
                               QColor(0x1d, 0x99, 0xf3)};

// The application's palette for one test: views built meanwhile take it.
class ScopedPalette {
public:
    // The palette in force is copied before it is replaced, and the destructor restores that copy;
    // copying is deleted so the restore happens once per install.
    explicit ScopedPalette(const QPalette& palette) : previous_(QApplication::palette()) {
        QApplication::setPalette(palette);
    }
    ~ScopedPalette() { QApplication::setPalette(previous_); }
    ScopedPalette(const ScopedPalette&) = delete;
    ScopedPalette& operator=(const ScopedPalette&) = delete;

private:
    QPalette previous_;
};

}  // namespace tollward::testing

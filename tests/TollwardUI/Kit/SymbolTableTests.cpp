/*
 * Checks the table that maps the symbol names used by the views to a theme icon name and a bundled
 * SVG, and the icons and tinted pixmaps built from them. The first test walks every named symbol
 * and checks its lookup, resource and rendering. It draws each tinted image onto a contact sheet
 * saved in the test output directory, and checks that the table holds nothing beyond the named
 * list. The other tests cover unknown names, when the theme's icon is shown instead of the bundled
 * image, and the device pixel ratio.
 */
#include "TollwardUI/Kit/SymbolTable.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <string>

#include "TollwardUI/Kit/Contrast.hpp"
#include "tests/TollwardUI/ScopedIconTheme.hpp"

namespace tollward {
namespace {

// Every symbol the views and the menu-bar item name.
constexpr const char* namedByTheViews[] = {
    "shield.slash",
    "pause.circle.fill",
    "cable.connector",
    "shield",
    "exclamationmark.shield.fill",
    "shield.lefthalf.filled",
    "shield.lefthalf.filled.badge.checkmark",
    "exclamationmark.triangle.fill",
    "info.circle.fill",
    "xmark",
    "simcard",
    "chevron.up.chevron.down",
    "checkmark",
    "chevron.down",
    "chevron.right",
    "checkmark.seal",
    "bell.badge",
    "arrow.triangle.2.circlepath",
    "arrow.down.circle",
    "chart.pie",
    "gauge.with.needle",
    "lock.shield",
    "list.bullet",
    "info.circle",
    "exclamationmark.triangle",
    "hand.raised.fill",
    "lock.fill",
    "square.stack.3d.up.slash",
    "minus.circle",
};

// How much of the image the symbol covers, and whether its solid part has the given colour
// (antialiased edges lose a little precision to premultiplied alpha).
struct Coverage {
    // Pixels with any coverage, including antialiased edges.
    int covered = 0;
    // Fully opaque pixels, which are the only ones whose colour is checked.
    int solid = 0;
    // Starts true, so an image without opaque pixels passes; any opaque pixel of another colour
    // clears it.
    bool inColour = true;
};

Coverage coverage(const QImage& image, const QColor& colour) {
    Coverage result;
    // Converts to one known 32-bit format, so every source format is read the same way.
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QColor pixel = plain.pixelColor(x, y);
            if (pixel.alpha() > 0) {
                ++result.covered;
            }
            if (pixel.alpha() == 255) {
                ++result.solid;
                // rgb() leaves out alpha, so only the colour of opaque pixels is compared.
                result.inColour = result.inColour && pixel.rgb() == colour.rgb();
            }
        }
    }
    return result;
}

TEST(SymbolTableTests, EveryNamedSymbolHasAThemeNameAndABundledImage) {
    const int cell = 48;
    // Eight by four cells of 48 pixels give room for 32 images; the list holds 29.
    QImage sheet(cell * 8, cell * 4, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int index = 0;
    for (const char* name : namedByTheViews) {
        SCOPED_TRACE(name);
        const auto symbol = SymbolTable::find(name);
        ASSERT_TRUE(symbol.has_value());
        EXPECT_FALSE(symbol->themeName.empty());
        EXPECT_TRUE(QSvgRenderer(SymbolTable::resourcePath(name)).isValid());
        EXPECT_FALSE(SymbolTable::icon(name, Qt::white, Qt::black, QSize(16, 16)).isNull());

        const QPixmap image = SymbolTable::tinted(name, QColor(0xe8, 0x76, 0x10), QSize(32, 32));
        const Coverage covered = coverage(image.toImage(), QColor(0xe8, 0x76, 0x10));
        // At 32 by 32 pixels this asks for more than 51 covered pixels (1024 / 20) and fewer than
        // 921 (nine tenths). An empty render or a filled square therefore fails.
        EXPECT_GT(covered.covered, 32 * 32 / 20) << "hardly anything drawn";
        EXPECT_LT(covered.covered, 32 * 32 * 9 / 10) << "drawn as a block";
        EXPECT_GT(covered.solid, 0);
        EXPECT_TRUE(covered.inColour);
        // Index 9, for example, lands in column 1 of row 1 at 56, 56. The 8-pixel inset centres
        // the 32-pixel image in its 48-pixel cell.
        painter.drawPixmap((index % 8) * cell + 8, (index / 8) * cell + 8, image);
        ++index;
    }
    painter.end();
    // Every named symbol was found, so equal counts mean no table entry is left unnamed.
    EXPECT_EQ(SymbolTable::all().size(), std::size(namedByTheViews)) << "a symbol nobody names";
    QDir().mkpath(TOLLWARD_TEST_OUTPUT);
    // The macro is a string literal, joined to the file name by literal concatenation.
    sheet.save(TOLLWARD_TEST_OUTPUT "/symbols.png");
}

TEST(SymbolTableTests, UnknownNamesGiveNothing) {
    // A near name, the empty name, a path and a name with different capitals must all fail, so
    // lookup matches names exactly and a path gets no resource.
    for (const char* name : {"shield.fill", "", "../symbols/shield", "Shield"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SymbolTable::find(name).has_value());
        EXPECT_TRUE(SymbolTable::resourcePath(name).isEmpty());
        EXPECT_TRUE(SymbolTable::icon(name, Qt::white, Qt::black, QSize(16, 16)).isNull());
        EXPECT_TRUE(SymbolTable::tinted(name, Qt::black, QSize(16, 16)).isNull());
    }
}

// A theme's icon shows where it stands out; elsewhere, and where the theme has none, the
// bundled image does, in the ink.
TEST(SymbolTableTests, TheThemesIconShowsOnlyWhereItStandsOut) {
    struct Case {
        testing::IconTheme theme;
        QColor background;
        QColor ink;
        // Whether the theme's icon is expected instead of the bundled image.
        bool themes;
    };
    const QColor light(0xef, 0xef, 0xef);
    const QColor dark(0x29, 0x2c, 0x30);
    // The black-square theme only wins on the light background, where black stands out. On the
    // dark background, and where there is no theme, the bundled image is drawn in the ink.
    for (const Case& each : {Case{testing::IconTheme::none, light, Qt::black, false},
                             Case{testing::IconTheme::none, dark, Qt::white, false},
                             Case{testing::IconTheme::blackSquares, light, Qt::black, true},
                             Case{testing::IconTheme::blackSquares, dark, Qt::white, false}}) {
        SCOPED_TRACE(::testing::Message() << each.background.name().toStdString() << " theme "
                                          << static_cast<int>(each.theme));
        const testing::ScopedIconTheme theme(each.theme);
        const QIcon icon =
            SymbolTable::icon("minus.circle", each.background, each.ink, QSize(24, 24));
        const QImage drawn =
            icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_TRUE(Contrast::standsOut(drawn, each.background));
        // The theme's square covers all of it; the bundled circle is drawn in the ink.
        EXPECT_EQ(drawn.pixelColor(0, 0).alpha() == 255, each.themes);
        EXPECT_EQ(drawn.pixelColor(12, 12), each.themes ? QColor(Qt::black) : each.ink);
    }
}

TEST(SymbolTableTests, TintedImagesFollowTheDevicePixelRatio) {
    // The size is in logical pixels, so a ratio of 2 doubles the backing image to 48 by 48 pixels.
    const QPixmap image = SymbolTable::tinted("xmark", Qt::blue, QSize(24, 24), 2.0);
    EXPECT_EQ(image.size(), QSize(48, 48));
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    const QImage pixels = image.toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(pixels.pixelColor(24, 24), QColor(Qt::blue)) << "the centre of the cross";
    EXPECT_EQ(pixels.pixelColor(2, 46).alpha(), 0);
}

}  // namespace
}  // namespace tollward

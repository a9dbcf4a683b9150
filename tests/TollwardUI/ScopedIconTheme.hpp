/*
 * Points Qt's icon theme at a temporary directory for one test, and restores the previous search
 * paths and theme name on destruction. With `none` the directory stays empty, so the theme
 * `squares` does not exist there. With `blackSquares` it gets an index file and one black 16×16
 * PNG named after each symbol of `SymbolTable`.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/SymbolTable.hpp"
#include "tests/support/TemporaryDirectory.hpp"

// The desktop's icon theme for one test: none at all, or one whose icon for every symbol is a
// black square, as a theme drawn for light backgrounds gives on a dark one.
namespace tollward::testing {

enum class IconTheme { none, blackSquares };

class ScopedIconTheme {
public:
    explicit ScopedIconTheme(IconTheme theme)
        : previousPaths_(QIcon::themeSearchPaths()), previousName_(QIcon::themeName()) {
        const QDir root(QString::fromStdString(directory_.path().string()));
        if (theme == IconTheme::blackSquares) {
            write(root);
        }
        QIcon::setThemeSearchPaths({root.path()});
        QIcon::setThemeName(QStringLiteral("squares"));
    }
    ~ScopedIconTheme() {
        QIcon::setThemeSearchPaths(previousPaths_);
        QIcon::setThemeName(previousName_);
    }
    ScopedIconTheme(const ScopedIconTheme&) = delete;
    ScopedIconTheme& operator=(const ScopedIconTheme&) = delete;

private:
    static void write(const QDir& root) {
        QDir(root).mkpath(QStringLiteral("squares/actions"));
        QFile index(root.filePath(QStringLiteral("squares/index.theme")));
        EXPECT_TRUE(index.open(QIODevice::WriteOnly));
        // One scalable directory of nominal size 16 serves 8 to 256 pixels, so a lookup at any
        // size in that range finds the square.
        index.write(
            "[Icon Theme]\nName=Squares\nDirectories=actions\n\n"
            "[actions]\nSize=16\nType=Scalable\nMinSize=8\nMaxSize=256\n");
        QImage square(16, 16, QImage::Format_ARGB32);
        square.fill(Qt::black);
        for (const SymbolTable::Symbol& symbol : SymbolTable::all()) {
            EXPECT_TRUE(
                square.save(root.filePath(QStringLiteral("squares/actions/") +
                                          qtText(symbol.themeName) + QStringLiteral(".png"))));
        }
    }

    // This is declared before the saved settings, so it is made before the constructor body reads
    // its path and removed only after the destructor has restored the theme.
    TemporaryDirectory directory_;
    QStringList previousPaths_;
    QString previousName_;
};

}  // namespace tollward::testing

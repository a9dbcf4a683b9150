// Build-time tool: draws the program's icon at each of its sizes into an icon theme's layout,
// for the install step. Usage: WriteApplicationIcons <theme directory> <icon name>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QString>
#include <cstdio>

#include "TollwardUI/MenuBar/MenuBarIcon.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: WriteApplicationIcons <theme directory> <icon name>\n");
        return 2;
    }
    // Pictures need the application object, not a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString theme = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (const int size : tollward::MenuBarIcon::applicationSizes) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(size);
        const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!QDir().mkpath(folder) ||
            !tollward::MenuBarIcon::applicationPicture(size).save(file, "PNG")) {
            std::fprintf(stderr, "WriteApplicationIcons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}

#include <QApplication>

// For now the program only starts Qt; the application object that builds the engine and shows
// the menu-bar item comes next.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tollward"));
    return 0;
}

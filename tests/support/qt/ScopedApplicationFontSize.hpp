#pragma once

#include <QApplication>
#include <QFont>

namespace tollward::testing {

// The application font at a point size for one test, as a desktop sets it before the windows
// are made.
class ScopedApplicationFontSize {
public:
    explicit ScopedApplicationFontSize(int points) : previous_(QApplication::font()) {
        QFont font = previous_;
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    ~ScopedApplicationFontSize() { QApplication::setFont(previous_); }
    ScopedApplicationFontSize(const ScopedApplicationFontSize&) = delete;
    ScopedApplicationFontSize& operator=(const ScopedApplicationFontSize&) = delete;

private:
    QFont previous_;
};

}  // namespace tollward::testing

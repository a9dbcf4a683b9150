#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPushButton>
#include <QRect>
#include <algorithm>
#include <map>

#include "TollwardUI/Kit/Contrast.hpp"

namespace tollward::testing {

// The face a push button's text is drawn on, read from a picture of it, `area` being where the
// button lies in the picture: in each row of the face the text takes, the colour most of the
// row has. Of those rows, the face its text colour stands out from least; invalid where no text
// shows.
inline QColor drawnFace(const QImage& picture, const QRect& area, const QPushButton& button) {
    const QColor text = button.palette().color(QPalette::ButtonText);
    // Inside the frame.
    const QRect face = area.adjusted(2, 2, -2, -2);
    QColor least;
    for (int y = face.top(); y <= face.bottom(); ++y) {
        std::map<QRgb, int> counts;
        for (int x = face.left(); x <= face.right(); ++x) {
            ++counts[picture.pixel(x, y)];
        }
        if (counts.size() < 2) {
            continue;  // no text in this row
        }
        const auto most = std::max_element(counts.begin(), counts.end(),
                                           [](auto a, auto b) { return a.second < b.second; });
        const QColor shade(most->first);
        if (!least.isValid() || Contrast::ratio(text, shade) < Contrast::ratio(text, least)) {
            least = shade;
        }
    }
    return least;
}

}  // namespace tollward::testing

#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <ostream>

// Failure messages show Qt text as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tollward::testing {

// Saves what the widget shows under the build folder, to be looked at.
inline void savePicture(QWidget& widget, const QString& name) {
    const QString folder = QStringLiteral(TOLLWARD_TEST_OUTPUT);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Stands in for the menu panel: 340 points wide with 14 points of padding, the row inside.
class PanelFrame {
public:
    explicit PanelFrame(QWidget* row) {
        frame_.setFixedWidth(340);
        frame_.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&frame_);
        layout->setContentsMargins(14, 14, 14, 14);
        layout->addWidget(row);
        // Shown, so that hiding and showing lines lays it out as in the panel.
        frame_.show();
        fitHeight();
    }
    // Lays the frame out again after the row changed, as the panel's event loop would.
    void relayout() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        fitHeight();
    }
    [[nodiscard]] QWidget& widget() noexcept { return frame_; }

private:
    // As tall as the wrapped lines need at the panel's width.
    void fitHeight() { frame_.resize(340, frame_.layout()->totalHeightForWidth(340)); }

    QWidget frame_;
};

// The texts of the labels a person sees in the view, in the order they were made (the views
// make them in reading order). A label's
// accessible name stands for its text where it has one (wrapping labels carry invisible
// break opportunities).
inline QStringList visibleTexts(QWidget& view) {
    QStringList result;
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&view) && !label->text().isEmpty()) {
            result << (label->accessibleName().isEmpty() ? label->text() : label->accessibleName());
        }
    }
    return result;
}

// The button screen readers announce under that name, or null.
inline QAbstractButton* buttonNamed(QWidget& view, const QString& accessibleName) {
    for (QAbstractButton* button : view.findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == accessibleName) {
            return button;
        }
    }
    return nullptr;
}

// Deletes the widgets handed to deleteLater, as the event loop would.
inline void runDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace tollward::testing

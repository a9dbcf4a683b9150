#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "TollwardUI/DetailSheet.hpp"
#include "TollwardUI/FormWidgets.hpp"
#include "TollwardUI/Labels.hpp"
#include "TollwardUI/QtText.hpp"

namespace tollward {

// The sheet's frame: the app's name and the "Close" button. What is known about the app takes
// the space between them.
QWidget* detailSheetContent(TollwardEngine& /*engine*/, const std::string& app,
                            std::function<void()> onClose) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    QLabel* name = Labels::plain(qtText(app), Style::TextStyle::title3);
    Labels::setWeight(*name, QFont::DemiBold);
    layout->addWidget(name);
    layout->addStretch(1);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* close = new QPushButton("Close");
    footer->addWidget(close);
    layout->addLayout(footer);
    QObject::connect(close, &QPushButton::clicked, content, std::move(onClose));
    return content;
}

}  // namespace tollward

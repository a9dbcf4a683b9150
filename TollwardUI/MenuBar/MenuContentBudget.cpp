/*
 * The budget section: a profile button (SIM symbol, active profile's name, chevrons) that opens a
 * menu of the plan profiles, and the budget row. refillBudget hides the whole section without a
 * budget status, shows the button only with two or more profiles, and makes the row on the first
 * refill with a budget, refilling it in place after that. The menu is built anew on each click and
 * deleted as it closes; choosing an entry asks the engine to select that profile.
 */
#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/PlainButton.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/SymbolLabel.hpp"
#include "TollwardUI/Kit/SymbolTable.hpp"
#include "TollwardUI/Kit/TextFitting.hpp"
#include "TollwardUI/MenuBar/BudgetRow.hpp"
#include "TollwardUI/MenuBar/MenuContent.hpp"

namespace tollward {

namespace {

using Style::Hierarchy;
using Style::TextStyle;

constexpr qreal chevronPoints = 8;

// The up and down chevrons as tall as a line of an 8-point font: drawn 8 pixels square, two
// chevrons stacked cannot be made out.
int chevronSize(const QFont& font) {
    // A copy, so the caller's font keeps its size; the chevron's side is this font's line height.
    QFont small = font;
    small.setPointSizeF(chevronPoints);
    return QFontMetrics(small).height();
}

// A menu item's text shows "&" as itself rather than as a mnemonic, on one line.
QString menuText(const std::string& name) {
    // Made one line first, then each "&" doubled, so "Home & Away" shows as itself instead of
    // marking "A" as a shortcut.
    return TextFitting::oneLine(qtText(name)).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

PlainButton* MenuContent::makeProfileButton() {
    auto* button = new PlainButton;
    button->setAccessibleName(QStringLiteral("Switch plan profile"));
    button->setCursor(Qt::PointingHandCursor);
    const QColor secondary = Labels::tone(Hierarchy::secondary, palette());
    Labels::setTextColour(*button, secondary);
    auto* line = new QHBoxLayout(button);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    profileName_ = Labels::plain(QString(), TextStyle::caption);
    // The SIM symbol is as tall as a line of the caption text beside it.
    const int symbolSize = QFontMetrics(profileName_->font()).height();
    line->addWidget(new SymbolLabel("simcard", secondary, symbolSize));
    line->addWidget(profileName_);
    line->addWidget(
        new SymbolLabel("chevron.up.chevron.down", secondary, chevronSize(profileName_->font())));
    connect(button, &PlainButton::clicked, this, &MenuContent::showProfileMenu);
    return button;
}

void MenuContent::refillBudget() {
    const auto& status = engine_.budgetStatus();
    // Without a budget the early return leaves the button and any row as they were, hidden with
    // the section.
    budgetSection_->setVisible(status.has_value());
    if (!status) {
        return;
    }
    const TollwardSettings& settings = engine_.settings();
    // With a single profile there is nothing to switch to.
    profileButton_->setVisible(settings.profiles.size() >= 2);
    profileName_->setText(TextFitting::oneLine(qtText(settings.activeProfile().name)));
    // Refilled in place, so a press or focus on the row outlives the rebuild.
    if (budgetRow_ != nullptr) {
        budgetRow_->refill(*status, engine_.dailyStatus());
        return;
    }
    // Only on the first refill with a budget; place shows it at once, under the profile button.
    budgetRow_ = new BudgetRow(*status, engine_.dailyStatus());
    place(budgetBody_, budgetRow_);
}

void MenuContent::showProfileMenu() {
    // Built as it opens, so it lists the profiles as they are now.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QStringLiteral("Plan profiles"));
    const TollwardSettings& settings = engine_.settings();
    // Drawn at the screen's pixel ratio, so the check stays sharp at 16 logical pixels.
    const QPixmap check = SymbolTable::tinted("checkmark", palette().color(QPalette::WindowText),
                                              QSize(16, 16), qGuiApp->devicePixelRatio());
    for (const PlanProfile& profile : settings.profiles) {
        QAction* item = menu->addAction(menuText(profile.name));
        // Compared by id, so of two profiles with the same name only the active one gets the
        // check.
        if (profile.id == settings.activeProfile().id) {
            item->setIcon(QIcon(check));
        }
        connect(item, &QAction::triggered, this,
                [this, id = profile.id] { engine_.selectProfile(id); });
    }
    // Opens under the button's bottom-left corner, in screen coordinates, and returns at once.
    menu->popup(profileButton_->mapToGlobal(QPoint(0, profileButton_->height())));
}

}  // namespace tollward

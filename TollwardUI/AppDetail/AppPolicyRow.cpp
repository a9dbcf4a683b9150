/*
 * Builds one row of the Apps tab, bound to a single app name: name label, details button,
 * `PolicyPicker` and remove button. The picker writes policy changes itself; the row relays its
 * activation as `policyChosen` and the remove click as `removeClicked`, so the editor can hold or
 * release the row. The remove click also deletes the app's entry from settings.
 */
#include "TollwardUI/AppDetail/AppPolicyRow.hpp"

#include <QHBoxLayout>
#include <QToolButton>

#include "TollwardUI/AppDetail/PolicyPicker.hpp"
#include "TollwardUI/Kit/ElidedLabel.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/SymbolButton.hpp"

namespace tollward {

AppPolicyRow::AppPolicyRow(TollwardEngine& engine, std::string app, QWidget* parent)
    : QWidget(parent),
      engine_(engine),
      app_(std::move(app)),
      policy_(new PolicyPicker(engine, app_)) {
    const QString name = qtText(app_);
    setAccessibleName(name);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(6);
    layout->addWidget(new ElidedLabel(name, Style::TextStyle::body));
    auto* details = new SymbolButton("info.circle", "Details for " + name);
    layout->addWidget(details);
    layout->addStretch(1);
    layout->addWidget(policy_);
    auto* remove = new SymbolButton("minus.circle", "Remove " + name);
    layout->addWidget(remove);

    connect(details, &QToolButton::clicked, this, [this] { engine_.setDetailApp(app_); });
    // Only relayed: `PolicyPicker`'s own `activated` handler writes the setting.
    connect(policy_, &QComboBox::activated, this, &AppPolicyRow::policyChosen);
    // Connected before the settings edit below, and Qt calls slots in connection order, so the
    // editor releases the row before the entry is removed.
    connect(remove, &QToolButton::clicked, this, &AppPolicyRow::removeClicked);
    // The list drops this row on its next rebuild, after this click has been handled.
    connect(remove, &QToolButton::clicked, this, [this] {
        engine_.editSettings(
            [app = app_](TollwardSettings& settings) { settings.appPolicies.remove(app); });
    });
}

void AppPolicyRow::fill() {
    policy_->fill();
}

}  // namespace tollward

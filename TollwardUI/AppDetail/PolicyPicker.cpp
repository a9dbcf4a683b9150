/*
 * Shows a drop-down of every `AppPolicy` under its short label, with the raw value stored as item
 * data. A user choice maps the data back to a policy and writes it for `app_` through the engine's
 * settings. `fill` selects the stored policy without emitting signals.
 */
#include "TollwardUI/AppDetail/PolicyPicker.hpp"

#include <QSignalBlocker>

#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/WindowSizing.hpp"

namespace tollward {

PolicyPicker::PolicyPicker(TollwardEngine& engine, std::string app, QWidget* parent)
    : DropDown(parent), engine_(engine), app_(std::move(app)) {
    setAccessibleName("Policy for " + qtText(app_));
    for (const AppPolicy policy : allAppPolicies) {
        // The raw value is stored as item data, so lookups do not depend on label text or item
        // order.
        addItem(qtText(shortLabel(policy)), qtText(rawValue(policy)));
    }
    // The fixed `width` of 110 keeps every row's picker the same width.
    WindowSizing::fixWidth(*this, width);
    connect(this, &QComboBox::activated, this, [this](int index) {
        const auto chosen = appPolicyFromRawValue(itemData(index).toString().toStdString());
        // Data that maps to no policy writes nothing.
        if (chosen) {
            engine_.editSettings([app = app_, policy = *chosen](TollwardSettings& settings) {
                settings.setPolicy(policy, app);
            });
        }
    });
    fill();
}

void PolicyPicker::fill() {
    // Blocks signals while the index is set, so listeners are not told about a change the user did
    // not make.
    const QSignalBlocker blocker(this);
    // If the stored value is not among the items, `findData` returns -1 and the box shows no
    // selection.
    setCurrentIndex(findData(qtText(rawValue(engine_.settings().appPolicies.policy(app_)))));
}

}  // namespace tollward

#include "TollwardUI/Kit/EntryField.hpp"

#include <QSignalBlocker>

namespace tollward {

EntryField::EntryField(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, [this] { edited_ = true; });
    connect(this, &QLineEdit::editingFinished, this, &EntryField::finishEditing);
}

void EntryField::fill(const QString& text) {
    if (hasFocus() && edited_) {
        return;
    }
    replace(text);
}

void EntryField::replace(const QString& text) {
    edited_ = false;
    const bool changed = this->text() != text;
    if (changed) {
        const QSignalBlocker blocker(this);
        setText(text);
    }
    // A value too long for the field shows its start, where its largest digits are; a caret
    // the user placed in the unchanged text stays.
    if (changed || !hasFocus()) {
        setCursorPosition(0);
    }
}

void EntryField::finishEditing() {
    if (!edited_) {
        return;
    }
    edited_ = false;
    Q_EMIT committed(text());
}

}  // namespace tollward

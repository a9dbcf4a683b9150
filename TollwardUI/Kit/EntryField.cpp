#include "TollwardUI/Kit/EntryField.hpp"

#include <QSignalBlocker>

namespace tollward {

EntryField::EntryField(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::editingFinished, this, &EntryField::finishEditing);
}

void EntryField::fill(const QString& text) {
    if (hasFocus() && isModified()) {
        return;
    }
    replace(text);
}

void EntryField::replace(const QString& text) {
    filled_ = text;
    if (this->text() != text) {
        const QSignalBlocker blocker(this);
        setText(text);
    }
    setModified(false);
}

void EntryField::finishEditing() {
    if (!isModified()) {
        return;
    }
    setModified(false);
    if (text() != filled_) {
        Q_EMIT committed(text());
    }
}

}  // namespace tollward

#pragma once

#include <QLineEdit>
#include <QString>

namespace tollward {

// A text field that passes on only what the user typed. The view fills it from the engine;
// `committed` follows Return or leaving the field, and only when the user edited it, so leaving
// a field that shows a rounded value untouched changes nothing, while typing that same value
// stores it exactly. After a commit the view fills the field again with whatever the engine
// then holds, which also puts back the stored value after a refused entry.
class EntryField final : public QLineEdit {
    Q_OBJECT

public:
    explicit EntryField(QWidget* parent = nullptr);

    // Shows `text` without any signal, unless the user is in the middle of typing here.
    void fill(const QString& text);
    // Shows `text` even over the user's typing (the field now stands for something else).
    void replace(const QString& text);

Q_SIGNALS:
    void committed(const QString& text);

private:
    void finishEditing();

    bool edited_ = false;
};

}  // namespace tollward

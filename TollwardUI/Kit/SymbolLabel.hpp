#pragma once

#include <QColor>
#include <QLabel>
#include <string>
#include <string_view>

namespace tollward {

// A symbol of the symbol table drawn in one colour, square, at a size that matches the text
// beside it.
class SymbolLabel final : public QLabel {
    Q_OBJECT

public:
    SymbolLabel(std::string_view name, const QColor& colour, int size, QWidget* parent = nullptr);

    void setSymbol(std::string_view name, const QColor& colour);
    [[nodiscard]] const std::string& symbol() const noexcept { return name_; }

private:
    int size_;
    std::string name_;
};

}  // namespace tollward

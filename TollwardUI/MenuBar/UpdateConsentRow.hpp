#pragma once

#include <functional>

#include "TollwardUI/MenuBar/NoticeRow.hpp"

namespace tollward {

// Asks once whether the program may check for a newer version every day; the answer (true for
// yes) goes to `onAnswer`.
class UpdateConsentRow final : public NoticeRow {
    Q_OBJECT

public:
    explicit UpdateConsentRow(std::function<void(bool granted)> onAnswer,
                              QWidget* parent = nullptr);

private:
    std::function<void(bool granted)> onAnswer_;
};

}  // namespace tollward

#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "TollwardCore/Engine/TollwardEngine.hpp"

class QVBoxLayout;

namespace tollward {

class WindowBody;

// The app-detail sheet over the settings window, for the app the engine's `detailApp` names.
// Escape, closing it and its own "Close" clear `detailApp`; the settings window shows, replaces
// and hides it as `detailApp` changes.
class DetailSheet final : public QDialog {
    Q_OBJECT

public:
    DetailSheet(TollwardEngine& engine, QWidget* parent);

    // The app shown; absent while hidden.
    [[nodiscard]] const std::optional<std::string>& app() const noexcept { return app_; }
    // Shows the sheet for the app; content about another app is replaced.
    void present(const std::string& app);
    // Hides it without touching `detailApp`.
    void dismiss();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TollwardEngine& engine_;
    std::optional<std::string> app_;
    WindowBody* body_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
};

// The sheet's content for one app: what the program knows about it, ending in a "Close" button
// that calls `onClose`.
[[nodiscard]] QWidget* detailSheetContent(TollwardEngine& engine, const std::string& app,
                                          std::function<void()> onClose);

}  // namespace tollward

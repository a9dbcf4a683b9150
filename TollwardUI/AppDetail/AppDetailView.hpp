#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tollward {

class ElidedLabel;
class ExplainConsentRow;
class LinkButton;
class PolicyPicker;
class QueuedRebuild;

// The detail sheet's content for one app: what it is (from the catalog or an online lookup,
// which it offers behind a one-time consent question), its policy, how much it moved in the
// last hour, what the program did to it in the last 6 hours, buttons that end a mute or an
// allowance, and "Close". Everything is read from the engine at each refill; the only state of
// its own is whether the consent question shows.
class AppDetailView final : public QWidget {
    Q_OBJECT

public:
    AppDetailView(TollwardEngine& engine, std::string app, std::function<void()> onClose,
                  QWidget* parent = nullptr);

    [[nodiscard]] const std::string& app() const noexcept { return app_; }
    [[nodiscard]] bool askingConsent() const noexcept { return askingConsent_; }

private:
    // AppDetailView.cpp
    [[nodiscard]] QWidget* header();
    [[nodiscard]] QWidget* activity();
    [[nodiscard]] QWidget* footer();
    void refresh();
    void fillActivity(Date now);

    // AppDetailIdentity.cpp
    [[nodiscard]] QWidget* knownSection();
    [[nodiscard]] QWidget* unknownSection();
    void fillIdentity(const std::optional<AppExplanation>& explanation);
    void explainOnline();
    void answerConsent(bool granted);

    TollwardEngine& engine_;
    std::string app_;
    std::function<void()> onClose_;
    bool askingConsent_ = false;
    QueuedRebuild* rebuild_ = nullptr;

    ElidedLabel* subtitle_ = nullptr;
    PolicyPicker* policy_ = nullptr;

    QWidget* known_ = nullptr;
    QLabel* whatItIs_ = nullptr;
    QLabel* whyTraffic_ = nullptr;
    QLabel* adviceDot_ = nullptr;
    QLabel* advice_ = nullptr;
    QLabel* limitNote_ = nullptr;
    QLabel* provenance_ = nullptr;

    QWidget* unknown_ = nullptr;
    QWidget* lookingUp_ = nullptr;
    ExplainConsentRow* consent_ = nullptr;
    LinkButton* explain_ = nullptr;
    QLabel* failure_ = nullptr;

    QLabel* lastHour_ = nullptr;
    QLabel* slowButSteady_ = nullptr;
    QVBoxLayout* linesLayout_ = nullptr;
    std::vector<std::string> shownLines_;

    QWidget* pauseControls_ = nullptr;
    QPushButton* askAgain_ = nullptr;
    QPushButton* stopAllowing_ = nullptr;
};

}  // namespace tollward

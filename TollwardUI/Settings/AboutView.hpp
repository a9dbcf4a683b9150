#pragma once

#include <QWidget>
#include <string>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Foundation/Executor.hpp"

class QLabel;
class QPushButton;

namespace tollward {

class UrlOpener;

// The settings window's About tab: the program's icon, edition and version, links to the web
// site and to a feedback mail, and a button that copies a four-line diagnostics summary for a
// support mail ("Copied ✓" for two seconds after).
class AboutView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double copiedSeconds = 2.0;

    // The executor keeps the time of the "Copied ✓" mark; it and the opener outlive the view.
    AboutView(TollwardEngine& engine, Executor& executor, UrlOpener& links,
              QWidget* parent = nullptr);

    // The support mail link, its subject naming the version.
    [[nodiscard]] static std::string feedbackURL();

    [[nodiscard]] bool copied() const noexcept { return copied_; }

private:
    [[nodiscard]] QWidget* links();
    void copyDiagnostics();
    void setCopied(bool copied);
    void refresh();

    TollwardEngine& engine_;
    Executor& executor_;
    UrlOpener& links_;
    bool copied_ = false;
    QLabel* edition_ = nullptr;
    QLabel* version_ = nullptr;
    QPushButton* copy_ = nullptr;
};

}  // namespace tollward

#pragma once

#include <QUrl>
#include <vector>

#include "TollwardUI/Runtime/UrlOpener.hpp"

namespace tollward::testing {

// Records the addresses that passed the check instead of opening them.
class RecordingUrlOpener final : public UrlOpener {
public:
    std::vector<QUrl> opened;

protected:
    bool openChecked(const QUrl& url) override {
        opened.push_back(url);
        return true;
    }
};

}  // namespace tollward::testing

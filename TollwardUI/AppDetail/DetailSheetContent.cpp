/*
 * Supplies the sheet's content as an `AppDetailView` for the app, passing `onClose` on to it.
 */
#include "TollwardUI/AppDetail/AppDetailView.hpp"
#include "TollwardUI/AppDetail/DetailSheet.hpp"

namespace tollward {

QWidget* detailSheetContent(TollwardEngine& engine, const std::string& app,
                            std::function<void()> onClose) {
    return new AppDetailView(engine, app, std::move(onClose));
}

}  // namespace tollward

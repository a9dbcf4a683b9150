/*
 * Maps each NotificationAction to the engine calls it stands for. Where the engine works per app,
 * it loops over the named apps; where the engine takes a list, it passes the whole list. Only the
 * view action reaches beyond the engine: it picks a detail app and tab and may call
 * `openSettings`. The allow-once and mute actions read the time from the engine itself, not from
 * the caller.
 */
#include "TollwardUI/Runtime/NotificationActionRouter.hpp"

#include "TollwardCore/Storage/AppPolicy.hpp"
#include "TollwardCore/Storage/EnforcementAction.hpp"
#include "TollwardCore/Warnings/NotificationRoute.hpp"

namespace tollward::NotificationActionRouter {

namespace {

void view(const std::vector<std::string>& apps, TollwardEngine& engine,
          const std::function<void(SettingsTab)>& openSettings) {
    const NotificationRoute::Destination destination =
        NotificationRoute::destinationForViewing(apps);
    // Set before `openSettings` is called, so the engine already holds the detail app when
    // settings open; an empty `openSettings` still sets it.
    engine.setDetailApp(destination.detailApp);
    if (openSettings) {
        openSettings(destination.tab);
    }
}

}  // namespace

void perform(NotificationAction action, const std::vector<std::string>& apps,
             TollwardEngine& engine, const std::function<void(SettingsTab)>& openSettings) {
    switch (action) {
        case NotificationAction::snooze:
        // Both snooze actions snooze each listed app with no explicit end, leaving the length to
        // the engine.
        case NotificationAction::snoozeAll:
            for (const std::string& app : apps) {
                engine.snooze(app, std::nullopt);
            }
            return;
        case NotificationAction::suspend:
            engine.enforceNow(apps, EnforcementAction::suspend);
            return;
        case NotificationAction::terminate:
            engine.enforceNow(apps, EnforcementAction::terminate);
            return;
        case NotificationAction::allowlist:
            // One saved change per app, as if the user had set each one.
            for (const std::string& app : apps) {
                engine.editSettings([&app](TollwardSettings& settings) {
                    settings.setPolicy(AppPolicy::never, app);
                });
            }
            return;
        case NotificationAction::view:
            view(apps, engine, openSettings);
            return;
        case NotificationAction::allowOnce:
            for (const std::string& app : apps) {
                // The current time is read again for each app rather than once for the whole list.
                engine.allowUntilTransferEnds(app, engine.currentTime());
            }
            return;
        case NotificationAction::muteToday:
            for (const std::string& app : apps) {
                engine.muteAsks(app, engine.currentTime());
            }
            return;
        case NotificationAction::resume:
            // The only difference between resume and resumeAndSnooze is the second argument: 0.0
            // here, and no value for the other.
            engine.resumeApps(apps, 0.0);
            return;
        case NotificationAction::resumeAndSnooze:
            engine.resumeApps(apps, std::nullopt);
            return;
    }
}

}  // namespace tollward::NotificationActionRouter

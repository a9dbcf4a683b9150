#pragma once

#include <QString>

// What the desktop knows the running program by: its name, the desktop entry its windows
// belong to, and the icon every one of its windows carries.
namespace tollward::AppIdentity {

// The name of the program's desktop entry and of its icon in the icon theme.
[[nodiscard]] QString desktopId();

// Names the application and gives each of its windows, present and future, the program's icon.
void apply();

}  // namespace tollward::AppIdentity

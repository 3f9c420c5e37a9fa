// DesktopServices: installs the desktop backends of every device service in one call, after the
// command line has been read (the data folder override of `--data-dir`, `--offline`).
#pragma once

namespace Engine {

class DesktopServices {
public:
    // Preference store and save file in the data folder, analytics log there, reachability and
    // browser through the OS, the culture and language from the locale environment. Services
    // without a device counterpart keep their defaults (local social start-up, in-memory
    // notifications, logging haptics, never muted); the program installs the desktop
    // notifications for a game in a window (DesktopNotifications) and the game its store review.
    static void Install();
    // Writes the stores' pending changes; the main loop calls it once per frame and at exit.
    static void FlushStores();
};

} // namespace Engine

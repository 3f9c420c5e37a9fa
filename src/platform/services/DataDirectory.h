// DataDirectory: the folder where the game keeps its stores (preferences, save file, analytics
// log): $XDG_DATA_HOME/tumbler-rush, else ~/.local/share/tumbler-rush, unless `--data-dir`
// overrides it. Nothing is created until a store asks for it.
#pragma once

#include <string>

namespace Engine {

class DataDirectory {
public:
    // The folder in use (without a trailing slash).
    static std::string Path();
    // The folder for the platform's defaults, ignoring any override.
    static std::string DefaultPath();
    static void SetOverride(std::string path);
    static void ClearOverride();
    // Creates the folder (and its parents) when missing; logs one error and returns false when
    // that fails.
    static bool Ensure();
    // Path() + "/" + name.
    static std::string File(const std::string& name);
};

} // namespace Engine

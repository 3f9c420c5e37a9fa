// DataDirectory: the folder where the game keeps its stores (preferences, save file, analytics
// log): $XDG_DATA_HOME/tumbler-rush, else ~/.local/share/tumbler-rush, unless `--data-dir`
// overrides it. Nothing is created until a store asks for it.
//
// One running game owns the folder: Claim() takes an exclusive lock on "<folder>/instance.lock"
// for the rest of the run, so two games never write (and rename over) the same files. A game
// that cannot have the folder (another one holds it, or it cannot be written) reads what is
// there and writes nothing, after one line that says so.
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
    enum class Access {
        Owned,       // created when missing, locked and writable: the stores read and write
        ReadOnly,    // another game holds it, or it cannot be written: the stores only read
        Unavailable, // it cannot be made: the stores stay in memory
    };
    // Claims the folder once a run (later calls give the same answer, until the statics are
    // reset); every case but Owned logs one error line.
    static Access Claim();
    // Path() + "/" + name.
    static std::string File(const std::string& name);
};

} // namespace Engine

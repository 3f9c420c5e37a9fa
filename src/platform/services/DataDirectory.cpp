#include "platform/services/DataDirectory.h"

#include "platform/core/Log.h"
#include "platform/core/Statics.h"

#include <cstdlib>
#include <filesystem>

namespace Engine {

namespace {
constexpr const char* kFolderName = "tumbler-rush";

std::string& Override() {
    static std::string path;
    return path;
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}
} // namespace

TR_STATIC_RESET([] { Override().clear(); })

std::string DataDirectory::DefaultPath() {
    // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return WithoutTrailingSlash(xdg) + "/" + kFolderName;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return WithoutTrailingSlash(home) + "/.local/share/" + kFolderName;
    return std::string("./") + kFolderName;
}

std::string DataDirectory::Path() {
    return Override().empty() ? DefaultPath() : Override();
}

void DataDirectory::SetOverride(std::string path) {
    Override() = WithoutTrailingSlash(std::move(path));
}
void DataDirectory::ClearOverride() {
    Override().clear();
}

bool DataDirectory::Ensure() {
    std::error_code ec;
    std::string path = Path();
    if (std::filesystem::is_directory(path, ec)) return true;
    std::filesystem::create_directories(path, ec);
    if (ec || !std::filesystem::is_directory(path, ec)) {
        Log::Error(path + ": cannot create the data folder: " + (ec ? ec.message() : "not a folder"));
        return false;
    }
    return true;
}

std::string DataDirectory::File(const std::string& name) {
    return Path() + "/" + name;
}

} // namespace Engine

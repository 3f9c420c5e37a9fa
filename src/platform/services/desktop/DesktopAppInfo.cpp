/*
 * Answers whether the machine has a network and opens pages by handing them to xdg-open. Web
 * addresses and the game's own files both end in StartXdgOpen, which starts a child process and
 * records its pid in `_children`. Finished children are collected at the next start and on
 * destruction, so nothing here blocks on them.
 */
#include "platform/services/desktop/DesktopAppInfo.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

extern char** environ;

namespace Engine {

DesktopAppInfo::~DesktopAppInfo() {
    ReapFinished();
}

AppInfo::Reachability DesktopAppInfo::DetectReachability() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return Reachability::NotReachable;
    bool up = false;
    // Stops at the first match, since a further entry would overwrite `up`. An interface is listed
    // once per address, so the same one can appear with a family that does not count and again
    // with an IP address.
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) ||
            !(a->ifa_flags & IFF_RUNNING))
            continue;
        int family = a->ifa_addr->sa_family;
        up = family == AF_INET || family == AF_INET6;
    }
    ::freeifaddrs(list);
    return up ? Reachability::ViaLocalArea : Reachability::NotReachable;
}

bool DesktopAppInfo::LaunchBrowser(const std::string& url) {
    return StartXdgOpen(url);
}

bool DesktopAppInfo::OpenOwnPage(const std::string& path) {
    // A checked relative path (no ".." part) below the folder that holds the content.
    std::error_code ec;
    std::filesystem::path file = std::filesystem::path(Resources::ContentRoot()).parent_path() / path;
    // canonical() fails for a path that does not exist, so a missing file shows up in `ec` instead
    // of as an exception.
    file = std::filesystem::canonical(std::filesystem::absolute(file, ec), ec);
    if (ec || !std::filesystem::is_regular_file(file, ec)) {
        Log::Warning("OpenUrl: the game's own page \"" + path + "\" is not installed beside its content");
        return false;
    }
    return StartXdgOpen(file.string());
}

bool DesktopAppInfo::StartXdgOpen(const std::string& target) {
    ReapFinished();
    std::string program = "xdg-open";
    std::string argument = target;
    // posix_spawnp wants writable argument strings, hence the local copies. They need to last only
    // for the call, as the child gets its own.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // The error number is the return value, not errno. Success means the program started, not that
    // a page was opened.
    int error = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (error != 0) {
        Log::Warning(std::string("OpenUrl: cannot start xdg-open: ") + std::strerror(error));
        return false;
    }
    _children.push_back(pid);
    return true;
}

void DesktopAppInfo::ReapFinished() {
    // xdg-open hands the page to the browser and exits; collect it so no zombie is left.
    std::erase_if(_children, [](pid_t pid) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        // With WNOHANG, 0 means still running, so the pid stays listed. The pid itself means it
        // was collected just now, and a negative result that there is nothing to wait for; both
        // drop the entry.
        return r == pid || r < 0;
    });
}

} // namespace Engine

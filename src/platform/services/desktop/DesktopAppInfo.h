// DesktopAppInfo: reachability from the network interfaces (any non-loopback interface that is
// up and has an address counts as the local network), and web pages opened with xdg-open. The
// game's own pages are the files beside its content folder (the repository's PRIVACY.md).
#pragma once

#include "platform/services/AppInfo.h"

#include <sys/types.h>
#include <vector>

namespace Engine {

class DesktopAppInfo : public AppInfo {
public:
    ~DesktopAppInfo() override;

protected:
    Reachability DetectReachability() override;
    // Starts `xdg-open <url>` without a shell (the address is one argument) and does not wait.
    bool LaunchBrowser(const std::string& url) override;
    bool OpenOwnPage(const std::string& path) override;

private:
    bool StartXdgOpen(const std::string& argument);
    void ReapFinished();
    std::vector<pid_t> _children;
};

} // namespace Engine

// DesktopAppInfo: reachability from the network interfaces (any non-loopback interface that is
// up and has an address counts as the local network), and web pages opened with xdg-open.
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

private:
    void ReapFinished();
    std::vector<pid_t> _children;
};

} // namespace Engine

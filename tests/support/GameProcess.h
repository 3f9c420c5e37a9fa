// The game's executable run as a child process, for tests of what a real run does with its files
// (bad stored files, kills at random moments). `inChild` runs in the child just before the game
// starts (resource limits, dropping privileges).
#pragma once

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Testing {

struct GameRun {
    int exitCode = -1; // -1 when killed by a signal
    int signal = 0;
    std::string output; // stdout and stderr together
};

class GameProcess {
public:
    // Starts the game with `args`; its output goes to `outputFd` (-1: /dev/null). Returns the pid.
    static pid_t Start(const std::vector<std::string>& args, int outputFd = -1,
                       const std::function<void()>& inChild = {}) {
        pid_t pid = ::fork();
        if (pid != 0) return pid;
        int out = outputFd >= 0 ? outputFd : ::open("/dev/null", O_WRONLY);
        ::dup2(out, 1);
        ::dup2(out, 2);
        if (inChild) inChild();
        std::vector<char*> argv;
        std::string exe = TUMBLER_EXE;
        argv.push_back(exe.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }

    // Runs the game to its end and gathers its output; kills it after `timeoutSeconds`.
    static GameRun Run(const std::vector<std::string>& args, const std::function<void()>& inChild = {},
                       int timeoutSeconds = 120) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return {};
        pid_t pid = Start(args, pipeFds[1], [&] {
            ::close(pipeFds[0]);
            if (inChild) inChild();
        });
        ::close(pipeFds[1]);
        GameRun run;
        char buf[4096];
        pollfd p{pipeFds[0], POLLIN, 0};
        for (int waited = 0; waited < timeoutSeconds * 10;) {
            int ready = ::poll(&p, 1, 100);
            if (ready == 0) {
                ++waited;
                continue;
            }
            ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
            if (n <= 0) break;
            run.output.append(buf, static_cast<size_t>(n));
        }
        ::close(pipeFds[0]);
        ::kill(pid, SIGKILL); // a no-op when it has ended
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
        return run;
    }
};

} // namespace Testing

// The game as a child process of a test harness: started in the source's root with the environment given, watched until it ends, and killed if it outlives its test.
#pragma once

#include "emulator.hpp"
#include "screens.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

class GameProcess {
public:
    // environment: the whole environment, as "NAME=value"; stderr_path: a
    // file for the game's standard error, or empty to leave it the test's.
    GameProcess(std::vector<std::string> environment, const std::string& stderr_path)
    {
        std::vector<char*> envp;
        for (std::string& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        std::vector<std::string> command = program_command(GAME);
        std::vector<char*> argv;
        for (std::string& word : command) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            // SDL leaves an interrupt that its parent ignored ignored.
            signal(SIGINT, SIG_DFL);
            bool ready = true;
            if (!stderr_path.empty()) {
                const int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                ready = err >= 0 && dup2(err, STDERR_FILENO) >= 0;
            }
            // The game reads images/ and sounds/ from the repo's root.
            if (ready && chdir(NOUGHTS_SOURCE_DIR) == 0) {
                execve(argv[0], argv.data(), envp.data());
            }
            _exit(127);
        }
    }
    ~GameProcess() { stop(); }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    pid_t pid() const { return pid_; }

    bool alive()
    {
        if (!exit_status_ && pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exit_status_ = status;
            }
        }
        return pid_ > 0 && !exit_status_;
    }

    // The wait status once the game has ended within the deadline.
    std::optional<int> wait_for_exit(Clock::duration deadline = SCREEN_DEADLINE)
    {
        const auto until = Clock::now() + deadline;
        while (alive() && Clock::now() < until) {
            std::this_thread::sleep_for(5ms);
        }
        return exit_status_;
    }

    // Kills a game still running and reaps it.
    void stop()
    {
        if (alive()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    void send(int signal_number) const { kill(pid_, signal_number); }

private:
    pid_t pid_ = -1;
    std::optional<int> exit_status_;
};

}  // namespace

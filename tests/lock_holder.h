#pragma once
// The lock_holder program (lock_holder.cpp) run beside a test: a second
// process that holds an image folder's lock as another window would.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace disctrace::testing {

class LockHolder {
public:
    // Starts it on the folder, recording the save state when one is given,
    // and waits for its first line: "held" once it holds the lock.
    explicit LockHolder(const std::string& folder, const std::string& state = std::string())
    {
        int toChild[2];
        int fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        std::string program = DISCTRACE_LOCK_HOLDER;
        std::vector<std::string> args{program, folder};
        if (!state.empty())
            args.push_back(state);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        in_ = toChild[1];
        if (spawned != 0) {
            pid_ = -1;
            close(fromChild[0]);
            ADD_FAILURE() << "could not start " << program << ": " << std::strerror(spawned);
            return;
        }
        // Blocks until the line or the end of its output: it prints its
        // line or exits, so the wait is bounded by its start.
        char ch = 0;
        while (read(fromChild[0], &ch, 1) == 1 && ch != '\n')
            line_ += ch;
        close(fromChild[0]);
    }
    ~LockHolder()
    {
        if (pid_ > 0)
            kill9();
        if (in_ >= 0)
            close(in_);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    const std::string& line() const { return line_; }
    pid_t pid() const { return pid_; }

    // Dies as a crash or a power cut would end a window: the lock is left.
    void kill9()
    {
        kill(pid_, SIGKILL);
        reap();
    }
    // Ends as a window that closes; its exit status.
    int endCleanly()
    {
        close(in_);
        in_ = -1;
        return reap();
    }

private:
    int reap()
    {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid_ = -1;
    int in_ = -1;
    std::string line_;
};

} // namespace disctrace::testing

#pragma once
// A check run by a user who is not root, for the tests of permissions: root
// writes whatever the mode bits say, so a root test run hands the check to a
// forked child that has become nobody.
#include <functional>
#include <string>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace disctrace::testing {

class NotRoot {
public:
    NotRoot()
    {
        if (::geteuid() != 0)
            return;
        const passwd* user = ::getpwnam("nobody");
        const group* users = ::getgrnam("nogroup");
        if (!user || !users) {
            why_ = "running as root, and there is no user nobody and group nogroup to run the check as";
            return;
        }
        uid_ = user->pw_uid;
        gid_ = users->gr_gid;
    }

    // Not empty: no such user to be, and why.
    const std::string& why() const { return why_; }
    // Whether a file this process makes belongs to someone else than the
    // user of the check.
    bool asNobody() const { return ::geteuid() == 0; }

    // The exit status of a child that drops to nobody (when this process is
    // root) and runs check: check's result, 0 for passed; -1 when the child
    // could not drop or did not end by itself. The child says what failed on
    // standard error.
    int run(const std::function<int()>& check) const
    {
        const pid_t child = ::fork();
        if (child < 0)
            return -1;
        if (child == 0) {
            if (asNobody() && (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0))
                ::_exit(255);
            ::_exit(check());
        }
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
            return -1;
        return WEXITSTATUS(status);
    }

private:
    std::string why_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

} // namespace disctrace::testing

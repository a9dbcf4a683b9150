/*
 * Forks a child that becomes user nobody and then idles. A byte the child writes through a pipe,
 * once every step has succeeded, marks it ready.
 */
#include "tests/SystemTools/NobodysFork.hpp"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tollward::testing {

NobodysFork::NobodysFork(int dropped) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        if ((dropped >= 0 && close(dropped) != 0) || setgroups(0, nullptr) != 0 ||
            setgid(nobody) != 0 || setuid(nobody) != 0 || prctl(PR_SET_DUMPABLE, 0) != 0 ||
            write(ready[1], "x", 1) != 1) {
            _exit(126);
        }
        for (;;) {
            pause();
        }
    }
    // Closing this copy of the write end means a child that exits early yields end of file instead
    // of a read that blocks forever.
    close(ready[1]);
    char byte = 0;
    ready_ = pid_ > 0 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
}

NobodysFork::~NobodysFork() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

}  // namespace tollward::testing

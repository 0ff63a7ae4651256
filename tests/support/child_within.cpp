/*
 * Runs work in a forked child and polls every 5 ms until it exits or the limit passes. Only a
 * normal exit gives a value, and the child's low 8 bits are all that survive, so a return of 256
 * reads as 0.
 */
#include "tests/support/child_within.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace zantrel::test {

std::optional<int> exitCodeWithin(std::chrono::milliseconds limit, const std::function<int()>& work) {
    const pid_t child = fork();
    // fork failure gives no answer, the same as a time-out.
    if (child < 0) return std::nullopt;
    if (child == 0) _exit(work());  // no exit handlers, no leak check: only the answer counts
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Reaping after the kill leaves no zombie behind.
            waitpid(child, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Death by a signal also gives no answer.
    if (done != child || !WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

}  // namespace zantrel::test

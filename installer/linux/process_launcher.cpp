#include "installer/linux/process_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

namespace orvelle::addons {
namespace {

class SpawnedProcess final : public InstallerProcess {
 public:
  explicit SpawnedProcess(pid_t pid) : pid_(pid) {}
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
};

std::string launchError(const std::string& executable, int error) {
  return "Could not run " + executable + ": " + std::strerror(error);
}

// Owns the spawn attributes and file actions for the length of one launch.
struct SpawnSetup {
  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attributes{};
  bool actionsReady = false;
  bool attributesReady = false;
  ~SpawnSetup() {
    if (actionsReady) posix_spawn_file_actions_destroy(&actions);
    if (attributesReady) posix_spawnattr_destroy(&attributes);
  }
};

int prepare(SpawnSetup& setup, int writeEnd) {
  if (int rc = posix_spawn_file_actions_init(&setup.actions)) return rc;
  setup.actionsReady = true;
  if (int rc = posix_spawn_file_actions_adddup2(&setup.actions, writeEnd, STDOUT_FILENO)) return rc;
  if (int rc = posix_spawn_file_actions_adddup2(&setup.actions, writeEnd, STDERR_FILENO)) return rc;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Nothing of ours but the pipe reaches the script, whoever opened the descriptor.
  if (int rc = posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1)) return rc;
#endif
  // Without closefrom we rely on every descriptor of this program being close-on-exec.

  if (int rc = posix_spawnattr_init(&setup.attributes)) return rc;
  setup.attributesReady = true;
  // The script starts with a clean signal state whatever the toolkit set up here.
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2}) {
    sigaddset(&defaults, sig);
  }
  if (int rc = posix_spawnattr_setsigmask(&setup.attributes, &none)) return rc;
  if (int rc = posix_spawnattr_setsigdefault(&setup.attributes, &defaults)) return rc;
  return posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

void readUntilEnd(int fd, const OutputHandler& onOutput) {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got > 0) {
      onOutput(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;  // end of stream, or a read error that ends it just the same
  }
  close(fd);
  onOutput(std::string_view());
}

ProcessExit waitForExit(pid_t pid) {
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, 0) == pid) return processExitFromWaitStatus(status);
    if (errno != EINTR) return ProcessExit{};  // reaped elsewhere: the result is unknown, so not a success
  }
}

}  // namespace

ProcessExit processExitFromWaitStatus(int waitStatus) {
  ProcessExit exit;
  if (WIFEXITED(waitStatus)) {
    exit.exitedNormally = true;
    exit.exitCode = WEXITSTATUS(waitStatus);
  } else if (WIFSIGNALED(waitStatus)) {
    exit.signal = WTERMSIG(waitStatus);
  }
  return exit;
}

LaunchResult launchWithPipe(const LaunchRequest& request, OutputHandler onOutput, EndHandler onEnd) {
  LaunchResult result;

  std::vector<std::string> argStorage;
  argStorage.reserve(request.arguments.size() + 1);
  argStorage.push_back(request.executable);
  argStorage.insert(argStorage.end(), request.arguments.begin(), request.arguments.end());
  std::vector<char*> argv;
  for (std::string& a : argStorage) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envStorage;
  for (const auto& [name, value] : request.environment) envStorage.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : envStorage) envp.push_back(e.data());
  envp.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    result.error = launchError(request.executable, errno);
    return result;
  }
  const int readEnd = fds[0];
  const int writeEnd = fds[1];

  pid_t pid = -1;
  int rc = 0;
  {
    SpawnSetup setup;
    rc = prepare(setup, writeEnd);
    if (rc == 0) rc = posix_spawn(&pid, request.executable.c_str(), &setup.actions, &setup.attributes, argv.data(), envp.data());
  }
  close(writeEnd);  // the child holds the only writing end now
  if (rc != 0) {
    close(readEnd);
    result.error = launchError(request.executable, rc);
    return result;
  }

  // The threads own what they use; nothing waits for them, since a script may
  // leave a process behind that keeps the pipe open for as long as it likes.
  std::thread([readEnd, onOutput = std::move(onOutput)] { readUntilEnd(readEnd, onOutput); }).detach();
  std::thread([pid, onEnd = std::move(onEnd)] { onEnd(waitForExit(pid)); }).detach();

  result.process = std::make_shared<SpawnedProcess>(pid);
  return result;
}

}  // namespace orvelle::addons

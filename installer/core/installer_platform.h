#pragma once
// What the installer core needs from the system it runs on. The core never
// touches a toolkit or a system call itself; tests swap this for a fake.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvelle::addons {

// The operating system the installer runs on: it words the requirement
// texts and decides where the plug-ins go.
enum class InstallerSystem { macOS, gnuLinux };

struct LaunchRequest {
  std::string executable;
  std::vector<std::string> arguments;  // without the program name; the launcher puts the executable first
  std::vector<std::pair<std::string, std::string>> environment;  // replaces the inherited one completely
};

// How a started process ended.
struct ProcessExit {
  bool exitedNormally = false;
  int exitCode = -1;  // when exitedNormally
  int signal = 0;     // when killed by a signal
  bool succeeded() const { return exitedNormally && exitCode == 0; }
};

// A running (or ended) process; the core only holds on to it.
class InstallerProcess {
 public:
  virtual ~InstallerProcess() = default;
};

// Called on a background thread, one call after another, with the bytes read
// now; an empty chunk means the end of the stream and is the last call.
using OutputHandler = std::function<void(std::string_view chunk)>;
// Called once on a background thread after the process has ended.
using EndHandler = std::function<void(ProcessExit exit)>;

struct LaunchResult {
  std::shared_ptr<InstallerProcess> process;  // null when the launch failed
  std::string error;                          // readable reason when it failed
};

class InstallerPlatform {
 public:
  virtual ~InstallerPlatform() = default;

  // The path of the bundled "install.sh", or nothing when it is missing.
  virtual std::optional<std::string> installScriptPath() = 0;
  // The user's home folder; empty when it cannot be found.
  virtual std::string homeFolder() = 0;
  virtual InstallerSystem system() = 0;
  // Major version of macOS, or a value below 26 where the engines do not exist.
  virtual int systemMajorVersion() = 0;
  // Starts the process with standard output and error on one pipe. On success
  // the two handlers are called later on background threads; on failure never.
  virtual LaunchResult launch(const LaunchRequest& request, OutputHandler onOutput, EndHandler onEnd) = 0;
  // Queues work for the UI thread; pieces run in the order queued. Callable
  // from any thread. The platform outlives every process it started.
  virtual void runOnUiThread(std::function<void()> work) = 0;
};

}  // namespace orvelle::addons

#pragma once
// Helpers for the installer tests: a scratch folder with an awkward name,
// script files in it, a capture of one launch, and a platform whose UI
// thread is the test's own thread.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "installer/core/installer_model.h"
#include "installer/linux/linux_platform.h"

namespace orvelle::addons::test {

// Tick sets of the three rows and the flags each must pass, in their fixed order.
struct TickCase {
  bool plugins, voice, stems;
  std::vector<std::string> flags;
};
inline const std::vector<TickCase>& tickCases() {
  static const std::vector<TickCase> cases = {
      {true, false, false, {"--plugins"}},
      {true, true, true, {"--plugins", "--voice", "--stems"}},
      {false, false, true, {"--stems"}},
      {true, false, true, {"--plugins", "--stems"}},
      {false, true, true, {"--voice", "--stems"}},
  };
  return cases;
}

// A fresh folder whose path holds spaces and shell metacharacters; removed at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::filesystem::path& path() const { return path_; }
  // Writes an executable bash script and returns its path.
  std::string script(const std::string& name, const std::string& body) const;

 private:
  std::filesystem::path path_;
};

// What one launch produced, filled from the launcher's threads.
class LaunchCapture {
 public:
  OutputHandler outputHandler();
  EndHandler endHandler();
  // Waits until both the end of the stream and the exit were seen.
  bool waitDone(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool waitChunks(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  std::string output();
  ProcessExit exit();
  int chunks();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string output_;
  int chunks_ = 0;
  bool streamEnded_ = false;
  bool exited_ = false;
  ProcessExit exit_;
};

// The real Linux services with a chosen script and a UI queue the test drains.
class TestLinuxPlatform : public LinuxPlatform {
 public:
  // Waits for the threads of every launch, which call back into this object.
  ~TestLinuxPlatform() override;
  std::optional<std::string> scriptPath;
  std::optional<std::string> installScriptPath() override { return scriptPath; }
  LaunchResult launch(const LaunchRequest& request, OutputHandler onOutput, EndHandler onEnd) override;
  void runOnUiThread(std::function<void()> work) override;

  // Runs queued work on this thread until `done` holds; false on timeout.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  int chunksRead();

 private:
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> work_;
  int chunks_ = 0;
  int launched_ = 0;
  int streamsEnded_ = 0;
  int exits_ = 0;
};

}  // namespace orvelle::addons::test

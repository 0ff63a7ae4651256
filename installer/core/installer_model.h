#pragma once
// The installer window's state and its rules, free of any toolkit: the eight
// state values, which controls are enabled, and the install run with its
// output and end handlers. Lives on the UI thread; the handlers only queue
// work back to it.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "installer/core/installer_platform.h"

namespace orvelle::addons {

inline constexpr int kEnginesMinMajorVersion = 26;
inline constexpr std::size_t kLogLimitCharacters = 10000;
inline constexpr const char* kShellPath = "/bin/bash";
inline constexpr const char* kScriptPath = "/usr/bin:/bin:/usr/sbin:/sbin";
inline constexpr const char* kScriptLanguage = "en_US.UTF-8";

enum class InstallerOption { plugins, voice, stems };

// Where the install script puts the VST3 plug-ins of the user whose home is `home`.
std::string pluginsFolder(InstallerSystem system, const std::string& home);
// The status after a successful run: "Installation complete", and a second
// line naming the plug-ins' folder when the run installed them (not empty).
std::string completeStatus(const std::string& pluginsFolder);

class InstallerModel {
 public:
  explicit InstallerModel(InstallerPlatform& platform);
  InstallerModel(const InstallerModel&) = delete;
  InstallerModel& operator=(const InstallerModel&) = delete;

  bool plugins() const { return plugins_; }
  bool voice() const { return voice_; }
  bool stems() const { return stems_; }
  bool option(InstallerOption which) const;
  bool installing() const { return installing_; }
  bool finished() const { return finished_; }
  const std::string& status() const { return status_; }
  const std::string& details() const { return details_; }
  bool hasProcess() const { return process_ != nullptr; }

  bool enginesAvailable() const { return majorVersion_ >= kEnginesMinMajorVersion; }
  bool optionEnabled(InstallerOption which) const;
  bool installEnabled() const;
  const char* pluginsDescription() const;
  const char* note() const;

  // The user's toggle; ignored while the row is disabled.
  void setOption(InstallerOption which, bool on);
  // The Install button's action.
  void install();

  // Called on the UI thread after every step that changed a value.
  void setChangeHandler(std::function<void()> onChange) { onChange_ = std::move(onChange); }

 private:
  void changed();
  void appendOutput(const std::string& text);
  void applyEnd(ProcessExit exit);

  InstallerPlatform& platform_;
  InstallerSystem system_;
  int majorVersion_;
  bool plugins_ = true;
  bool voice_;
  bool stems_;
  bool installing_ = false;
  bool finished_ = false;
  std::string status_;
  std::string details_;
  std::shared_ptr<InstallerProcess> process_;
  // Where this run puts the plug-ins; empty when it installs none.
  std::string pluginsFolder_;

  std::function<void()> onChange_;
  // Queued work checks this before touching a model that may be gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace orvelle::addons

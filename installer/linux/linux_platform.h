#pragma once
// The installer's system services on Linux. Handing work to the UI thread
// belongs to the toolkit, so it is left to the window layer.

#include <filesystem>
#include <optional>
#include <string>

#include "installer/core/installer_platform.h"

namespace orvelle::addons {

// Where the script sits relative to the installed program:
// <prefix>/bin/<program> and <prefix>/share/orvelle-control-add-ons/install.sh.
inline constexpr const char* kResourceFolder = "share/orvelle-control-add-ons";
inline constexpr const char* kScriptName = "install.sh";

// The script beside the given program, when it is a regular file.
std::optional<std::string> scriptBesideProgram(const std::filesystem::path& program);
// The running program, read from /proc/self/exe; never the working folder,
// an environment variable or the command line.
std::optional<std::filesystem::path> runningProgram();
// The home folder from the password database; empty when there is none.
std::string homeFromPasswordDatabase();
// HOME, as every program of the user reads it (sudo and a changed HOME
// included); the password database only when HOME is unset or empty.
std::string homeFromEnvironment();

class LinuxPlatform : public InstallerPlatform {
 public:
  std::optional<std::string> installScriptPath() override;
  std::string homeFolder() override;
  InstallerSystem system() override { return InstallerSystem::gnuLinux; }
  int systemMajorVersion() override;
  LaunchResult launch(const LaunchRequest& request, OutputHandler onOutput, EndHandler onEnd) override;
};

}  // namespace orvelle::addons

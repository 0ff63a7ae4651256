/*
 * Gives the Linux answers to InstallerPlatform. The install script is located from /proc/self/exe,
 * the home folder comes from HOME or the password database, and launching goes to launchWithPipe.
 */
#include "installer/linux/linux_platform.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "installer/linux/process_launcher.h"
#include "installer/linux/system_version.h"

namespace orvelle::addons {

std::optional<std::string> scriptBesideProgram(const std::filesystem::path& program) {
  // Two levels up from the program, then the resource folder: /usr/bin/tool gives
  // /usr/share/orvelle-control-add-ons/install.sh.
  const std::filesystem::path script = program.parent_path().parent_path() / kResourceFolder / kScriptName;
  std::error_code error;
  // With the error_code overload, a failed check returns false instead of throwing, so the result
  // is nullopt.
  if (!std::filesystem::is_regular_file(script, error)) return std::nullopt;
  return script.string();
}

std::optional<std::filesystem::path> runningProgram() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || program.empty()) return std::nullopt;
  return program;
}

std::string homeFromPasswordDatabase() {
  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when it has no suggestion, and 4096 is then the first size.
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 4096);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int rc = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
    // ERANGE means the buffer was too small, so it is doubled and retried up to 1 MiB; past that
    // the error falls through to the empty result.
    if (rc == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // An unknown user, a failed lookup or an entry without a home folder all give an empty string.
    if (rc != 0 || found == nullptr || found->pw_dir == nullptr) return {};
    return found->pw_dir;
  }
}

std::string homeFromEnvironment() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  return homeFromPasswordDatabase();
}

std::optional<std::string> LinuxPlatform::installScriptPath() {
  const std::optional<std::filesystem::path> program = runningProgram();
  if (!program) return std::nullopt;
  return scriptBesideProgram(*program);
}

std::string LinuxPlatform::homeFolder() { return homeFromEnvironment(); }

int LinuxPlatform::systemMajorVersion() { return addons::systemMajorVersion(); }

LaunchResult LinuxPlatform::launch(const LaunchRequest& request, OutputHandler onOutput, EndHandler onEnd) {
  return launchWithPipe(request, std::move(onOutput), std::move(onEnd));
}

}  // namespace orvelle::addons

/*
 * Holds every fixed string that the installer window and a run show, as constexpr C strings in one
 * namespace. InstallerModel chooses among them: the plug-in description by system, one of three
 * notes by engine availability and system, and the status strings as a run moves through its
 * states.
 */
#pragma once
// Every fixed text of the installer window and of a run.

namespace orvelle::addons::text {

inline constexpr const char* title = "Orvelle Control Add-ons";
inline constexpr const char* pluginsTitle = "Zantrel VST3 plugins";
// InstallerModel::pluginsDescription picks this text or the Linux one below according to the
// system.
inline constexpr const char* pluginsDescription = "14 effects for a compatible DAW. Requires macOS 13 or later.";
inline constexpr const char* pluginsDescriptionLinux = "14 effects for a compatible DAW. Requires Linux on x86-64.";
inline constexpr const char* voiceTitle = "Timbre Forge and Timbre Shift";
inline constexpr const char* voiceDescription = "Applio for training your own voice models and converting vocals.";
inline constexpr const char* stemsTitle = "Split Stems";
inline constexpr const char* stemsDescription =
    "MLX Audio Separator and HTDemucs for vocals, drums, bass, and other instruments.";
// Shown when the engines are available; otherwise note picks one of the next two by system.
inline constexpr const char* noteEngines =
    "Engine setup downloads several GB from the original publishers. Allow time for the first install.";
inline constexpr const char* noteNoEngines =
    "This engine build requires macOS 26 or later. You can still install the VST3 plugins.";
inline constexpr const char* noteNoEnginesLinux =
    "These engines are not available on Linux. You can still install the VST3 plugins.";
inline constexpr const char* installButton = "Install";
inline constexpr const char* logLabel = "Installation log";
inline constexpr const char* closingNote =
    "Quit and reopen Orvelle Control. If your DAW was open, rescan its VST3 plugins.";

// status_ starts here. install moves it to statusInstalling or to one of the two failure texts,
// and applyEnd moves it to statusComplete or statusStopped.
inline constexpr const char* statusInitial = "Choose what to install";
inline constexpr const char* statusResourcesMissing = "Installer resources are missing";
inline constexpr const char* statusInstalling = "Installing add-ons";
inline constexpr const char* statusLaunchFailed = "Could not start installation";
inline constexpr const char* statusComplete = "Installation complete";
// Second line of statusComplete after a run that installed the plug-ins.
inline constexpr const char* pluginsFolderLine = "VST3 plugins are in ";
inline constexpr const char* statusStopped = "Installation stopped. See the log.";

// Becomes the details text when the home folder is empty and no launch is attempted.
inline constexpr const char* noHomeFolder = "The home folder of this user could not be found.";

}  // namespace orvelle::addons::text

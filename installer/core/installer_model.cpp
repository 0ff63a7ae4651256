/*
 * Runs the installer window's state: option toggles, the rules for what is enabled, and one
 * install run from launch to exit. install builds a LaunchRequest for the bundled script and
 * starts it through InstallerPlatform. Its output handler decodes bytes on the reading thread and
 * posts appendOutput back to the UI thread; its end handler posts applyEnd the same way. Each
 * state change ends in changed, which calls the registered handler. alive_ makes posted work do
 * nothing once the model is gone.
 */
#include "installer/core/installer_model.h"

#include "installer/core/grapheme_clusters.h"
#include "installer/core/installer_texts.h"
#include "installer/core/utf8_stream_decoder.h"

namespace orvelle::addons {

std::string pluginsFolder(InstallerSystem system, const std::string& home) {
  // Example: a macOS home of /Users/a gives /Users/a/Library/Audio/Plug-Ins/VST3, and on Linux
  // /home/a gives /home/a/.vst3.
  return home + (system == InstallerSystem::macOS ? "/Library/Audio/Plug-Ins/VST3" : "/.vst3");
}

std::string completeStatus(const std::string& pluginsFolder) {
  // The log may be long and scrolled anywhere; the folder belongs where it is seen.
  if (pluginsFolder.empty()) return text::statusComplete;
  return std::string(text::statusComplete) + "\n" + text::pluginsFolderLine + pluginsFolder;
}

// Voice and stems start selected only when the engines are available. Otherwise they start off and
// stay off, because setOption refuses rows that are disabled.
InstallerModel::InstallerModel(InstallerPlatform& platform)
    : platform_(platform),
      system_(platform.system()),
      majorVersion_(platform.systemMajorVersion()),
      voice_(enginesAvailable()),
      stems_(enginesAvailable()),
      status_(text::statusInitial) {}

bool InstallerModel::option(InstallerOption which) const {
  switch (which) {
    case InstallerOption::plugins: return plugins_;
    case InstallerOption::voice: return voice_;
    case InstallerOption::stems: return stems_;
  }
  // Reached only for a value outside the enum.
  return false;
}

bool InstallerModel::optionEnabled(InstallerOption which) const {
  if (installing_) return false;
  // When idle, plug-ins can always be toggled; voice and stems need the engines.
  return which == InstallerOption::plugins || enginesAvailable();
}

bool InstallerModel::installEnabled() const { return !installing_ && (plugins_ || voice_ || stems_); }

const char* InstallerModel::pluginsDescription() const {
  return system_ == InstallerSystem::gnuLinux ? text::pluginsDescriptionLinux : text::pluginsDescription;
}

const char* InstallerModel::note() const {
  if (enginesAvailable()) return text::noteEngines;
  return system_ == InstallerSystem::gnuLinux ? text::noteNoEnginesLinux : text::noteNoEngines;
}

void InstallerModel::setOption(InstallerOption which, bool on) {
  if (!optionEnabled(which)) return;
  switch (which) {
    case InstallerOption::plugins: plugins_ = on; break;
    case InstallerOption::voice: voice_ = on; break;
    case InstallerOption::stems: stems_ = on; break;
  }
  changed();
}

void InstallerModel::install() {
  // A missing script only sets the status; no run state is touched.
  const std::optional<std::string> script = platform_.installScriptPath();
  if (!script) {
    status_ = text::statusResourcesMissing;
    changed();
    return;
  }

  LaunchRequest request;
  request.executable = kShellPath;
  request.arguments.push_back(*script);
  if (plugins_) request.arguments.emplace_back("--plugins");
  if (voice_) request.arguments.emplace_back("--voice");
  if (stems_) request.arguments.emplace_back("--stems");
  const std::string home = platform_.homeFolder();
  // This environment replaces the inherited one, so the script sees only HOME, PATH and LANG.
  request.environment = {{"HOME", home}, {"PATH", kScriptPath}, {"LANG", kScriptLanguage}};

  installing_ = true;
  finished_ = false;
  status_ = text::statusInstalling;
  details_.clear();
  // Recorded at launch so that applyEnd names this run's folder. It stays empty when plug-ins are
  // not chosen or the home folder is unknown.
  pluginsFolder_ = plugins_ && !home.empty() ? pluginsFolder(system_, home) : std::string();

  // The handlers run on background threads and may outlive this model; they
  // reach it only through queued work that first checks it is still alive.
  InstallerPlatform* platform = &platform_;
  // A weak copy, so that queued work does not keep the model's token alive.
  std::weak_ptr<int> alive = alive_;
  auto post = [platform, alive](std::function<void()> work) {
    platform->runOnUiThread([alive, work = std::move(work)] {
      if (alive.lock()) work();
    });
  };
  // Only the reading thread touches the decoder, one chunk after another.
  auto decoder = std::make_shared<Utf8StreamDecoder>();
  OutputHandler onOutput = [post, decoder, this](std::string_view chunk) {
    // An empty chunk is the last call, so finish turns any held-back partial character into
    // U+FFFD. Other chunks may keep up to 3 bytes back for the next call.
    std::string decoded = chunk.empty() ? decoder->finish() : decoder->decode(chunk);
    // Nothing is posted when the chunk ended inside a held-back character.
    if (decoded.empty()) return;
    post([this, decoded = std::move(decoded)] { appendOutput(decoded); });
  };
  EndHandler onEnd = [post, this](ProcessExit exit) { post([this, exit] { applyEnd(exit); }); };

  LaunchResult launched;
  // Without a home folder nothing is launched, and the failure branch below reports the reason.
  if (home.empty()) {
    launched.error = text::noHomeFolder;
  } else {
    launched = platform_.launch(request, std::move(onOutput), std::move(onEnd));
  }
  if (launched.process) {
    process_ = std::move(launched.process);
  } else {
    // A failed launch never calls the handlers, so installing_ must be cleared here or the window
    // would stay busy.
    installing_ = false;
    status_ = text::statusLaunchFailed;
    details_ = launched.error;
  }
  changed();
}

void InstallerModel::appendOutput(const std::string& text) {
  details_ += text;
  if (details_.size() > kLogLimitCharacters) {  // fewer bytes than the limit can never be too many clusters
    const std::string_view kept = lastGraphemes(details_, kLogLimitCharacters);
    // Copies only when clusters were dropped. A 12000-byte log of 3-byte characters has 4000
    // clusters and is kept whole.
    if (kept.size() != details_.size()) details_ = std::string(kept);
  }
  changed();
}

void InstallerModel::applyEnd(ProcessExit exit) {
  installing_ = false;
  // Success requires a normal exit with code 0; a signal or a nonzero code shows statusStopped.
  finished_ = exit.succeeded();
  status_ = finished_ ? completeStatus(pluginsFolder_) : text::statusStopped;
  process_.reset();
  changed();
}

void InstallerModel::changed() {
  if (onChange_) onChange_();
}

}  // namespace orvelle::addons

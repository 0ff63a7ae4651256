#pragma once
// One loaded VST 3 bundle: the shared library, its entry and exit calls and
// the factory it hands out.

#include <memory>
#include <string>

#include "host/host_application.h"
#include "host/ref.h"
#include "platform/vst3/abi/factory.h"

namespace zantrel::host {

// "X.vst3" -> "X.vst3/Contents/x86_64-linux/X.so" (a trailing slash is ignored).
std::string bundleLibraryPath(const std::string& bundlePath);

class Module {
public:
    // Loads the bundle and fetches its factory; on failure returns null and
    // says why in `error`.
    static std::unique_ptr<Module> load(const std::string& bundlePath, std::string& error);
    // Releases the factory, calls the module exit, unloads the library.
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    IPluginFactory* factory() const { return factory_.get(); }
    HostApplication* hostContext() const { return host_.get(); }
    const std::string& bundlePath() const { return bundlePath_; }
    const std::string& libraryPath() const { return libraryPath_; }

private:
    Module() = default;

    std::string bundlePath_;
    std::string libraryPath_;
    void* handle_ = nullptr;
    ModuleExitFunc exit_ = nullptr;
    Ref<IPluginFactory> factory_;
    Ref<HostApplication> host_;
};

}  // namespace zantrel::host

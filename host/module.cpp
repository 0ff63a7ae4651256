#include "host/module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <mutex>

namespace zantrel::host {

namespace {

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The dynamic loader already lets one thread at a time open or close a
// library, running the library's static initialisers inside that turn; but
// its lock is invisible to the thread checker on some C libraries, which then
// reports the initialisers' writes, and the loader's own bookkeeping in
// dlclose, as races. Taking a lock of ours around the same calls makes that
// order visible without changing it; what the plug-in's exports do after
// dlopen returns stays unordered between threads, as in any host.
std::mutex& loaderLock() {
    static std::mutex lock;
    return lock;
}

void* openLibrary(const std::string& library) {
    std::lock_guard<std::mutex> turn(loaderLock());
    return ::dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
}

void closeLibrary(void* handle) {
    std::lock_guard<std::mutex> turn(loaderLock());
    ::dlclose(handle);
}

std::string stripSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string bundleLibraryPath(const std::string& bundlePath) {
    const std::string bundle = stripSlashes(bundlePath);
    const size_t slash = bundle.find_last_of('/');
    std::string stem = slash == std::string::npos ? bundle : bundle.substr(slash + 1);
    const std::string ext = ".vst3";
    if (stem.size() > ext.size() && stem.compare(stem.size() - ext.size(), ext.size(), ext) == 0) {
        stem.resize(stem.size() - ext.size());
    }
    return bundle + "/Contents/x86_64-linux/" + stem + ".so";
}

std::unique_ptr<Module> Module::load(const std::string& bundlePath, std::string& error) {
    error.clear();
    const std::string bundle = stripSlashes(bundlePath);
    if (!isDirectory(bundle)) {
        error = "no bundle folder at " + bundle;
        return nullptr;
    }
    const std::string library = bundleLibraryPath(bundle);
    if (!isFile(library)) {
        error = "bundle has no library " + library;
        return nullptr;
    }
    void* handle = openLibrary(library);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        error = "cannot load " + library + ": " + (why != nullptr ? why : "unknown error");
        return nullptr;
    }
    auto entry = reinterpret_cast<ModuleEntryFunc>(::dlsym(handle, "ModuleEntry"));
    auto exit = reinterpret_cast<ModuleExitFunc>(::dlsym(handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<GetFactoryProc>(::dlsym(handle, "GetPluginFactory"));
    const char* missing = entry == nullptr ? "ModuleEntry" : exit == nullptr ? "ModuleExit"
                                                           : getFactory == nullptr ? "GetPluginFactory" : nullptr;
    if (missing != nullptr) {
        error = library + " does not export " + missing;
        closeLibrary(handle);
        return nullptr;
    }
    if (!entry(handle)) {
        error = "ModuleEntry of " + library + " refused to start";
        closeLibrary(handle);
        return nullptr;
    }
    IPluginFactory* factory = getFactory();
    if (factory == nullptr) {
        error = "GetPluginFactory of " + library + " returned no factory";
        exit();
        closeLibrary(handle);
        return nullptr;
    }

    std::unique_ptr<Module> module(new Module);
    module->bundlePath_ = bundle;
    module->libraryPath_ = library;
    module->handle_ = handle;
    module->exit_ = exit;
    module->factory_ = Ref<IPluginFactory>::adopt(factory);
    module->host_ = Ref<HostApplication>::share(HostApplication::shared());
    if (auto factory3 = queryAs<IPluginFactory3>(factory)) factory3->setHostContext(module->host_.get());
    return module;
}

Module::~Module() {
    if (auto factory3 = queryAs<IPluginFactory3>(factory_.get())) factory3->setHostContext(nullptr);
    factory_.reset();
    if (exit_ != nullptr) exit_();
    if (handle_ != nullptr) closeLibrary(handle_);
}

}  // namespace zantrel::host

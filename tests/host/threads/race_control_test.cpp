// The thread checker's negative control: a bundle whose processor and
// controller share a plain global, driven as a host drives them, from an
// audio thread and from the main thread. Under the checker the race must be
// reported, so a run that silences the loader's reports has not silenced ours.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "host/module.h"
#include "platform/vst3/abi/controller.h"
#include "platform/vst3/abi/processor.h"

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadChecked = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadChecked = true;
#else
constexpr bool kThreadChecked = false;
#endif
#else
constexpr bool kThreadChecked = false;
#endif

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

template <typename Interface>
Interface* createFromClass(IPluginFactory* factory, int32 index) {
    PClassInfo info{};
    void* obj = nullptr;
    if (factory->getClassInfo(index, &info) != kResultOk ||
        factory->createInstance(info.cid, Interface::iid.bytes, &obj) != kResultOk) {
        return nullptr;
    }
    return static_cast<Interface*>(obj);
}

// Processes blocks on one thread while the main thread reads a parameter
// from the controller, as an editor does; then leaves the process.
[[noreturn]] void raceProcessorWithController() {
    std::string error;
    auto module = host::Module::load(std::string(ZANTREL_FAKE_BUNDLE_DIR) + "/Racy.vst3", error);
    if (!module) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::_Exit(3);
    }
    auto* processor = createFromClass<IAudioProcessor>(module->factory(), 0);
    auto* controller = createFromClass<IEditController>(module->factory(), 1);
    if (processor == nullptr || controller == nullptr) std::_Exit(4);

    constexpr int kBlocks = 2000;
    std::thread audio([processor] {
        for (int block = 0; block < kBlocks; ++block) {
            ProcessData data{};
            data.numSamples = 1 + block % 512;
            processor->process(data);
        }
    });
    double seen = 0.0;
    for (int read = 0; read < kBlocks; ++read) seen += controller->getParamNormalized(0);
    audio.join();
    processor->release();
    controller->release();
    std::fprintf(stderr, "read %.3f\n", seen);
    std::exit(0);  // the checker turns a reported race into its own exit status here
}

TEST(ThreadCheckerControl, SeesARaceBetweenProcessAndTheController) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (kThreadChecked) {
        // 66 is the checker's exit status for a run with reports, whether it
        // halts at the first one or finishes.
        EXPECT_EXIT(raceProcessorWithController(), testing::ExitedWithCode(66),
                    "ThreadSanitizer: data race(.|\n)*Racy\\.so");
    } else {
        EXPECT_EXIT(raceProcessorWithController(), testing::ExitedWithCode(0), "read ");
    }
}

}  // namespace
}  // namespace zantrel::test

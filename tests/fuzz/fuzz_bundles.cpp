/*
 * Loads each plug-in bundle named in the build's comma-separated list once, finds its processor
 * and controller classes through the bundle's factory, and makes one instance of each. It also
 * records the new processor's saved state and the controller's parameter defaults. Each fuzz run
 * calls startBundle, which picks a bundle from the input's first byte and resets the kept
 * instances through freshProcessor and freshController instead of building new ones. The state
 * helpers pass bytes through host memory streams. The check helpers abort through
 * ZANTREL_FUZZ_CHECK when a state layout or an output sample leaves its stated range.
 */
#include "tests/fuzz/fuzz_bundles.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "host/host_application.h"
#include "host/memory_stream.h"
#include "tests/fuzz/fuzz_check.h"

namespace zantrel::fuzz {

using namespace Steinberg;
using namespace Steinberg::Vst;

std::vector<FuzzBundle>& fuzzBundles() {
    // The immediately invoked lambda runs only on the first call. A failed check aborts the whole
    // process, so a bundle that cannot be loaded stops all fuzzing rather than being skipped.
    static std::vector<FuzzBundle> bundles = [] {
        std::vector<FuzzBundle> loaded;
        std::istringstream names(ZANTREL_FUZZ_BUNDLES);
        // Splitting "a,b" on commas gives "a" then "b". An empty list yields no names, so the
        // check after the loop aborts.
        for (std::string name; std::getline(names, name, ',');) {
            FuzzBundle b;
            b.name = name;
            std::string error;
            b.module = host::Module::load(std::string(ZANTREL_VST3_DIR) + "/" + name + ".vst3", error);
            ZANTREL_FUZZ_CHECK(b.module != nullptr, "%s", error.c_str());
            IPluginFactory* factory = b.module->factory();
            bool haveProcessor = false;
            bool haveController = false;
            // Classes whose info cannot be read are skipped. When several classes share a
            // category, the last one listed wins, since each match overwrites the stored cid.
            for (int32 i = 0; i < factory->countClasses(); ++i) {
                PClassInfo info{};
                if (factory->getClassInfo(i, &info) != kResultOk) continue;
                if (std::strcmp(info.category, kVstAudioEffectClass) == 0) {
                    std::memcpy(b.processorClass, info.cid, sizeof(TUID));
                    haveProcessor = true;
                } else if (std::strcmp(info.category, kVstComponentControllerClass) == 0) {
                    std::memcpy(b.controllerClass, info.cid, sizeof(TUID));
                    haveController = true;
                }
            }
            ZANTREL_FUZZ_CHECK(haveProcessor && haveController, "%s offers no processor and controller", name.c_str());
            b.processor = newProcessor(b);
            b.controller = newController(b);
            // These defaults are read straight after initialize, so they are what a fresh
            // controller registers. freshController compares its parameter count against the size
            // of this list.
            for (int32 i = 0; i < b.controller->getParameterCount(); ++i) {
                ParameterInfo info{};
                if (b.controller->getParameterInfo(i, info) == kResultOk) {
                    b.controllerDefaults.emplace_back(info.id, info.defaultNormalizedValue);
                }
            }
            // The state is taken from the untouched new processor, so freshProcessor can load it
            // to undo whatever settings a run changed.
            ZANTREL_FUZZ_CHECK(saveState(b.processor.get(), b.defaults), "%s: no state", name.c_str());
            loaded.push_back(std::move(b));
        }
        ZANTREL_FUZZ_CHECK(!loaded.empty(), "no bundles to fuzz");
        return loaded;
    }();
    return bundles;
}

void freshProcessor(FuzzBundle& bundle) {
    IComponent* component = bundle.processor.get();
    // Deactivating and terminating before initialize lets a run that left the processor active
    // start over. setActive(0) is sent even when the processor is already inactive.
    component->setActive(0);
    component->terminate();
    ZANTREL_FUZZ_CHECK(component->initialize(bundle.module->hostContext()) == kResultOk, "%s: initialize",
                       bundle.name.c_str());
    ZANTREL_FUZZ_CHECK(loadState(component, bundle.defaults) == kResultOk, "%s: defaults refused", bundle.name.c_str());
    auto processor = host::queryAs<IAudioProcessor>(component);
    // The fields are, in order: realtime mode, 32-bit samples, at most 1024 frames per block, and
    // a 44100 Hz sample rate.
    ProcessSetup setup{kRealtime, kSample32, 1024, 44100.0};
    ZANTREL_FUZZ_CHECK(processor && processor->setupProcessing(setup) == kResultOk, "%s: set-up", bundle.name.c_str());
}

void freshController(FuzzBundle& bundle) {
    // Registering the parameters again costs more than a run: when the last
    // run left them in place, setting their defaults is enough.
    IEditController* controller = bundle.controller.get();
    // A changed parameter count means a run altered the registered set, so the controller is
    // terminated and initialised again. Otherwise only the values are put back.
    if (controller->getParameterCount() != static_cast<int32>(bundle.controllerDefaults.size())) {
        controller->terminate();
        ZANTREL_FUZZ_CHECK(controller->initialize(bundle.module->hostContext()) == kResultOk, "%s: initialize",
                           bundle.name.c_str());
    }
    for (const auto& [id, value] : bundle.controllerDefaults) controller->setParamNormalized(id, value);
}

FuzzBundle& startBundle(FuzzInput& in, Halves halves) {
    std::vector<FuzzBundle>& bundles = fuzzBundles();
    // With three bundles, a first byte of 7 picks index 7 % 3 = 1.
    FuzzBundle& bundle = bundles[in.byte() % bundles.size()];
    if (halves != Halves::controllerOnly) freshProcessor(bundle);
    freshController(bundle);
    return bundle;
}

host::Ref<IComponent> newProcessor(const FuzzBundle& bundle) {
    void* obj = nullptr;
    // The factory is asked for the IComponent interface itself, so the returned pointer can be
    // cast without a further query.
    const tresult made = bundle.module->factory()->createInstance(bundle.processorClass, IComponent::iid.bytes, &obj);
    ZANTREL_FUZZ_CHECK(made == kResultOk && obj != nullptr, "%s: no processor", bundle.name.c_str());
    auto component = host::Ref<IComponent>::adopt(static_cast<IComponent*>(obj));
    ZANTREL_FUZZ_CHECK(component->initialize(bundle.module->hostContext()) == kResultOk, "%s: initialize",
                       bundle.name.c_str());
    return component;
}

host::Ref<IEditController> newController(const FuzzBundle& bundle) {
    void* obj = nullptr;
    const tresult made =
        bundle.module->factory()->createInstance(bundle.controllerClass, IEditController::iid.bytes, &obj);
    ZANTREL_FUZZ_CHECK(made == kResultOk && obj != nullptr, "%s: no controller", bundle.name.c_str());
    auto controller = host::Ref<IEditController>::adopt(static_cast<IEditController*>(obj));
    ZANTREL_FUZZ_CHECK(controller->initialize(bundle.module->hostContext()) == kResultOk, "%s: initialize",
                       bundle.name.c_str());
    return controller;
}

bool saveState(IComponent* component, Bytes& bytes) {
    auto stream = host::make<host::MemoryStream>();
    // On refusal, bytes keeps its previous contents and false is returned.
    if (component->getState(stream.get()) != kResultOk) return false;
    bytes = stream->bytes();
    return true;
}

tresult loadState(IComponent* component, const Bytes& bytes) {
    auto stream = host::make<host::MemoryStream>(bytes);
    return component->setState(stream.get());
}

tresult loadControllerState(IEditController* controller, const Bytes& bytes) {
    auto stream = host::make<host::MemoryStream>(bytes);
    return controller->setComponentState(stream.get());
}

void checkStateLayout(const Bytes& bytes, const char* bundle) {
    // After the 4-byte version each value takes 8 bytes, so the size must be 4 + 8n. A 20-byte
    // state passes with two values, while 21 bytes fails. A 4-byte state passes with no values.
    ZANTREL_FUZZ_CHECK(bytes.size() >= 4 && (bytes.size() - 4) % 8 == 0, "%s: state of %zu bytes", bundle,
                       bytes.size());
    for (size_t pos = 4; pos < bytes.size(); pos += 8) {
        double v = 0.0;
        // memcpy reads the double at an offset of 4 + 8k, which need not be aligned, in host byte
        // order.
        std::memcpy(&v, bytes.data() + pos, 8);
        ZANTREL_FUZZ_CHECK(std::isfinite(v) && v >= 0.0 && v <= 1.0, "%s: stored value %g at byte %zu", bundle, v,
                           pos);
    }
}

void checkSamples(const float* samples, int32_t frames, const char* bundle) {
    for (int32_t i = 0; i < frames; ++i) {
        // The bound is inclusive: -8.0 passes, while 8.01, infinity or NaN fails.
        ZANTREL_FUZZ_CHECK(std::isfinite(samples[i]) && std::fabs(samples[i]) <= 8.0f, "%s: sample %d is %g", bundle,
                           i, static_cast<double>(samples[i]));
    }
}

}  // namespace zantrel::fuzz

// libFuzzer calls this once before the first input, so bundle loading stays out of the runs. Its
// arguments are ignored.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zantrel::fuzz::fuzzBundles();
    return 0;
}

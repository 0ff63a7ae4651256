#pragma once
// Every plug-in bundle of the build, loaded once through our host for the
// fuzz targets that drive plug-ins. The list comes from the build itself,
// so a new bundle is fuzzed as soon as it is built.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/module.h"
#include "host/ref.h"
#include "platform/vst3/abi/controller.h"
#include "platform/vst3/abi/processor.h"
#include "tests/fuzz/fuzz_input.h"

namespace zantrel::fuzz {

using Bytes = std::vector<uint8_t>;

struct FuzzBundle {
    std::string name;
    std::unique_ptr<host::Module> module;
    Steinberg::TUID processorClass{};
    Steinberg::TUID controllerClass{};
    // One of each, made once: building a processor zero-fills its whole
    // engine, which would cost more than the run itself. Every run starts
    // them over with startBundle() below.
    host::Ref<Steinberg::Vst::IComponent> processor;
    host::Ref<Steinberg::Vst::IEditController> controller;
    Bytes defaults;  // the state of a new processor
    std::vector<std::pair<Steinberg::Vst::ParamID, double>> controllerDefaults;
};

// Loaded at the first call and kept for the life of the process; the plug-in
// targets load them before fuzzing starts (LLVMFuzzerInitialize is here), so
// libFuzzer sees the bundles' coverage from the first run.
std::vector<FuzzBundle>& fuzzBundles();

// The bundle's processor as a run starts it: initialised anew (buses as
// declared), every setting at its default, set up at 44100 Hz for 32-bit
// blocks of up to 1024 frames and reset, not yet active.
void freshProcessor(FuzzBundle& bundle);
// The bundle's controller as a run starts it: parameters registered, every
// one at its default.
void freshController(FuzzBundle& bundle);

// Which halves of a bundle a target drives. Starting a processor over costs
// several times a controller-only run, so the controller target skips it.
enum class Halves { both, controllerOnly };

// The bundle the input's first byte names, with the halves the target
// drives started over.
FuzzBundle& startBundle(FuzzInput& in, Halves halves = Halves::both);

// A new processor, initialised, with its buses as declared.
host::Ref<Steinberg::Vst::IComponent> newProcessor(const FuzzBundle& bundle);
// A new controller, initialised.
host::Ref<Steinberg::Vst::IEditController> newController(const FuzzBundle& bundle);

// The processor's state, or nothing when getState refuses.
bool saveState(Steinberg::Vst::IComponent* component, Bytes& bytes);
Steinberg::tresult loadState(Steinberg::Vst::IComponent* component, const Bytes& bytes);
Steinberg::tresult loadControllerState(Steinberg::Vst::IEditController* controller, const Bytes& bytes);

// Every plug-in's state is a 32-bit version and normalised doubles: checks
// that layout and that every value is finite within 0..1.
void checkStateLayout(const Bytes& bytes, const char* bundle);
// Output samples finite within -8..8.
void checkSamples(const float* samples, int32_t frames, const char* bundle);

}  // namespace zantrel::fuzz

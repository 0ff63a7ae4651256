// Fuzzes every plug-in's state reader through its processor and controller:
// both halves take a stream or both refuse it; a refused stream changes
// nothing; an accepted one is saved back as a valid state that loads again
// to the same bytes.

#include <cstdint>

#include "tests/fuzz/fuzz_bundles.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace zantrel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    FuzzBundle& bundle = startBundle(in);
    const char* name = bundle.name.c_str();
    const Bytes stream = in.rest();
    IComponent* processor = bundle.processor.get();
    IEditController* controller = bundle.controller.get();
    // Start from a state other than the defaults, so a partial load shows.
    Bytes before = bundle.defaults;
    for (size_t pos = 4; pos + 8 <= before.size(); pos += 8) before[pos + 6] ^= 0x08;
    ZANTREL_FUZZ_CHECK(loadState(processor, before) == kResultOk, "%s: a valid state refused", name);
    ZANTREL_FUZZ_CHECK(saveState(processor, before), "%s: no state", name);
    checkStateLayout(before, name);

    const tresult taken = loadState(processor, stream);
    const tresult followed = loadControllerState(controller, stream);
    ZANTREL_FUZZ_CHECK((taken == kResultOk) == (followed == kResultOk), "%s: processor %d, controller %d", name,
                       static_cast<int>(taken), static_cast<int>(followed));
    Bytes after;
    ZANTREL_FUZZ_CHECK(saveState(processor, after), "%s: no state after a load", name);
    checkStateLayout(after, name);
    if (taken != kResultOk) {
        ZANTREL_FUZZ_CHECK(after == before, "%s: a refused stream changed the state", name);
    } else {
        // What was saved loads again to the same bytes.
        ZANTREL_FUZZ_CHECK(loadState(processor, after) == kResultOk, "%s: its own state refused", name);
        Bytes twice;
        ZANTREL_FUZZ_CHECK(saveState(processor, twice) && twice == after, "%s: state changed on reload", name);
    }
    for (int32 i = 0; i < controller->getParameterCount(); ++i) {
        ParameterInfo info{};
        if (controller->getParameterInfo(i, info) != kResultOk) continue;
        const double v = controller->getParamNormalized(info.id);
        ZANTREL_FUZZ_CHECK(v >= 0.0 && v <= 1.0, "%s: controller holds %g for ID %u", name, v, info.id);
    }
    return 0;
}

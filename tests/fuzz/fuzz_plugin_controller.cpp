// Fuzzes every plug-in's controller with what a host and its user can send:
// values of any kind for any ID, typed text, plain and normalised
// conversions, parameter lookups and states. Values stay within 0..1, text
// given to the host is terminated ASCII, and text the controller accepted
// stands for a value it can show again.

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/fuzz/fuzz_bundles.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace zantrel::fuzz;

namespace {

constexpr int kMaxOps = 64;

enum Op { setValue, valueText, typedText, conversions, info, state, getValue, restart, kOps };

// Walks at most 128 UTF-16 units. Every unit before the terminator must be ASCII (127 or below),
// and a terminator must turn up within the buffer. For example, 128 non-zero units leave n at 128,
// so the second check fails.
void checkText(const String128 text, const char* name, ParamID id) {
    int n = 0;
    while (n < 128 && text[n] != 0) {
        ZANTREL_FUZZ_CHECK(text[n] <= 127, "%s: ID %u text holds unit %u", name, id, static_cast<unsigned>(text[n]));
        ++n;
    }
    ZANTREL_FUZZ_CHECK(n < 128, "%s: ID %u text not terminated", name, id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    FuzzBundle& bundle = startBundle(in, Halves::controllerOnly);
    const char* name = bundle.name.c_str();
    IEditController* controller = bundle.controller.get();
    // Collects the IDs the controller reports so pickId can aim at real parameters. Indices whose
    // info call fails are skipped.
    std::vector<ParamID> ids;
    for (int32 i = 0; i < controller->getParameterCount(); ++i) {
        ParameterInfo p{};
        if (controller->getParameterInfo(i, p) == kResultOk) ids.push_back(p.id);
    }
    // If the pick byte's low bit is set and IDs exist, the other seven bits choose a real ID,
    // modulo the count. Otherwise, bit 1 set reads a full 32-bit ID from the input, and bit 1
    // clear uses the upper six bits. Examples: pick 0x07 with three IDs gives ids[3 % 3] = ids[0];
    // pick 0x14 gives ID 5.
    auto pickId = [&]() -> ParamID {
        const uint8_t pick = in.byte();
        if ((pick & 1) != 0 && !ids.empty()) return ids[(pick >> 1) % ids.size()];
        return pick & 2 ? in.take<uint32_t>() : pick >> 2;
    };

    bool restarted = false;
    // Stops after 64 operations or once the input is used up, since every read past the end would
    // only give zeros.
    for (int op = 0; op < kMaxOps && !in.empty(); ++op) {
        switch (in.byte() % kOps) {
            case setValue: {
                const ParamID id = pickId();
                // Any double is sent, including NaN, infinities and values outside 0..1. Nothing
                // is checked here; getValue later demands that what the controller holds stays
                // within 0..1.
                controller->setParamNormalized(id, in.take<double>());
                break;
            }
            case valueText: {
                const ParamID id = pickId();
                String128 text;
                // Fills the buffer with non-zero units, so text the controller leaves unterminated
                // runs to 128 units and fails checkText.
                std::fill(std::begin(text), std::end(text), 0x5A5A);
                if (controller->getParamStringByValue(id, in.take<double>(), text) == kResultOk) checkText(text, name, id);
                break;
            }
            case typedText: {
                const ParamID id = pickId();
                std::vector<TChar> text;
                // Up to 79 units. A byte with its top bit clear is one unit; a byte with it set
                // reads a 16-bit unit from the next two bytes, so any UTF-16 unit can appear, a
                // zero among them.
                const size_t units = in.byte() % 80;
                for (size_t i = 0; i < units; ++i) {
                    const uint8_t b = in.byte();
                    text.push_back(b & 0x80 ? static_cast<TChar>(in.take<uint16_t>()) : static_cast<TChar>(b));
                }
                text.push_back(0);
                // The -7.0 lies outside 0..1, so a refused parse that still writes the value is
                // noticed.
                double value = -7.0;
                if (controller->getParamValueByString(id, text.data(), value) != kResultOk) {
                    ZANTREL_FUZZ_CHECK(value == -7.0, "%s: a refused text wrote %g", name, value);
                    break;
                }
                ZANTREL_FUZZ_CHECK(std::isfinite(value) && value >= 0.0 && value <= 1.0, "%s: ID %u text gave %g", name,
                                   id, value);
                // Zero-filled this time; the call must succeed, because an accepted text stands
                // for a value the controller can show again.
                String128 shown{};
                ZANTREL_FUZZ_CHECK(controller->getParamStringByValue(id, value, shown) == kResultOk,
                                   "%s: ID %u cannot show the value its text gave", name, id);
                checkText(shown, name, id);
                break;
            }
            case conversions: {
                const ParamID id = pickId();
                const double v = in.take<double>();
                const double plain = controller->normalizedParamToPlain(id, v);
                const double back = controller->plainParamToNormalized(id, plain);
                // Only an in-range input must survive the normalised-to-plain-to-normalised round
                // trip as finite numbers. NaN or out-of-range input only has to return.
                if (std::isfinite(v) && v >= 0.0 && v <= 1.0) {
                    ZANTREL_FUZZ_CHECK(std::isfinite(plain) && std::isfinite(back), "%s: ID %u: %g -> %g -> %g", name,
                                       id, v, plain, back);
                }
                break;
            }
            case info: {
                ParameterInfo p{};
                // The index is any int32, negative included; only indices the controller accepts
                // are checked.
                if (controller->getParameterInfo(in.take<int32>(), p) != kResultOk) break;
                checkText(p.title, name, p.id);
                checkText(p.units, name, p.id);
                ZANTREL_FUZZ_CHECK(p.defaultNormalizedValue >= 0.0 && p.defaultNormalizedValue <= 1.0 && p.stepCount >= 0,
                                   "%s: ID %u default %g, steps %d", name, p.id, p.defaultNormalizedValue,
                                   static_cast<int>(p.stepCount));
                break;
            }
            // Passes up to 160 bytes; the next byte modulo 161 gives the count.
            case state: loadControllerState(controller, in.bytes(160)); break;
            case getValue: {
                const ParamID id = pickId();
                const double v = controller->getParamNormalized(id);
                ZANTREL_FUZZ_CHECK(v >= 0.0 && v <= 1.0, "%s: ID %u holds %g", name, id, v);
                break;
            }
            case restart:
                // Registering every parameter again is by far the dearest
                // call; once per run covers it and leaves the run's time to
                // the calls a user makes many times.
                if (restarted) break;
                restarted = true;
                // Terminates, then initialises again with the module's host context, so later
                // operations run on the re-registered parameters.
                controller->terminate();
                controller->initialize(bundle.module->hostContext());
                break;
        }
    }
    return 0;
}

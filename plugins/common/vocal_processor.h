#pragma once
// What every processor of the suite shares: one "Vocal input" bus and one
// output bus, both stereo, main and active; mono or stereo pairs only;
// 32-bit samples only; and a reset of the signal state at every set-up and
// every start of processing.

#include <array>
#include <cstddef>

#include "dsp/sample_rate.h"
#include "platform/vst3/sdk/audioeffect.h"
#include "plugins/common/param_handoff.h"
#include "plugins/common/param_state.h"

namespace zantrel {

class VocalProcessor : public Steinberg::Vst::AudioEffect {
public:
    explicit VocalProcessor(const char16_t* outputBusName) : outputBusName_(outputBusName) {}

    Steinberg::tresult initialize(Steinberg::FUnknown* context) override;
    // Exactly one input and one output arrangement, equal, mono or stereo.
    Steinberg::tresult setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                          Steinberg::Vst::SpeakerArrangement* outputs,
                                          Steinberg::int32 numOuts) override;
    Steinberg::tresult canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
    // A rate outside sampleRates() is refused before anything changes: the
    // signal path would run at the wrong speed, so the stored set-up and the
    // signal stay as they were. Otherwise resets at the offered rate first,
    // so a set-up refused for its sample size still starts the signal afresh
    // at that rate; then the base's answer.
    Steinberg::tresult setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    // Starting resets at the rate of the stored set-up; the base's answer in any case.
    Steinberg::tresult setProcessing(Steinberg::TBool state) override;

protected:
    // Clears the signal state for `sampleRate` (unclamped, as the host gave it).
    virtual void resetSignal(double sampleRate) = 0;
    // The rates the signal path runs at their true speed.
    virtual SampleRateRange sampleRates() const { return kEngineRates; }

private:
    const char16_t* outputBusName_;
};

// A processor whose N parameters, normalised and indexed by ID, are its
// state: setState takes a whole stream or nothing, getState writes what was
// last stored or processed, and the two reach the audio thread through a
// lock-free hand-off. The stream is version 1 of all N values unless the
// processor reads and writes its own.
template <size_t N>
class ParamProcessor : public VocalProcessor {
public:
    using Params = std::array<double, N>;

    ParamProcessor(const char16_t* outputBusName, const Params& defaults)
        : VocalProcessor(outputBusName), params(defaults), defaults_(defaults), handoff_(defaults) {}

    // All or nothing: a refused stream leaves every value as it was. The
    // signal state is not reset; the values reach it in the next block.
    Steinberg::tresult setState(Steinberg::IBStream* state) override {
        Params scratch = defaults_;
        if (!readParams(state, scratch)) return Steinberg::kResultFalse;
        handoff_.storeFromMain(scratch);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult getState(Steinberg::IBStream* state) override {
        return writeParams(state, handoff_.loadForMain()) ? Steinberg::kResultOk : Steinberg::kResultFalse;
    }

protected:
    // Reads a stream over `values` (which start from the defaults); false
    // refuses it.
    virtual bool readParams(Steinberg::IBStream* stream, Params& values) { return readParamState(stream, values); }
    virtual bool writeParams(Steinberg::IBStream* stream, const Params& values) {
        return writeParamState(stream, values);
    }

    // A block's first step: a state stored on the main thread replaces the
    // audio thread's values, `take(params)` applies the block's own changes,
    // and the result is published so the next getState sees it (also after
    // a block without samples).
    template <typename Take>
    void takeBlockParams(Take&& take) {
        handoff_.takeFromMain(params);
        take(params);
        handoff_.publishFromAudio(params);
    }

    // Audio thread's own copy; the main thread reaches it only via the hand-off.
    Params params;

private:
    Params defaults_;
    ParamHandoff<N> handoff_;
};

}  // namespace zantrel

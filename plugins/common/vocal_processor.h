#pragma once
// What every processor of the suite shares: one "Vocal input" bus and one
// output bus, both stereo, main and active; mono or stereo pairs only;
// 32-bit samples only; and a reset of the signal state at every set-up and
// every start of processing.

#include "platform/vst3/sdk/audioeffect.h"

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
    // Resets at the offered rate first, whatever the base then answers.
    Steinberg::tresult setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    // Starting resets at the rate of the stored set-up; the base's answer in any case.
    Steinberg::tresult setProcessing(Steinberg::TBool state) override;

protected:
    // Clears the signal state for `sampleRate` (unclamped, as the host gave it).
    virtual void resetSignal(double sampleRate) = 0;

private:
    const char16_t* outputBusName_;
};

}  // namespace zantrel

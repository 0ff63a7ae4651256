/*
 * Sets up the two stereo buses and answers the host's layout, sample-size and processing calls.
 * Subclasses supply the reset through resetSignal and the accepted rates through sampleRates.
 */
#include "plugins/common/vocal_processor.h"

#include "plugins/common/process_block.h"

namespace zantrel {

using namespace Steinberg;
using namespace Steinberg::Vst;

tresult VocalProcessor::initialize(FUnknown* context) {
    // A failed base initialize returns before any bus is added.
    if (AudioEffect::initialize(context) != kResultOk) return kResultFalse;
    addAudioInput(u"Vocal input", SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
    addAudioOutput(outputBusName_, SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
    return kResultOk;
}

tresult VocalProcessor::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                           int32 numOuts) {
    if (!isMatchingMonoOrStereoPair(inputs, numIns, outputs, numOuts)) return kResultFalse;
    // Counts of 1 are passed because the check above proved there is exactly one bus on each side.
    return AudioEffect::setBusArrangements(inputs, 1, outputs, 1);
}

tresult VocalProcessor::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult VocalProcessor::setupProcessing(ProcessSetup& setup) {
    if (!sampleRates().holds(setup.sampleRate)) return kResultFalse;
    resetSignal(setup.sampleRate);
    return AudioEffect::setupProcessing(setup);
}

tresult VocalProcessor::setProcessing(TBool state) {
    // Any nonzero state counts as starting; a stop (0) leaves the signal state alone.
    if (state != 0) resetSignal(processSetup.sampleRate);
    return AudioEffect::setProcessing(state);
}

}  // namespace zantrel

/*
 * Subtracts the chain's own hard-knee reduction from a steady input level, giving the compressor's
 * static curve.
 */
#include "dsp/voice_chain_response.h"

#include "dsp/voice_chain_parts.h"

namespace zantrel::voice {

double staticOutputDb(double inputDb, double thresholdDb, double ratio) {
    // At or below the threshold the reduction is 0, so the output equals the input.
    return inputDb - hardKneeReductionDb(inputDb, thresholdDb, ratio);
}

}  // namespace zantrel::voice

#pragma once
// The compressor's static curve, computed from the chain's own gain computer
// rather than re-derived, for the dynamics graph to draw.

namespace zantrel::voice {

// The level in dB the compressor leaves of a steady level inputDb.
double staticOutputDb(double inputDb, double thresholdDb, double ratio);

}  // namespace zantrel::voice

#pragma once
// What the voice chain does to a steady signal, computed from the chain's own
// stages rather than re-derived: the magnitude response of its filters and
// the compressor's static curve. The signal views draw these.

namespace zantrel::voice {

// Magnitude (linear) at frequencyHz of the chain's filters at sampleRate:
// the one-pole high-pass at highPassHz times the presence shelf of
// presenceDb. A quiet signal passes the de-esser unchanged (its band gain is
// 1 below the sibilant level), so this is the whole chain's response to it
// before the output gain and the mix.
double filterMagnitude(double highPassHz, double presenceDb, double frequencyHz, double sampleRate);

// The level in dB the compressor leaves of a steady level inputDb.
double staticOutputDb(double inputDb, double thresholdDb, double ratio);

}  // namespace zantrel::voice

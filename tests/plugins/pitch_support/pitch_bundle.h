#pragma once
// The pitch corrector bundle as its tests drive it: opening it through our
// host, its stored IDs and state streams, and tones with a known pitch.

#include <cstdint>
#include <string>
#include <vector>

#include "host/parameter_changes.h"
#include "tests/support/bundle_session.h"
#include "tests/support/notes.h"

namespace zantrel::test {

inline constexpr const char* kPitchBundle = "ZantrelPitchCorrector";
inline constexpr int32_t kPitchDelay = 1023;  // the dry path's real delay in samples
// Every correction, a few cents or a transposition of semitones, lands
// within 3 cents at every rate: the shifter's taps sweep whole periods of
// the voice, so their crossfade does not pull the pitch.
inline constexpr double kInTuneCents = 3.0;

// Created and connected, nothing set up.
BundleSession createPitch();
// Main buses at `channels`, set up at `sampleRate` for 32-bit samples, started.
BundleSession openPitch(double sampleRate, int32_t channels, int32_t maxBlock);

// The 57 IDs the state holds, in stream order: 0..6, then 12..61.
const std::vector<uint32_t>& storedIds();
// The processor's saved values by ID (63 slots, meters 0); NaN everywhere
// when the state cannot be read or is not 460 bytes of version 3.
std::vector<double> savedPitchValues(host::PluginInstance& plugin);
// A state stream of `version` holding the values of `values` (63 by ID) at
// the IDs that version keeps.
Bytes pitchState(const std::vector<double>& values, uint32_t version = 3);
// The default of every ID, by ID.
std::vector<double> pitchDefaultValues();

// Normalised values as a user sets them.
double keyValue(int pitchClass);
double transposeValue(int semitones);
double referenceValue(double hz);
double slotValue(int midiNote);
// A sample rate as part of a test's name.
std::string rateName(double rate);

// Hard tuning (flex tune 0) at the fastest retune speed, then `more`.
std::vector<host::ParamPoint> hardTuning(const std::vector<host::ParamPoint>& more = {});

// Retune speed 0, flex tune 0 and mix 100 %: the fastest hard tuning
// (chromatic, as by default).
const std::vector<host::ParamPoint>& fastestHardTune();
// `in` through a mono instance at `sampleRate` in blocks of `blockSize`
// with `settings`; empty when the bundle fails.
std::vector<float> renderPitchMono(double sampleRate, const std::vector<float>& in, int32_t blockSize,
                                   const std::vector<host::ParamPoint>& settings);

// A steady tone of three harmonics, continuous phase, at `hz`.
std::vector<float> harmonicTone(double hz, double sampleRate, int frames, double amplitude = 0.4);

}  // namespace zantrel::test

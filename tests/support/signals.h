#pragma once
// Test signals and measurements shared by every test folder.

#include <cstdint>
#include <vector>

namespace zantrel::test {

inline constexpr double kTwoPi = 6.283185307179586;

std::vector<float> sine(double frequencyHz, double sampleRate, int frames, double amplitude = 0.5,
                        double phase = 0.0);
std::vector<float> impulse(int frames, int at = 0, float height = 1.0f);
// Uniform white noise in [-amplitude, amplitude], reproducible from the seed.
std::vector<float> noise(int frames, uint32_t seed, double amplitude = 0.5);

// |sum of x[n] e^(-i w n)| over n = 0..count-1 by the Goertzel recurrence;
// w in radians per sample.
double dftMagnitude(const float* x, int count, double radiansPerSample);
double dftMagnitude(const double* x, int count, double radiansPerSample);
// Magnitude of one frequency over [begin, end) by the Goertzel recurrence,
// scaled so a full-length sine of amplitude A reads about A.
double goertzelMagnitude(const std::vector<float>& x, double frequencyHz, double sampleRate, int begin = 0,
                         int end = -1);
double rms(const std::vector<float>& x, int begin = 0, int end = -1);
double rmsDb(const std::vector<float>& x, int begin = 0, int end = -1);
// Mean square of [begin, end) above `edgeHz` in dB (as rmsDb reads the whole),
// from a Hann-windowed DFT at every bin above the edge.
double levelAboveDb(const std::vector<float>& x, int begin, int end, double sampleRate, double edgeHz);
double peak(const std::vector<float>& x, int begin = 0, int end = -1);
// Largest absolute difference between two consecutive samples.
double largestStep(const std::vector<float>& x, int begin = 0, int end = -1);

// Fundamental of a periodic signal by normalised autocorrelation with
// parabolic refinement; independent of any detector in the core.
double estimatePitchHz(const std::vector<float>& x, double sampleRate, int begin, int end, double minHz = 50.0,
                       double maxHz = 1500.0);
double centsBetween(double hz, double referenceHz);

}  // namespace zantrel::test

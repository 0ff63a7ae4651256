#pragma once
// Spectral lines of one stretch of a signal. The stretch is weighted by a
// four-term Blackman-Harris window, whose side lobes lie below -92 dB, so a
// line 30 dB under its neighbour is not hidden by the neighbour's leakage.
// Levels are evaluated at any frequency (a windowed DFT by the Goertzel
// recurrence), so a line's frequency is refined to a tiny fraction of a bin
// rather than read off an FFT grid.

#include <vector>

namespace zantrel::test {

struct SpectralLine {
    double hz = 0.0;
    double db = -400.0;  // 20 log10 of the amplitude of the sine that reads the same
};

class WindowedStretch {
public:
    // Samples [begin, end) of x at sampleRate.
    WindowedStretch(const std::vector<float>& x, double sampleRate, int begin, int end);

    double levelDb(double hz) const;
    // Frequency spacing of the stretch's DFT; the main lobe of a line is
    // kMainLobeBins bins wide on each side.
    double binHz() const { return sampleRate_ / static_cast<double>(samples_.size()); }
    static constexpr double kMainLobeBins = 4.0;

    // The strongest line between loHz and hiHz.
    SpectralLine strongestLine(double loHz, double hiHz) const;
    // The strongest other line within spanHz of `line`: the highest peak of
    // the spectrum outside the line's main lobe (level -400 dB when none).
    SpectralLine strongestNeighbour(const SpectralLine& line, double spanHz) const;

private:
    SpectralLine refinePeak(double hz) const;

    std::vector<double> samples_;  // windowed
    double sampleRate_;
    double gain_;  // undoes the window's coherent gain
};

}  // namespace zantrel::test

#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Synthesizes the sound board's 24 clips: short, distinct effects (springs,
// bells, plucks, drums, sweeps), computed from fixed parameters and a
// seeded noise source, so every build writes the same bytes.
class ClipSynth {
public:
    static constexpr int sampleRate = 44100;
    static constexpr int clipCount = 24;

    // The clip's name on its button, for clip 1 to 24.
    static QString title(int clip);
    // Clip 1 to 24 as mono samples from -1 to 1.
    static std::vector<double> samples(int clip);
    // Samples as a 16-bit mono PCM WAV file.
    static QByteArray wav(const std::vector<double>& samples);

private:
    explicit ClipSynth(double seconds, std::uint32_t seed);

    // Building blocks, each adding into the buffer.
    void boing(double base, double wobbleRate, double depth, double decay);
    void sweep(double from, double to, double start, double length, double decay, bool square);
    void pluck(double frequency, double start, double damping);
    void bell(double frequency, double ratio, double index, double start, double decay);
    void drum(double from, double to, double decay);
    void noiseBurst(double start, double length, double decay, double highPass, double level);
    void tone(double frequency, double start, double length, double decay, double level);

    double noise();
    double time(std::size_t index) const { return double(index) / sampleRate; }
    std::size_t index(double seconds) const;
    void finish();

    std::vector<double> m_buffer;
    std::uint32_t m_noiseState;
};

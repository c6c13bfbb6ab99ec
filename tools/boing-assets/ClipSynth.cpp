/*
 * Builds each clip by running a fixed recipe of building blocks that add into one zero-filled
 * buffer; finish() then shapes the edges and scales to a common peak, and wav() packs the result
 * as 16-bit PCM. samples() is the only place that makes a ClipSynth: it sizes the buffer from the
 * recipe's length, seeds the noise generator from the clip number, calls the recipe, then
 * finish(). Each block turns its times in seconds into sample indices through index(), which
 * clamps to the buffer, and keeps its own phase, so blocks may overlap and sum. Blocks that draw
 * noise consume one shared sequence in recipe order, so reordering calls changes the output.
 */
#include "ClipSynth.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double twoPi = 2 * std::numbers::pi;
constexpr double peakLevel = 0.7;
constexpr double attackSeconds = 0.004;
constexpr double releaseSeconds = 0.03;

double note(int semitonesFromA4)
{
    // Equal temperament around A4 = 440 Hz: note(12) = 880 Hz, note(-9) is about 261.6 Hz.
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}
}

QString ClipSynth::title(int clip)
{
    static const char* const titles[clipCount] = {
        "Boing", "Sproing", "Doink", "Bonk",  "Bloop", "Drip", "Pop",  "Blip",
        "Coin",  "Plink",   "Plonk", "Ding",  "Dong",  "Zap",  "Pew",  "Whee",
        "Whoop", "Boom",    "Tss",   "Clap",  "Snap",  "Tada", "Uh-oh", "Wobble",
    };
    return clip >= 1 && clip <= clipCount ? QString::fromLatin1(titles[clip - 1]) : QString();
}

// The buffer holds seconds x sampleRate zero samples (about 13230 for 0.3 s), and every block adds
// into it.
ClipSynth::ClipSynth(double seconds, std::uint32_t seed)
    : m_buffer(std::size_t(seconds * sampleRate), 0.0)
    , m_noiseState(seed)
{
}

std::vector<double> ClipSynth::samples(int clip)
{
    struct Recipe {
        double seconds;
        void (*make)(ClipSynth&);
    };
    static const Recipe recipes[clipCount] = {
        {0.9, [](ClipSynth& s) { s.boing(196, 11, 0.35, 3.5); }},
        {0.8, [](ClipSynth& s) { s.boing(330, 15, 0.45, 4.0); }},
        {0.6, [](ClipSynth& s) { s.boing(130, 7, 0.25, 5.0); }},
        {0.35, [](ClipSynth& s) { s.sweep(420, 180, 0, 0.3, 14, false); s.noiseBurst(0, 0.01, 300, 0.5, 0.4); }},
        {0.3, [](ClipSynth& s) { s.sweep(260, 900, 0, 0.22, 9, false); }},
        {0.45, [](ClipSynth& s) { s.sweep(900, 1900, 0, 0.06, 30, false); s.sweep(1100, 2300, 0.22, 0.05, 40, false); }},
        {0.15, [](ClipSynth& s) { s.sweep(1400, 250, 0, 0.07, 40, false); s.noiseBurst(0, 0.004, 500, 0.8, 0.5); }},
        {0.3, [](ClipSynth& s) { s.tone(note(15), 0, 0.07, 10, 0.5); s.tone(note(22), 0.08, 0.12, 12, 0.5); }},
        {0.6, [](ClipSynth& s) { s.tone(note(14), 0, 0.08, 2, 0.45); s.tone(note(19), 0.08, 0.5, 6, 0.45); }},
        {0.8, [](ClipSynth& s) { s.pluck(note(12), 0, 0.999); }},
        {0.9, [](ClipSynth& s) { s.pluck(note(-14), 0, 0.998); }},
        {0.95, [](ClipSynth& s) { s.bell(note(15), 3.5, 2.0, 0, 4.5); }},
        {0.95, [](ClipSynth& s) { s.bell(note(-9), 1.4, 3.0, 0, 3.5); }},
        {0.4, [](ClipSynth& s) { s.sweep(1600, 90, 0, 0.35, 6, true); }},
        {0.3, [](ClipSynth& s) { s.sweep(2000, 350, 0, 0.22, 8, false); }},
        {0.7, [](ClipSynth& s) { s.sweep(500, 1600, 0, 0.65, 1.5, false); }},
        {0.6, [](ClipSynth& s) { s.sweep(300, 750, 0, 0.25, 1, false); s.sweep(750, 320, 0.25, 0.3, 5, false); }},
        {0.8, [](ClipSynth& s) { s.drum(110, 38, 4.5); s.noiseBurst(0, 0.3, 12, 0.02, 0.25); }},
        {0.35, [](ClipSynth& s) { s.noiseBurst(0, 0.33, 14, 0.9, 0.6); }},
        {0.35, [](ClipSynth& s) {
             for (double start : {0.0, 0.012, 0.026})
                 s.noiseBurst(start, 0.28, 25, 0.4, 0.55);
         }},
        {0.15, [](ClipSynth& s) { s.noiseBurst(0, 0.1, 60, 0.6, 0.7); s.tone(1800, 0, 0.05, 60, 0.25); }},
        {0.95, [](ClipSynth& s) {
             const int chord[] = {3, 7, 10, 15};
             for (int i = 0; i < 4; ++i)
                 s.bell(note(chord[i]), 4.0, 1.2, i * 0.09, 5.0);
         }},
        {0.75, [](ClipSynth& s) { s.tone(note(-2), 0, 0.22, 3, 0.45); s.tone(note(-5), 0.25, 0.45, 4, 0.45); }},
        {0.95, [](ClipSynth& s) { s.boing(160, 6, 0.5, 2.0); }},
    };
    if (clip < 1 || clip > clipCount)
        return {};
    const Recipe& recipe = recipes[clip - 1];
    // The seed differs per clip, so each clip gets its own noise sequence, the same on every run.
    ClipSynth synth(recipe.seconds, 0x5eed0000u + std::uint32_t(clip));
    recipe.make(synth);
    synth.finish();
    return synth.m_buffer;
}

std::size_t ClipSynth::index(double seconds) const
{
    // Clamps to [0, size], so a block that starts or runs past the clip's end is cut off instead
    // of writing beyond the buffer.
    return std::min(m_buffer.size(), std::size_t(std::max(0.0, seconds) * sampleRate));
}

double ClipSynth::noise()
{
    // A 32-bit linear congruential generator: the same sequence everywhere.
    m_noiseState = m_noiseState * 1664525u + 1013904223u;
    // The top 24 of the 32 bits, scaled by 2^-23, give 0 to just under 2, then shifted to [-1, 1).
    return double(m_noiseState >> 8) / double(1u << 23) - 1.0;
}

void ClipSynth::boing(double base, double wobbleRate, double depth, double decay)
{
    // A spring: the pitch wobbles fast and settles while it sags.
    double phase = 0;
    for (std::size_t i = 0; i < m_buffer.size(); ++i) {
        const double t = time(i);
        const double wobble = depth * std::exp(-2.5 * t) * std::sin(twoPi * wobbleRate * t);
        // The wobble swings the pitch by up to depth and dies out with exp(-2.5 t), while the last
        // factor lowers it by a quarter per second: at 0.9 s it is 22.5% below base before wobble.
        const double frequency = base * (1 + wobble) * (1 - 0.25 * t);
        // Phase is accumulated rather than computed as f x t, so a changing frequency stays
        // continuous.
        phase += twoPi * frequency / sampleRate;
        const double voice = std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase);
        m_buffer[i] += voice * std::exp(-decay * t);
    }
}

void ClipSynth::sweep(double from, double to, double start, double length, double decay, bool square)
{
    double phase = 0;
    const std::size_t first = index(start);
    const std::size_t last = index(start + length);
    for (std::size_t i = first; i < last; ++i) {
        const double t = time(i - first);
        const double progress = t / length;
        // Exponential glide: 420 to 180 Hz over 0.3 s passes about 275 Hz at the midpoint.
        const double frequency = from * std::pow(to / from, progress); // even in pitch
        phase += twoPi * frequency / sampleRate;
        const double wave = square ? std::tanh(4 * std::sin(phase)) * 0.6 : std::sin(phase);
        // Linear fade over the last 30 ms of the segment, so it ends at zero instead of clicking.
        const double fade = std::min(1.0, (length - t) / releaseSeconds);
        m_buffer[i] += wave * std::exp(-decay * t) * fade;
    }
}

void ClipSynth::pluck(double frequency, double start, double damping)
{
    // Karplus-Strong: a burst of noise circulating in a damped delay line.
    // The burst is softened and centred, so the string rings without a
    // buzz or an offset.
    const std::size_t period = std::max<std::size_t>(2, std::size_t(sampleRate / frequency));
    std::vector<double> line(period);
    double smoothed = 0;
    for (double& sample : line) {
        smoothed += 0.5 * (noise() - smoothed);
        sample = smoothed;
    }
    double mean = 0;
    for (double sample : line)
        mean += sample / double(period);
    for (double& sample : line)
        sample -= mean;
    std::size_t position = 0;
    double previousIn = 0;
    double previousOut = 0;
    for (std::size_t i = index(start); i < m_buffer.size(); ++i) {
        const double current = line[position];
        const double next = line[(position + 1) % period];
        // Averaging neighbours and scaling by a damping below 1 dulls and shortens the note a
        // little on every pass around the line.
        line[position] = damping * 0.5 * (current + next);
        // A DC blocker on the way out.
        previousOut = current - previousIn + 0.995 * previousOut;
        previousIn = current;
        m_buffer[i] += previousOut;
        position = (position + 1) % period;
    }
}

void ClipSynth::bell(double frequency, double ratio, double index, double start, double decay)
{
    // Two-operator FM: the modulator's brightness fades faster than the tone.
    for (std::size_t i = this->index(start); i < m_buffer.size(); ++i) {
        const double t = time(i) - start;
        // The modulator decays 1.5 times as fast as the tone, so the bell starts bright and
        // settles towards a pure sine.
        const double modulator = index * std::exp(-decay * 1.5 * t) * std::sin(twoPi * frequency * ratio * t);
        m_buffer[i] += 0.5 * std::sin(twoPi * frequency * t + modulator) * std::exp(-decay * t);
    }
}

void ClipSynth::drum(double from, double to, double decay)
{
    double phase = 0;
    for (std::size_t i = 0; i < m_buffer.size(); ++i) {
        const double t = time(i);
        // The pitch falls from from towards to at exp(-18 t): with 110 and 38 Hz it is about 50 Hz
        // after 0.1 s.
        const double frequency = to + (from - to) * std::exp(-18 * t);
        phase += twoPi * frequency / sampleRate;
        m_buffer[i] += std::sin(phase) * std::exp(-decay * t);
    }
}

void ClipSynth::noiseBurst(double start, double length, double decay, double highPass, double level)
{
    // highPass from 0 (all noise) to 1 (only the hiss): a one-pole filter.
    double lowPassed = 0;
    const std::size_t first = index(start);
    const std::size_t last = index(start + length);
    for (std::size_t i = first; i < last; ++i) {
        const double t = time(i - first);
        const double raw = noise();
        // lowPassed follows the noise by a step of (1 - highPass) per sample, and part of it is
        // subtracted from the raw noise on the next line.
        lowPassed += (1 - highPass) * (raw - lowPassed);
        const double filtered = highPass > 0 ? raw - lowPassed * highPass : raw;
        const double fade = std::min(1.0, (length - t) / releaseSeconds);
        m_buffer[i] += level * filtered * std::exp(-decay * t) * fade;
    }
}

void ClipSynth::tone(double frequency, double start, double length, double decay, double level)
{
    const std::size_t first = index(start);
    const std::size_t last = index(start + length);
    for (std::size_t i = first; i < last; ++i) {
        // Each tone restarts its phase at its own start; harmonics at 2x and 3x with levels 0.3
        // and 0.15 give a fuller timbre than a sine.
        const double t = time(i - first);
        const double wave = std::sin(twoPi * frequency * t) + 0.3 * std::sin(twoPi * 2 * frequency * t)
            + 0.15 * std::sin(twoPi * 3 * frequency * t);
        const double fade = std::min(1.0, (length - t) / releaseSeconds);
        m_buffer[i] += level * wave * std::exp(-decay * t) * fade;
    }
}

void ClipSynth::finish()
{
    // A short attack and release against clicks, then a common peak level.
    const std::size_t attack = index(attackSeconds);
    const std::size_t release = index(releaseSeconds);
    const std::size_t size = m_buffer.size();
    for (std::size_t i = 0; i < size; ++i) {
        double gain = 1.0;
        // Ramps: the attack is 176 samples (4 ms) and the release about 1323 samples (30 ms);
        // where both apply, the smaller gain wins.
        if (i < attack)
            gain = double(i) / attack;
        if (size - i < release)
            gain = std::min(gain, double(size - i) / release);
        m_buffer[i] *= gain;
    }
    double peak = 0;
    for (double sample : m_buffer)
        peak = std::max(peak, std::abs(sample));
    // A silent buffer is left as is, avoiding a division by zero.
    if (peak > 0) {
        for (double& sample : m_buffer)
            sample *= peakLevel / peak;
    }
}

QByteArray ClipSynth::wav(const std::vector<double>& samples)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // Two bytes per 16-bit mono sample; the RIFF size counts everything after its own 8 bytes,
    // which is 36 header bytes plus the data.
    const quint32 dataSize = quint32(samples.size() * 2);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataSize);
    out.writeRawData("WAVEfmt ", 8);
    // fmt chunk: 16 bytes long, format 1 (PCM), 1 channel, the sample rate, bytes per second (rate
    // x 2), block alignment 2 and 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(sampleRate) << quint32(sampleRate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << dataSize;
    for (double sample : samples)
        out << qint16(std::lround(std::clamp(sample, -1.0, 1.0) * 32767));
    return bytes;
}

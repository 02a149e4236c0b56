/*
 * Runs a windowed FFT gain stage over a stream and overlap-adds the result, delayed by 4096
 * samples. process() stores samples in rings and, at hops of 256 once a full frame is in, calls
 * processSlice(). That transforms the newest frame, gets target cuts from the main signal or the
 * sidechain, smooths them over bins and time into gainDb, and adds the filtered frame to outAcc.
 * The sample counter places both the frame in the rings and the point where dry and wet are read.
 * The main channels share one set of gains.
 */
#pragma once

#include "dsp/Sensitivity.h"
#include "dsp/SuppressorSettings.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace reference
{
/** The suppressor written the straightforward way, one sample and one formula at a time, with every
    per-bin quantity recomputed each frame in double precision. The yardstick for the fast one. */
class Suppressor
{
public:
    static constexpr int frame = 4096, ring = 8192, bins = 2049, hop = 256, last = bins - 1;

    explicit Suppressor (double rate) : sampleRate (rate)
    {
        for (int i = 0; i < frame; ++i)
            window[(size_t) i] = (float) std::sqrt (0.5 - 0.5 * std::cos (2.0 * M_PI * i / frame));
        std::fill (power.begin(), power.end(), 1.0e-6f);
        std::fill (keyPower.begin(), keyPower.end(), 1.0e-6f);
    }

    void setSettings (const lorvel::SuppressorSettings& newSettings) { settings = newSettings; }

    lorvel::SuppressorSettings settings;
    std::vector<float> gainDb = std::vector<float> (bins, 0.0f);

    // Works in place. The rings allow at most two main channels, while the sidechain is averaged
    // to one key and may have more.
    void process (float* const* main, int numChannels, int numSamples, const float* const* sidechain, int numSidechainChannels)
    {
        channels = numChannels;
        for (int j = 0; j < numSamples; ++j)
        {
            const auto p = (size_t) (counter % ring);
            for (int c = 0; c < channels; ++c)
                inRing[(size_t) c][p] = main[c][j];
            auto key = 0.0f;
            for (int c = 0; c < numSidechainChannels; ++c)
                key += sidechain[c][j];
            keyRing[p] = numSidechainChannels > 0 ? key / (float) numSidechainChannels : 0.0f;

            // Counting before the slice makes the frame end at the sample just stored: the first
            // slice runs at 4096 and the next at 4352.
            ++counter;
            if (counter % hop == 0 && counter >= frame)
                processSlice();

            for (int c = 0; c < channels; ++c)
            {
                if (counter <= frame)
                {
                    main[c][j] = 0.0f;
                    continue;
                }
                // At counter 5000 this reads sample 903, while a frame ending now starts at 904,
                // so no later slice can add to it. The wet slot is then zeroed for its next use
                // 8192 samples on.
                const auto q = (size_t) ((counter - frame - 1) % ring);
                const auto dry = inRing[(size_t) c][q];
                const auto wet = outAcc[(size_t) c][q];
                outAcc[(size_t) c][q] = 0.0f;
                main[c][j] = settings.delta ? dry - wet : dry + (wet - dry) * settings.mix;
            }
        }
    }

private:
    using Ring = std::vector<float>;

    void transform (const Ring& source, std::vector<float>& spectrum)
    {
        std::fill (spectrum.begin(), spectrum.end(), 0.0f);
        for (int i = 0; i < frame; ++i)
            spectrum[(size_t) i] = source[(size_t) ((counter - frame + (std::uint64_t) i) % ring)] * window[(size_t) i];
        fft.performRealOnlyForwardTransform (spectrum.data(), true);
    }

    /** Means over runs of bins from a running sum in double precision. */
    struct Means
    {
        explicit Means (const std::vector<double>& values) : prefix (values.size() + 1, 0.0)
        {
            for (size_t i = 0; i < values.size(); ++i)
                prefix[i + 1] = prefix[i] + values[i];
        }

        // Both ends count. For values 2, 4, 6 the prefix is 0, 2, 6, 12, so between (1, 2) is (12
        // - 2) / 2 = 5. Needs 0 <= lo <= hi <= last.
        double between (int lo, int hi) const { return (prefix[(size_t) hi + 1] - prefix[(size_t) lo]) / (hi - lo + 1); }

        // Rounds the span outwards and clips it to the spectrum: k = 10 and s = 2.5 average bins 7
        // .. 13.
        double around (double k, double s) const
        {
            return between (std::max ((int) std::floor (k - s), 0), std::min ((int) std::ceil (k + s), last));
        }

        std::vector<double> prefix;
    };

    double sensitivity (double f) const
    {
        const auto& F = lorvel::sensitivityFreqs;
        const auto& S = settings.sensitivityDb;
        if (f <= F[0])
            return S[0];
        if (f >= F[9])
            return S[9];
        size_t i = 0;
        while (! (F[i] <= f && f < F[i + 1]))
            ++i;
        const auto t = std::log (f / F[i]) / std::log ((double) F[i + 1] / F[i]);
        return S[i] + (S[i + 1] - S[i]) * t * t * (3.0 - 2.0 * t);
    }

    // Weight from 0 to 1 that scales a cut. The range edges are one-octave ramps: the low one is 0
    // half an octave below lowHz, 0.5 at lowHz and 1 half an octave above. The gate is 0 at a
    // sensitivity of -24 dB, 0.5 at -21 and 1 from -18 up.
    double shaping (double f) const
    {
        const auto lo = std::clamp (std::log2 (f / settings.lowHz) + 0.5, 0.0, 1.0);
        const auto hi = std::clamp (std::log2 (settings.highHz / f) + 0.5, 0.0, 1.0);
        const auto edge = lo * lo * (3.0 - 2.0 * lo) * hi * hi * (3.0 - 2.0 * hi);
        const auto gate = std::clamp ((sensitivity (f) + 24.0) / 6.0, 0.0, 1.0);
        return edge * gate;
    }

    // Finds bins whose regional level stands above their surroundings by more than the threshold.
    // It reads spectra, so the main channels must be transformed first.
    std::vector<double> ownTargets (double hopSeconds)
    {
        const auto binHz = sampleRate / frame;
        const double w = settings.widthOct;
        const auto a = std::exp (-hopSeconds / (std::clamp (0.3 * settings.releaseMs, 6.0, 40.0) / 1000.0));
        for (int k = 0; k < bins; ++k)
        {
            double P = 0.0;
            for (int c = 0; c < channels; ++c)
                P += std::pow (spectra[(size_t) c][2 * (size_t) k], 2.0) + std::pow (spectra[(size_t) c][2 * (size_t) k + 1], 2.0);
            P /= channels;
            power[(size_t) k] = (float) (a * power[(size_t) k] + (1.0 - a) * P);
        }

        std::vector<double> D (bins);
        for (int k = 0; k < bins; ++k)
        {
            if (w >= 0.12)
            {
                double sum = 0.0;
                // The triangular weights 1 .. 6 .. 1 sum to 36, and bins past either end repeat
                // the edge bin. Narrower widths skip this blur, which would flatten narrow peaks.
                for (int j = -5; j <= 5; ++j)
                    sum += (double) (6 - std::abs (j)) * power[(size_t) std::clamp (k + j, 0, last)];
                D[(size_t) k] = 10.0 * std::log10 (sum / 36.0 + 1e-12);
            }
            else
            {
                D[(size_t) k] = 10.0 * std::log10 (power[(size_t) k] + 1e-12);
            }
        }

        // Smallest half width in bins, growing from 0 at 0.03 octaves to 130 Hz at 0.3, which is
        // about 11 bins at 48 kHz.
        const auto m1 = 130.0 * std::clamp ((w - 0.03) / 0.27, 0.0, 1.0) / binHz;
        const Means meansOfD (D);
        std::vector<double> T (bins, 0.0);
        for (int k = 1; k < bins; ++k)
        {
            const auto A1 = meansOfD.around (k, std::max ((std::pow (2.0, std::max (w, 0.01) / 2.0) - 1.0) * k, m1));
            const auto so = std::max ((std::pow (2.0, std::max (3.0 * w, 1.0) / 2.0) - 1.0) * k, std::max (3.0 * m1, 2.0));
            auto B = meansOfD.around (k, so);
            const auto si = std::max (m1, 1.0);
            const auto innerLo = std::max ((int) std::floor (k - si), 0);
            const auto innerHi = std::min ((int) std::ceil (k + si), last);
            auto outerLo = (int) std::floor (k - so);
            auto outerHi = (int) std::ceil (k + so);
            if (innerLo >= outerLo && innerHi <= outerHi)
            {
                outerLo = std::max (outerLo, 0);
                outerHi = std::min (outerHi, last);
                // Taking the louder side keeps a slope or step from passing as a peak: side means
                // of 20 and 40 dB make B at least 40.
                B = std::max ({ B, meansOfD.between (outerLo, innerLo), meansOfD.between (innerHi, outerHi) });
            }
            const auto s = sensitivity (k * binHz);
            // A sensitivity of +10 lowers the threshold by 6 dB, while -10 raises it by 10.
            const auto adj = s > 0.0 ? 0.6 * s : s;
            const auto e = A1 - B - (settings.threshDb - adj);
            // At depth 0.5 an excess of 6 dB asks for a 6 dB cut. The cap of 24 dB applies before
            // shaping scales the cut down.
            T[(size_t) k] = -std::min (2.0 * settings.depth * std::max (e, 0.0), 24.0) * shaping (k * binHz);
        }
        return T;
    }

    std::vector<double> keyTargets (double hopSeconds)
    {
        transform (keyRing, keySpectrum);
        const auto a = std::exp (-hopSeconds / 0.040);
        std::vector<double> K (bins);
        for (int k = 0; k < bins; ++k)
        {
            const double Pk = std::pow (keySpectrum[2 * (size_t) k], 2.0) + std::pow (keySpectrum[2 * (size_t) k + 1], 2.0);
            keyPower[(size_t) k] = (float) (a * keyPower[(size_t) k] + (1.0 - a) * Pk);
            K[(size_t) k] = 10.0 * std::log10 (keyPower[(size_t) k] + 1e-12);
        }

        const double w = settings.widthOct;
        const Means meansOfK (K);
        std::vector<double> Ks (bins, 0.0);
        // Lies below the -120 dB floor of K, so bin 1 replaces it.
        double Kmax = -200.0;
        for (int k = 1; k < bins; ++k)
        {
            Ks[(size_t) k] = meansOfK.around (k, std::max ((std::pow (2.0, std::max (w, 0.01) / 2.0) - 1.0) * k, 1.0));
            Kmax = std::max (Kmax, Ks[(size_t) k]);
        }
        // 0 up to a peak of -15 dB, 0.5 at -7.5 and 1 from 0 dB, so the cuts fade in with the
        // key's level.
        const auto presence = std::clamp ((Kmax + 15.0) / 15.0, 0.0, 1.0);
        const auto reach = 3.0 * settings.threshDb + 12.0;
        std::vector<double> T (bins, 0.0);
        for (int k = 1; k < bins; ++k)
        {
            // 1 at the loudest region, 0 at reach dB below it; a threshold of 6 gives a reach of
            // 30 dB. Squaring turns halfway into a quarter, a 6 dB cut at depth 1.
            const auto o = std::clamp ((Ks[(size_t) k] - Kmax) / reach + 1.0, 0.0, 1.0);
            T[(size_t) k] = -24.0 * settings.depth * o * o * shaping (k * sampleRate / frame) * presence;
        }
        return T;
    }

    void processSlice()
    {
        const auto hopSeconds = hop / sampleRate;
        for (int c = 0; c < channels; ++c)
            transform (inRing[(size_t) c], spectra[(size_t) c]);

        const auto T = settings.key ? keyTargets (hopSeconds) : ownTargets (hopSeconds);
        const double w = settings.widthOct;
        const auto r = settings.key ? std::pow (2.0, std::max (w / 2.0, 0.01) / 2.0) - 1.0
                                    : std::pow (2.0, std::max (w / 2.0, 0.02) / 2.0) - 1.0;
        const auto m = settings.key ? 1.0 : 0.0;

        const Means meansOfT (T);
        for (int k = 0; k < bins; ++k)
        {
            const auto Ts = meansOfT.around (k, std::max (r * k, m));
            // A target below the current gain deepens the cut and uses the attack time; otherwise
            // the release applies.
            const auto tauMs = Ts < gainDb[(size_t) k] ? std::max (settings.attackMs, 0.5f) : std::max (settings.releaseMs, 5.0f);
            // With a 5 ms attack at 48 kHz the hop is 5.33 ms, so c is 0.34 and one slice covers
            // 66 % of the distance.
            const auto c = std::exp (-hopSeconds / (tauMs / 1000.0));
            gainDb[(size_t) k] = (float) (gainDb[(size_t) k] + (1.0 - c) * (Ts - gainDb[(size_t) k]));
        }

        for (int c = 0; c < channels; ++c)
        {
            auto& spectrum = spectra[(size_t) c];
            for (int k = 0; k < bins; ++k)
            {
                const auto g = (float) std::pow (10.0, gainDb[(size_t) k] / 20.0);
                spectrum[2 * (size_t) k] *= g;
                spectrum[2 * (size_t) k + 1] *= g;
            }
            fft.performRealOnlyInverseTransform (spectrum.data());
            // The Hann windows overlap 16 deep at this hop and sum to 8, so 0.125 restores unity
            // gain.
            for (int i = 0; i < frame; ++i)
                outAcc[(size_t) c][(size_t) ((counter - frame + (std::uint64_t) i) % ring)] += spectrum[(size_t) i] * window[(size_t) i] * 0.125f;
        }
    }

    double sampleRate;
    juce::dsp::FFT fft { 12 };
    std::array<float, frame> window {};
    Ring keyRing = Ring (ring, 0.0f);
    std::array<Ring, 2> inRing { Ring (ring, 0.0f), Ring (ring, 0.0f) };
    std::array<Ring, 2> outAcc { Ring (ring, 0.0f), Ring (ring, 0.0f) };
    std::array<std::vector<float>, 2> spectra { std::vector<float> (2 * frame), std::vector<float> (2 * frame) };
    std::vector<float> keySpectrum = std::vector<float> (2 * frame);
    std::vector<float> power = std::vector<float> (bins);
    std::vector<float> keyPower = std::vector<float> (bins);
    // Unsigned, so counter - frame is only formed once a full frame has arrived.
    std::uint64_t counter = 0;
    int channels = 1;
};
} // namespace reference

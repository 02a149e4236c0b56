/*
 * Checks a loudness weighting filter against the BS.1770 response, and its batched and vector
 * routes against plainer ones. The response tests send sines through a weigher and compare the
 * measured gain with figures worked out here from biquad coefficients or analogue prototypes. The
 * equivalence tests send the same samples through different call lengths, lane groupings and
 * vector widths, and mostly demand exactly equal sums of squares. A weigher carries filter state
 * from call to call, so two of them are comparable only if both start fresh and see the same
 * samples in the same order. The vector width is set by a free function rather than on a weigher,
 * so tests that change it put it back to avx512 at the end.
 */
#include "family/Weigher.h"
#include "family/WideVectors.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <numeric>
#include <random>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793;
using Complex = std::complex<double>;

// Coefficients of a second-order section scaled so that a0 is 1, which is why only a1 and a2 are
// stored and the denominator below starts at 1.0.
struct Biquad
{
    double b0, b1, b2, a1, a2;

    // Evaluates the transfer function on the unit circle, where a delay of one sample is a
    // rotation by -2 pi f / fs. At 0 Hz both rotations are 1, so the published high-pass gives 1 -
    // 2 + 1 = 0 in the numerator and blocks a constant.
    double magnitudeAt (double frequency, double sampleRate) const
    {
        const auto z1 = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
        const auto z2 = z1 * z1;
        return std::abs ((b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2));
    }
};

// The coefficients BS.1770 publishes for 48 kHz.
constexpr Biquad publishedShelf { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
constexpr Biquad publishedHighPass { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };

// The recommendation's analogue prototypes, read through the bilinear transform's frequency warping;
// the published high-pass keeps an unnormalised numerator, which adds the gain a0.
double bs1770Magnitude (double frequency, double sampleRate)
{
    // Frequency relative to a corner after the bilinear warping: exactly 1 at the corner itself,
    // whatever the sample rate. The frequency must stay below half the rate, where the tangent
    // turns over.
    const auto warped = [&] (double corner) { return std::tan (pi * frequency / sampleRate) / std::tan (pi * corner / sampleRate); };

    const auto shelfS = Complex (0.0, warped (1681.974450955533));
    const auto shelfQ = 0.7071752369554196;
    // The shelf tends to 1 far below its corner and to `high`, about 1.585 or 4 dB, far above it.
    // `mid` is close to the square root of `high`, about 1.259, and shapes the transition between
    // the two.
    const auto high = std::pow (10.0, 3.999843853973347 / 20.0);
    const auto mid = std::pow (high, 0.4996667741545416);
    const auto shelf = (high * shelfS * shelfS + mid * shelfS / shelfQ + 1.0) / (shelfS * shelfS + shelfS / shelfQ + 1.0);

    const auto hpCorner = 38.13547087602444;
    const auto hpQ = 0.5003270373238773;
    const auto hpS = Complex (0.0, warped (hpCorner));
    const auto k = std::tan (pi * hpCorner / sampleRate);
    // The first factor is the a0 gain mentioned above. At 48 kHz k is about 0.0025, so the factor
    // is about 1.005 or 0.043 dB; without it the comparison with the published coefficients would
    // miss its 0.001 dB tolerance.
    const auto highPass = (1.0 + k / hpQ + k * k) * hpS * hpS / (hpS * hpS + hpS / hpQ + 1.0);

    return std::abs (shelf * highPass);
}

// Steady-state gain in dB for a sine of amplitude 1. The reset makes each measurement independent
// of earlier ones, so one weigher can serve many frequencies and rates. The same tone goes to
// every channel, so the mean over the channels is the same for mono and stereo.
double measuredGainDb (family::Weigher& weigher, double frequency, double sampleRate, int numChannels)
{
    // One second holds whole periods of every test tone; the first second settles the filters.
    const auto length = (int) sampleRate;
    juce::AudioBuffer<float> second (numChannels, length);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int n = 0; n < length; ++n)
            second.setSample (ch, n, (float) std::sin (2.0 * pi * frequency * n / sampleRate));

    weigher.reset();
    // The result is dropped because it contains the start-up transient. The same buffer can follow
    // itself without a jump in phase, since a whole number of periods fits in it.
    weigher.power (second, sampleRate);
    const auto meanSquare = weigher.power (second, sampleRate);
    return 10.0 * std::log10 (2.0 * meanSquare); // a unit sine has a mean square of 1/2
}

TEST (Weigher, MatchesThePublished48kHzFilter)
{
    family::Weigher weigher;

    for (const auto frequency : { 30.0, 100.0, 1000.0, 3000.0, 10000.0, 20000.0 })
    {
        // The two sections run in series, so their magnitudes multiply.
        const auto expectedDb = 20.0 * std::log10 (publishedShelf.magnitudeAt (frequency, 48000.0) * publishedHighPass.magnitudeAt (frequency, 48000.0));
        EXPECT_NEAR (measuredGainDb (weigher, frequency, 48000.0, 1), expectedDb, 0.01) << frequency << " Hz";
        // Ties the analogue reference to the published coefficients at the one rate they cover, so
        // that the next test can rely on it at other rates.
        EXPECT_NEAR (20.0 * std::log10 (bs1770Magnitude (frequency, 48000.0)), expectedDb, 0.001) << "reference at " << frequency << " Hz";
    }
}

TEST (Weigher, ResponseMatchesBs1770AtEveryRate)
{
    family::Weigher weigher; // one weigher for all rates: it redesigns when the rate changes

    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const auto frequency : { 100.0, 1000.0, 10000.0 })
            for (const auto numChannels : { 1, 2 })
                EXPECT_NEAR (measuredGainDb (weigher, frequency, sampleRate, numChannels), 20.0 * std::log10 (bs1770Magnitude (frequency, sampleRate)), 0.1)
                    << frequency << " Hz at " << sampleRate << " Hz, " << numChannels << " channel(s)";
}

TEST (Weigher, StereoIsTheMeanOfEachChannelMeasuredAlone)
{
    // Different tones per channel and blocks of several lengths, so states that leak between channels
    // or blocks show up.
    constexpr double sampleRate = 48000.0;
    // Three separate filter histories: the mono weighers must receive each block alongside the
    // stereo one, or their states would drift apart from it.
    family::Weigher stereo, left, right;

    int start = 0;
    for (const auto length : { 1, 7, 512, 333, 4096 })
    {
        juce::AudioBuffer<float> both (2, length), leftOnly (1, length), rightOnly (1, length);
        for (int n = 0; n < length; ++n)
        {
            // Counting from `start` keeps both tones continuous over block boundaries.
            const auto t = (start + n) / sampleRate;
            leftOnly.setSample (0, n, (float) (0.5 * std::sin (2.0 * pi * 60.0 * t)));
            rightOnly.setSample (0, n, (float) (0.25 * std::sin (2.0 * pi * 5000.0 * t)));
        }
        both.copyFrom (0, 0, leftOnly, 0, 0, length);
        both.copyFrom (1, 0, rightOnly, 0, 0, length);
        start += length;

        // The tolerance scales with the expected power. The first block is the single sample at t
        // = 0, where both sines are 0, so there the tolerance is 0 too and the stereo power must
        // be exactly 0.
        const auto expected = (left.power (leftOnly, sampleRate) + right.power (rightOnly, sampleRate)) / 2.0;
        EXPECT_NEAR (stereo.power (both, sampleRate), expected, 1.0e-12 * expected) << "block of " << length;
    }
}

TEST (Weigher, EachLaneWeighsExactlyAsAWeigherOfItsOwn)
{
    constexpr double sampleRate = 44100.0;
    constexpr int numLanes = family::Weigher::maxLanes;
    family::Weigher together;
    // These live through all the blocks, as `together` does, so the comparison also covers the
    // state each lane carries between calls.
    std::array<family::Weigher, numLanes> alone;
    std::vector<std::vector<float>> signals (numLanes);

    int start = 0;
    for (const auto length : { 1, 32, 5, 700 })
    {
        const float* lanes[numLanes];
        for (int lane = 0; lane < numLanes; ++lane)
        {
            auto& signal = signals[(size_t) lane];
            signal.resize ((size_t) length);
            for (int n = 0; n < length; ++n)
                signal[(size_t) n] = (float) (0.3 * std::sin (2.0 * pi * (50.0 + 3000.0 * lane) * (start + n) / sampleRate));
            // Taken after the resize, which may move the samples to new storage.
            lanes[lane] = signal.data();
        }
        start += length;

        double sums[numLanes] {};
        together.laneSums (lanes, numLanes, length, sampleRate, sums);
        for (int lane = 0; lane < numLanes; ++lane)
            EXPECT_EQ (sums[lane], alone[(size_t) lane].sumOfSquares (&lanes[lane], 1, length, sampleRate)) << "lane " << lane << ", block of " << length;
    }
}

// Covers no samples and no channels separately. Either could turn a mean into 0 / 0, and the
// resulting NaN would fail the comparison with 0.
TEST (Weigher, EmptyBlockMeasuresNothing)
{
    family::Weigher weigher;
    EXPECT_EQ (weigher.power (juce::AudioBuffer<float> (2, 0), 48000.0), 0.0);
    EXPECT_EQ (weigher.power (juce::AudioBuffer<float> (0, 64), 48000.0), 0.0);
}

// Noise in four lanes, different per lane, with bursts of silence and full scale.
std::vector<std::vector<float>> noiseLanes (int length)
{
    // The fixed seed makes repeated calls with the same length return the same signals.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<std::vector<float>> lanes (family::Weigher::maxLanes, std::vector<float> ((size_t) length));
    // Stretches of 997 samples cycle through noise, silence, noise: samples 997 to 1993 are the
    // first silent ones. Lane 0 reaches up to full scale and lane 3 a quarter of it, so mixed-up
    // lanes change the sums.
    for (size_t lane = 0; lane < lanes.size(); ++lane)
        for (int n = 0; n < length; ++n)
            lanes[lane][(size_t) n] = (n / 997) % 3 == 1 ? 0.0f : noise (random) / (float) (lane + 1);
    return lanes;
}

TEST (Weigher, AgreesWithThePlainTransposedDirectFormToRounding)
{
    // The recursion runs in a rearranged form; it must stay the same filter, to rounding.
    constexpr double sampleRate = 48000.0;
    const auto signal = noiseLanes (48000)[0];

    const auto weighedPlainly = [&] (const Biquad& shelf, const Biquad& highPass)
    {
        double states[2][2] {}, sum = 0.0;
        for (const auto sample : signal)
        {
            auto x = (double) sample;
            int stage = 0;
            for (const auto& f : { shelf, highPass })
            {
                // Each stage has its own row of state, kept from sample to sample: row 0 for the
                // shelf, row 1 for the high-pass.
                auto& z = states[stage++];
                const auto y = f.b0 * x + z[0];
                // The order matters: y needs the old z[0], and z[0] needs the old z[1], so z[1] is
                // written last.
                z[0] = f.b1 * x - f.a1 * y + z[1];
                z[1] = f.b2 * x - f.a2 * y;
                x = y;
            }
            sum += x * x;
        }
        return sum;
    };

    family::Weigher weigher;
    const float* lanes[] { signal.data() };
    double sum = 0.0;
    weigher.laneSums (lanes, 1, (int) signal.size(), sampleRate, &sum);
    // The published coefficients are rounded to about 14 digits, so they only bound the result loosely.
    EXPECT_NEAR (sum, weighedPlainly (publishedShelf, publishedHighPass), 1.0e-6 * sum);
}

TEST (Weigher, RunsSumAsSeparateCallsAndBothVectorPathsAgreeExactly)
{
    constexpr double sampleRate = 44100.0;
    constexpr int length = 1000, firstRun = 13, runLength = 32;
    const auto signals = noiseLanes (length);
    const float* lanes[family::Weigher::maxLanes];
    for (size_t lane = 0; lane < signals.size(); ++lane)
        lanes[lane] = signals[lane].data();

    for (const auto numLanes : { 1, 3, 4 })
    {
        // Room for the short first run, the full runs and a partial last one. Here 1000 samples
        // make 13, then 30 times 32, then 27, which is 32 runs, and 1000 / 32 + 2 gives 33. Each
        // run takes `maxLanes` slots even when fewer lanes are weighed.
        std::vector<double> separately, batched ((size_t) (length / runLength + 2) * family::Weigher::maxLanes);
        family::Weigher one;
        for (int start = 0; start < length;)
        {
            const auto run = std::min (start == 0 ? firstRun : runLength, length - start);
            const float* offsetLanes[family::Weigher::maxLanes];
            for (int lane = 0; lane < numLanes; ++lane)
                offsetLanes[lane] = lanes[lane] + start;
            // Zeroed because the slots of unused lanes are stored and compared as well.
            double sums[family::Weigher::maxLanes] {};
            one.laneSums (offsetLanes, numLanes, run, sampleRate, sums);
            separately.insert (separately.end(), sums, sums + family::Weigher::maxLanes);
            start += run;
        }

        for (const auto width : { family::wide::Width::avx512, family::wide::Width::avx2, family::wide::Width::baseline })
        {
            family::wide::limit (width);
            family::Weigher all;
            // The buffer is reused for each width, so sums left from the previous one could hide a
            // run that was not written.
            std::fill (batched.begin(), batched.end(), 0.0);
            all.laneRunSums (lanes, numLanes, length, firstRun, runLength, sampleRate, batched.data());
            for (size_t i = 0; i < separately.size(); ++i)
                ASSERT_EQ (batched[i], separately[i]) << numLanes << " lanes, run " << i / family::Weigher::maxLanes
                                                      << ", vector width " << (int) width;
        }
        family::wide::limit (family::wide::Width::avx512);
    }
}
} // namespace

TEST (Weigher, EveryVectorPathGivesTheSameSumsAndStatesAtEveryLengthAndRunPlacement)
{
    // Lengths around the wide path's chunks of eight and its ramps, runs ending anywhere in them, and
    // calls in a row, so states carried from one call to the next are compared too.
    constexpr double sampleRate = 48000.0;
    constexpr int lengths[] { 0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 15, 16, 17, 31, 33, 64, 100 };
    // One stretch of noise long enough for all the calls laid end to end, 331 samples.
    const auto signals = noiseLanes (std::accumulate (std::begin (lengths), std::end (lengths), 0));
    struct Runs { int first, length; };

    for (const auto runs : { Runs { 1, 1 }, Runs { 3, 5 }, Runs { 13, 32 }, Runs { 40, 7 } })
        for (const auto numLanes : { 1, 3, 4 })
        {
            std::vector<std::vector<double>> sumsByWidth;
            for (const auto width : { family::wide::Width::avx512, family::wide::Width::avx2, family::wide::Width::baseline })
            {
                family::wide::limit (width);
                family::Weigher weigher;
                std::vector<double> all;
                int start = 0;
                for (const auto length : lengths)
                {
                    const float* lanes[family::Weigher::maxLanes];
                    for (int lane = 0; lane < numLanes; ++lane)
                        lanes[lane] = signals[(size_t) lane].data() + start;
                    // A sum of squares cannot be negative, so -1 marks slots that were not
                    // written. They are compared too, which shows up a width that writes more or
                    // fewer runs than another.
                    std::vector<double> sums ((size_t) (length / runs.length + 2) * family::Weigher::maxLanes, -1.0);
                    weigher.laneRunSums (lanes, numLanes, length, runs.first, runs.length, sampleRate, sums.data());
                    all.insert (all.end(), sums.begin(), sums.end());
                    start += length;
                }
                sumsByWidth.push_back (all);
            }
            family::wide::limit (family::wide::Width::avx512);

            // The avx512 results at index 0 serve as the reference for the other two widths.
            for (size_t w = 1; w < sumsByWidth.size(); ++w)
                for (size_t i = 0; i < sumsByWidth[0].size(); ++i)
                    ASSERT_EQ (sumsByWidth[0][i], sumsByWidth[w][i])
                        << numLanes << " lanes, runs of " << runs.first << " then " << runs.length << ", value " << i << ", width " << w;
        }
}

namespace
{
/** Weighs `calls` in turn, each with runs on the grid of segments (as the gain match's steps are),
    and returns every run's sum of every lane, in order. `oneRunEach`: each call is one run, given
    as such, which keeps it off the path that weighs segments side by side. */
std::vector<double> weighedInCalls (family::Weigher& weigher, const std::vector<std::vector<float>>& signals,
                                    const std::array<int, family::Weigher::maxLanes>& laneSignal, int numLanes,
                                    const std::vector<int>& calls, bool oneRunEach)
{
    constexpr int grid = family::Weigher::segmentLength;
    std::vector<double> all;
    int start = 0;
    for (const auto length : calls)
    {
        const float* lanes[family::Weigher::maxLanes];
        for (int lane = 0; lane < numLanes; ++lane)
            lanes[lane] = signals[(size_t) laneSignal[(size_t) lane]].data() + start;
        // Counts the grid segments the call touches, for lengths of at least 1. If the grid were
        // 32, a call of 700 samples starting at 13 would touch 712 / 32 - 13 / 32 + 1 = 23.
        const auto runs = 1 + (start + length - 1) / grid - start / grid;
        std::vector<double> sums ((size_t) runs * family::Weigher::maxLanes);
        // A first run as long as the call covers it whole, and the later run length is never
        // reached. This needs calls that cross no segment boundary, so that `runs` is 1. Otherwise
        // the first run ends at the next boundary, or is a full segment if the call starts on one.
        if (oneRunEach)
            weigher.laneRunSums (lanes, numLanes, length, length, length + 1, 48000.0, sums.data());
        else
            weigher.laneRunSums (lanes, numLanes, length, grid - start % grid, grid, 48000.0, sums.data());
        // Leaves out the slots of unused lanes, so the result holds `numLanes` values per run.
        for (int run = 0; run < runs; ++run)
            all.insert (all.end(), sums.begin() + run * family::Weigher::maxLanes, sums.begin() + run * family::Weigher::maxLanes + numLanes);
        start += length;
    }
    return all;
}

/** The same samples in calls cut at every segment boundary, which only the sample-by-sample path takes. */
std::vector<int> cutAtSegments (const std::vector<int>& calls)
{
    constexpr int grid = family::Weigher::segmentLength;
    std::vector<int> pieces;
    int start = 0;
    for (const auto length : calls)
    {
        for (auto at = start; at < start + length;)
        {
            // The piece ends at the next boundary or at the end of the call, whichever comes
            // first. On a grid of 32, calls of 13 and 700 give 13, then 19, 21 times 32, and 9.
            const auto next = std::min ((at / grid + 1) * grid, start + length);
            pieces.push_back (next - at);
            at = next;
        }
        start += length;
    }
    return pieces;
}
} // namespace

TEST (Weigher, SegmentsSideBySideSumAsOneSampleAfterAnotherAtEveryWidth)
{
    // Long calls go through groups of segments side by side (whole groups, shorter ones, and the ends
    // sample by sample); cut at every segment, the same samples go one at a time. Lane sets with a
    // lane that repeats another's samples take the shortcut that weighs it once.
    const std::vector<int> calls { 13, 700, 300, 256, 64, 5, 2100, 7 };
    const auto signals = noiseLanes (std::accumulate (calls.begin(), calls.end(), 0));
    // `signal` names the noise signal each lane reads; entries from `count` on are fillers that
    // are not used.
    struct Lanes
    {
        int count;
        std::array<int, family::Weigher::maxLanes> signal;
    };

    for (const auto lanes : { Lanes { 1, { 0, 0, 0, 0 } }, Lanes { 3, { 0, 1, 2, 0 } }, Lanes { 4, { 0, 1, 2, 3 } },
                              Lanes { 4, { 0, 0, 1, 1 } }, Lanes { 4, { 2, 1, 2, 3 } } })
    {
        // The reference runs at the baseline width and one segment piece at a time, so it shares
        // neither the grouping nor the wider vectors with the results it is compared against.
        family::wide::limit (family::wide::Width::baseline);
        family::Weigher reference;
        const auto oneByOne = weighedInCalls (reference, signals, lanes.signal, lanes.count, cutAtSegments (calls), true);

        for (const auto width : { family::wide::Width::avx512, family::wide::Width::avx2, family::wide::Width::baseline })
        {
            family::wide::limit (width);
            family::Weigher weigher;
            const auto together = weighedInCalls (weigher, signals, lanes.signal, lanes.count, calls, false);
            // A segment split between two calls gives two values per lane on both sides, so the
            // counts must match before values are paired by index.
            ASSERT_EQ (together.size(), oneByOne.size());
            for (size_t i = 0; i < together.size(); ++i)
                ASSERT_EQ (together[i], oneByOne[i]) << lanes.count << " lanes from signals " << lanes.signal[0] << lanes.signal[1]
                                                     << lanes.signal[2] << lanes.signal[3] << ", value " << i << ", width " << (int) width;
        }
    }
    family::wide::limit (family::wide::Width::avx512);
}

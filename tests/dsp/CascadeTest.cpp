// Every path the cascade may take (pairs on the baseline, 512-bit waves where the processor has
// them) against the textbook loop: each channel through one section after the other, in double,
// rounding to float between sections. The results must agree bit for bit.
#include "dsp/Cascade.h"
#include "family/WideVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using family::wide::Width;

struct PlainSection
{
    lorvel::Coeffs coeffs;
    double s1[2] {};
    double s2[2] {};
    double squares[2] {};
    bool measures = false;
};

/** The textbook loop over `pairs` (left, right interleaved), one section and one channel at a time. */
void runPlain (std::vector<PlainSection>& sections, std::vector<double>& pairs)
{
    for (auto& s : sections)
    {
        const auto& c = s.coeffs;
        for (int ch = 0; ch < 2; ++ch)
        {
            for (size_t i = (size_t) ch; i < pairs.size(); i += 2)
            {
                const auto x = pairs[i];
                const auto y = c.b0 * x + s.s1[ch];
                s.s1[ch] = c.b1 * x - c.a1 * y + s.s2[ch];
                s.s2[ch] = c.b2 * x - c.a2 * y;
                if (s.measures)
                    s.squares[ch] += y * y;
                else
                    pairs[i] = (double) (float) y;
            }
        }
    }
}

/** A stable section with poles of radius `radius`, the kind the designs give. */
lorvel::Coeffs randomSection (std::mt19937& random)
{
    std::uniform_real_distribution<double> radius (0.3, 0.999), angle (0.0, 3.14), numerator (-1.5, 1.5);
    const auto r = radius (random), theta = angle (random);
    return { numerator (random), numerator (random), numerator (random), -2.0 * r * std::cos (theta), r * r };
}

/** Moves every coefficient a little of the way towards another section, as the glides do. */
void glideTowards (lorvel::Coeffs& c, const lorvel::Coeffs& target)
{
    constexpr double factor = 0.37;
    c.b0 += (target.b0 - c.b0) * factor;
    c.b1 += (target.b1 - c.b1) * factor;
    c.b2 += (target.b2 - c.b2) * factor;
    c.a1 += (target.a1 - c.a1) * factor;
    c.a2 += (target.a2 - c.a2) * factor;
}

struct Run
{
    Width width;
    int numStages;
    int measuringEvery; // every n-th section measures instead of filtering; 0: none does
};

std::string describe (const Run& run, int piece, int length)
{
    return "width " + std::to_string ((int) run.width) + ", " + std::to_string (run.numStages) + " sections, measuring every "
         + std::to_string (run.measuringEvery) + ", piece " + std::to_string (piece) + " of " + std::to_string (length) + " samples";
}

/** Pieces of these lengths one after the other, the coefficients gliding between them: shorter
    than, as long as and longer than the waves' ramps, and the longest a piece holds. */
const int pieceLengths[] { 1, 3, 11, 4, 12, 27, 28, 29, 32, 256, 2, 31, 255, 7 };

void checkAgainstPlain (const Run& run)
{
    std::mt19937 random ((unsigned) (run.numStages * 131 + run.measuringEvery));
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

    std::vector<PlainSection> plain ((size_t) run.numStages);
    std::vector<lorvel::Coeffs> coeffs ((size_t) run.numStages);
    std::vector<lorvel::BiquadState> states ((size_t) run.numStages);
    struct alignas (16) Squares
    {
        double values[2] {};
    };
    std::vector<Squares> squares ((size_t) run.numStages);
    std::vector<lorvel::CascadeStage> stages;
    for (int k = 0; k < run.numStages; ++k)
    {
        auto& p = plain[(size_t) k];
        p.coeffs = coeffs[(size_t) k] = randomSection (random);
        p.measures = run.measuringEvery > 0 && k % run.measuringEvery == run.measuringEvery - 1;
        stages.push_back ({ &coeffs[(size_t) k], &states[(size_t) k], p.measures ? squares[(size_t) k].values : nullptr });
    }

    family::wide::limit (run.width);
    for (int piece = 0; piece < (int) std::size (pieceLengths); ++piece)
    {
        const auto length = pieceLengths[piece];
        lorvel::StereoPiece wave;
        wave.length = length;
        std::vector<double> pairs (2 * (size_t) length);
        for (size_t i = 0; i < pairs.size(); ++i)
            pairs[i] = wave.pairs[i] = sample (random);

        runPlain (plain, pairs);
        lorvel::runCascade (stages.data(), run.numStages, wave);

        for (size_t i = 0; i < pairs.size(); ++i)
            ASSERT_EQ (pairs[i], wave.pairs[i]) << describe (run, piece, length) << ", value " << i;
        for (int k = 0; k < run.numStages; ++k)
        {
            const auto& p = plain[(size_t) k];
            for (int ch = 0; ch < 2; ++ch)
            {
                ASSERT_EQ (p.s1[ch], states[(size_t) k].s1[ch]) << describe (run, piece, length) << ", section " << k;
                ASSERT_EQ (p.s2[ch], states[(size_t) k].s2[ch]) << describe (run, piece, length) << ", section " << k;
                ASSERT_EQ (p.squares[ch], squares[(size_t) k].values[ch]) << describe (run, piece, length) << ", section " << k;
            }
        }

        for (int k = 0; k < run.numStages; ++k)
        {
            const auto target = randomSection (random);
            glideTowards (coeffs[(size_t) k], target);
            glideTowards (plain[(size_t) k].coeffs, target);
        }
    }
    family::wide::limit (Width::avx512);
}
} // namespace

// Each width the dispatch can pick (a width the processor lacks runs its narrower path), every
// count of sections the engine can hand over, with and without measuring sections among them.
TEST (Cascade, EveryPathMatchesTheTextbookLoopBitForBit)
{
    for (const auto width : { Width::baseline, Width::avx2, Width::avx512 })
        for (int numStages = 1; numStages <= lorvel::maxCascadeStages; ++numStages)
            for (const auto measuringEvery : { 0, 3, 1 })
                checkAgainstPlain ({ width, numStages, measuringEvery });
}

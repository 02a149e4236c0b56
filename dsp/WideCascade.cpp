#include "dsp/WideCascade.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace lorvel
{
namespace
{
// A vector holds four sections' (left, right) pairs: section k sits in lanes 2k and 2k + 1 of
// group k / 4. Unused lanes at the end keep the identity section and are never stored.
constexpr int sectionsPerGroup = 4;
constexpr int lanes = 2 * sectionsPerGroup;
constexpr int maxGroups = (maxCascadeStages + sectionsPerGroup - 1) / sectionsPerGroup;
static_assert (2 * maxCascadeStages <= 64, "two bits a section in one mask word");

/** One section's five coefficients, each gathered lane by lane into its group's vectors. */
struct alignas (64) GroupCoeffs
{
    double b0[lanes] { 1, 1, 1, 1, 1, 1, 1, 1 };
    double b1[lanes] {};
    double b2[lanes] {};
    double a1[lanes] {};
    double a2[lanes] {};
};

struct alignas (64) GroupValues
{
    double s1[lanes] {};
    double s2[lanes] {};
    double squares[lanes] {};
};

/** The lanes (two bits a section) of the sections at work in step `t`: section k works on sample
    t - k, so ramping in, only sections up to t, and ramping out, only those still within the piece. */
std::uint64_t workingLanes (int t, int numStages, int length) noexcept
{
    const auto first = std::max (0, t - length + 1);
    const auto last = std::min (t, numStages - 1);
    return ((std::uint64_t { 1 } << (2 * last + 2)) - 1) & ~((std::uint64_t { 1 } << (2 * first)) - 1);
}

template <size_t NumGroups, bool Measures>
class WideWave
{
public:
    WideWave (const CascadeStage* stagesIn, int numStagesIn, StereoPiece& piece) noexcept
        : stages (stagesIn), numStages (numStagesIn), pairs (piece.pairs), length (piece.length)
    {
        for (int k = 0; k < numStages; ++k)
        {
            const auto& stage = stages[k];
            auto& c = coeffs[(size_t) (k / sectionsPerGroup)];
            auto& v = values[(size_t) (k / sectionsPerGroup)];
            for (int lane = 2 * (k % sectionsPerGroup), ch = 0; ch < 2; ++ch, ++lane)
            {
                c.b0[lane] = stage.coeffs->b0;
                c.b1[lane] = stage.coeffs->b1;
                c.b2[lane] = stage.coeffs->b2;
                c.a1[lane] = stage.coeffs->a1;
                c.a2[lane] = stage.coeffs->a2;
                v.s1[lane] = stage.state->s1[ch];
                v.s2[lane] = stage.state->s2[ch];
                if (stage.squares != nullptr)
                {
                    v.squares[lane] = stage.squares[ch];
                    measuring |= std::uint64_t { 3 } << (2 * k);
                }
            }
        }
    }

    [[gnu::target ("avx512f,avx512dq")]] void run() noexcept
    {
        __m512d s1[NumGroups], s2[NumGroups], squares[NumGroups], passed[NumGroups];
        __mmask8 measures[NumGroups];
        for (size_t g = 0; g < NumGroups; ++g)
        {
            s1[g] = _mm512_load_pd (values[g].s1);
            s2[g] = _mm512_load_pd (values[g].s2);
            squares[g] = _mm512_load_pd (values[g].squares);
            passed[g] = _mm512_setzero_pd();
            measures[g] = (__mmask8) (measuring >> (lanes * g));
        }

        // The last section's pair, moved to the bottom of its vector for the store.
        const auto last = numStages - 1;
        const auto outIndex = _mm512_setr_epi64 (2 * (last % sectionsPerGroup), 2 * (last % sectionsPerGroup) + 1, 0, 0, 0, 0, 0, 0);

        for (int t = 0; t < length + last; ++t)
        {
            const auto working = workingLanes (t, numStages, length);
            const auto input = _mm512_broadcast_f64x2 (_mm_load_pd (pairs + 2 * std::min (t, length - 1)));

            // Each section takes what the one before it passed on in the previous step; the first
            // takes the new sample (the top pair of the broadcast input).
            __m512d x[NumGroups];
            x[0] = _mm512_castsi512_pd (_mm512_alignr_epi64 (_mm512_castpd_si512 (passed[0]), _mm512_castpd_si512 (input), 6));
            for (size_t g = 1; g < NumGroups; ++g)
                x[g] = _mm512_castsi512_pd (_mm512_alignr_epi64 (_mm512_castpd_si512 (passed[g]), _mm512_castpd_si512 (passed[g - 1]), 6));

            for (size_t g = 0; g < NumGroups; ++g)
            {
                const auto& c = coeffs[g];
                const auto works = (__mmask8) (working >> (lanes * g));
                // y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y, in the scalar order.
                const auto y = _mm512_add_pd (_mm512_mul_pd (_mm512_load_pd (c.b0), x[g]), s1[g]);
                const auto next1 = _mm512_sub_pd (_mm512_mul_pd (_mm512_load_pd (c.b1), x[g]), _mm512_mul_pd (_mm512_load_pd (c.a1), y));
                s1[g] = _mm512_mask_add_pd (s1[g], works, next1, s2[g]);
                s2[g] = _mm512_mask_sub_pd (s2[g], works, _mm512_mul_pd (_mm512_load_pd (c.b2), x[g]), _mm512_mul_pd (_mm512_load_pd (c.a2), y));
                const auto rounded = _mm512_cvtps_pd (_mm512_cvtpd_ps (y));
                if constexpr (Measures)
                {
                    squares[g] = _mm512_mask_add_pd (squares[g], works & measures[g], squares[g], _mm512_mul_pd (y, y));
                    passed[g] = _mm512_mask_blend_pd (measures[g], rounded, x[g]);
                }
                else
                {
                    passed[g] = rounded;
                }
            }

            if (t >= last)
            {
                const auto out = _mm512_permutexvar_pd (outIndex, passed[(size_t) (last / sectionsPerGroup)]);
                _mm_store_pd (pairs + 2 * (t - last), _mm512_castpd512_pd128 (out));
            }
        }

        for (size_t g = 0; g < NumGroups; ++g)
        {
            _mm512_store_pd (values[g].s1, s1[g]);
            _mm512_store_pd (values[g].s2, s2[g]);
            _mm512_store_pd (values[g].squares, squares[g]);
        }
    }

    ~WideWave()
    {
        for (int k = 0; k < numStages; ++k)
        {
            const auto& stage = stages[k];
            const auto& v = values[(size_t) (k / sectionsPerGroup)];
            for (int lane = 2 * (k % sectionsPerGroup), ch = 0; ch < 2; ++ch, ++lane)
            {
                stage.state->s1[ch] = v.s1[lane];
                stage.state->s2[ch] = v.s2[lane];
                if (stage.squares != nullptr)
                    stage.squares[ch] = v.squares[lane];
            }
        }
    }

private:
    const CascadeStage* stages;
    const int numStages;
    double* const pairs;
    const int length;
    GroupCoeffs coeffs[NumGroups];
    GroupValues values[NumGroups];
    std::uint64_t measuring = 0;
};

template <size_t NumGroups, bool Measures>
void runWave (const CascadeStage* stages, int numStages, StereoPiece& piece) noexcept
{
    WideWave<NumGroups, Measures> wave (stages, numStages, piece);
    wave.run();
}

template <bool Measures, int... Counts>
void dispatch (const CascadeStage* stages, int numStages, StereoPiece& piece, std::integer_sequence<int, Counts...>) noexcept
{
    const auto numGroups = (numStages + sectionsPerGroup - 1) / sectionsPerGroup;
    ((numGroups == Counts + 1 ? runWave<(size_t) Counts + 1, Measures> (stages, numStages, piece) : void()), ...);
}
} // namespace

void runWideCascade (const CascadeStage* stages, int numStages, StereoPiece& piece) noexcept
{
    if (numStages <= 0 || piece.length <= 0)
        return;
    constexpr auto counts = std::make_integer_sequence<int, maxGroups> {};
    const auto measures = std::any_of (stages, stages + numStages, [] (const CascadeStage& s) { return s.squares != nullptr; });
    if (measures)
        dispatch<true> (stages, numStages, piece, counts);
    else
        dispatch<false> (stages, numStages, piece, counts);
}
} // namespace lorvel
#endif

#include "family/Weigher.h"

#include "family/WideVectors.h"

#include <algorithm>
#if defined(__x86_64__)
 #include <immintrin.h>
#endif
#include <cmath>
#include <cstring>

namespace family
{
namespace
{
// BS.1770's stage-one shelf and stage-two high-pass, from their analogue prototypes by the bilinear
// transform, which is how the recommendation's published 48 kHz coefficients were made.
constexpr double shelfOmegaTimesRate = 10568.157151291465; // 2 pi x 1681.974450955533 Hz
constexpr double shelfGainDb = 3.999843853973347;
constexpr double shelfTwoQ = 1.41435048;
constexpr double shelfMidExponent = 0.4996667741545416; // mid-band gain is about the root of the shelf gain
constexpr double highPassOmegaTimesRate = 239.61222478638788; // 2 pi x 38.13547087602444 Hz
constexpr double highPassTwoQ = 1.00065408;

constexpr size_t numStates = Weigher::numStates;
constexpr size_t segmentLength = Weigher::segmentLength;
constexpr size_t groupSegments = 8; // the most segments of one lane in one group
constexpr size_t maxRunsAtOnce = 2 * groupSegments; // runs of one lane in one pass over the groups

// Plain vector code: the same arithmetic at every width, in as many registers as each width needs.
using Lanes = double __attribute__ ((vector_size (32)));    // one value of each of four lanes or states
using Segments = double __attribute__ ((vector_size (64))); // one sample of each of a group's segments

using Filter = Weigher::Filter;

/** One sample of both stages, for one lane (double) or many side by side. Vectors go by reference:
    these are always inlined, and by value they would stand for an ABI that differs per width. */
template <typename T>
inline void stepBoth (const Filter& f, const T& x, T* s, T& out) noexcept
{
    // Each stage as y = b0·x + s1, s1' = (c1·x + s2) − a1·s1, s2' = c2·x − a2·s1: the transposed
    // direct form rearranged so that a sample's recursion waits for one multiply and one subtraction.
    // The shelf runs divided by its b0, so that its input needs no multiply; the sums of squares
    // take b0² back.
    const T shelf = x + s[0];
    const T shelfNext = (f.c1 * x + s[1]) - f.a1 * s[0];
    s[1] = f.c2 * x - f.a2 * s[0];
    s[0] = shelfNext;
    out = shelf + s[2];
    const T highPassNext = (f.hc1 * shelf + s[3]) - f.ha1 * s[2];
    s[3] = f.hc2 * shelf - f.ha2 * s[2];
    s[2] = highPassNext;
}

/** What a segment's starting state adds to its output at sample n. */
template <typename T>
inline void addDecay (const Filter& f, size_t n, const T* start, T& out) noexcept
{
    const auto& d = f.decay[n];
    out = out + (((d[0] * start[0] + d[1] * start[1]) + d[2] * start[2]) + d[3] * start[3]);
}

/** Moves `start` to the next segment's start, given the segment's response from a silent state. */
template <typename T>
inline void nextStart (const Filter& f, T* start, const T* silent) noexcept
{
    const auto& a = f.across;
    T next[numStates];
    for (size_t i = 0; i < numStates; ++i)
    {
        // Pairs first: the segments' chain waits on three additions per step rather than four.
        next[i] = ((a[0][i] * start[0] + a[1][i] * start[1]) + (a[2][i] * start[2] + a[3][i] * start[3])) + silent[i];
    }
    std::copy (next, next + numStates, start);
}

#if defined(__x86_64__)
/** Reads samples n0 .. n0 + 7 of each of a group's eight segments as eight vectors: vector n holds
    sample n0 + n of every segment. `rows`: where each segment starts. With 512-bit permutes of two
    rows at a time and one widening per column. */
struct WideColumns
{
    [[gnu::target ("avx2,avx512f,avx512vl,avx512bw,avx512dq")]] static void read (const float* const* rows, size_t n0,
                                                                                Segments* columns) noexcept
    {
        __m512 rowPairs[4];
        for (size_t j = 0; j < 4; ++j)
            rowPairs[j] = _mm512_insertf32x8 (_mm512_maskz_loadu_ps (0x00ff, rows[2 * j] + n0), _mm256_loadu_ps (rows[2 * j + 1] + n0), 1);
        const auto r01 = rowPairs[0], r23 = rowPairs[1], r45 = rowPairs[2], r67 = rowPairs[3];

        // Columns 0-3, then 4-7, of four rows at a time...
        const auto firstFour = _mm512_setr_epi32 (0, 8, 16, 24, 1, 9, 17, 25, 2, 10, 18, 26, 3, 11, 19, 27);
        const auto lastFour = _mm512_setr_epi32 (4, 12, 20, 28, 5, 13, 21, 29, 6, 14, 22, 30, 7, 15, 23, 31);
        const auto upper0 = _mm512_permutex2var_ps (r01, firstFour, r23), upper4 = _mm512_permutex2var_ps (r01, lastFour, r23);
        const auto lower0 = _mm512_permutex2var_ps (r45, firstFour, r67), lower4 = _mm512_permutex2var_ps (r45, lastFour, r67);

        // ...then two whole columns to a vector.
        const auto evenPair = _mm512_setr_epi32 (0, 1, 2, 3, 16, 17, 18, 19, 4, 5, 6, 7, 20, 21, 22, 23);
        const auto oddPair = _mm512_setr_epi32 (8, 9, 10, 11, 24, 25, 26, 27, 12, 13, 14, 15, 28, 29, 30, 31);
        const __m512 pairs[] { _mm512_permutex2var_ps (upper0, evenPair, lower0), _mm512_permutex2var_ps (upper0, oddPair, lower0),
                               _mm512_permutex2var_ps (upper4, evenPair, lower4), _mm512_permutex2var_ps (upper4, oddPair, lower4) };
        for (size_t q = 0; q < 4; ++q)
        {
            // Zero-masking forms throughout: g++ 12 warns about the intrinsics that leave lanes undefined.
            const auto first = _mm512_maskz_cvtps_pd (0xff, _mm512_maskz_extractf32x8_ps (0xff, pairs[q], 0));
            const auto second = _mm512_maskz_cvtps_pd (0xff, _mm512_maskz_extractf32x8_ps (0xff, pairs[q], 1));
            std::memcpy (&columns[2 * q], &first, sizeof (Segments));
            std::memcpy (&columns[2 * q + 1], &second, sizeof (Segments));
        }
    }
};

/** The same for four segments of four-lane vectors, on 256-bit machines. */
struct NarrowColumns
{
    [[gnu::target ("avx2")]] static void read (const float* const* rows, size_t n0, Lanes* columns) noexcept
    {
        auto r0 = _mm_loadu_ps (rows[0] + n0), r1 = _mm_loadu_ps (rows[1] + n0);
        auto r2 = _mm_loadu_ps (rows[2] + n0), r3 = _mm_loadu_ps (rows[3] + n0);
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        const __m128 rowsNow[] { r0, r1, r2, r3 };
        for (size_t n = 0; n < 4; ++n)
        {
            const auto column = _mm256_cvtps_pd (rowsNow[n]);
            std::memcpy (&columns[n], &column, sizeof (Lanes));
        }
    }
};

/** What a group runs on at each width that has groups: the vector, its lanes, how its columns are
    read, and how many signals one group takes (as many as the registers hold). */
struct WideGroups
{
    using Vector = Segments;
    using Columns = WideColumns;
    static constexpr size_t lanes = 8;
    static constexpr size_t signalsPerGroup = 4;
};

struct NarrowGroups
{
    using Vector = Lanes;
    using Columns = NarrowColumns;
    static constexpr size_t lanes = 4;
    static constexpr size_t signalsPerGroup = 2;
};
#endif

/** `count` (1 to PerSignal) whole segments of each of `Signals` lanes from a segment start, each
    segment a run, in three phases: every segment from a silent state, the true starting states one
    segment after another, and what they add. A vector holds PerSignal segments of each of
    Groups::lanes / PerSignal signals, so that a call with few segments still fills the vectors.
    Signals past `numSignals` stand in with the first one's samples, as do segments past `count`;
    their results go nowhere. */
template <typename Groups, size_t PerSignal, size_t Signals>
class Group
{
public:
    Group (const float* const* signals, size_t numSignalsIn, size_t countIn) noexcept
        : numSignals (numSignalsIn), count (countIn)
    {
        for (size_t v = 0; v < vectors; ++v)
            for (size_t j = 0; j < width; ++j)
            {
                const auto signal = v * perVector + j / PerSignal, segment = j % PerSignal;
                rows[v][j] = inUse (signal, segment) ? signals[signal] + segment * segmentLength : signals[0];
            }
    }

    void weighSilently (const Filter& f) noexcept
    {
        Vector silent[vectors][numStates] {};
        for (size_t n0 = 0; n0 < segmentLength; n0 += width)
        {
            Vector x[vectors][width];
            for (size_t v = 0; v < vectors; ++v)
                Groups::Columns::read (rows[v], n0, x[v]);
            for (size_t n = 0; n < width; ++n)
                for (size_t v = 0; v < vectors; ++v)
                    stepBoth (f, x[v][n], silent[v], silentOut[v][n0 + n]);
        }
        std::memcpy (ends, silent, sizeof (ends));
    }

    /** Each lane's state moves on to the end of its last segment here. */
    void chainStarts (const Filter& f, Weigher::LaneState* const* lanes) noexcept
    {
        double starts[vectors][numStates][width];
        if constexpr (vectors * perVector > Signals)
            std::fill (&starts[0][0][0], &starts[0][0][0] + sizeof (starts) / sizeof (double), 0.0); // lanes of no signal
        Lanes column[numStates], chain[Signals];
        std::memcpy (column, f.across.data(), sizeof (column));
        // Copied in and out through locals: an array whose address memcpy takes lives in memory, and
        // each step of the chain would then wait for its store to reach the next step's loads.
        for (size_t signal = 0; signal < Signals; ++signal)
        {
            Lanes state;
            std::memcpy (&state, lanes[signal < numSignals ? signal : 0]->start.data(), sizeof (Lanes));
            chain[signal] = state;
        }
        // The signals' chains interleaved.
        for (size_t segment = 0; segment < PerSignal; ++segment)
            for (size_t signal = 0; signal < Signals; ++signal)
            {
                const auto v = signal / perVector, j = (signal % perVector) * PerSignal + segment;
                // Each state across all four lanes, by shuffles within the registers.
                const auto& c = chain[signal];
                const Lanes c0 = __builtin_shufflevector (c, c, 0, 0, 0, 0), c1 = __builtin_shufflevector (c, c, 1, 1, 1, 1);
                const Lanes c2 = __builtin_shufflevector (c, c, 2, 2, 2, 2), c3 = __builtin_shufflevector (c, c, 3, 3, 3, 3);
                const auto used = inUse (signal, segment);
                starts[v][0][j] = used ? c0[0] : 0.0;
                starts[v][1][j] = used ? c1[0] : 0.0;
                starts[v][2][j] = used ? c2[0] : 0.0;
                starts[v][3][j] = used ? c3[0] : 0.0;
                if (used)
                {
                    // As nextStart, all four states at once.
                    const Lanes silentEnd { ends[v][0][j], ends[v][1][j], ends[v][2][j], ends[v][3][j] };
                    chain[signal] = ((column[0] * c0 + column[1] * c1) + (column[2] * c2 + column[3] * c3)) + silentEnd;
                }
            }
        std::memcpy (start, starts, sizeof (start));
        for (size_t signal = 0; signal < numSignals; ++signal)
        {
            const Lanes state = chain[signal];
            std::memcpy (lanes[signal]->start.data(), &state, sizeof (Lanes));
        }
    }

    /** Each segment's sum of squares to sums[signal][firstSegment + segment]. */
    void addDecays (const Filter& f, double (*sums)[maxRunsAtOnce], size_t firstSegment) const noexcept
    {
        Vector sum[vectors] {};
        for (size_t n = 0; n < segmentLength; ++n)
            for (size_t v = 0; v < vectors; ++v)
            {
                auto out = silentOut[v][n];
                addDecay (f, n, start[v], out);
                sum[v] += out * out;
            }
        for (size_t signal = 0; signal < numSignals; ++signal)
            for (size_t segment = 0; segment < count; ++segment)
                sums[signal][firstSegment + segment] = sum[signal / perVector][(signal % perVector) * PerSignal + segment];
    }

private:
    using Vector = typename Groups::Vector;
    static constexpr auto width = Groups::lanes;
    static constexpr auto perVector = width / PerSignal;
    static constexpr auto vectors = (Signals + perVector - 1) / perVector;
    static_assert (width % PerSignal == 0);

    bool inUse (size_t signal, size_t segment) const noexcept { return signal < numSignals && segment < count; }

    size_t numSignals, count;
    const float* rows[vectors][width];
    Vector silentOut[vectors][segmentLength];
    double ends[vectors][numStates][width]; // the silent states at each segment's end
    Vector start[vectors][numStates];
};

/** `count` segments of each signal as one group. */
template <typename Groups, size_t PerSignal, size_t Signals>
inline void weighGroup (const Filter& f, const float* const* signals, size_t numSignals, size_t count,
                        Weigher::LaneState* const* lanes, double (*sums)[maxRunsAtOnce], size_t firstSegment) noexcept
{
    Group<Groups, PerSignal, Signals> group (signals, numSignals, count);
    group.weighSilently (f);
    group.chainStarts (f, lanes);
    group.addDecays (f, sums, firstSegment);
}

/** Two whole groups one after the other, their phases arranged so that each chain of starting
    states, which waits on itself, has independent work beside it. */
template <typename Groups, size_t Signals>
inline void weighTwoGroups (const Filter& f, const float* const* signals, size_t numSignals,
                            Weigher::LaneState* const* lanes, double (*sums)[maxRunsAtOnce], size_t firstSegment) noexcept
{
    constexpr auto width = Groups::lanes;
    const float* later[Weigher::maxLanes];
    for (size_t s = 0; s < numSignals; ++s)
        later[s] = signals[s] + width * segmentLength;

    Group<Groups, width, Signals> first (signals, numSignals, width), second (later, numSignals, width);
    first.weighSilently (f);
    first.chainStarts (f, lanes);
    second.weighSilently (f);
    second.chainStarts (f, lanes);
    first.addDecays (f, sums, firstSegment);
    second.addDecays (f, sums, firstSegment + width);
}

/** weighGroup with the packing that fills the vectors best for `count` (1 to Groups::lanes) segments
    of `numSignals` (1 to Groups::signalsPerGroup). */
template <typename Groups>
inline void weighGroupPacked (const Filter& f, const float* const* signals, size_t numSignals, size_t count,
                              Weigher::LaneState* const* lanes, double (*sums)[maxRunsAtOnce], size_t firstSegment) noexcept
{
    constexpr auto most = Groups::signalsPerGroup;
    const auto all = numSignals > 2;
    if (count > Groups::lanes / 2)
        all ? weighGroup<Groups, Groups::lanes, most> (f, signals, numSignals, count, lanes, sums, firstSegment)
            : weighGroup<Groups, Groups::lanes, 2> (f, signals, numSignals, count, lanes, sums, firstSegment);
    else if (count > 2)
        all ? weighGroup<Groups, 4, most> (f, signals, numSignals, count, lanes, sums, firstSegment)
            : weighGroup<Groups, 4, 2> (f, signals, numSignals, count, lanes, sums, firstSegment);
    else
        all ? weighGroup<Groups, 2, most> (f, signals, numSignals, count, lanes, sums, firstSegment)
            : weighGroup<Groups, 2, 2> (f, signals, numSignals, count, lanes, sums, firstSegment);
}

} // namespace

void Weigher::design (double sampleRate) noexcept
{
    {
        const auto k = std::tan (shelfOmegaTimesRate / sampleRate / 2.0);
        const auto kOverQ = 2.0 * k / shelfTwoQ;
        const auto high = std::pow (10.0, shelfGainDb / 20.0);
        const auto mid = std::pow (high, shelfMidExponent);
        const auto a0 = 1.0 + kOverQ + k * k;

        const auto b0 = (high + mid * kOverQ + k * k) / a0;
        const auto b1 = 2.0 * (k * k - high) / a0;
        const auto b2 = (high - mid * kOverQ + k * k) / a0;
        filter.a1 = 2.0 * (k * k - 1.0) / a0;
        filter.a2 = (1.0 - kOverQ + k * k) / a0;
        filter.c1 = (b1 - filter.a1 * b0) / b0;
        filter.c2 = (b2 - filter.a2 * b0) / b0;
        filter.gain = b0 * b0;
    }
    {
        // The recommendation keeps the numerator at 1, -2, 1 rather than dividing it by a0.
        const auto k = std::tan (highPassOmegaTimesRate / sampleRate / 2.0);
        const auto kOverQ = 2.0 * k / highPassTwoQ;
        const auto a0 = 1.0 + kOverQ + k * k;

        filter.ha1 = 2.0 * (k * k - 1.0) / a0;
        filter.ha2 = (1.0 - kOverQ + k * k) / a0;
        filter.hc1 = -2.0 - filter.ha1;
        filter.hc2 = 1.0 - filter.ha2;
    }

    // A starting state's share of a segment, from the recursion itself run on silence.
    for (size_t j = 0; j < numStates; ++j)
    {
        double s[numStates] {};
        s[j] = 1.0;
        for (size_t n = 0; n < segmentLength; ++n)
            stepBoth (filter, 0.0, s, filter.decay[n][j]);
        for (size_t i = 0; i < numStates; ++i)
            filter.across[j][i] = s[i];
    }

    designedRate = sampleRate;
}

void Weigher::reset() noexcept
{
    states = {};
    position = 0;
}

/** Where the sums of squares go, run by run. */
struct Weigher::RunSums
{
    double* sums;
    int numLanes;
    double gain; // of the sums of squares, which the filter runs without
    int written = 0;

    void store (const Lanes& laneSums) noexcept
    {
        for (int lane = 0; lane < numLanes; ++lane)
            sums[written * maxLanes + lane] = gain * laneSums[lane];
        ++written;
    }

    /** Run `k` of the lanes in `lanes`, whose sums are laid out as groupSums[i][k] for lanes[i]. */
    void store (const double (*groupSums)[maxRunsAtOnce], size_t k, const int* lanes, int numListed) noexcept
    {
        for (int i = 0; i < numListed; ++i)
            sums[written * maxLanes + lanes[i]] = gain * groupSums[i][k];
        ++written;
    }
};

void Weigher::step (const float* const* source, int from, int to, Runs& runs, RunSums& out) noexcept
{
    // Locals, not members, so that the recursion stays in registers.
    Lanes start[numStates], silent[numStates];
    for (size_t lane = 0; lane < (size_t) maxLanes; ++lane)
        for (size_t i = 0; i < numStates; ++i)
        {
            start[i][lane] = states[lane].start[i];
            silent[i][lane] = states[lane].silent[i];
        }
    const auto f = filter; // a copy: the stores of sums and states could alias the member, which every sample would then reload
    auto sum = runs.sum;
    auto runEnd = runs.end;
    auto pos = position;

    for (int i = from; i < to; ++i)
    {
        if (i == runEnd)
        {
            out.store (sum);
            sum = Lanes {};
            runEnd = std::min (runEnd + runs.length, runs.limit);
        }

        const auto x = Lanes { (double) source[0][i], (double) source[1][i], (double) source[2][i], (double) source[3][i] };
        Lanes y;
        stepBoth (f, x, silent, y);
        addDecay (f, (size_t) pos, start, y);
        sum += y * y;
        if (++pos == segmentLength)
        {
            nextStart (f, start, silent);
            std::fill (silent, silent + numStates, Lanes {});
            pos = 0;
        }
    }

    // A stand-in lane's state belongs to a lane this call did not weigh.
    for (size_t lane = 0; lane < (size_t) out.numLanes; ++lane)
        for (size_t i = 0; i < numStates; ++i)
        {
            states[lane].start[i] = start[i][lane];
            states[lane].silent[i] = silent[i][lane];
        }
    runs.sum = sum;
    runs.end = runEnd;
    position = pos;
}

int Weigher::weighOneByOne (const float* const* source, int numLanes, int numSamples, int firstRunLength, int runLength,
                            double* sums) noexcept
{
    RunSums out { sums, numLanes, filter.gain };
    Runs runs { Lanes {}, std::min (firstRunLength, numSamples), runLength, numSamples };
    step (source, 0, numSamples, runs, out);
    out.store (runs.sum);
    return out.written;
}

#if defined(__x86_64__)
template <typename Groups>
void Weigher::weighSegments (const float* const* source, const int* distinct, int numDistinct, int from, int count,
                             RunSums& out) noexcept
{
    // Lanes that repeat another's are left to the caller, who copies them.
    double sums[maxLanes][maxRunsAtOnce];
    for (auto first = 0; first < numDistinct; first += (int) Groups::signalsPerGroup)
    {
        const auto numSignals = std::min (numDistinct - first, (int) Groups::signalsPerGroup);
        const float* signals[maxLanes];
        LaneState* lanes[maxLanes];
        for (int d = 0; d < numSignals; ++d)
        {
            signals[d] = source[distinct[first + d]] + from;
            lanes[d] = &states[(size_t) distinct[first + d]];
        }
        if ((size_t) count == 2 * Groups::lanes)
            numSignals > 2 ? weighTwoGroups<Groups, Groups::signalsPerGroup> (filter, signals, (size_t) numSignals, lanes, sums + first, 0)
                           : weighTwoGroups<Groups, 2> (filter, signals, (size_t) numSignals, lanes, sums + first, 0);
        else
            for (size_t done = 0; done < (size_t) count; done += Groups::lanes)
            {
                const float* moved[maxLanes];
                for (int d = 0; d < numSignals; ++d)
                    moved[d] = signals[d] + done * segmentLength;
                weighGroupPacked<Groups> (filter, moved, (size_t) numSignals, std::min ((size_t) count - done, Groups::lanes), lanes,
                                          sums + first, done);
            }
    }
    for (size_t k = 0; k < (size_t) count; ++k)
        out.store (sums, k, distinct, numDistinct);
}

template <typename Groups>
int Weigher::weighInGroups (const float* const* source, int numLanes, const int* distinct, int numDistinct, int numSamples,
                            int firstRunLength, int runLength, double* sums) noexcept
{
    // Runs that are the segments go a group of segments at a time, sample by sample only at the
    // ends; other runs sample by sample throughout.
    if (runLength != segmentLength || firstRunLength != segmentLength - position)
        return weighOneByOne (source, numLanes, numSamples, firstRunLength, runLength, sums);

    RunSums out { sums, numLanes, filter.gain };
    Runs runs { Lanes {}, std::min (firstRunLength, numSamples), runLength, numSamples };

    auto i = std::min (position == 0 ? 0 : firstRunLength, numSamples);
    if (i > 0)
    {
        step (source, 0, i, runs, out);
        out.store (runs.sum);
        runs.sum = Lanes {};
    }
    for (auto whole = (numSamples - i) / segmentLength; whole > 0;)
    {
        const auto count = std::min (whole, (int) (2 * Groups::lanes));
        weighSegments<Groups> (source, distinct, numDistinct, i, count, out);
        i += count * segmentLength;
        whole -= count;
    }
    if (i < numSamples || out.written == 0)
    {
        runs.end = numSamples;
        step (source, i, numSamples, runs, out);
        out.store (runs.sum);
    }
    return out.written;
}
#endif

void Weigher::laneSums (const float* const* lanes, int numLanes, int numSamples, double sampleRate, double* sums) noexcept
{
    // The whole block as one run; an empty block still gives its (zero) sums.
    const auto wholeBlock = std::max (numSamples, 1);
    laneRunSums (lanes, numLanes, numSamples, wholeBlock, wholeBlock, sampleRate, sums);
}

void Weigher::laneRunSums (const float* const* lanes, int numLanes, int numSamples, int firstRunLength, int runLength,
                           double sampleRate, double* sums) noexcept
{
    if (sampleRate != designedRate)
        design (sampleRate);

    if (numLanes < 1 || numLanes > maxLanes || firstRunLength < 1 || runLength < 1)
        return;

    // Lanes beyond `numLanes` stand in with lane 0's samples and are never stored.
    const float* source[maxLanes];
    for (int lane = 0; lane < maxLanes; ++lane)
        source[lane] = lanes[lane < numLanes ? lane : 0];

    // Equal samples from equal states give equal results, so such a lane takes an earlier one's.
    const auto repeats = [&] (int earlier, int lane)
    {
        return std::memcmp (&states[(size_t) earlier], &states[(size_t) lane], sizeof (LaneState)) == 0
            && (source[earlier] == source[lane] || std::memcmp (source[earlier], source[lane], sizeof (float) * (size_t) std::max (numSamples, 0)) == 0);
    };
    int sameAs[maxLanes], distinct[maxLanes];
    auto numDistinct = 0;
    for (int lane = 0; lane < numLanes; ++lane)
    {
        sameAs[lane] = lane;
        for (int earlier = 0; earlier < lane && sameAs[lane] == lane; ++earlier)
            if (sameAs[earlier] == earlier && repeats (earlier, lane))
                sameAs[lane] = earlier;
        if (sameAs[lane] == lane)
            distinct[numDistinct++] = lane;
    }

    auto runs = 0;
#if defined(__x86_64__)
    if (wide::widest() == wide::Width::avx512)
        wide::runAvx512 ([&] { runs = weighInGroups<WideGroups> (source, numLanes, distinct, numDistinct, numSamples, firstRunLength, runLength, sums); });
    else if (wide::widest() == wide::Width::avx2)
        wide::runAvx2 ([&] { runs = weighInGroups<NarrowGroups> (source, numLanes, distinct, numDistinct, numSamples, firstRunLength, runLength, sums); });
    else
#endif
        wide::run ([&] { runs = weighOneByOne (source, numLanes, numSamples, firstRunLength, runLength, sums); });

    for (int lane = 0; lane < numLanes; ++lane)
    {
        const auto from = sameAs[lane];
        if (from == lane)
            continue;
        states[(size_t) lane] = states[(size_t) from];
        for (int run = 0; run < runs; ++run)
            sums[run * maxLanes + lane] = sums[run * maxLanes + from];
    }
}

double Weigher::sumOfSquares (const float* const* channels, int numChannels, int numSamples, double sampleRate) noexcept
{
    double sums[maxChannels] {};
    laneSums (channels, std::min (numChannels, maxChannels), numSamples, sampleRate, sums);
    return sums[0] + sums[1];
}

double Weigher::power (const juce::AudioBuffer<float>& buffer, double sampleRate) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    auto meanSquare = sumOfSquares (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), numSamples, sampleRate)
                    / std::max (numSamples, 1);
    if (buffer.getNumChannels() > 1)
        meanSquare /= 2.0;
    return meanSquare;
}
} // namespace family

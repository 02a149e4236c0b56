#include "dsp/WindowColumns.h"
#include "dsp/WindowKernels.h"
#include "family/WideVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace
{
/** The running sums of `numBins` levels drawn between -90 and 0 dB. */
std::vector<double> runningSumsOfRandomLevels (int numBins, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> levelDb (-90.0f, 0.0f);
    std::vector<float> level ((size_t) numBins);
    for (auto& v : level)
        v = levelDb (random);
    std::vector<double> prefix ((size_t) numBins + 1);
    lorvel::kernels::runningSums (level.data(), numBins, prefix.data());
    return prefix;
}

/** Room for `count` + 1 running sums that start `place` doubles past the start of a cache line, with
    a marked cache line or more on either side. */
class PlacedSums
{
public:
    PlacedSums (int count, int place)
        : storage ((size_t) count + 1 + 4 * lineDoubles, untouched)
    {
        void* start = storage.data() + lineDoubles;
        auto space = (storage.size() - lineDoubles) * sizeof (double);
        first = (size_t) (static_cast<double*> (std::align (64, sizeof (double), start, space)) - storage.data() + place);
        end = first + (size_t) count + 1;
    }

    double* sums() noexcept { return storage.data() + first; }

    std::vector<double> values() const { return { storage.begin() + (std::ptrdiff_t) first, storage.begin() + (std::ptrdiff_t) end }; }

    bool untouchedAround() const
    {
        const auto isUntouched = [] (double x) { return x == untouched; };
        return std::all_of (storage.begin(), storage.begin() + (std::ptrdiff_t) first, isUntouched)
               && std::all_of (storage.begin() + (std::ptrdiff_t) end, storage.end(), isUntouched);
    }

private:
    static constexpr size_t lineDoubles = 8;
    static constexpr double untouched = -7.0;
    std::vector<double> storage;
    size_t first = 0, end = 0;
};
} // namespace

TEST (WindowKernels, RunningSumsAddUpInOrderOnBothVectorPaths)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<float> levelDb (-120.0f, 20.0f);

    // Counts below, at and around the run count, with and without a remainder for the last run; runs
    // of 8 to 16 steps, which hold one block of eight steps or none, depending on how many steps go
    // one by one before it; and runs whose length is not a multiple of eight.
    for (const auto count : { 0, 1, 7, 8, 9, 31, 33, 64, 100, 120, 128, 135, 2047, 2049 })
    {
        std::vector<float> values ((size_t) count);
        for (auto& v : values)
            v = levelDb (random);

        std::vector<double> baseline ((size_t) count + 1, -1.0);
        family::wide::limit (family::wide::Width::baseline);
        lorvel::kernels::runningSums (values.data(), count, baseline.data());
        long double exact = 0.0L;
        for (int k = 0; k <= count; ++k)
        {
            ASSERT_NEAR ((double) exact, baseline[(size_t) k], 1.0e-9 * (1.0 + std::abs ((double) exact))) << count << " values, sum " << k;
            if (k < count)
                exact += values[(size_t) k];
        }

        // The sums at every place in a cache line, which sets where the blocks of the widest path
        // start; nothing around them may be written.
        for (const auto width : { family::wide::Width::avx512, family::wide::Width::avx2 })
            for (int place = 0; place < 8; ++place)
            {
                family::wide::limit (width);
                PlacedSums placed (count, place);
                lorvel::kernels::runningSums (values.data(), count, placed.sums());
                EXPECT_EQ (placed.values(), baseline) << count << " values at " << place << " in a cache line, vector width " << (int) width;
                EXPECT_TRUE (placed.untouchedAround()) << count << " values at " << place << " in a cache line, vector width " << (int) width;
            }
        family::wide::limit (family::wide::Width::avx512);
    }
}

TEST (WindowKernels, OwnSignalTargetsReadFixedSidesInOrderWithTheLookedUpResult)
{
    constexpr int numBins = 64;
    const auto prefix = runningSumsOfRandomLevels (numBins, 5);

    // Windows that widen with k; the sides' inner ends sit at k - 2 and k + 3 over bins 6 .. 49 only.
    lorvel::SurroundingsColumns<numBins> sides;
    lorvel::WindowColumns<numBins> bump;
    std::vector<float> thresholdDb (numBins, 1.0f), shape (numBins, 1.0f);
    for (int k = 0; k < numBins; ++k)
    {
        const auto half = 2 + k / 5;
        const auto first = std::max (k - half - 3, 0), last = std::min (k + half + 3, numBins - 1);
        sides.whole.set (k, lorvel::BinWindow::between (first, last));
        const auto fixed = k >= 6 && k < 50;
        sides.lowerEnd[(size_t) k] = fixed ? k - 2 : std::max (first + 1, k - 1 - k % 3);
        sides.upperFirst[(size_t) k] = fixed ? k + 3 : std::min (last, k + 1 + k % 2);
        sides.lowerScale[(size_t) k] = 1.0 / (sides.lowerEnd[(size_t) k] - first);
        sides.upperScale[(size_t) k] = 1.0 / (last + 1 - sides.upperFirst[(size_t) k]);
        bump.set (k, lorvel::BinWindow::around (k, 1.5, numBins - 1));
    }
    sides.findFixedSides();
    EXPECT_EQ (sides.fixedSidesFrom, 6);
    EXPECT_EQ (sides.fixedSidesTo, 50);
    EXPECT_EQ (sides.lowerEndOffset, -2);
    EXPECT_EQ (sides.upperFirstOffset, 3);

    const auto bins = sides.ownSignalRefs (bump, thresholdDb.data(), shape.data());
    auto lookedUpOnly = bins;
    lookedUpOnly.fixedSidesFrom = lookedUpOnly.fixedSidesTo = 0;

    // Ranges that start and end inside, before and after the fixed run.
    for (const auto& [from, to] : { std::pair { 1, numBins }, std::pair { 10, 40 }, std::pair { 0, 8 }, std::pair { 45, 60 } })
    {
        std::vector<float> inOrder (numBins, 7.0f), lookedUp (numBins, 7.0f);
        lorvel::kernels::ownSignalTargets (prefix.data(), bins, 2.0f, 24.0f, from, to, inOrder.data());
        lorvel::kernels::ownSignalTargets (prefix.data(), lookedUpOnly, 2.0f, 24.0f, from, to, lookedUp.data());
        EXPECT_EQ (inOrder, lookedUp) << from << " .. " << to;
        EXPECT_TRUE (std::any_of (inOrder.begin() + from, inOrder.begin() + to, [] (float t) { return t < 0.0f; }))
            << "some bin should be cut, " << from << " .. " << to;
    }
}

TEST (WindowKernels, ChunksHoldEveryIndexWithinTwoVectorsOfTheRunningSum)
{
    constexpr int numSums = 41; // five whole chunks of 40 bins
    struct Case
    {
        const char* name;
        int (*index) (int bin);
        bool allChunked;
    };
    const Case cases[] {
        { "in order", [] (int k) { return k; }, true },
        { "out of order, with gaps", [] (int k) { return std::min (k + k % 3, 40); }, true },
        { "falling", [] (int k) { return 40 - k; }, true },
        { "steep, then held at the end", [] (int k) { return std::min (3 * k, 40); }, false },
        { "at the end of the sums", [] (int) { return 40; }, true },
    };

    for (const auto& c : cases)
    {
        std::vector<int> indices (numSums - 1);
        for (int k = 0; k < numSums - 1; ++k)
            indices[(size_t) k] = c.index (k);
        std::vector<lorvel::kernels::IndexChunk> chunks (indices.size() / lorvel::kernels::chunkBins);
        lorvel::kernels::chunkIndices (indices.data(), (int) indices.size(), numSums, chunks.data());

        auto allChunked = true;
        for (size_t chunk = 0; chunk < chunks.size(); ++chunk)
        {
            const auto& [base, lanes] = chunks[chunk];
            allChunked = allChunked && base >= 0;
            if (base < 0)
                continue;
            EXPECT_LE (base + 2 * lorvel::kernels::chunkBins, numSums) << c.name << ", chunk " << chunk;
            for (int j = 0; j < lorvel::kernels::chunkBins; ++j)
            {
                EXPECT_LT (lanes[j], 2 * lorvel::kernels::chunkBins) << c.name << ", chunk " << chunk;
                EXPECT_EQ (base + lanes[j], indices[chunk * lorvel::kernels::chunkBins + (size_t) j]) << c.name << ", chunk " << chunk;
            }
        }
        EXPECT_EQ (allChunked, c.allChunked) << c.name;
    }
}

TEST (WindowKernels, ChunkedColumnsGiveTheLookedUpResultsAtEveryWidth)
{
    if (family::wide::widest() < family::wide::Width::avx512)
        GTEST_SKIP() << "columns are chunked for 512-bit vectors only";

    constexpr int numBins = 100; // twelve whole chunks and four bins over
    const auto prefix = runningSumsOfRandomLevels (numBins, 3);

    // Windows that widen faster and faster, so that the chunks in the middle lie too far apart, while
    // those at either end fit (the windows clamped to the bins there); the sides' inner ends sit at
    // k - 2 and k + 3 from bin 4 on.
    lorvel::WindowColumns<numBins> bump;
    lorvel::SurroundingsColumns<numBins> sides;
    std::vector<float> thresholdDb (numBins, 1.0f), shape (numBins, 1.0f);
    for (int k = 0; k < numBins; ++k)
    {
        const auto whole = lorvel::BinWindow::around (k, 4.0 + k * k / 50.0, numBins - 1);
        sides.whole.set (k, whole);
        sides.lowerEnd[(size_t) k] = std::max (k - 2, whole.first + 1);
        sides.upperFirst[(size_t) k] = std::min (k + 3, whole.last);
        sides.lowerScale[(size_t) k] = 1.0 / (sides.lowerEnd[(size_t) k] - whole.first);
        sides.upperScale[(size_t) k] = 1.0 / (whole.last + 1 - sides.upperFirst[(size_t) k]);
        bump.set (k, lorvel::BinWindow::around (k, 1.0 + k / 20.0, numBins - 1));
    }
    sides.findFixedSides();
    const auto lookedUp = sides.ownSignalRefs (bump, thresholdDb.data(), shape.data());
    bump.chunk();
    sides.whole.chunk();
    const auto chunked = sides.ownSignalRefs (bump, thresholdDb.data(), shape.data());

    std::vector<int> chunkBases;
    for (int c = 0; c < numBins / lorvel::kernels::chunkBins; ++c)
        chunkBases.push_back (chunked.whole.endChunks[c].base);
    ASSERT_TRUE (std::any_of (chunkBases.begin(), chunkBases.end(), [] (int base) { return base < 0; }));
    ASSERT_TRUE (std::any_of (chunkBases.begin(), chunkBases.end(), [] (int base) { return base >= 0; }));

    // Ranges over all the bins, inside one chunk, and from and to the middle of chunks.
    for (const auto& [from, to] : { std::pair { 0, numBins }, std::pair { 1, numBins }, std::pair { 9, 14 }, std::pair { 5, 91 } })
    {
        std::vector<float> expectedMeans (numBins, 7.0f), expectedTargets (numBins, 7.0f);
        family::wide::limit (family::wide::Width::baseline);
        lorvel::kernels::windowMeans (prefix.data(), lookedUp.whole, from, to, expectedMeans.data());
        lorvel::kernels::ownSignalTargets (prefix.data(), lookedUp, 2.0f, 24.0f, from, to, expectedTargets.data());
        EXPECT_TRUE (std::any_of (expectedTargets.begin() + from, expectedTargets.begin() + to, [] (float t) { return t < 0.0f; }))
            << "some bin should be cut, " << from << " .. " << to;

        for (const auto width : { family::wide::Width::avx512, family::wide::Width::avx2, family::wide::Width::baseline })
        {
            std::vector<float> means (numBins, 7.0f), targets (numBins, 7.0f);
            family::wide::limit (width);
            lorvel::kernels::windowMeans (prefix.data(), chunked.whole, from, to, means.data());
            lorvel::kernels::ownSignalTargets (prefix.data(), chunked, 2.0f, 24.0f, from, to, targets.data());
            EXPECT_EQ (means, expectedMeans) << from << " .. " << to << ", width " << (int) width;
            EXPECT_EQ (targets, expectedTargets) << from << " .. " << to << ", width " << (int) width;
        }
        family::wide::limit (family::wide::Width::avx512);
    }
}

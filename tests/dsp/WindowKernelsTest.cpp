#include "dsp/WindowKernels.h"
#include "family/WideVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

TEST (WindowKernels, RunningSumsAddUpInOrderOnBothVectorPaths)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<float> levelDb (-120.0f, 20.0f);

    // Counts below, at and around the run count, with and without a remainder for the last run.
    for (const auto count : { 0, 1, 7, 8, 9, 31, 33, 100, 2049 })
    {
        std::vector<float> values ((size_t) count);
        for (auto& v : values)
            v = levelDb (random);

        std::vector<double> wide ((size_t) count + 1, -1.0), baseline ((size_t) count + 1, -1.0);
        lorvel::kernels::runningSums (values.data(), count, wide.data());
        family::wide::limit (family::wide::Width::baseline);
        lorvel::kernels::runningSums (values.data(), count, baseline.data());
        family::wide::limit (family::wide::Width::avx512);

        EXPECT_EQ (wide, baseline) << count << " values";
        long double exact = 0.0L;
        for (int k = 0; k <= count; ++k)
        {
            ASSERT_NEAR ((double) exact, wide[(size_t) k], 1.0e-9 * (1.0 + std::abs ((double) exact))) << count << " values, sum " << k;
            if (k < count)
                exact += values[(size_t) k];
        }
    }
}

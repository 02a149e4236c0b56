#pragma once

#include <array>
#include <tuple>

namespace lorvel
{
inline constexpr int numBands = 6;

/** The shapes a band can take, in the order of the "Type" parameter's choices. */
enum BandType
{
    bell = 0,
    lowShelf = 1,
    highShelf = 2,
    notch = 3
};

/** One EQ band as the engine and the graph see it. Frequencies in Hz, gains in dB, times in ms. */
struct Band
{
    bool on = false;
    int type = bell; // a BandType
    float freq = 1000.0f;
    float gain = 0.0f;
    float q = 1.0f;
    bool dynOn = false;
    float dynRange = -6.0f;
    float dynThresh = -30.0f;
    float dynAttack = 10.0f;
    float dynRelease = 120.0f;
};

/** Plain snapshot of every parameter that shapes the EQ curve; copied by value between threads. */
struct Settings
{
    std::array<Band, numBands> bands {};
    bool hpOn = false;
    float hpFreq = 80.0f;
    int hpSlope = 1; // index into the slope choices, 0 (6 dB/oct) to 7 (96 dB/oct)
    bool lpOn = false;
    float lpFreq = 12000.0f;
    int lpSlope = 1;
    float outGain = 0.0f; // dB
};

inline bool operator== (const Band& a, const Band& b) noexcept
{
    const auto fields = [] (const Band& x) { return std::tie (x.on, x.type, x.freq, x.gain, x.q, x.dynOn, x.dynRange, x.dynThresh, x.dynAttack, x.dynRelease); };
    return fields (a) == fields (b);
}

inline bool operator== (const Settings& a, const Settings& b) noexcept
{
    const auto fields = [] (const Settings& x) { return std::tie (x.bands, x.hpOn, x.hpFreq, x.hpSlope, x.lpOn, x.lpFreq, x.lpSlope, x.outGain); };
    return fields (a) == fields (b);
}
} // namespace lorvel

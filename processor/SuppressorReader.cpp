/*
 * Gathers the suppressor's parameters into one settings value, with percentages as fractions and
 * switches as bools. The constructor looks up the pointers, and read loads each value separately,
 * so a change during the read may show only in part. The state must outlive the reader.
 */
#include "processor/SuppressorReader.h"

#include "processor/SettingsReader.h"
#include "processor/RawValues.h"

namespace lorvelparams
{
SuppressorReader::SuppressorReader (const juce::AudioProcessorValueTreeState& state)
    : on (lookUpRawValue (state, "supOn")),
      live (lookUpRawValue (state, "live")),
      depth (lookUpRawValue (state, "supDepth")),
      thresh (lookUpRawValue (state, "supThresh")),
      width (lookUpRawValue (state, "supWidth")),
      attack (lookUpRawValue (state, "supAttack")),
      release (lookUpRawValue (state, "supRelease")),
      low (lookUpRawValue (state, "supLow")),
      high (lookUpRawValue (state, "supHigh")),
      mix (lookUpRawValue (state, "supMix")),
      delta (lookUpRawValue (state, "supDelta")),
      key (lookUpRawValue (state, "supKey"))
{
    for (int k = 0; k < lorvel::numSensitivityPoints; ++k)
        sensitivity[(size_t) k] = lookUpRawValue (state, lorvel::sensitivityParamId (k));
}

lorvel::SuppressorSettings SuppressorReader::read() const noexcept
{
    lorvel::SuppressorSettings s;
    // The live switch overrides the on switch: with both on, the suppressor is inactive.
    s.active = isOn (load (on)) && ! isOn (load (live));
    // A depth of 50 becomes 0.5; the mix is scaled the same way.
    s.depth = load (depth) / 100.0f;
    s.threshDb = load (thresh);
    s.widthOct = load (width);
    s.attackMs = load (attack);
    s.releaseMs = load (release);
    s.lowHz = load (low);
    s.highHz = load (high);
    s.mix = load (mix) / 100.0f;
    s.delta = isOn (load (delta));
    s.key = isOn (load (key));
    // The settings' array bounds the loop, so it must not have more points than there are
    // pointers.
    for (size_t k = 0; k < s.sensitivityDb.size(); ++k)
        s.sensitivityDb[k] = load (sensitivity[k]);
    return s;
}
} // namespace lorvelparams

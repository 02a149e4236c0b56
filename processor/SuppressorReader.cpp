#include "processor/SuppressorReader.h"

#include "processor/SettingsReader.h"

namespace lorvelparams
{
namespace
{
const std::atomic<float>* lookUp (const juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    auto* value = state.getRawParameterValue (id);
    jassert (value != nullptr);
    return value;
}

float load (const std::atomic<float>* value) noexcept
{
    return value->load (std::memory_order_relaxed);
}
} // namespace

SuppressorReader::SuppressorReader (const juce::AudioProcessorValueTreeState& state)
    : on (lookUp (state, "supOn")),
      live (lookUp (state, "live")),
      depth (lookUp (state, "supDepth")),
      thresh (lookUp (state, "supThresh")),
      width (lookUp (state, "supWidth")),
      attack (lookUp (state, "supAttack")),
      release (lookUp (state, "supRelease")),
      low (lookUp (state, "supLow")),
      high (lookUp (state, "supHigh")),
      mix (lookUp (state, "supMix")),
      delta (lookUp (state, "supDelta")),
      key (lookUp (state, "supKey"))
{
    for (int k = 0; k < lorvel::numSensitivityPoints; ++k)
        sensitivity[(size_t) k] = lookUp (state, lorvel::sensitivityParamId (k));
}

lorvel::SuppressorSettings SuppressorReader::read() const noexcept
{
    lorvel::SuppressorSettings s;
    s.active = isOn (load (on)) && ! isOn (load (live));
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
    for (size_t k = 0; k < s.sensitivityDb.size(); ++k)
        s.sensitivityDb[k] = load (sensitivity[k]);
    return s;
}
} // namespace lorvelparams

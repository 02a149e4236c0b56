#include "dsp/Engine.h"

namespace lorvel
{
void Engine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (auto& gain : dynGainDb)
        gain.store (0.0f, std::memory_order_relaxed);
}

void Engine::setSettings (const Settings&) {}

void Engine::snapToTargets() {}

void Engine::process (float* const*, int, int) noexcept {}
} // namespace lorvel

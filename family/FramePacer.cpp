#include "family/FramePacer.h"

#include <algorithm>

namespace family
{
bool FramePacer::due (double now) noexcept
{
    // A frame that comes late (a busy message thread) is no guide to the display's period.
    const auto period = lastFrame < 0.0 ? 0.0 : std::clamp (now - lastFrame, 0.0, interval);
    lastFrame = now;
    // Due when this frame is nearer to the interval's end than the next one would be.
    if (lastTick >= 0.0 && now - lastTick + 0.5 * period < interval)
        return false;
    lastTick = now;
    return true;
}
} // namespace family

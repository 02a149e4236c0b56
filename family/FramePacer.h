#pragma once

namespace family
{
/** Paces a window's tick on the display's frames. The window's own timer would wake the process on
    a beat of its own beside the one its peer already keeps for the display's refresh; ticking on
    the frame nearest to each interval instead costs no wake-up of its own. Message thread only. */
class FramePacer
{
public:
    explicit FramePacer (double intervalMilliseconds) noexcept : interval (intervalMilliseconds) {}

    /** Called at every frame, with the time in milliseconds: whether the tick is due. The first frame
        ticks; after that the frame nearest to a whole interval since the last tick does, so a 60 Hz
        display ticks every second frame and a 100 Hz one every third. */
    bool due (double nowMilliseconds) noexcept;

private:
    double interval;
    double lastFrame = -1.0, lastTick = -1.0;
};
} // namespace family

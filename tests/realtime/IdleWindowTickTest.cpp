#include "tests/realtime/AudioThreadWatch.h"
#include "tests/support/OpenWindow.h"

#include <gtest/gtest.h>

// Every open window ticks 30 times a second: with silence in and nothing changing, the tick
// (controls, focus read-out, preset line, meters, strip, graph) reads its parameters without
// building an ID string and allocates nothing. The one exception is the meters' look at the
// per-user settings file's date, one tick in 20.
TEST (MessageThread, AnIdleWindowsTickAllocatesNothing)
{
    constexpr int settleTicks = 300, watchedTicks = 60, settingsLooks = watchedTicks / 20;
    OpenWindow w;
    w.repaintsOver (settleTicks);
    w.paint();
    int allocatingTicks = 0;
    for (int t = 0; t < watchedTicks; ++t)
    {
        for (int b = 0; b < 3; ++b)
            w.processor.processBlock (w.buffer, w.midi);
        audiothreadwatch::start();
        w.editor->tick();
        allocatingTicks += audiothreadwatch::stop().heapCalls > 0 ? 1 : 0;
    }
    EXPECT_LE (allocatingTicks, settingsLooks);
}

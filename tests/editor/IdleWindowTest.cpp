#include "tests/support/OpenWindow.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr int settleTicks = 300; // 10 s: lines, bars and curtain have come to rest
} // namespace

TEST (IdleWindow, RepaintsNothingWithSilenceInAndEverythingStillFollowsAChange)
{
    OpenWindow w;
    w.repaintsOver (settleTicks);
    w.paint();
    EXPECT_EQ (w.repaintsOver (60), 0) << "silence from the start";

    struct Case
    {
        const char* what;
        std::function<void (OpenWindow&)> change;
    };
    const Case cases[] {
        { "sound in", [] (OpenWindow& o) { o.tick (0.5f); } },
        { "host automation of a band", [] (OpenWindow& o) { set (o.processor, "b2on", 1.0f); } },
        { "the range", [] (OpenWindow& o) { set (o.processor, "range", 3.0f); } },
        { "the theme", [] (OpenWindow& o) { o.processor.themeState().toggle(); } },
    };
    for (const auto& c : cases)
    {
        c.change (w);
        EXPECT_GT (w.repaintsOver (1), 0) << c.what;
        // Once the sound has gone, and the bars, lines and curtain have come to rest, nothing moves.
        w.repaintsOver (settleTicks);
        w.paint();
        EXPECT_EQ (w.repaintsOver (60), 0) << "silence after " << c.what;
    }
}

TEST (IdleWindow, ADynamicBandsCardRepaintsOnlyItsGainLineAsTheGainMoves)
{
    OpenWindow w;
    w.repaintsOver (settleTicks);
    auto* cardSpy = new RepaintCounter;
    w.editor->bandPanel.setCachedComponentImage (cardSpy);
    cardSpy->clear(); // taking the spy repainted the card once

    w.repaintsOver (30, 0.5f);
    EXPECT_GT (cardSpy->count, 0) << "the gain moved with the sound";
    EXPECT_EQ (cardSpy->wholeCount, 0) << "the whole card was repainted";
    // The line sits right of the Q knob, in its row.
    const auto q = w.editor->qKnob.getBounds();
    for (const auto& area : cardSpy->areas)
        EXPECT_TRUE (area.getX() > q.getRight() && area.getY() == q.getY() && area.getHeight() == q.getHeight())
            << "repainted " << area.toString();
    w.editor->bandPanel.setCachedComponentImage (nullptr);
}

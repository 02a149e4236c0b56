/*
 * Tests the sensitivity strip by calling its mouse handlers directly and watching what reaches the
 * processor. The fixture ties one strip to one processor, and a gesture log records begin, change
 * and end events by point index. Pixel positions come from the strip's own pointX and yFor, which
 * are first checked against fixed numbers, so the later tests can rely on them. A press starts a
 * gesture, drags add the points they reach, and the release, or destroying the strip, closes what
 * is open. The last test paints the strip and compares its curve with the one the suppressor
 * computes.
 */
#include "tests/support/GestureLog.h"
#include "tests/support/PixelTools.h"
#include "tests/support/SetParameter.h"
#include "tests/support/TempHome.h"

#include "dsp/SoloFilter.h"
#include "editor/LorvelSculpt.h"
#include "family/FamilyFont.h"
#include "family/FamilyLookAndFeel.h"

#include <memory>
#include <vector>

namespace
{
using pixeltest::mouseAt;
using pixeltest::pixelNear;

constexpr int numPoints = lorvel::numSensitivityPoints;

// The position in this list becomes the slot number in the gesture log, so the order must stay
// that of the point indices.
std::vector<juce::AudioProcessorParameter*> sensitivityParameters (LorvelProcessor& processor)
{
    std::vector<juce::AudioProcessorParameter*> result;
    for (int k = 0; k < numPoints; ++k)
        result.push_back (processor.state.getParameter (lorvel::sensitivityParamId (k)));
    return result;
}

// Written out as the expected slot list for a stroke over the whole strip; it must change if
// numPoints does.
const std::vector<int> everyPoint { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };

class Sculpt : public ::testing::Test
{
protected:
    // 96 px of height for 36 dB: -24 dB at y = 12, 0 dB at y = 76, +12 dB at y = 108.
    static constexpr int width = 500, height = 120;

    Sculpt() { sculpt.setSize (width, height); }

    float value (int k) const { return processor.state.getRawParameterValue (lorvel::sensitivityParamId (k))->load(); }
    void setPoint (int k, float db) { set (processor, lorvel::sensitivityParamId (k), db); }
    // Uses the fixture strip's present size, so a position taken before setSize is stale after it.
    juce::Point<float> at (int k, float db) const { return { sculpt.pointX (k), sculpt.yFor (db) }; }

    void down (juce::Point<float> p, juce::ModifierKeys mods = {}) { sculpt.mouseDown (mouseAt (sculpt, p, mods)); }
    void drag (juce::Point<float> p) { sculpt.mouseDrag (mouseAt (sculpt, p)); }
    void up (juce::Point<float> p) { sculpt.mouseUp (mouseAt (sculpt, p)); }
    void doubleClick (juce::Point<float> p) { sculpt.mouseDoubleClick (mouseAt (sculpt, p)); }

    TempHome home;
    LorvelProcessor processor;
    LorvelSculpt sculpt { processor };
    GestureLog log { sensitivityParameters (processor) }; // slot k is point k
};

TEST_F (Sculpt, AxisSpansTheGraphsFrequenciesAndCollapsesWhenNarrow)
{
    // The plot leaves 46 px of the width free, 34 on the left and 12 on the right: 500 - 46 = 454.
    EXPECT_FLOAT_EQ (sculpt.plotWidth(), 454.0f);
    EXPECT_NEAR (sculpt.frequencyAt (34.0f), 20.0f, 1.0e-3f);
    EXPECT_NEAR (sculpt.frequencyAt (34.0f + 454.0f), 20000.0f, 0.5f);
    // Compared as a ratio, so the tolerance is equally strict at the low and the high frequencies.
    for (int k = 0; k < numPoints; ++k)
        EXPECT_NEAR (sculpt.frequencyAt (sculpt.pointX (k)) / lorvel::sensitivityFreqs[(size_t) k], 1.0f, 1.0e-4f) << k;
    // Cuts are at the top: y = 12 + (dB + 24) × 96 / 36, which makes -12 dB land at 12 + 32 = 44.
    EXPECT_FLOAT_EQ (sculpt.yFor (-24.0f), 12.0f);
    EXPECT_FLOAT_EQ (sculpt.yFor (12.0f), 108.0f);

    // At 46 px nothing is left for the plot. The width must stop at zero and the points gather at
    // the left edge, with no negative width to mirror them.
    sculpt.setSize (46, height);
    EXPECT_EQ (sculpt.plotWidth(), 0.0f);
    for (int k = 0; k < numPoints; ++k)
        EXPECT_EQ (sculpt.pointX (k), 34.0f) << k;
    sculpt.setSize (47, height);
    EXPECT_EQ (sculpt.plotWidth(), 1.0f);
}

TEST_F (Sculpt, NearestIsTheHorizontallyClosestPointWithin34Pixels)
{
    struct Case
    {
        float x, y;
        int expected;
    };
    const auto first = sculpt.pointX (0), last = sculpt.pointX (9);
    // The reach is exclusive: 33.9 px away still hits and 34.0 px misses. It is tested outside the
    // first and last points, where no neighbour can take over.
    const Case cases[] {
        { first, 60.0f, 0 },          { first - 33.9f, 60.0f, 0 }, { first - 34.0f, 60.0f, -1 },
        { last + 33.9f, 60.0f, 9 },   { last + 34.0f, 60.0f, -1 }, { sculpt.pointX (4), -500.0f, 4 },
        { sculpt.pointX (4), 900.0f, 4 }, // the height does not count
    };
    for (const auto& c : cases)
        EXPECT_EQ (sculpt.nearest ({ c.x, c.y }), c.expected) << "x " << c.x << ", y " << c.y;

    // With equal distances the lowest index wins, and the 34 px reach still applies: 67.9 - 34 is
    // inside, 68 - 34 is not.
    sculpt.setSize (46, height); // every point at x = 34: a ten-way tie
    EXPECT_EQ (sculpt.nearest ({ 34.0f, 60.0f }), 0);
    EXPECT_EQ (sculpt.nearest ({ 67.9f, 60.0f }), 0);
    EXPECT_EQ (sculpt.nearest ({ 68.0f, 60.0f }), -1);
}

TEST_F (Sculpt, ExactlyHalfwayBetweenTwoPointsTheLowerOneWins)
{
    // A width at which the halfway position is, in float, equally far from points 4 and 5.
    for (int w = 300; w < 700; ++w)
    {
        // Rounding in float makes most midpoints lean to one side, so widths are tried until both
        // distances compare equal. The first such width decides the test.
        sculpt.setSize (w, height);
        const auto a = sculpt.pointX (4), b = sculpt.pointX (5), halfway = (a + b) / 2.0f;
        if (halfway - a != b - halfway)
            continue;
        // A step of 0.01 px past the middle is enough to change the winner, which shows that the
        // result above came from a real tie.
        EXPECT_EQ (sculpt.nearest ({ halfway, 50.0f }), 4) << "width " << w;
        EXPECT_EQ (sculpt.nearest ({ halfway + 0.01f, 50.0f }), 5) << "width " << w;
        return;
    }
    FAIL() << "no width with an exact tie";
}

TEST_F (Sculpt, DraggingAPointFollowsThePointerHeightInOneGesture)
{
    struct Case
    {
        float y, expectedDb;
    };
    // One pixel is 0.375 dB. At y = 80 that gives -24 + 68 × 0.375 = 1.5, which is kept, while y =
    // 78 gives 0.75 and snaps to 0. Heights beyond the plot are held at the nearer limit, so 300
    // gives 12 and -40 gives -24.
    const Case cases[] {
        { 12.0f, -24.0f }, { 108.0f, 12.0f }, { 300.0f, 12.0f }, { -40.0f, -24.0f }, { 60.0f, -6.0f },
        { 80.0f, 1.5f },   { 72.0f, -1.5f },  { 78.0f, 0.0f },   { 74.0f, 0.0f },    { 77.0f, 0.0f }, // within 1 dB of 0: 0
    };
    const auto x = sculpt.pointX (2);
    down ({ x, 12.0f });
    for (const auto& c : cases)
    {
        drag ({ x, c.y });
        EXPECT_FLOAT_EQ (value (2), c.expectedDb) << "y " << c.y;
    }
    EXPECT_TRUE (log.slots (GestureLog::end).empty()) << "the gesture lasts until the button is released";
    up ({ x, 77.0f });
    // Many drags but one begin: returning to a point that is already held must not open its
    // gesture again.
    EXPECT_EQ (log.slots (GestureLog::begin), std::vector<int> { 2 });
    EXPECT_EQ (log.slots (GestureLog::end), std::vector<int> { 2 });
    EXPECT_TRUE (log.balanced());
}

TEST_F (Sculpt, PaintingAcrossThePointsSetsEachInItsOwnGestureEndedAtRelease)
{
    const auto y = sculpt.yFor (-9.0f);
    down ({ sculpt.pointX (0), y });
    for (auto x = sculpt.pointX (0); x <= sculpt.pointX (9); x += 2.0f)
        drag ({ x, y });
    // The loop's float steps may stop just short of the last point, so the stroke is finished
    // exactly on it.
    drag ({ sculpt.pointX (9), y });

    EXPECT_EQ (log.slots (GestureLog::begin), everyPoint) << "one begin per point, as the pointer reaches it";
    EXPECT_TRUE (log.slots (GestureLog::end).empty());
    up ({ sculpt.pointX (9), y });

    EXPECT_EQ (log.slots (GestureLog::end), everyPoint) << "ends at the release, in index order";
    EXPECT_EQ (log.events.back().kind, GestureLog::end);
    EXPECT_TRUE (log.balanced());
    for (int k = 0; k < numPoints; ++k)
        EXPECT_FLOAT_EQ (value (k), -9.0f) << k;
}

TEST_F (Sculpt, AClickAwayFromThePointsDoesNothingADoubleClickThereResetsAllTen)
{
    // Gives -11, -9 and so on up to 7, all odd. None starts at 0, so a point that the reset misses
    // would show.
    for (int k = 0; k < numPoints; ++k)
        setPoint (k, (float) (k - 5) * 2.0f - 1.0f);
    log.events.clear();

    // 40 px left of the first point is beyond the 34 px reach, and so is the drag that goes 5 px
    // further out.
    const juce::Point<float> aside { sculpt.pointX (0) - 40.0f, 50.0f };
    down (aside);
    drag (aside + juce::Point<float> (-5.0f, 20.0f));
    up (aside);
    EXPECT_TRUE (log.events.empty());
    EXPECT_FLOAT_EQ (value (3), -5.0f);

    doubleClick (aside);
    ASSERT_EQ (log.events.size(), 3u * numPoints);
    for (int k = 0; k < numPoints; ++k)
    {
        // Three events per point, so point k starts at index 3k. Each gesture is closed before the
        // next point's begins.
        const auto* event = &log.events[3 * (size_t) k];
        EXPECT_EQ (event[0].kind, GestureLog::begin);
        EXPECT_EQ (event[1].kind, GestureLog::change);
        EXPECT_EQ (event[2].kind, GestureLog::end);
        EXPECT_TRUE (event[0].slot == k && event[1].slot == k && event[2].slot == k) << "point order, at " << k;
        EXPECT_EQ (value (k), 0.0f) << k;
    }
}

TEST_F (Sculpt, DoubleClickOnAPointResetsOnlyThatPointInItsOwnGesture)
{
    setPoint (3, -12.0f);
    // A neighbour with a value of its own, so a reset that spreads would be noticed.
    setPoint (4, 6.0f);
    log.events.clear();

    // What the framework sends for a double-click.
    const auto p = at (3, -12.0f);
    down (p);
    up (p);
    down (p);
    // The second press still holds the point here, so its gesture has to be closed before the
    // reset opens another.
    doubleClick (p);
    up (p);

    EXPECT_EQ (value (3), 0.0f);
    EXPECT_EQ (value (4), 6.0f);
    EXPECT_TRUE (log.balanced()) << "the reset does not nest inside the press's gesture";
    ASSERT_GE (log.events.size(), 3u);
    // The size check above keeps this iterator inside the list. The release that follows the reset
    // must add nothing, or these would not be the final three events.
    const auto last = log.events.end() - 3;
    EXPECT_EQ (last[0].kind, GestureLog::begin);
    EXPECT_EQ (last[1].kind, GestureLog::change);
    EXPECT_EQ (last[2].kind, GestureLog::end);
    for (const auto& event : log.events)
        EXPECT_EQ (event.slot, 3);
}

TEST_F (Sculpt, ControlClickAuditionsThePointsBandUntilRelease)
{
    const auto expectAudition = [this] (float freq, float q, int mode)
    {
        EXPECT_EQ (processor.soloFreq.load(), freq);
        EXPECT_EQ (processor.soloQ.load(), q);
        EXPECT_EQ (processor.soloMode.load(), mode);
    };

    // One point from the middle and both ends of the strip.
    for (const int k : { 5, 0, 9 })
    {
        SCOPED_TRACE (k);
        down (at (k, -6.0f), juce::ModifierKeys::ctrlModifier);
        expectAudition (lorvel::sensitivityFreqs[(size_t) k], 1.2f, lorvel::SoloFilter::bandPass);
        EXPECT_TRUE (sculpt.soloing);

        drag (at (k, 6.0f));
        EXPECT_EQ (value (k), 6.0f) << "the value still follows the drag";
        expectAudition (lorvel::sensitivityFreqs[(size_t) k], 1.2f, lorvel::SoloFilter::bandPass);

        up (at (k, 6.0f));
        // Release puts back the frequency and Q as well as the mode, so nothing of the point's
        // band stays in the processor.
        expectAudition (1000.0f, 1.0f, lorvel::SoloFilter::off);
        EXPECT_FALSE (sculpt.soloing);
    }

    down (at (3, 0.0f)); // no control key
    EXPECT_EQ (processor.soloMode.load(), lorvel::SoloFilter::off);
    up (at (3, 0.0f));

    down ({ sculpt.pointX (0) - 40.0f, 50.0f }, juce::ModifierKeys::ctrlModifier); // no point there
    EXPECT_EQ (processor.soloMode.load(), lorvel::SoloFilter::off);
    EXPECT_FALSE (sculpt.soloing);
}

TEST_F (Sculpt, AStripClosedMidDragLeavesNoGestureOrAuditionBehind)
{
    auto strip = std::make_unique<LorvelSculpt> (processor);
    strip->setSize (width, height);
    // The fixture's strip supplies the positions. They fit this second strip because both have the
    // same size.
    strip->mouseDown (mouseAt (*strip, at (4, -3.0f), juce::ModifierKeys::ctrlModifier));
    strip->mouseDrag (mouseAt (*strip, at (5, -3.0f)));
    ASSERT_EQ (processor.soloMode.load(), lorvel::SoloFilter::bandPass);

    strip.reset();
    // The log listens to the processor's parameters, so it also sees this strip. Both points were
    // still held, and destroying the strip has to end each of them.
    EXPECT_EQ (log.slots (GestureLog::end), (std::vector<int> { 4, 5 }));
    EXPECT_TRUE (log.balanced());
    EXPECT_EQ (processor.soloMode.load(), lorvel::SoloFilter::off);
}

// The legend names the strip's heights; drawn on the strip it would sit on the curve and the points.
TEST_F (Sculpt, LegendSitsLeftOfTheStripClearOfCurvePointsAndZeroLine)
{
    for (const auto size : { juce::Point<int> (524, 58), juce::Point<int> (804, 58), juce::Point<int> (2204, 58), juce::Point<int> (width, height) })
    {
        sculpt.setSize (size.x, size.y);
        const auto font = familyFont (10.5f, true);
        const auto areas = sculpt.legendAreas();
        for (size_t i = 0; i < areas.size(); ++i)
        {
            const auto& area = areas[i];
            const auto where = size.toString() + " " + sculpt.legendWords[i];
            // x = 34 is where the strip begins, the same edge that pointX gives for a collapsed
            // plot.
            EXPECT_LT (area.getRight(), 34.0f) << where << ": on the strip";
            EXPECT_GE (area.getX(), 0.0f) << where;
            // The text may be squeezed to 80% of its natural width, but no further.
            EXPECT_GE (area.getWidth(), 0.8f * font.getStringWidthFloat (sculpt.legendWords[i])) << where << ": cut";
            // A 14 px square stands for the point's disc, tried at the top, the zero line and the
            // bottom of its travel.
            for (int k = 0; k < numPoints; ++k)
                for (const auto db : { -24.0f, 0.0f, 12.0f })
                    EXPECT_FALSE (area.intersects (juce::Rectangle<float> (14.0f, 14.0f).withCentre (at (k, db)))) << where << " point " << k;
            if (i > 0)
            {
                EXPECT_GE (area.getY(), areas[i - 1].getY()) << where << ": top to bottom";
            }
        }
    }
}

TEST_F (Sculpt, HoverFollowsTheNearestPointAndClearsOnExit)
{
    sculpt.mouseMove (mouseAt (sculpt, at (3, 5.0f)));
    EXPECT_EQ (sculpt.hover, 3);
    sculpt.mouseMove (mouseAt (sculpt, { sculpt.pointX (0) - 40.0f, 50.0f }));
    EXPECT_EQ (sculpt.hover, -1);
    // Hovers a point again first, so that the -1 below can only come from the exit.
    sculpt.mouseMove (mouseAt (sculpt, at (8, 0.0f)));
    sculpt.mouseExit (mouseAt (sculpt, { 600.0f, 50.0f }));
    EXPECT_EQ (sculpt.hover, -1);
}

TEST_F (Sculpt, PaintsStripAreaCurveAndPointsInThePalette)
{
    FamilyLookAndFeel look;
    const auto& p = look.palette; // light
    // The strip belongs to the fixture and outlives this local look, so it must be detached before
    // the test returns; JUCE asserts when a look is destroyed while still in use.
    sculpt.setLookAndFeel (&look);
    for (const int k : { 3, 4, 5 })
        setPoint (k, -12.0f);
    const auto image = pixeltest::paint (sculpt, p.surface);
    sculpt.setLookAndFeel (nullptr);

    // Flat at -12 dB (y = 44) between points 3 and 4; the zero line is at y = 76.
    const auto midX = juce::roundToInt ((sculpt.pointX (3) + sculpt.pointX (4)) / 2.0f);
    const auto strip = p.surface.overlaidWith (p.line.withAlpha ((juce::uint8) 0x29));
    EXPECT_TRUE (pixelNear (image, midX, 30, strip)) << "above the curve: the strip only";
    EXPECT_TRUE (pixelNear (image, midX, 44, p.accent)) << "the curve";
    EXPECT_TRUE (pixelNear (image, midX, 60, strip.overlaidWith (p.accent.withAlpha ((juce::uint8) 0x33)))) << "between curve and zero line";
    EXPECT_TRUE (pixelNear (image, 20, 60, p.surface)) << "left of the strip";

    const auto centre = at (3, -12.0f).roundToInt();
    EXPECT_TRUE (pixelNear (image, centre.x, centre.y, p.accent)) << "the point's centre dot";
    // The flat curve also runs through this pixel, so seeing the surface colour shows that the
    // disc is painted over the curve.
    EXPECT_TRUE (pixelNear (image, centre.x + 4, centre.y, p.surface)) << "its disc";
    // The edge of the outline is blended with its surroundings, hence the much wider tolerance.
    EXPECT_TRUE (pixelNear (image, centre.x + 7, centre.y, p.accent, 100)) << "its outline";

    // Where the curve rises from -12 to 0 dB, it passes where the suppressor's own curve says.
    const auto values = lorvel::SensitivityPoints { 0, 0, 0, -12, -12, -12, 0, 0, 0, 0 };
    // Starts and stops 10 px away from the points, because their outlines reach about 7 px and
    // would be taken for the curve.
    for (auto x = juce::roundToInt (sculpt.pointX (5)) + 10; (float) x < sculpt.pointX (6) - 10.0f; x += 7)
    {
        const auto expectedY = sculpt.yFor (lorvel::sensitivityDbAt (sculpt.frequencyAt ((float) x), values));
        const auto distanceToAccent = [&] (int y)
        {
            const auto c = image.getPixelAt (x, y);
            return std::abs (c.getRed() - p.accent.getRed()) + std::abs (c.getGreen() - p.accent.getGreen()) + std::abs (c.getBlue() - p.accent.getBlue());
        };
        // Takes the row whose colour is nearest to the accent; on a tie the upper row stays.
        int closestRow = 0;
        for (int y = 1; y < height; ++y)
            if (distanceToAccent (y) < distanceToAccent (closestRow))
                closestRow = y;
        // A row's centre lies half a pixel below its index, so 0.5 is added before comparing with
        // the exact height.
        EXPECT_NEAR ((float) closestRow + 0.5f, expectedY, 1.0f) << "column " << x;
    }
}
} // namespace

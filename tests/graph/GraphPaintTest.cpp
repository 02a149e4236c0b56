#include "tests/graph/GraphRig.h"
#include "tests/support/PixelTools.h"

#include "family/FamilyLookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using lorvelparams::bandId;
using pixeltest::pixelNear;

/** The band frequency whose node centre lands on the middle of pixel column `column` (816 px wide graph). */
float frequencyAtColumnCentre (int column)
{
    return (float) PlotAxis::forSize (816, 434, 12.0f).freqAt (column + 0.5);
}

juce::Image paintAtScale (LorvelGraph& graph, float scale, juce::Image::PixelFormat format = juce::Image::ARGB)
{
    juce::Image image (format, juce::roundToInt ((float) graph.getWidth() * scale), juce::roundToInt ((float) graph.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    graph.paintEntireComponent (g, true);
    return image;
}

/** Light or dark: the look the graph is painted with. */
struct ThemedGraph : ::testing::TestWithParam<bool>
{
    ThemedGraph()
    {
        look.setDark (GetParam());
        r.graph.setLookAndFeel (&look);
    }

    ~ThemedGraph() override { r.graph.setLookAndFeel (nullptr); }

    FamilyLookAndFeel look;
    GraphRig r; // 816 x 434: plot (34, 10, 770, 402), 0 dB at y 211, -6 dB at y 311.5 for the 12 dB range
};
} // namespace

TEST_P (ThemedGraph, GridLinesAndBackgroundInThePalette)
{
    const auto& p = look.palette;
    const auto image = pixeltest::paint (r.graph);
    const auto x = juce::roundToInt (r.plot().xOf (300.0)); // between the 200 and 500 Hz lines

    EXPECT_TRUE (pixelNear (image, x, 311, p.surface.overlaidWith (p.line.withAlpha ((juce::uint8) 0x8C)))) << "-6 dB line";
    EXPECT_TRUE (pixelNear (image, x, 250, p.surface)) << "between lines";
    EXPECT_TRUE (pixelNear (image, 5, 250, p.surface)) << "left margin";
}

TEST_P (ThemedGraph, NodesAreAccentDiscsAndOnlyTheSelectedOneHasAHalo)
{
    const auto& p = look.palette;
    const int columns[] { 336, 600 };
    for (const auto band : { 1, 3 })
    {
        r.set (bandId (band, "on"), 1.0f);
        r.set (bandId (band, "freq"), frequencyAtColumnCentre (columns[band / 2]));
    }
    r.graph.select (1);
    const auto image = pixeltest::paint (r.graph);

    // Node centres at (column + 0.5, 211): probe inside the disc clear of its digit, in the halo ring and outside.
    for (const auto band : { 1, 3 })
    {
        const auto x = columns[band / 2];
        const auto selected = band == 1;
        EXPECT_TRUE (pixelNear (image, x - 4, 215, p.accent)) << "band " << band + 1 << " disc";
        const auto halo = selected ? p.surface.overlaidWith (p.accent.withAlpha ((juce::uint8) 0x40)) : p.surface;
        EXPECT_TRUE (pixelNear (image, x, 221, halo)) << "band " << band + 1 << (selected ? " halo" : " no halo");
        EXPECT_TRUE (pixelNear (image, x, 226, p.surface)) << "band " << band + 1 << " outside";
    }
}

TEST_P (ThemedGraph, TheCurveIsDrawnInTheAccentWhereItLies)
{
    r.set (bandId (5, "on"), 1.0f);
    r.set (bandId (5, "gain"), 9.0f);
    const auto image = pixeltest::paint (r.graph);

    // Odd curve points lie on pixel centres (x = 34 + 1.5 k); take the flattest one near the right edge.
    const auto& curve = r.graph.totalCurve;
    size_t best = 0;
    for (size_t k = 495; k + 1 < curve.size(); k += 2)
        if (best == 0 || std::abs (curve[k + 1] - curve[k - 1]) < std::abs (curve[best + 1] - curve[best - 1]))
            best = k;
    ASSERT_LT (std::abs (curve[best + 1] - curve[best - 1]), 0.3f);
    ASSERT_LT (curve[best], r.plot().yOf (7.0f)) << "the shelf lifts the curve";

    const auto x = (int) (34.0f + 1.5f * (float) best);
    EXPECT_TRUE (pixelNear (image, x, (int) curve[best], look.palette.accent));
    EXPECT_TRUE (pixelNear (image, x, (int) r.plot().centreY() - 20, look.palette.surface.overlaidWith (look.palette.accent.withAlpha ((juce::uint8) 0x1A))))
        << "the area between curve and 0 dB";
}

TEST_P (ThemedGraph, GridIsRedrawnOnlyForScaleRangeSizeOrTheme)
{
    struct Step
    {
        const char* what;
        std::function<void()> change;
        float scale;
        bool redraws;
    };
    const Step steps[] {
        { "first paint", [] {}, 1.0f, true },
        { "nothing", [] {}, 1.0f, false },
        { "band gain", [this]
          { r.set (bandId (0, "gain"), 5.0f); },
          1.0f, false },
        { "selection", [this]
          { r.graph.select (0); },
          1.0f, false },
        { "spectrum", [this]
          { r.set ("spectrum", 2.0f); },
          1.0f, false },
        { "range", [this]
          { r.set ("range", 3.0f); },
          1.0f, true },
        { "size", [this]
          { r.graph.setSize (900, 500); },
          1.0f, true },
        { "theme", [this]
          { look.setDark (! look.dark); },
          1.0f, true },
        { "scale", [] {}, 2.0f, true },
        { "same scale", [] {}, 2.0f, false },
        { "back to 1x", [] {}, 1.0f, true },
    };
    for (const auto& step : steps)
    {
        step.change();
        const auto before = r.graph.gridRebuilds();
        paintAtScale (r.graph, step.scale);
        EXPECT_EQ (r.graph.gridRebuilds() - before, step.redraws ? 1 : 0) << step.what;
        EXPECT_EQ (r.graph.gridImage.getWidth(), juce::roundToInt ((float) r.graph.getWidth() * step.scale)) << step.what;
    }
}

// The strip floats over the animated plot and is painted with every frame: its shadow is blurred once.
TEST_P (ThemedGraph, TheToolStripsShadowIsBlurredOnceNotWithEveryFrame)
{
    r.set (bandId (0, "on"), 1.0f);
    r.graph.toolNode = 0;
    for (int frame = 0; frame < 3; ++frame)
        paintAtScale (r.graph, 1.0f);
    EXPECT_EQ (r.graph.toolShadowBlurs(), 1);
}

TEST_P (ThemedGraph, OpaqueGridGivesThePixelsOfABlendedOne)
{
    // The grid is kept without alpha so that it is copied, not blended: painted from an alpha copy
    // of the same grid, the frame must not change by a single pixel, at any scale, into either kind
    // of target (the window's RGB one and an ARGB image).
    r.set ("spectrum", 2.0f);
    r.set ("supOn", 1.0f);
    r.graph.select (2);
    r.graph.refresh();
    for (const auto scale : { 1.0f, 1.5f, 2.0f })
        for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        {
            const auto copied = paintAtScale (r.graph, scale, format);
            const auto opaqueGrid = r.graph.gridImage;
            ASSERT_EQ (opaqueGrid.getFormat(), juce::Image::RGB);
            r.graph.gridImage = opaqueGrid.convertedToFormat (juce::Image::ARGB);
            const auto blended = paintAtScale (r.graph, scale, format);
            r.graph.gridImage = opaqueGrid;

            int differing = 0;
            for (int y = 0; y < copied.getHeight(); ++y)
                for (int x = 0; x < copied.getWidth(); ++x)
                    differing += copied.getPixelAt (x, y) != blended.getPixelAt (x, y) ? 1 : 0;
            EXPECT_EQ (differing, 0) << "scale " << scale << (format == juce::Image::RGB ? " into RGB" : " into ARGB");
        }
}

INSTANTIATE_TEST_SUITE_P (Themes, ThemedGraph, ::testing::Bool(), [] (const ::testing::TestParamInfo<bool>& theme)
                          { return theme.param ? "Dark" : "Light"; });

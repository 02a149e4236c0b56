#include "editor/EditorLayout.h"

#include "editor/LorvelEditor.h"
#include "family/FamilyFont.h"

namespace
{
constexpr int meterWidth = 64;
constexpr int ioStripHeight = 78;
constexpr int graphInset = 10;         // the graph sits this far inside its frame
constexpr int shortestLayout = 408;    // a shorter window is laid out as if it were this tall
constexpr int sculptHeight = 58;
constexpr int sculptGap = 4;
constexpr float frameCorner = 10.0f;
constexpr float labelKerning = 0.1f;

constexpr int headerTop = 17, headerHeight = 28;
constexpr int switchTop = 21, switchHeight = 26;
constexpr int iconTop = 20, iconSize = 28;
constexpr int frameRightGap = 24; // from the graph frame's right edge to the output meter
constexpr int rangeWidth = 120, spectrumWidth = 150;
constexpr int rangeCaptionWidth = 52, spectrumCaptionWidth = 68; // each caption's box and its gap
constexpr int widestSwitchGap = 70, narrowestSwitchGap = 8;
constexpr int afterSuppress = 10; // the least room between the Suppress toggle and the range switch
constexpr int narrowSuppressWidth = 80, narrowLeftGap = 6;
constexpr int narrowestRangeWidth = 84; // four segments whose texts still show whole

/** The two switches side by side, ending at `right`, in no less than `left`. */
void placeSwitches (HeaderLayout& h, int left, int right)
{
    const auto room = right - left;
    auto rangeW = rangeWidth, spectrumW = spectrumWidth;
    auto gap = juce::jlimit (narrowestSwitchGap, widestSwitchGap, room - rangeW - spectrumW);
    if (room < rangeW + spectrumW + narrowestSwitchGap)
    {
        gap = narrowestSwitchGap;
        // The spectrum switch has the longer texts, so the range switch gives up more of its width.
        spectrumW = juce::jmin (spectrumWidth, room - gap - narrowestRangeWidth);
        rangeW = juce::jmin (rangeWidth, room - gap - spectrumW);
    }
    h.spectrum = { right - spectrumW, switchTop, spectrumW, switchHeight };
    h.range = { h.spectrum.getX() - gap - rangeW, switchTop, rangeW, switchHeight };
}
} // namespace

HeaderLayout headerLayoutFor (int width)
{
    const auto right = contentRight (width);
    HeaderLayout h;
    h.theme = { right - 52, iconTop, iconSize, iconSize };
    h.help = { right - 86, iconTop, iconSize, iconSize };
    h.delta = { 206, headerTop, 62, headerHeight };
    h.live = { 274, headerTop, 54, headerHeight };
    h.suppress = { h.live.getRight() + 12, headerTop, 96, headerHeight };
    h.spectrum = { right - 248, switchTop, spectrumWidth, switchHeight };
    h.range = { h.spectrum.getX() - 190, switchTop, rangeWidth, switchHeight };
    // In the line above the switches and icons (they start 20 px down), right of the preset line,
    // ending where the graph's frame ends.
    h.edit = { right - frameRightGap - EditBar::preferredWidth, 0, EditBar::preferredWidth, EditBar::preferredHeight };
    if (width >= fullHeaderFrom)
        return h;

    // Without the captions the switches keep their places while they clear the Suppress toggle.
    h.captions = false;
    if (h.range.getX() >= h.suppress.getRight() + afterSuppress)
        return h;

    // Then the switches close up towards the help button.
    const auto beforeHelp = h.spectrum.getRight();
    if (beforeHelp - h.suppress.getRight() - afterSuppress >= rangeWidth + narrowestSwitchGap + spectrumWidth)
    {
        placeSwitches (h, h.suppress.getRight() + afterSuppress, beforeHelp);
        return h;
    }

    // Then the help and theme buttons move up over the output meter (its top is empty), the left
    // group closes up and the switches take the header up to the graph frame's right edge.
    h.help = { right + 2, iconTop, iconSize, iconSize };
    h.theme = { h.help.getRight() + 4, iconTop, iconSize, iconSize };
    h.live.setX (h.delta.getRight() + narrowLeftGap);
    h.suppress = { h.live.getRight() + narrowLeftGap, headerTop, narrowSuppressWidth, headerHeight };
    placeSwitches (h, h.suppress.getRight() + afterSuppress, right - frameRightGap);
    return h;
}

int contentRight (int width)
{
    return juce::jmax (width - meterWidth, meterWidth);
}

GraphRegion graphRegionFor (int width, int height, bool supShown)
{
    const auto right = contentRight (width);
    const auto tall = juce::jmax (height, shortestLayout);
    const auto x = 88 + graphInset, y = 58 + graphInset;

    GraphRegion region;
    region.frame = { 88, 58, right - 112, tall - 148 };

    const auto graphWidth = width - meterWidth > 132 ? width - 196 : 0;
    auto available = tall - 168;
    if (supShown)
    {
        const auto panelHeight = width < wideCardFrom ? 226 : 134;
        available -= panelHeight;
        region.supPanel = { x, available + y, graphWidth, panelHeight };
        available -= sculptGap;
        const auto sculptH = available >= sculptHeight || available < 0 ? sculptHeight : available;
        available -= sculptH;
        region.sculpt = { x, available + y, graphWidth, sculptH };
        available -= juce::jmin (available, sculptGap);
    }
    region.graph = { x, y, graphWidth, available };
    return region;
}

void LorvelEditor::resized()
{
    layoutHeader();
    layoutGraphRegion();

    layoutBandCard();
    layoutSuppressorPanel();

    bandPanel.toFront (false);
    supPanel.toFront (false);
    // A band card pushed down onto the suppressor's card stays reachable: the selected point's card
    // is what the user is working on.
    if (bandPanel.isVisible() && bandPanel.body().intersects (supPanel.body()) && supPanel.isVisible())
        bandPanel.toFront (false);
}

void LorvelEditor::layoutHeader()
{
    const auto w = getWidth(), h = getHeight();
    const auto header = headerLayoutFor (w);
    themeButton.setBounds (header.theme);
    helpButton.setBounds (header.help);
    deltaControl.setBounds (header.delta);
    liveControl.setBounds (header.live);
    suppressToggle.setBounds (header.suppress);
    spectrumSwitch.setBounds (header.spectrum);
    rangeSwitch.setBounds (header.range);
    captionsShown = header.captions;
    editBar.setBounds (header.edit);
    ioStrip.setBounds (0, h - ioStripHeight, w, ioStripHeight);
    inputMeter.setBounds (0, 0, meterWidth, h - ioStripHeight);
    outputMeter.setBounds (w - meterWidth, 0, meterWidth, h - ioStripHeight);
    // In the strip above the header row, level with the title, where it covers no other control.
    presetButton.setBounds (meterWidth + 58, 1, juce::jmax (0, juce::jmin (300, contentRight (w) - meterWidth - 58)), 16);
}

void LorvelEditor::layoutGraphRegion()
{
    const auto region = graphRegionFor (getWidth(), getHeight(), supShown);
    graphFrame = region.frame;

    sculpt.setVisible (supShown);
    supPanel.setVisible (supShown);
    if (supShown)
    {
        supPanel.setBounds (region.supPanel);
        sculpt.setBounds (region.sculpt);
    }
    graph.setBounds (region.graph);
}

void LorvelEditor::paint (juce::Graphics& g)
{
    const auto& p = look.palette;

    g.setGradientFill ({ p.background, 0.0f, 0.0f, p.backgroundLow, 0.0f, (float) getHeight(), false });
    g.fillAll();

    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::translation ((float) meterWidth, 0.0f));
        paintMark (g, p);
        g.setColour (p.text);
        g.setFont (familyFont (21.0f, true).withExtraKerningFactor (labelKerning));
        g.drawText ("ov eq", juce::Rectangle<int> (58, 18, 200, 28), juce::Justification::centredLeft, true);
    }

    const auto frame = graphFrame.toFloat();
    g.setColour (p.surface.withAlpha ((juce::uint8) 0x8C));
    g.fillRoundedRectangle (frame, frameCorner);
    g.setColour (p.textDim.withAlpha ((juce::uint8) (look.dark ? 0x38 : 0x33)));
    g.drawRoundedRectangle (frame.getX() + 0.5f, frame.getY() + 0.5f, juce::jmax (frame.getWidth() - 1.0f, 0.0f),
                            juce::jmax (frame.getHeight() - 1.0f, 0.0f), frameCorner, 1.0f);

    if (! captionsShown)
        return;
    g.setColour (p.textDim);
    g.setFont (familyFont (11.0f, false).withExtraKerningFactor (labelKerning));
    g.drawText ("RANGE", rangeSwitch.getBounds().withX (rangeSwitch.getX() - rangeCaptionWidth).withWidth (rangeCaptionWidth - 4),
                juce::Justification::centredRight, false);
    g.drawText ("SPECTRUM", spectrumSwitch.getBounds().withX (spectrumSwitch.getX() - spectrumCaptionWidth).withWidth (spectrumCaptionWidth - 4),
                juce::Justification::centredRight, false);
}

void LorvelEditor::paintMark (juce::Graphics& g, const FamilyPalette& p)
{
    g.setColour (p.accent);
    g.fillEllipse (30.0f, 23.9273f, 15.7091f, 20.0727f);

    const juce::Point<float> stemFoot { 37.8545f, 24.1455f };
    juce::Path leaf;
    leaf.startNewSubPath (stemFoot);
    leaf.cubicTo ({ 37.8545f, 21.3091f }, { 40.4727f, 20.0f }, { 43.3091f, 20.4364f });
    leaf.cubicTo ({ 42.8727f, 23.2727f }, { 40.4727f, 24.8f }, stemFoot);
    leaf.closeSubPath();
    g.setColour (juce::Colour (look.dark ? 0xFF8FBD73 : 0xFF6E9F57));
    g.fillPath (leaf);

    g.setColour (juce::Colour (look.dark ? 0xFF6A9A52 : 0xFF4F7A3C));
    g.drawLine ({ stemFoot, { 37.4182f, 21.7455f } }, 1.0f);
}

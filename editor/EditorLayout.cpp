#include "editor/EditorLayout.h"

#include "editor/LorvelEditor.h"
#include "family/FamilyFont.h"

namespace
{
constexpr int meterWidth = 64;
constexpr int ioStripHeight = 78;
constexpr int editBarInset = 12, editBarHeight = 28;
constexpr int graphInset = 10;         // the graph sits this far inside its frame
constexpr int shortestLayout = 408;    // a shorter window is laid out as if it were this tall
constexpr int sculptHeight = 58;
constexpr int sculptGap = 4;
constexpr float frameCorner = 10.0f;
constexpr float labelKerning = 0.1f;
} // namespace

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
}

void LorvelEditor::layoutHeader()
{
    const auto w = getWidth(), h = getHeight();
    const auto right = contentRight (w);

    themeButton.setBounds (right - 52, 20, 28, 28);
    helpButton.setBounds (right - 86, 20, 28, 28);
    deltaControl.setBounds (206, 17, 62, 28);
    liveControl.setBounds (274, 17, 54, 28);
    suppressToggle.setBounds (liveControl.getRight() + 12, 17, 96, 28);
    spectrumSwitch.setBounds (right - 248, 21, 150, 26);
    rangeSwitch.setBounds (spectrumSwitch.getX() - 190, 21, 120, 26);
    ioStrip.setBounds (0, h - ioStripHeight, w, ioStripHeight);
    // In the strip's free space between the input knob and its centred buttons, even at the narrowest.
    editBar.setBounds (meterWidth + editBarInset, h - (ioStripHeight + editBarHeight) / 2, EditBar::preferredWidth, editBarHeight);
    inputMeter.setBounds (0, 0, meterWidth, h - ioStripHeight);
    outputMeter.setBounds (w - meterWidth, 0, meterWidth, h - ioStripHeight);
    // In the strip above the header row, level with the title, where it covers no other control.
    presetButton.setBounds (meterWidth + 58, 1, juce::jmax (0, juce::jmin (300, right - meterWidth - 58)), 16);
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

    g.setColour (p.textDim);
    g.setFont (familyFont (11.0f, false).withExtraKerningFactor (labelKerning));
    g.drawText ("RANGE", rangeSwitch.getBounds().withX (rangeSwitch.getX() - 52).withWidth (48), juce::Justification::centredRight, false);
    g.drawText ("SPECTRUM", spectrumSwitch.getBounds().withX (spectrumSwitch.getX() - 68).withWidth (64), juce::Justification::centredRight, false);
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

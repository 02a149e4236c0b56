/*
 * Draws a row of text segments in a rounded track and reports which one the user clicks. Mouse
 * positions become an index through segmentAt: a move updates the hovered segment, and a release
 * inside the component goes to userPicked, which stores the selection before it calls onPick. Code
 * that sets `selected` directly has to repaint as well.
 */
#include "editor/SegmentedSwitch.h"

#include "family/FamilyFont.h"
#include "family/FamilyLookAndFeel.h"

namespace
{
constexpr float trackInset = 1.0f;
constexpr float cellInset = 3.0f; // from the component's edge; cells are 4 px narrower than their share
} // namespace

SegmentedSwitch::SegmentedSwitch (juce::StringArray itemTexts)
    : items (std::move (itemTexts))
{
}

int SegmentedSwitch::segmentAt (int x) const
{
    const auto count = items.size();
    if (count == 0)
        return -1;
    // The divisor is at least 1, so a component without a width does not divide by zero. With 3
    // items and a width of 120, x = 50 gives 150 / 120 = 1; x = 120 would give 3 and is limited to
    // 2.
    const auto divisor = getWidth() < 2 ? 1 : getWidth();
    return juce::jlimit (0, count - 1, count * x / divisor);
}

void SegmentedSwitch::mouseMove (const juce::MouseEvent& e)
{
    const auto segment = segmentAt (e.x);
    if (segment != hovered)
    {
        hovered = segment;
        repaint();
    }
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SegmentedSwitch::mouseExit (const juce::MouseEvent&)
{
    if (hovered != -1)
    {
        hovered = -1;
        repaint();
    }
}

void SegmentedSwitch::mouseUp (const juce::MouseEvent& e)
{
    // segmentAt limits x to the row, so a release outside would still name a segment; this test
    // lets the user cancel by dragging away.
    const auto releasedInside = e.x >= 0 && e.x < getWidth() && e.y >= 0 && e.y < getHeight();
    const auto segment = segmentAt (e.x);
    if (releasedInside && segment >= 0)
        userPicked (segment);
}

void SegmentedSwitch::userPicked (int index)
{
    selected = juce::jlimit (0, juce::jmax (0, items.size() - 1), index);
    repaint();
    if (onPick)
        onPick (index);
}

void SegmentedSwitch::paint (juce::Graphics& g)
{
    const auto& p = familyPalette (*this);
    const auto w = (float) getWidth(), h = (float) getHeight();

    const juce::Rectangle<float> track (trackInset, trackInset, juce::jmax (w - 2.0f * trackInset, 0.0f), juce::jmax (h - 2.0f * trackInset, 0.0f));
    g.setColour (p.well.withAlpha ((juce::uint8) 0x73));
    g.fillRoundedRectangle (track, track.getHeight() / 2.0f);
    g.setColour (p.textDim.withAlpha ((juce::uint8) 0x59));
    g.drawRoundedRectangle (track, track.getHeight() / 2.0f, 1.0f);

    const auto count = items.size();
    if (count == 0)
        return;

    // At a width of 122 with 3 items the track is 120 and a share 40: cells 36 wide start at 3, 43
    // and 83, and the last ends at 119, again 3 from the edge.
    const auto share = track.getWidth() / (float) count;
    g.setFont (familyFont (12.0f, false));
    for (int i = 0; i < count; ++i)
    {
        const juce::Rectangle<float> cell (cellInset + (float) i * share, cellInset,
                                           juce::jmax (share - 4.0f, 0.0f), juce::jmax (h - 2.0f * cellInset, 0.0f));
        const auto radius = cell.getHeight() / 2.0f;
        auto textColour = p.text.withAlpha ((juce::uint8) 0xb2);

        if (i == selected)
        {
            juce::Path body;
            body.addRoundedRectangle (cell, radius);
            juce::DropShadow (p.shadow (0.12f, 0.5f), 5, {0, 1}).drawForPath (g, body);
            g.setColour (p.raised);
            g.fillPath (body);
            textColour = p.text;
        }
        else if (i == hovered)
        {
            g.setColour (p.raised.withAlpha ((juce::uint8) 0x8c));
            g.fillRoundedRectangle (cell, radius);
        }

        g.setColour (textColour);
        g.drawText (items[i], cell, juce::Justification::centred, true);
    }
}

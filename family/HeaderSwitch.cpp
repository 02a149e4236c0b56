/*
 * Shows one bool parameter as a pill and flips it on each click. The pill keeps no on/off copy of
 * its own: a click writes through the attachment, a parameter change from whatever source calls
 * back to repaint, and painting reads the parameter again. The two subclasses only supply an id, a
 * label, a width and a tooltip.
 */
#include "family/HeaderSwitch.h"

#include "family/FamilyFont.h"
#include "family/FamilyLookAndFeel.h"

namespace family
{
namespace
{
constexpr float pillTop = 3.0f;
constexpr float outlineThickness = 1.2f;
constexpr float outlineInset = 0.75f; // keeps the outline inside the pill
constexpr float deltaWidth = 62.0f, liveWidth = 54.0f;
} // namespace

HeaderSwitch::HeaderSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, const juce::String& pillText, float width)
    : parameter (state.getParameter (parameterId))
    , text (pillText)
    , pillWidth (width)
{
    // An unknown id gives a null parameter, and then no attachment is made. The callback ignores
    // its value because `paint` asks `isOn`.
    if (parameter != nullptr)
        attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float)
                                                                  { repaint(); });
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

bool HeaderSwitch::isOn() const
{
    return parameter != nullptr && parameter->getValue() > 0.5f;
}

void HeaderSwitch::mouseDown (const juce::MouseEvent&)
{
    // Sent as one complete gesture, so the host sees begin, change and end for a single click.
    if (attachment != nullptr)
        attachment->setValueAsCompleteGesture (isOn() ? 0.0f : 1.0f);
}

void HeaderSwitch::paint (juce::Graphics& g)
{
    const auto& p = familyPalette (*this);
    // A component less than 6 pixels high gives a height of 0 instead of a negative one.
    const auto pillHeight = juce::jmax ((float) getHeight() - 2.0f * pillTop, 0.0f);
    const juce::Rectangle<float> pill (0.0f, pillTop, pillWidth, pillHeight);

    if (isOn())
    {
        g.setColour (p.accent);
        g.fillRoundedRectangle (pill, pillHeight / 2.0f);
        g.setColour (p.onAccent);
    }
    else
    {
        // The stroke is centred on its path, so 0.6 of its 1.2 thickness falls outside. The 0.75
        // inset absorbs that: a 62 wide pill gets a 60.5 wide outline.
        g.setColour (p.textDim);
        g.drawRoundedRectangle (outlineInset, pillTop + outlineInset, pillWidth - 2.0f * outlineInset,
                                juce::jmax (pillHeight - 2.0f * outlineInset, 0.0f), pillHeight / 2.0f, outlineThickness);
        g.setColour (p.text);
    }

    g.setFont (familyFont (11.5f, false));
    g.drawText (text, pill.toNearestInt(), juce::Justification::centred, true);
}

DeltaControl::DeltaControl (juce::AudioProcessorValueTreeState& state)
    : HeaderSwitch (state, "delta", "DELTA", deltaWidth)
{
    setTooltip ("Delta: hear only what the plug-in is taking off (the sound that comes in minus the sound that goes out), "
                "to check that it is working on the right thing.");
}

LiveControl::LiveControl (juce::AudioProcessorValueTreeState& state, const juce::String& extraHelp)
    : HeaderSwitch (state, "live", "LIVE", liveWidth)
{
    setTooltip ("Live: no delay at all, for playing through the plug-in. " + extraHelp);
}
} // namespace family

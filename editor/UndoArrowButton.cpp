/*
 * Paints a hooked arrow as two paths, a stroked shaft and a filled head, both laid out for the
 * backward direction in a 14-pixel box centred in the button. The forward variant flips the
 * finished paths, so a change to the shape needs making only once.
 */
#include "editor/UndoArrowButton.h"

#include "family/FamilyLookAndFeel.h"

namespace
{
constexpr float iconSize = 14.0f;
constexpr float strokeWidth = 1.5f;
} // namespace

UndoArrowButton::UndoArrowButton (const juce::String& name, bool pointsForward)
    : juce::Button (name)
    , forward (pointsForward)
{
}

void UndoArrowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = familyPalette (*this);
    const auto box = getLocalBounds().toFloat().withSizeKeepingCentre (iconSize, iconSize);
    const auto x = box.getX(), y = box.getY();

    // The shaft runs right from the head, turns down round a half circle and comes back left.
    const auto turnX = x + 8.5f, turnRadius = 4.0f, shaftY = y + 4.0f;
    juce::Path shaft;
    // Starts under the head, which reaches to x + 4.5, so no gap shows where they meet.
    shaft.startNewSubPath (x + 3.0f, shaftY);
    shaft.lineTo (turnX, shaftY);
    shaft.addCentredArc (turnX, shaftY + turnRadius, turnRadius, turnRadius, 0.0f, 0.0f, juce::MathConstants<float>::pi);
    shaft.lineTo (x + 5.0f, shaftY + 2.0f * turnRadius);

    juce::Path head;
    head.addTriangle (x, shaftY, x + 4.5f, shaftY - 3.5f, x + 4.5f, shaftY + 3.5f);

    if (forward)
    {
        // Flips about the box's centre: the head's tip moves from x to x + 14, and the arrow stays
        // inside the same box.
        const auto mirror = juce::AffineTransform::scale (-1.0f, 1.0f, box.getCentreX(), box.getCentreY());
        shaft.applyTransform (mirror);
        head.applyTransform (mirror);
    }

    g.setColour (highlighted || down ? p.text : p.textDim);
    g.strokePath (shaft, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillPath (head);
}

#include "editor/EditBar.h"

#include "editor/EditorLayout.h"

#include <utility>

EditBar::EditBar (EditHistory& h, AbSlots& s)
    : history (h), slots (s)
{
    undoButton.setTooltip ("Undo the last change made in this window (Ctrl+Z).");
    redoButton.setTooltip ("Redo the change just undone (Ctrl+Shift+Z or Ctrl+Y).");
    slotButton.setTooltip ("Compare two settings, A and B: click to switch to the other one. Bypass, Delta and listening to what is removed stay as they are.");
    copyButton.setTooltip ("Copy the setting you hear onto the other of A and B.");

    undoButton.onClick = [this] { history.undo(); };
    redoButton.onClick = [this] { history.redo(); };
    slotButton.onClick = [this] { slots.switchSlot(); };
    copyButton.onClick = [this] { slots.copyToOther(); };
    for (auto* button : { &undoButton, &redoButton, &slotButton, &copyButton })
    {
        button->setClickingTogglesState (false);
        button->setWantsKeyboardFocus (false);
        button->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (button);
    }
    refresh();
}

void EditBar::resized()
{
    auto area = getLocalBounds();
    const std::pair<juce::Button*, int> row[] { { &undoButton, historyWidth }, { &redoButton, historyWidth }, { &slotButton, slotWidth }, { &copyButton, copyWidth } };
    for (const auto& [button, width] : row)
    {
        button->setBounds (area.removeFromLeft (width));
        area.removeFromLeft (gap);
    }
}

void EditBar::refresh()
{
    for (const auto& [button, can] : { std::pair<juce::Button*, bool> { &undoButton, history.canUndo() }, { &redoButton, history.canRedo() } })
    {
        button->setEnabled (can);
        button->setAlpha (can ? 1.0f : dimmedAlpha); // the look draws toggles alike either way
    }
    const auto letter = slots.active() == 0 ? "A" : "B";
    if (slotButton.getButtonText() != letter)
        slotButton.setButtonText (letter);
}

bool EditBar::handleKey (const juce::KeyPress& key, EditHistory& history)
{
    const auto command = juce::ModifierKeys::commandModifier;
    if (key == juce::KeyPress ('z', command, 0))
        history.undo();
    else if (key == juce::KeyPress ('z', command | juce::ModifierKeys::shiftModifier, 0) || key == juce::KeyPress ('y', command, 0))
        history.redo();
    else
        return false;
    return true;
}

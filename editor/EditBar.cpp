/*
 * Connects a row of buttons to the processor's edit history and A/B slots. Clicks and shortcut
 * keys call the history or the slots directly and update nothing here; refresh(), run each tick,
 * reads the state back, so the row also follows changes made elsewhere.
 */
#include "editor/EditBar.h"

#include "editor/EditorLayout.h"

#include <utility>

EditBar::EditBar (EditHistory& h, AbSlots& s)
    : history (h), slots (s)
{
    undoButton.setTooltip ("Undo the last change made in this window (Ctrl+Z).");
    redoButton.setTooltip ("Redo the change just undone (Ctrl+Shift+Z or Ctrl+Y).");
    slotSwitch.setTooltip ("Compare two settings, A and B: the lit letter is the one you hear; click the other to switch. Bypass, Delta and listening to what is removed stay as they are.");
    copyButton.setTooltip ("Copy the setting you hear onto the other of A and B.");

    undoButton.onClick = [this] { history.undo(); };
    redoButton.onClick = [this] { history.redo(); };
    slotSwitch.onPick = [this] (int slot)
    {
        // switchSlot() takes no slot number, so a click on the lit letter has to be dropped here
        // or it would switch away from it.
        if (slot != slots.active())
            slots.switchSlot();
    };
    copyButton.onClick = [this] { slots.copyToOther(); };
    copyButton.setClickingTogglesState (false);
    for (auto* button : std::initializer_list<juce::Button*> { &undoButton, &redoButton, &copyButton })
    {
        button->setWantsKeyboardFocus (false);
        button->setMouseClickGrabsKeyboardFocus (false);
    }
    slotSwitch.setMouseClickGrabsKeyboardFocus (false);
    for (auto* c : std::initializer_list<juce::Component*> { &undoButton, &redoButton, &slotSwitch, &copyButton })
        addAndMakeVisible (c);
    refresh();
}

void EditBar::resized()
{
    auto area = getLocalBounds();
    // Each call cuts its piece off the left, so the order here is the row's order: undo starts at
    // 0, redo at 24, the switch at 54 and copy at 104, ending at 146, the preferred width.
    undoButton.setBounds (area.removeFromLeft (arrowWidth));
    area.removeFromLeft (arrowGap);
    redoButton.setBounds (area.removeFromLeft (arrowWidth));
    area.removeFromLeft (groupGap);
    slotSwitch.setBounds (area.removeFromLeft (slotsWidth));
    area.removeFromLeft (copyGap);
    copyButton.setBounds (area.removeFromLeft (copyWidth));
}

void EditBar::refresh()
{
    for (const auto& [button, can] : { std::pair<juce::Button*, bool> { &undoButton, history.canUndo() }, { &redoButton, history.canRedo() } })
    {
        button->setEnabled (can);
        button->setAlpha (can ? 1.0f : dimmedAlpha); // the arrows are drawn alike either way
    }
    if (const auto active = slots.active(); slotSwitch.selected != active)
    {
        slotSwitch.selected = active;
        slotSwitch.repaint();
    }
}

bool EditBar::handleKey (const juce::KeyPress& key, EditHistory& history)
{
    const auto command = juce::ModifierKeys::commandModifier;
    // Key presses are compared with their modifiers, so Ctrl+Shift+Z does not match here. A
    // shortcut counts as handled even when there is nothing to undo or redo.
    if (key == juce::KeyPress ('z', command, 0))
        history.undo();
    else if (key == juce::KeyPress ('z', command | juce::ModifierKeys::shiftModifier, 0) || key == juce::KeyPress ('y', command, 0))
        history.redo();
    else
        return false;
    return true;
}

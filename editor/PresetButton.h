#pragma once

#include "processor/PresetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

class LorvelProcessor;

/** The header's preset control: the active preset's name (with a mark once a setting differs from
    it); a click opens the preset menu: factory presets, the user's (sub-folders as sub-menus,
    unusable files greyed with the reason), Save…, Rename…, Delete and Show folder. Message thread. */
class PresetButton : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    explicit PresetButton (LorvelProcessor& processorToUse);

    /** What the control shows: "Presets" until one is applied, then its name, with " *" once a
        setting differs. */
    juce::String shownText() const;

    /** One timer tick: repaints only when the text to show changed. */
    void refresh();

    /** The menu as it would open now; its item IDs are understood by `perform`. */
    juce::PopupMenu buildMenu();
    /** Does what the menu item with this ID (from the last `buildMenu`) stands for; 0 does nothing. */
    void perform (int itemId);

    /** Saves the settings as a user preset; asks before replacing one (unless `replace`), and shows
        a message when the file cannot be written. */
    void saveAs (const juce::String& name, bool replace = false);
    /** Renames or deletes the active user preset. */
    void renameActive (const juce::String& newName);
    void deleteActive();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

    /** Replace the message boxes, so that tests see what would be shown and give the answer. */
    std::function<void (const juce::String& title, const juce::String& text)> onMessage;
    std::function<bool (const juce::String& question)> onQuestion;

private:
    enum ItemId
    {
        saveItem = 1,
        renameItem,
        deleteItem,
        showFolderItem,
        firstPresetItem = 100,
    };

    std::optional<PresetEntry> activeUserPreset() const;
    void apply (const PresetEntry& entry);
    void tell (const juce::String& title, const juce::String& text);
    void askForName (const juce::String& title, const juce::String& initial, std::function<void (const juce::String&)> then);
    /** Asks a yes/no question; `then` runs on yes, while this control still exists. */
    void confirm (const juce::String& question, const juce::String& action, std::function<void()> then);

    LorvelProcessor& processor;
    PresetLibrary& library;
    std::vector<PresetEntry> listed; // the presets of the last menu, by item ID - firstPresetItem
    juce::String shownName; // the line as drawn: the active preset's name (empty: none), and its mark
    bool shownModified = false;
    juce::Component::SafePointer<juce::AlertWindow> dialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetButton)
};

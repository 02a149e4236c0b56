/*
 * Draws the active preset's name and turns a click on it into a menu whose items load, save,
 * rename or delete presets through the library. A click runs buildMenu, which fills `listed`; the
 * menu's answer comes back later in perform, which looks the item ID up in that same list, so the
 * two must be changed together. Each action that changes the active preset ends in refresh, which
 * caches the name and mark that paint draws.
 */
#include "editor/PresetButton.h"

#include "family/FamilyFont.h"
#include "family/FamilyLookAndFeel.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetApply.h"

#include <map>

namespace
{
constexpr const char* noPresetText = "Presets";
constexpr const char* modifiedMark = " *";
constexpr float nameLeft = 52.0f, arrowWidth = 14.0f; // the caption's width, the menu arrow's

/** The sub-menu for a folder path, made on first use. */
juce::PopupMenu& subMenuFor (std::map<juce::String, juce::PopupMenu>& menus, const juce::StringArray& folders)
{
    return menus[folders.joinIntoString ("/")];
}

/** The line's text for an active preset's name (empty: none) and whether a setting changed since. */
juce::String textFor (const juce::String& name, bool modified)
{
    return name.isEmpty() ? juce::String (noPresetText) : name + (modified ? modifiedMark : "");
}
} // namespace

PresetButton::PresetButton (LorvelProcessor& processorToUse)
    : processor (processorToUse), library (processorToUse.presetLibrary)
{
    refresh();
    setTooltip ("Presets: starting points for common jobs, and your own settings saved by name. A * after the name: a setting has changed since.");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::String PresetButton::shownText() const
{
    const auto& active = library.active();
    return active ? textFor (active->name, ! presets::matchesPreset (processor, active->values)) : textFor ({}, false);
}

void PresetButton::refresh()
{
    // Compared in parts, so that a tick that changes nothing builds no string.
    const auto& active = library.active();
    // The has_value test must come first, as without an active preset there are no values to
    // compare. `modified` is then false, and an empty shownName is enough to show that nothing
    // changed.
    const auto modified = active.has_value() && ! presets::matchesPreset (processor, active->values);
    if (modified == shownModified && (active.has_value() ? active->name == shownName : shownName.isEmpty()))
        return;
    shownName = active.has_value() ? active->name : juce::String();
    shownModified = modified;
    repaint();
}

juce::PopupMenu PresetButton::buildMenu()
{
    listed = library.allPresets (processor);
    juce::PopupMenu menu;
    std::map<juce::String, juce::PopupMenu> folders;
    juce::StringArray folderOrder;
    const auto activeName = library.active() ? library.active()->name : juce::String();

    auto addedUserHeading = false;
    for (size_t i = 0; i < listed.size(); ++i)
    {
        const auto& entry = listed[i];
        // The heading goes in before the first user entry, so it relies on the library listing
        // factory entries ahead of the user's. Without user entries there is no heading.
        if (! entry.isFactory() && ! addedUserHeading)
        {
            menu.addSectionHeader ("Your presets");
            addedUserHeading = true;
        }
        const auto text = entry.reading.usable() ? entry.shortName() : entry.shortName() + " (" + entry.reading.problem + ")";
        juce::PopupMenu::Item item (text);
        // The entry's index in `listed` becomes its ID: index 3 gives 103, and perform takes 100
        // off again. IDs from 100 up belong to presets, so the fixed commands must stay below.
        item.itemID = firstPresetItem + (int) i;
        item.isEnabled = entry.reading.usable();
        item.isTicked = entry.name == activeName;

        const auto path = entry.folders();
        if (path.isEmpty())
        {
            menu.addItem (item);
            continue;
        }
        subMenuFor (folders, path).addItem (item);
        // Every ancestor is listed too: a preset in "A/B" adds "A" and "A/B". Otherwise a folder
        // that holds only other folders would never be added to the menu.
        for (int depth = 1; depth <= path.size(); ++depth)
            folderOrder.addIfNotAlreadyThere (juce::StringArray (path.begin(), depth).joinIntoString ("/"));
    }
    // Deepest first, so each sub-menu is whole before it goes into its parent.
    folderOrder.sort (false);
    // A path sorts ahead of any longer path that starts with it, so walking backwards meets "A/B"
    // before "A". The order matters because addSubMenu takes a copy: items added to the child
    // afterwards would not show up in the parent.
    for (int i = folderOrder.size(); --i >= 0;)
    {
        const auto& path = folderOrder[i];
        const auto parent = path.upToLastOccurrenceOf ("/", false, false);
        const auto name = path.fromLastOccurrenceOf ("/", false, false);
        if (path.containsChar ('/'))
            folders[parent].addSubMenu (name, folders[path]);
    }
    for (const auto& path : folderOrder)
        if (! path.containsChar ('/'))
            menu.addSubMenu (path, folders[path]);

    // Rename and Delete act on the active preset, so they are greyed when it is a factory one,
    // when its entry cannot be found or when none is active.
    const auto user = activeUserPreset().has_value();
    menu.addSeparator();
    menu.addItem (saveItem, "Save...");
    menu.addItem (renameItem, "Rename...", user);
    menu.addItem (deleteItem, "Delete", user);
    menu.addItem (showFolderItem, "Show folder");
    return menu;
}

void PresetButton::perform (int itemId)
{
    // The dialogs outlive a window closed meanwhile.
    const auto safe = juce::Component::SafePointer<PresetButton> (this);
    // A dismissed menu reports 0, which matches no branch. The upper bound keeps an ID beyond the
    // last built list from reading past its end.
    if (itemId >= firstPresetItem && itemId - firstPresetItem < (int) listed.size())
        apply (listed[(size_t) (itemId - firstPresetItem)]);
    else if (itemId == saveItem)
        askForName ("Save preset", activeUserPreset() ? activeUserPreset()->shortName() : juce::String(),
                    [safe] (const juce::String& name)
                    {
                        if (safe != nullptr)
                            safe->saveAs (name);
                    });
    else if (itemId == renameItem && activeUserPreset())
        askForName ("Rename preset", activeUserPreset()->shortName(), [safe] (const juce::String& name)
                    {
                        if (safe != nullptr)
                            safe->renameActive (name);
                    });
    else if (itemId == deleteItem && activeUserPreset())
        confirm ("Delete the preset \"" + activeUserPreset()->name + "\"?", "Delete", [this] { deleteActive(); });
    else if (itemId == showFolderItem)
    {
        library.userFolder().createDirectory();
        library.userFolder().revealToUser();
    }
}

void PresetButton::apply (const PresetEntry& entry)
{
    if (library.load (entry, processor))
        refresh();
}

std::optional<PresetEntry> PresetButton::activeUserPreset() const
{
    if (! library.active())
        return std::nullopt;
    // Looked up anew on each call, so an active name that the library no longer finds gives an
    // empty result, as does a factory preset. The result is a copy and does not depend on
    // `listed`.
    const auto entry = library.find (library.active()->name, processor);
    if (! entry || entry->isFactory())
        return std::nullopt;
    return entry;
}

void PresetButton::saveAs (const juce::String& name, bool replace)
{
    // One snapshot serves both the write and the active preset, so the mark compares against
    // exactly what was saved. After a yes to replacing, the method runs again and takes the
    // settings as they are by then.
    const auto values = presets::currentValues (processor);
    const auto written = library.save (name, values, processor, replace);
    if (written.outcome == family::FileWrite::targetExists)
        confirm ("A preset called \"" + name.trim() + "\" exists. Replace it?", "Replace", [this, name] { saveAs (name, true); });
    else if (written.outcome == family::FileWrite::failed)
        tell ("The preset was not saved", written.problem);
    else
    {
        library.setActive (PresetLibrary::Active { name.trim(), values });
        refresh();
    }
}

void PresetButton::renameActive (const juce::String& newName)
{
    const auto entry = activeUserPreset();
    if (! entry)
        return;
    if (const auto renamed = library.rename (*entry, newName, processor); renamed.failed())
        return tell ("The preset was not renamed", renamed.getErrorMessage());

    // The new name covers only the last part, so the folder is put back: "Bass/Old" renamed to
    // "New" becomes "Bass/New". The stored values are kept, because renaming must not clear the
    // mark of a changed setting.
    const auto folder = entry->folders().joinIntoString ("/");
    library.setActive (PresetLibrary::Active { (folder.isEmpty() ? "" : folder + "/") + newName.trim(), library.active()->values });
    refresh();
}

void PresetButton::deleteActive()
{
    const auto entry = activeUserPreset();
    if (! entry)
        return;
    if (const auto removed = library.remove (*entry); removed.failed())
        return tell ("The preset was not deleted", removed.getErrorMessage());
    library.setActive (std::nullopt);
    refresh();
}

void PresetButton::tell (const juce::String& title, const juce::String& text)
{
    if (onMessage)
        return onMessage (title, text);
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text, {}, this);
}

void PresetButton::askForName (const juce::String& title, const juce::String& initial, std::function<void (const juce::String&)> then)
{
    // One name dialog at a time: the SafePointer turns null when the window is deleted, which
    // allows the next.
    if (dialog != nullptr)
        return;
    auto* window = new juce::AlertWindow (title, "Name:", juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor ("name", initial);
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog = window;
    // Typing replaces the offered name at once.
    auto* field = window->getTextEditor ("name");
    field->setWantsKeyboardFocus (true);
    field->selectAll();
    // The final true makes JUCE delete the window once it is dismissed, which is why nothing else
    // owns it. The callback runs before that deletion and can still read the text field. Cancel
    // and Escape give 0, so only OK or Return calls `then`.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([window, then = std::move (then)] (int result)
                                                                         {
                                                                             if (result == 1)
                                                                                 then (window->getTextEditorContents ("name"));
                                                                         }),
                             true);
    // Done after the window is modal and showing, since a component that is not on screen cannot
    // take the focus.
    field->grabKeyboardFocus();
}

void PresetButton::confirm (const juce::String& question, const juce::String& action, std::function<void()> then)
{
    // With this hook set, the answer comes at once and `then` runs before confirm returns; without
    // it, `then` runs later from the message loop.
    if (onQuestion)
    {
        if (onQuestion (question))
            then();
        return;
    }
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                             .withTitle (action + " preset?")
                             .withMessage (question)
                             .withButton (action)
                             .withButton ("Cancel")
                             .withAssociatedComponent (this);
    juce::AlertWindow::showAsync (options, [safe = juce::Component::SafePointer<PresetButton> (this), then = std::move (then)] (int result)
                                  {
                                      // The first button, the action, gives 1 and Cancel gives 0.
                                      // Callers capture a plain `this` in `then`, so the check for
                                      // a living control has to come before the call.
                                      if (safe != nullptr && result == 1)
                                          then();
                                  });
}

void PresetButton::paint (juce::Graphics& g)
{
    const auto& p = familyPalette (*this);
    g.setColour (p.textDim);
    g.setFont (familyFont (11.0f, false).withExtraKerningFactor (0.1f));
    const auto area = getLocalBounds().toFloat();
    g.drawText ("PRESET", area.withWidth (nameLeft), juce::Justification::centredLeft);
    g.setColour (p.text);
    g.setFont (familyFont (12.0f, false));
    const auto textArea = area.withTrimmedLeft (nameLeft).withTrimmedRight (arrowWidth);
    const auto shown = textFor (shownName, shownModified);
    g.drawText (shown, textArea, juce::Justification::centredLeft, true);

    // A small downward triangle after the name says that a click opens a menu.
    const auto textRight = juce::jmin (textArea.getRight(), textArea.getX() + g.getCurrentFont().getStringWidthFloat (shown));
    // The arrow follows the text but stops with its area. At a width of 200 that area spans 52 to
    // 186: a name 60 wide ends at 112 and centres the arrow on 119, while a long one puts it on
    // 193, still inside.
    const auto centre = juce::Point<float> (textRight + arrowWidth / 2.0f, area.getCentreY());
    juce::Path arrow;
    arrow.addTriangle (centre.translated (-3.0f, -1.5f), centre.translated (3.0f, -1.5f), centre.translated (0.0f, 2.5f));
    g.setColour (p.textDim);
    g.fillPath (arrow);
}

void PresetButton::mouseDown (const juce::MouseEvent&)
{
    const auto safe = juce::Component::SafePointer<PresetButton> (this);
    buildMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safe] (int result)
                               {
                                   if (safe != nullptr)
                                       safe->perform (result);
                               });
}

/*
 * Drives the editor header's preset button without opening a menu or a dialog. The rig points the
 * processor's preset library at a temporary folder, and the button's message and question
 * callbacks write into lists that a test can read. A test finds an entry by its text in a freshly
 * built menu, hands that entry's ID to perform, then compares the button's text with the
 * processor's parameter values. Saving, renaming and deleting are called directly with the name a
 * user would have typed.
 */
#include "editor/LorvelEditor.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetApply.h"
#include "tests/support/GestureLog.h"
#include "tests/support/SetParameter.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
// Member order matters: the button is a reference into the editor, so the editor must exist first,
// and the editor must be destroyed before the processor that created it. The temporary home comes
// first and so goes last.
struct PresetRig
{
    PresetRig()
    {
        processor.presetLibrary = PresetLibrary (home.path().getChildFile ("Presets"));
        button.onMessage = [this] (const juce::String& title, const juce::String& text) { messages.add (title + ": " + text); };
        // The reply is whatever the test last put in answer, which starts as false, so a question
        // is declined unless the test says otherwise.
        button.onQuestion = [this] (const juce::String& question)
        {
            questions.add (question);
            return answer;
        };
    }

    /** The enabled state, tick and ID of the menu item whose text starts with `text`, searched in
        sub-menus too. */
    struct Found
    {
        // A menu item cannot use ID 0 in JUCE, so 0 here means that no item matched.
        int id = 0;
        bool enabled = false, ticked = false;
        juce::String text;
    };
    Found findItem (const juce::String& text)
    {
        return findIn (button.buildMenu(), text);
    }

    // Returns the first match in menu order. Entries that open a sub-menu are skipped, so a folder
    // is not mistaken for a preset of the same name. Matching the start of the text still finds a
    // broken preset, whose reason is part of its text.
    static Found findIn (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();
            if (item.subMenu == nullptr && item.text.startsWith (text))
                return { item.itemID, item.isEnabled, item.isTicked, item.text };
        }
        return {};
    }

    TempHome home;
    LorvelProcessor processor;
    std::unique_ptr<LorvelEditor> editor { static_cast<LorvelEditor*> (processor.createEditorIfNeeded()) };
    PresetButton& button = editor->presetButton;
    juce::StringArray messages, questions;
    bool answer = false;
};
} // namespace

TEST (PresetButton, PickingAFactoryPresetAppliesItAndShowsItsNameWithAMarkOnceChanged)
{
    PresetRig rig;
    EXPECT_EQ (rig.button.shownText(), "Presets");
    const auto item = rig.findItem ("Rumble Cut 48");
    ASSERT_NE (item.id, 0);
    EXPECT_TRUE (item.enabled);

    GestureLog log ({ rig.processor.state.getParameter ("hpOn"), rig.processor.state.getParameter ("hpSlope") });
    rig.button.perform (item.id);
    EXPECT_EQ (rig.processor.state.getRawParameterValue ("hpOn")->load(), 1.0f);
    EXPECT_EQ (rig.processor.state.getRawParameterValue ("hpSlope")->load(), 5.0f);
    EXPECT_TRUE (log.balanced()) << "each change in its own gesture";
    EXPECT_EQ (rig.button.shownText(), "Rumble Cut 48");
    EXPECT_TRUE (rig.findItem ("Rumble Cut 48").ticked);

    set (rig.processor, "hpFreq", 60.0f);
    rig.editor->tick();
    EXPECT_EQ (rig.button.shownText(), "Rumble Cut 48 *");
    // No tick runs between this change and reading the text, so shownText has to reflect the
    // present values by itself.
    set (rig.processor, "hpFreq", 40.0f);
    EXPECT_EQ (rig.button.shownText(), "Rumble Cut 48") << "back at the preset's value, the mark goes";
}

TEST (PresetButton, SaveAsksBeforeReplacingAndRenameAndDeleteActOnTheActiveUserPreset)
{
    PresetRig rig;
    EXPECT_FALSE (rig.findItem ("Rename").enabled) << "no user preset is active";
    set (rig.processor, "b2on", 1.0f);
    rig.button.saveAs ("My Snare");
    EXPECT_EQ (rig.button.shownText(), "My Snare");
    ASSERT_NE (rig.findItem ("My Snare").id, 0);
    EXPECT_TRUE (rig.findItem ("Rename").enabled);

    set (rig.processor, "b2gain", 5.0f);
    rig.button.saveAs ("My Snare");
    // One question after two saves: the first used a new name and was not asked about.
    EXPECT_EQ (rig.questions.size(), 1);
    EXPECT_EQ (rig.button.shownText(), "My Snare *") << "declined: the file keeps the old settings";
    rig.answer = true;
    rig.button.saveAs ("My Snare");
    EXPECT_EQ (rig.button.shownText(), "My Snare");

    // Moves away from the 5.0 that the accepted save stored, so that loading has something to
    // bring back.
    set (rig.processor, "b2gain", -5.0f);
    rig.button.perform (rig.findItem ("My Snare").id);
    EXPECT_EQ (rig.processor.state.getRawParameterValue ("b2gain")->load(), 5.0f) << "loaded back";

    rig.button.renameActive ("Snare Crack");
    EXPECT_EQ (rig.button.shownText(), "Snare Crack");
    EXPECT_EQ (rig.findItem ("My Snare").id, 0);
    ASSERT_NE (rig.findItem ("Snare Crack").id, 0);

    rig.button.deleteActive();
    EXPECT_EQ (rig.button.shownText(), "Presets");
    EXPECT_EQ (rig.findItem ("Snare Crack").id, 0);
    EXPECT_TRUE (rig.messages.isEmpty()) << rig.messages.joinIntoString ("\n");
}

TEST (PresetButton, BrokenFilesAreGreyedWithTheReasonAndFoldersAreSubMenus)
{
    PresetRig rig;
    const auto folder = rig.processor.presetLibrary.userFolder();
    folder.getChildFile ("Drums").createDirectory();
    ASSERT_TRUE (folder.getChildFile ("Drums/Broken.xml").replaceWithText ("<STATE><PARAM id=\"b1gain\" value=\"nan\"/></STATE>"));
    // Makes a sound preset active, so the end of the test can show that the broken one did not
    // take its place.
    rig.button.saveAs ("Top");

    const auto broken = rig.findItem ("Broken");
    ASSERT_NE (broken.id, 0);
    EXPECT_FALSE (broken.enabled);
    EXPECT_TRUE (broken.text.contains ("no number")) << broken.text;

    const auto menu = rig.button.buildMenu();
    bool drumsIsASubMenu = false;
    // This iterator stays on the top level, so Drums has to be there. Comparing IDs shows that the
    // entry inside it is the one found before.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == "Drums" && it.getItem().subMenu != nullptr)
            drumsIsASubMenu = PresetRig::findIn (*it.getItem().subMenu, "Broken").id == broken.id;
    EXPECT_TRUE (drumsIsASubMenu);

    const auto before = presets::currentValues (rig.processor);
    // Calling perform directly bypasses the greyed state, so perform itself has to refuse the
    // broken preset.
    rig.button.perform (broken.id);
    EXPECT_EQ (presets::currentValues (rig.processor), before);
    EXPECT_EQ (rig.button.shownText(), "Top");
}

TEST (PresetButton, AFolderThatCannotBeWrittenSaysSo)
{
    PresetRig rig;
    // An ordinary file stands where the preset folder's parent should be, so the folder cannot be
    // created whatever rights the test runs with.
    const auto blocker = rig.home.path().getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    rig.processor.presetLibrary = PresetLibrary (blocker.getChildFile ("Presets"));
    rig.button.saveAs ("Anything");
    ASSERT_EQ (rig.messages.size(), 1);
    EXPECT_TRUE (rig.messages[0].contains ("not saved")) << rig.messages[0];
    EXPECT_TRUE (rig.messages[0].contains (blocker.getFullPathName())) << rig.messages[0];
    EXPECT_EQ (rig.button.shownText(), "Presets");
}

TEST (PresetButton, SitsInTheHeaderClearOfEveryOtherControl)
{
    PresetRig rig;
    for (const auto width : { 720, 990, 1000, 2400 })
    {
        rig.editor->setSize (width, 600);
        const auto bounds = rig.button.getBounds();
        // Checked first because an empty rectangle intersects nothing and would pass the overlap
        // checks below.
        EXPECT_FALSE (bounds.isEmpty()) << width;
        EXPECT_TRUE (rig.editor->getLocalBounds().contains (bounds)) << width;
        for (auto* other : rig.editor->getChildren())
            if (other != &rig.button && other->isVisible())
            {
                EXPECT_FALSE (other->getBounds().intersects (bounds)) << width << " " << other->getBounds().toString();
            }
    }
}

/*
 * Checks that user presets keep their values and names on their way through real files, and that
 * the library answers bad names, files and folders with a reason instead of a change. Settings are
 * snapshotted from a processor, saved under a name, listed again as entries and loaded back, and
 * the snapshots are compared whole. Listings are taken afresh after a save, rename or removal,
 * since an entry describes the folder as it was when scanned. The last tests look at what a load
 * does to the running processor: which settings it leaves alone, how the sound changes and how
 * undo treats it.
 */
#include "processor/PresetApply.h"
#include "processor/PresetLibrary.h"
#include "processor/PresetNames.h"
#include "tests/support/ProcessorRig.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

namespace
{
/** A fresh folder for user presets, removed afterwards. */
struct TempFolder
{
    // The member initialiser below has already built the path when this body runs, so the folder
    // made here is the one removed later.
    TempFolder() { root.createDirectory(); }
    // Runs on an early return from a failed ASSERT as well. Tests declare the folder before the
    // library and processor, so it is destroyed after them.
    ~TempFolder() { root.deleteRecursively(); }

    // The process id and a random 64-bit number keep test programs running at the same time out of
    // each other's folders.
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("ov-presets-" + juce::String (::getpid()) + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
};

// Keeps the order of the entries, so comparing the result with a list checks the sorting along
// with the names.
juce::StringArray namesOf (const std::vector<PresetEntry>& entries)
{
    juce::StringArray names;
    for (const auto& entry : entries)
        names.add (entry.name);
    return names;
}

// For a processor nobody has touched this is a valid preset of the default settings, which the
// tests then copy into files or spoil in one place.
juce::String goodPresetText (const LorvelProcessor& processor)
{
    return presets::presetText (presets::currentValues (processor), processor);
}

// A failed ASSERT returns from this helper only: the calling test is marked as failed but carries
// on.
void write (const juce::File& file, const juce::String& text)
{
    // Lets a test pass a path such as "Drums/Toms.xml" without making the sub-folder first.
    file.getParentDirectory().createDirectory();
    // The two flags ask for plain UTF-8 without a byte order mark, and the null line ending leaves
    // the text's own line breaks as they are.
    ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr)) << file.getFullPathName();
}
} // namespace

TEST (PresetLibrary, SaveLoadRenameAndDeleteRoundTrip)
{
    const TempFolder folder;
    PresetLibrary library (folder.root.getChildFile ("Presets")); // made by the first save
    LorvelProcessor processor;
    set (processor, "b3on", 1.0f);
    set (processor, "b3gain", -4.5f);
    set (processor, "hpSlope", 5.0f);
    // Taken before the settings are moved again below, so it stays the reference for both the load
    // and the renamed file.
    const auto saved = presets::currentValues (processor);

    ASSERT_EQ (library.save ("Lead Vox", saved, processor, false).outcome, family::FileWrite::written);
    EXPECT_TRUE (folder.root.getChildFile ("Presets/Lead Vox.xml").existsAsFile());

    // Moves the settings away from the saved ones; otherwise the comparison after the load would
    // hold even if the load did nothing.
    set (processor, "b3gain", 6.0f);
    set (processor, "hpSlope", 0.0f);
    auto listed = library.userPresets (processor);
    // Fatal, because the lines below index the first entry.
    ASSERT_EQ (namesOf (listed), juce::StringArray ("Lead Vox"));
    ASSERT_TRUE (library.load (listed[0], processor));
    EXPECT_EQ (presets::currentValues (processor), saved);
    ASSERT_TRUE (library.active());
    EXPECT_EQ (library.active()->name, "Lead Vox");

    ASSERT_TRUE (library.rename (listed[0], "Lead Vox Bright", processor).wasOk());
    // The entry held so far still carries the old name, so the folder is scanned again before the
    // new one is checked and removed.
    listed = library.userPresets (processor);
    ASSERT_EQ (namesOf (listed), juce::StringArray ("Lead Vox Bright"));
    EXPECT_EQ (listed[0].reading.values, saved);

    ASSERT_TRUE (library.remove (listed[0]).wasOk());
    EXPECT_TRUE (library.userPresets (processor).empty());
}

TEST (PresetLibrary, SaveNeverReplacesUnlessAskedAndRenameNever)
{
    const TempFolder folder;
    const PresetLibrary library (folder.root);
    LorvelProcessor processor;
    const auto first = presets::currentValues (processor);
    // Makes the second snapshot differ from the first, so the values read back tell which save
    // reached the file.
    set (processor, "out", -3.0f);
    const auto second = presets::currentValues (processor);

    ASSERT_EQ (library.save ("Mix", first, processor, false).outcome, family::FileWrite::written);
    EXPECT_EQ (library.save ("Mix", second, processor, false).outcome, family::FileWrite::targetExists);
    // The refusal must also leave the file alone: "Mix" still holds the first values, not just the
    // right outcome code.
    EXPECT_EQ (library.userPresets (processor)[0].reading.values, first);

    EXPECT_EQ (library.save ("Mix", second, processor, true).outcome, family::FileWrite::written);
    EXPECT_EQ (library.userPresets (processor)[0].reading.values, second);

    ASSERT_EQ (library.save ("Other", first, processor, false).outcome, family::FileWrite::written);
    const auto other = *library.find ("Other", processor);
    // Rename takes no flag to allow replacing, so a name in use is refused, and both presets must
    // still be there with their own values.
    const auto refused = library.rename (other, "Mix", processor);
    EXPECT_TRUE (refused.failed());
    EXPECT_TRUE (refused.getErrorMessage().contains ("exists")) << refused.getErrorMessage();
    EXPECT_EQ (library.find ("Mix", processor)->reading.values, second);
    EXPECT_TRUE (library.find ("Other", processor));

    // A user preset named like a factory one could never be found by its name.
    const auto factoryName = library.save ("Master Air ", first, processor, false);
    // The name was passed with a space at its end, so the comparison with factory names has to
    // disregard it.
    EXPECT_EQ (factoryName.outcome, family::FileWrite::failed);
    EXPECT_TRUE (factoryName.problem.contains ("factory preset")) << factoryName.problem;
    EXPECT_TRUE (library.rename (other, "Flat", processor).getErrorMessage().contains ("factory preset"));
    // "Mix" and "Other" are left: neither the refused save nor the two refused renames added or
    // removed a file.
    EXPECT_EQ (library.userPresets (processor).size(), 2u);
}

TEST (PresetLibrary, NamesAFileCannotHoldAreSavedSafelyAndShownAsTyped)
{
    const TempFolder folder;
    const PresetLibrary library (folder.root);
    const LorvelProcessor processor;
    const auto values = presets::currentValues (processor);

    for (const juce::String name : { "AC/DC Kick", "Loud? *Very*", "50% wet", ".hidden start", "ends in a dot.", "Vox: \"lead\" <1>|2",
                                     "back\\slash", "Grüße ☺", "..", " padded " })
    {
        SCOPED_TRACE (name.toStdString());
        // The file name is an encoded form of the typed one. These checks cover separators and
        // reserved characters, a leading dot that would hide the file, and the ending the listing
        // looks for.
        const auto fileName = presets::fileNameFor (name);
        ASSERT_TRUE (fileName.isNotEmpty());
        EXPECT_FALSE (fileName.containsAnyOf ("/\\:*?\"<>|"));
        EXPECT_FALSE (fileName.startsWithChar ('.'));
        EXPECT_TRUE (fileName.endsWith (".xml"));

        // Replacing is not allowed here, so two names that led to the same file would show up as a
        // save that is not written.
        ASSERT_EQ (library.save (name, values, processor, false).outcome, family::FileWrite::written);
        // Spaces around the name are not kept: " padded " is found as "padded". The rest must come
        // back exactly, including the percent sign in "50% wet", although percent also introduces
        // an encoded character.
        EXPECT_TRUE (library.find (name.trim(), processor)) << "listed as typed";
    }
    EXPECT_EQ (library.userPresets (processor).size(), 10u);
}

TEST (PresetLibrary, BlankOrOverlongNamesAreRefused)
{
    const TempFolder folder;
    const PresetLibrary library (folder.root);
    const LorvelProcessor processor;
    // The limit concerns the file name, not the typed one. 252 letters plus ".xml" make 256 bytes,
    // one more than the usual 255. 90 slashes look short, but written as %2F they take 270
    // characters before the ending.
    for (const auto& name : { juce::String(), juce::String ("   "), juce::String::repeatedString ("a", 252), juce::String::repeatedString ("/", 90) })
    {
        const auto result = library.save (name, presets::currentValues (processor), processor, false);
        EXPECT_EQ (result.outcome, family::FileWrite::failed) << name;
        EXPECT_TRUE (result.problem.contains ("name")) << result.problem;
    }
    // Refusal comes before any writing, so not even a temporary file may be left.
    EXPECT_EQ (folder.root.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (PresetLibrary, UserPresetsAreSortedByNameWithSubFoldersAfter)
{
    const TempFolder folder;
    const PresetLibrary library (folder.root);
    const LorvelProcessor processor;
    const auto text = goodPresetText (processor);
    // Written out of order on purpose. The text file and the hidden one must not be listed, and
    // the folder "Al%2FBum" has an encoded slash in its own name.
    for (const auto* path : { "snare.xml", "Bass.xml", "10 Air.xml", "9 Air.xml", "Drums/Toms.xml", "Drums/Kick.xml", "Al%2FBum/x.xml",
                              "notes.txt", ".Hidden.xml" })
        write (folder.root.getChildFile (path), text);

    const auto listed = library.userPresets (processor);
    // Numbers in names compare by value, so "9 Air" precedes "10 Air", which plain character order
    // would reverse. Top-level presets come before those in sub-folders, even where "Al" would
    // sort ahead of "Bass".
    EXPECT_EQ (namesOf (listed), juce::StringArray ({ "9 Air", "10 Air", "Bass", "snare", "Al/Bum/x", "Drums/Kick", "Drums/Toms" }));
    // Index 5 is "Drums/Kick": the listed name carries the folder, and these two calls split it
    // into the path and the last part.
    EXPECT_EQ (listed[5].folders(), juce::StringArray ("Drums"));
    EXPECT_EQ (listed[5].shortName(), "Kick");
}

TEST (PresetLibrary, FactoryPresetsComeFirstAndSurviveAMissingOrBrokenFolder)
{
    const TempFolder folder;
    const LorvelProcessor processor;
    const auto factoryCount = PresetLibrary::factoryPresets (processor).size();
    ASSERT_GE (factoryCount, 12u);

    write (folder.root.getChildFile ("not a folder"), "x");
    // Three ways to have no usable folder: it does not exist, a plain file stands in its place, or
    // a plain file stands where its parent should be. Each must give the factory presets alone,
    // without an error.
    for (const auto& userFolder : { folder.root.getChildFile ("missing"), folder.root.getChildFile ("not a folder"),
                                    folder.root.getChildFile ("not a folder/Presets") })
    {
        const PresetLibrary library (userFolder);
        const auto all = library.allPresets (processor);
        EXPECT_EQ (all.size(), factoryCount) << userFolder.getFullPathName();
        EXPECT_TRUE (library.find ("Vocal De-harsh", processor));
    }

    const PresetLibrary library (folder.root);
    // Written after the library was constructed and still found, so the folder is read when the
    // list is asked for. The plain file beside it has no .xml ending and adds nothing to the
    // count.
    write (folder.root.getChildFile ("Mine.xml"), goodPresetText (processor));
    const auto all = library.allPresets (processor);
    ASSERT_EQ (all.size(), factoryCount + 1);
    EXPECT_TRUE (all.front().isFactory());
    EXPECT_EQ (all.back().name, "Mine");
}

TEST (PresetLibrary, BadFilesAreListedWithTheirReasonAndChangeNothing)
{
    const TempFolder folder;
    const PresetLibrary scanning (folder.root);
    LorvelProcessor processor;
    const auto good = goodPresetText (processor);
    // Swaps one setting's value in the good text and leaves the rest valid, so only that value can
    // be the reason for refusal. It searches for the id with its quotes, steps over the seven
    // characters of value=" and replaces up to the closing quote; this needs the value to follow
    // its id.
    const auto withValue = [&good] (const char* id, const char* value)
    {
        const auto from = good.indexOf (juce::String ("\"") + id + "\"");
        const auto start = good.indexOf (from, "value=\"") + 7;
        return good.replaceSection (start, good.indexOf (start, "\"") - start, value).toStdString();
    };

    struct BadFile
    {
        const char* name;
        // Raw bytes rather than a juce::String, because one case holds a byte sequence that is not
        // valid UTF-8.
        std::string text;
        const char* reason; // a word the listed reason holds
    };
    // The nested entities would expand to 8 times 10 characters; the file is to be turned down as
    // damaged instead of expanded. In the last case 0xC3 opens a two-byte UTF-8 character, but no
    // continuation byte follows. It goes in right after the seven characters of <STATE>.
    const std::vector<BadFile> cases {
        { "empty", "", "empty" },
        { "truncated", good.substring (0, good.length() / 2).toStdString(), "damaged" },
        { "not XML", "EQ: 3 dB at 1 kHz, please", "damaged" },
        { "XML bomb", "<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                      "<STATE><PARAM id=\"b1on\" value=\"&b;\"/></STATE>", "damaged" },
        { "wrong root", good.replace ("STATE", "PLUGINSTATE").toStdString(), "root" },
        { "no settings", "<STATE><OTHER/></STATE>", "no OV EQ settings" },
        { "out of range", withValue ("b1freq", "50000.0"), "outside" },
        { "below range", withValue ("b2gain", "-30.0"), "outside" },
        { "NaN", withValue ("b1gain", "nan"), "no number" },
        { "infinite", withValue ("supDepth", "inf"), "no number" },
        { "not a number", withValue ("hpFreq", "80 Hz"), "no number" },
        { "twice", good.replace ("</STATE>", "<PARAM id=\"b1on\" value=\"1.0\"/></STATE>").toStdString(), "twice" },
        { "broken UTF-8", std::string (good.toStdString()).insert (good.toStdString().find ("<STATE>") + 7, "\xc3"), "damaged" },
    };

    for (const auto& bad : cases)
    {
        // JUCE's replaceWithData deletes the file when given nothing to write.
        const auto file = folder.root.getChildFile (juce::String (bad.name) + ".xml");
        ASSERT_TRUE (file.create().wasOk() && (bad.text.empty() || file.replaceWithData (bad.text.data(), bad.text.size())));
    }

    // Files no reader should even open: too large, a folder, a pipe.
    write (folder.root.getChildFile ("too large.xml"), good + juce::String::repeatedString ("<!-- padding -->", 70000));
    folder.root.getChildFile ("a folder.xml").createDirectory();
    // Opening a pipe for reading waits until somebody writes to it, so a library that opened it
    // would hang this test rather than fail it.
    ASSERT_EQ (::mkfifo (folder.root.getChildFile ("a pipe.xml").getFullPathName().toRawUTF8(), 0600), 0);

    // The bad files are built from default settings. With band 4 moved away from them, a file
    // applied only in part would change the snapshot.
    set (processor, "b4on", 1.0f);
    set (processor, "b4gain", 7.5f);
    const auto before = presets::currentValues (processor);
    PresetLibrary library (folder.root);

    for (const auto& entry : library.userPresets (processor))
    {
        SCOPED_TRACE (entry.name.toStdString());
        EXPECT_FALSE (entry.reading.usable());
        // The oversized file and the pipe have no row in the table; their reasons are checked
        // after the loop.
        const auto found = std::find_if (cases.begin(), cases.end(), [&entry] (const BadFile& c) { return entry.name == c.name; });
        if (found != cases.end())
        {
            EXPECT_TRUE (entry.reading.problem.contains (found->reason)) << entry.reading.problem;
        }
        // A refused load has to be complete in its refusal: no setting moves, and no preset
        // becomes the active one.
        EXPECT_FALSE (library.load (entry, processor));
        EXPECT_EQ (presets::currentValues (processor), before);
        EXPECT_FALSE (library.active());
    }
    // The 13 table rows plus the oversized file and the pipe make 15. The folder whose name ends
    // in .xml is not listed at all.
    EXPECT_EQ (namesOf (library.userPresets (processor)).size(), (int) cases.size() + 2) << namesOf (library.userPresets (processor)).joinIntoString ("|");
    // The padding is 16 characters repeated 70000 times, 1120000 bytes, which exceeds 1 MB
    // whatever the preset text adds.
    EXPECT_TRUE (scanning.find ("too large", processor)->reading.problem.contains ("is larger than 1 MB"));
    EXPECT_TRUE (scanning.find ("a pipe", processor)->reading.problem.contains ("not a regular file"));
}

TEST (PresetLibrary, AFolderThatCannotBeWrittenGivesAClearMessageAndNoFile)
{
    const TempFolder folder;
    const LorvelProcessor processor;
    const auto values = presets::currentValues (processor);
    write (folder.root.getChildFile ("plain file"), "x");
    // A folder occupies the very path the preset "Taken" would be written to.
    folder.root.getChildFile ("Taken.xml").createDirectory();

    struct Case
    {
        juce::File presetsFolder;
        const char* name;
        bool mayReplace;
    };
    // In turn: the presets folder cannot be made below a plain file, the presets folder is itself
    // a plain file, and the target is a folder. Permission to replace in the last two covers files
    // of the same name and must not remove what stands in the way.
    for (const auto& c : { Case { folder.root.getChildFile ("plain file/Presets"), "Any", false },
                           Case { folder.root.getChildFile ("plain file"), "Any", true },
                           Case { folder.root, "Taken", true } })
    {
        SCOPED_TRACE (c.presetsFolder.getFullPathName().toStdString());
        const PresetLibrary library (c.presetsFolder);
        const auto result = library.save (c.name, values, processor, c.mayReplace);
        EXPECT_EQ (result.outcome, family::FileWrite::failed);
        EXPECT_TRUE (result.problem.startsWith ("cannot")) << result.problem;
        EXPECT_TRUE (result.problem.contains (folder.root.getFullPathName())) << "names the place: " << result.problem;
    }

    juce::StringArray left; // hidden temporary files included
    for (const auto& item : juce::RangedDirectoryIterator (folder.root, true, "*", juce::File::findFilesAndDirectories))
        left.add (item.getFile().getRelativePathFrom (folder.root));
    // Directory order is not fixed, so the names are sorted. The comparison is case-sensitive,
    // which puts "Taken.xml" before "plain file".
    left.sort (false);
    EXPECT_EQ (left.joinIntoString ("|"), "Taken.xml|plain file") << "no partial or temporary file";
    EXPECT_EQ (folder.root.getChildFile ("plain file").loadFileAsString(), "x");
}

TEST (PresetLibrary, TwoInstancesSavingAtOnceBothLeaveWholeFiles)
{
    const TempFolder folder;
    const PresetLibrary library (folder.root);
    LorvelProcessor a, b;
    // Makes the two snapshots distinct, so a file mixed from both would equal neither.
    set (b, "b1on", 1.0f);
    const auto valuesA = presets::currentValues (a), valuesB = presets::currentValues (b);

    // Each thread saves from its own processor to the same name. The lambda refers to locals of
    // the test, and no fatal assertion stands between here and the join, so the test cannot return
    // while the thread runs.
    std::thread other ([&] {
        for (int i = 0; i < 50; ++i)
            library.save ("Shared", valuesB, b, true);
    });
    for (int i = 0; i < 50; ++i)
        library.save ("Shared", valuesA, a, true);
    // Only after both loops have ended is the folder quiet enough to count its files.
    other.join();

    const auto listed = library.userPresets (a);
    ASSERT_EQ (listed.size(), 1u) << "no temporary file is left behind";
    ASSERT_TRUE (listed[0].reading.usable()) << listed[0].reading.problem;
    // Which thread saves last is open, so either snapshot is right as long as it is whole.
    EXPECT_TRUE (listed[0].reading.values == valuesA || listed[0].reading.values == valuesB);
}

TEST (PresetLibrary, UserFolderFollowsXdgDataHome)
{
    const TempHome home;
    const auto* previous = std::getenv ("XDG_DATA_HOME");
    // Copied now, because changing the variable may invalidate the text behind the pointer. Later
    // the pointer is only compared with null, to tell an unset variable from an empty one.
    const juce::String saved (previous);
    const auto defaultFolder = home.path().getChildFile (".local/share/Orvane Audio/OV EQ/Presets");

    // Unset, empty and relative values all fall back to the folder below the home; only an
    // absolute path is followed. The test makes no folder there and compares paths alone.
    const std::vector<std::pair<const char*, juce::File>> cases {
        { nullptr, defaultFolder },
        { "", defaultFolder },
        { "relative/data", defaultFolder },
        { "/srv/data", juce::File ("/srv/data/Orvane Audio/OV EQ/Presets") },
    };
    for (const auto& [value, expected] : cases)
    {
        if (value == nullptr)
            ::unsetenv ("XDG_DATA_HOME");
        else
            ::setenv ("XDG_DATA_HOME", value, 1);
        EXPECT_EQ (PresetLibrary::defaultUserFolder(), expected) << (value == nullptr ? "unset" : value);
    }

    // The environment belongs to the whole test program, so it is put back. The checks above are
    // not fatal, so this point is reached even when one fails.
    if (previous != nullptr)
        ::setenv ("XDG_DATA_HOME", saved.toRawUTF8(), 1);
    else
        ::unsetenv ("XDG_DATA_HOME");
}

TEST (PresetLibrary, LoadingLeavesTheListeningControlsAndTheThemeAlone)
{
    const TempHome home;
    LorvelProcessor processor;
    // Away from their defaults, which every preset holds.
    const std::vector<std::pair<const char*, float>> session { { "bypass", 1.0f }, { "delta", 1.0f }, { "supDelta", 1.0f },
                                                               { "live", 1.0f }, { "range", 3.0f }, { "spectrum", 0.0f } };
    for (const auto& [id, value] : session)
        set (processor, id, value);
    processor.themeState().toggle();
    // Read after the toggle, so a load that put the theme back to its starting state would be
    // noticed.
    const auto dark = processor.themeState().isDark();

    PresetLibrary library;
    ASSERT_TRUE (library.load (*library.find ("Vocal De-harsh", processor), processor));
    for (const auto& [id, value] : session)
        EXPECT_EQ (processor.state.getRawParameterValue (id)->load(), value) << id;
    EXPECT_EQ (processor.state.getRawParameterValue ("supOn")->load(), 1.0f) << "the preset itself did load";
    EXPECT_EQ (processor.themeState().isDark(), dark);
    // The session values above differ from those in the preset, yet it counts as matching: the
    // comparison leaves the listening controls out, as the load does.
    EXPECT_TRUE (presets::matchesPreset (processor, library.active()->values));

    set (processor, "supDepth", 12.0f);
    EXPECT_FALSE (presets::matchesPreset (processor, library.active()->values)) << "a changed setting shows";
}

TEST (PresetLibrary, LoadingJumpsToThePresetInsteadOfGliding)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    auto processor = rig::makeProcessor (2, 0);
    processor->prepareToPlay (rate, block);
    rig::Channels tone (2, std::vector<float> ((size_t) block));
    for (auto& channel : tone)
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] = 0.1f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) i / rate);
    // Gives the processor a state to glide from. The first block after preparing starts at its
    // settings anyway and would prove nothing about the load.
    rig::render (*processor, tone, {}, rig::fixedBlocks (block)); // running at flat settings

    // A bell of +12 dB at the tone: gliding there would take the block's whole length and more.
    auto values = presets::currentValues (*processor);
    const auto& parameters = processor->getParameters();
    // The values are ordered like the processor's parameters, so an id is turned into its position
    // there. The id must exist, or the position would lie past the last value.
    const auto setValue = [&] (const char* id, float value)
    {
        const auto at = std::find_if (parameters.begin(), parameters.end(), [id] (auto* p) { return dynamic_cast<juce::RangedAudioParameter&> (*p).getParameterID() == id; });
        values[(size_t) (at - parameters.begin())] = value;
    };
    setValue ("b3on", 1.0f);
    setValue ("b3freq", 1000.0f);
    setValue ("b3gain", 12.0f);
    // The tone has 48 samples per period, so the 256 samples of the second half hold more than
    // five periods and reach the true peak. A gain of 12 dB turns 0.1 into about 0.398. The first
    // half is skipped, as the filter is still settling there.
    const auto gainOfNextBlockDb = [&]
    {
        const auto output = rig::render (*processor, tone, {}, rig::fixedBlocks (block));
        float peak = 0.0f;
        for (size_t i = block / 2; i < (size_t) block; ++i)
            peak = std::max (peak, std::abs (output[0][i]));
        return 20.0f * std::log10 (peak / 0.1f);
    };

    presets::applyPreset (*processor, values);
    EXPECT_NEAR (gainOfNextBlockDb(), 12.0f, 0.5f) << "the second half of the first block is at the preset's gain";

    // The load is one undo step, and its undo jumps back as the load jumped.
    ASSERT_TRUE (processor->history.canUndo());
    // One undo must take back all three changed settings, after which nothing is left to undo.
    processor->history.undo();
    EXPECT_FALSE (processor->history.canUndo());
    EXPECT_NEAR (gainOfNextBlockDb(), 0.0f, 0.5f) << "undone, the first block is flat again";
    processor->history.redo();
    EXPECT_NEAR (gainOfNextBlockDb(), 12.0f, 0.5f);
}

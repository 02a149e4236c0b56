/*
 * Checks how the theme and the meter and help preferences are read from and saved to small XML
 * property files below a temporary home. Most tests put a file on disk directly, ask for the value
 * through ThemeState, truePeakPreferred or helpOnAt, and then save and ask again. A theme can come
 * from the instance's own choice, the family file, the sibling file or the light default, in that
 * order. The help answer is cached against a millisecond count that the caller passes in; the
 * tests use counts far apart so that one test's cached answer does not serve another.
 */
#include "family/SettingsFiles.h"
#include "family/ThemeState.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

namespace
{
// Cut to 60 characters in one case below, which ends it just after the opening of the VALUE tag,
// so the key and its value are lost.
const char* const wellFormedDark = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<PROPERTIES>\n  <VALUE name=\"darkMode\" val=\"1\"/>\n</PROPERTIES>\n";

// A file with one key. True and false give texts of equal length, as they differ in a single
// digit.
juce::String properties (const juce::String& key, bool value)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"" + key + "\" val=\""
         + juce::String (value ? 1 : 0) + "\"/>\n</PROPERTIES>\n";
}

class SettingsFiles : public ::testing::Test
{
protected:
    // Both paths are spelled out here instead of being taken from the options under test, so that
    // the first test has something independent to compare with.
    juce::File familyFile() const { return home.path().getChildFile ("Velmarin/Plugins.settings"); }
    juce::File siblingFile() const { return home.path().getChildFile ("Drisk/Drisk.settings"); }

    static void write (const juce::File& file, const juce::String& content)
    {
        // The folder has to exist before the file can be written, and a new temporary home does
        // not have it yet.
        file.getParentDirectory().createDirectory();
        // JUCE turns each \n into \r\n here by default, which the rewrites of equal size in the
        // last test have to match.
        file.replaceWithText (content);
    }

    // Builds a new state on each call, so the answer comes from the files and not from a choice
    // some instance has made.
    static bool freshInstanceIsDark() { return ThemeState().isDark(); }

    /** The "darkMode" a state saved now would carry, or nothing. */
    static std::optional<bool> savedTheme (const ThemeState& theme)
    {
        juce::ValueTree tree ("STATE");
        // The old value must be overwritten or removed by saveTo. If saveTo left it alone, it
        // would come back as a value and fail the tests that expect nothing.
        tree.setProperty ("darkMode", "stale", nullptr);
        theme.saveTo (tree);
        return tree.hasProperty ("darkMode") ? std::optional<bool> ((bool) tree["darkMode"]) : std::nullopt;
    }

    // A void var leaves the property out, which stands for a project saved without a theme. Other
    // values keep their type, so both a bool and the string form can be tried.
    static juce::ValueTree loadedState (const juce::var& darkMode)
    {
        juce::ValueTree tree ("STATE");
        if (! darkMode.isVoid())
            tree.setProperty ("darkMode", darkMode, nullptr);
        return tree;
    }

    // GoogleTest builds a new fixture for each test, so no test sees another's files. Within one
    // test the files stay until they are deleted or replaced.
    TempHome home;
};

TEST_F (SettingsFiles, FilesLiveInTheFamilyFoldersUnderHome)
{
    EXPECT_EQ (family::meterSettingsOptions().getDefaultFile(), familyFile());
    // Meter and help preferences share the file that also holds the default theme, so a save of
    // one key has to keep the others.
    EXPECT_EQ (family::helpSettingsOptions().getDefaultFile(), familyFile());
    EXPECT_EQ (ThemeState::options ("Drisk", "Drisk").getDefaultFile(), siblingFile());
}

TEST_F (SettingsFiles, NoFilesMeansLightHelpOnAndSamplePeak)
{
    EXPECT_FALSE (freshInstanceIsDark());
    EXPECT_FALSE (family::truePeakPreferred());
    EXPECT_TRUE (family::helpOnAt (1000000));
}

// An absent optional means that the file does not exist, while an empty string means a file of
// zero length; both have to be passed over in favour of the next source.
struct InitialThemeCase
{
    const char* name;
    std::optional<juce::String> familyContent;
    std::optional<juce::String> siblingContent;
    bool expectDark;
};

TEST_F (SettingsFiles, InitialThemeTakesTheFamilyFileThenTheSiblingThenLight)
{
    const std::vector<InitialThemeCase> cases {
        { "sibling dark, no family file", std::nullopt, properties ("darkMode", true), true },
        { "family file without darkMode, sibling dark", properties ("help", false), properties ("darkMode", true), true },
        { "family light, sibling dark", properties ("darkMode", false), properties ("darkMode", true), false },
        { "family dark, sibling light", properties ("darkMode", true), properties ("darkMode", false), true },
        { "empty family file, sibling dark", juce::String(), properties ("darkMode", true), true },
        { "truncated family file", juce::String (wellFormedDark).substring (0, 60), std::nullopt, false },
        { "malformed family file", "<PROPERTIES><VALUE name=\"darkMode\" val=\"1\"></PROPERTIES>", std::nullopt, false },
        { "binary junk", juce::String ("PROP\x7f\x7f\x7f\x7f"), std::nullopt, false },
        { "malformed sibling, family dark", properties ("darkMode", true), "not xml at all", true },
    };

    for (const auto& c : cases)
    {
        // The home lasts for the whole test, so files left by the case before would otherwise
        // decide this one.
        familyFile().deleteFile();
        siblingFile().deleteFile();
        if (c.familyContent)
            write (familyFile(), *c.familyContent);
        if (c.siblingContent)
            write (siblingFile(), *c.siblingContent);

        EXPECT_EQ (freshInstanceIsDark(), c.expectDark) << c.name;
    }
}

TEST_F (SettingsFiles, MalformedFileReadsAsDefaultsForEveryKey)
{
    // Both values are the opposite of the defaults and the text breaks off inside the last tag. If
    // even the complete first entry were picked up, truePeak would read as true.
    write (familyFile(), "<PROPERTIES><VALUE name=\"truePeak\" val=\"1\"/><VALUE name=\"help\" val=\"0\"");
    EXPECT_FALSE (family::truePeakPreferred());
    EXPECT_TRUE (family::helpOnAt (2000000));

    familyFile().deleteFile();
    familyFile().createDirectory(); // a folder where the file should be
    EXPECT_FALSE (family::truePeakPreferred());
    EXPECT_FALSE (freshInstanceIsDark());
}

TEST_F (SettingsFiles, UnsafeFilesReadAsDefaultsAndAreReplacedOnSave)
{
    // Each entry carries truePeak set to 1, so accepting any part of it would show as true. The
    // last one needs its length of 19, since a plain C string would end at the first zero byte,
    // and its literal is split before the 1 because \01 would be read as a single octal escape.
    const std::pair<const char*, std::string> damaged[] {
        // A multi-byte sequence cut short at the end of the file.
        { "broken UTF-8", "<PROPERTIES><VALUE name=\"truePeak\" val=\"1\"/></PROPERTIES>\xc2\xf0\xff" },
        // JUCE's XML parser never returns from this one, read directly or stored as a value that
        // PropertiesFile parses again when it saves.
        { "endless markup", "<PROPERTIES><VALUE name=\"truePeak\" val=\"1\"/><?x?>text</PROPERTIES>" },
        { "endless markup in a value", "<PROPERTIES><VALUE name=\"truePeak\" val=\"1\"/>"
                                       "<VALUE name=\"x\" val=\"&lt;A&gt;&lt;?x?&gt;text&lt;/A&gt;\"/></PROPERTIES>" },
        // PropertiesFile's binary format, whose strings nothing checks.
        { "binary", std::string ("PROP\x01\0\0\0truePeak\0" "1\0", 19) },
    };
    for (const auto& [what, text] : damaged)
    {
        familyFile().getParentDirectory().createDirectory();
        // Written as raw bytes, because text functions could alter the broken UTF-8 and stop at
        // the zeros.
        familyFile().replaceWithData (text.data(), text.size());
        EXPECT_FALSE (family::truePeakPreferred()) << what;
        EXPECT_FALSE (freshInstanceIsDark()) << what;

        // The state starts light because the damaged file gives it nothing, so one toggle makes it
        // dark and saves. The fresh instance can then be dark only if a readable file took the
        // damaged one's place.
        ThemeState theme;
        theme.toggle();
        EXPECT_TRUE (theme.isDark()) << what;
        EXPECT_TRUE (freshInstanceIsDark()) << what << ": the save replaced the damaged file";
    }
}

TEST_F (SettingsFiles, ProjectThemeWinsOverTheUsersDefault)
{
    // The user's default is the opposite of the project's theme, so it is clear which of the two
    // was used.
    write (familyFile(), properties ("darkMode", false));

    ThemeState theme;
    auto project = loadedState ("1"); // as restored from a project's XML
    theme.takeFrom (project);
    EXPECT_TRUE (theme.isDark());
    EXPECT_FALSE (project.hasProperty ("darkMode")) << "the parameter tree keeps no copy to go stale";
    EXPECT_EQ (savedTheme (theme), true);
    // Taking a project's theme must not write it to the family file; a new instance still gets the
    // user's light default.
    EXPECT_FALSE (freshInstanceIsDark());
}

TEST_F (SettingsFiles, OnlyAnInstancesOwnThemeIsSaved)
{
    write (familyFile(), properties ("darkMode", true));
    // Dark here comes from the file and not from a choice of this instance, and so it is left out
    // of the saved state.
    ThemeState theme;
    EXPECT_EQ (savedTheme (theme), std::nullopt) << "the per-user default is not the project's";

    // Toggling from dark to light gives the instance a theme of its own, even though the new
    // default on disk is the same.
    theme.toggle();
    EXPECT_EQ (savedTheme (theme), false);

    // Loading a project without a theme drops the instance's own choice again, so there is nothing
    // to save and the default shows through.
    auto withoutTheme = loadedState ({});
    theme.takeFrom (withoutTheme);
    EXPECT_EQ (savedTheme (theme), std::nullopt);
    EXPECT_FALSE (theme.isDark()) << "the default again, as the toggle left it";

    auto light = loadedState (false);
    theme.takeFrom (light);
    EXPECT_EQ (savedTheme (theme), false);
    theme.toggle();
    EXPECT_EQ (savedTheme (theme), true);
}

TEST_F (SettingsFiles, ToggleSwitchesThisInstanceAndTheDefaultForNewOnes)
{
    // All three are built before the toggle, so they start from the same light default. Later
    // changes to the file must not reach the two that were not toggled.
    ThemeState first, second, project;
    auto projectTree = loadedState (false);
    project.takeFrom (projectTree);

    first.toggle();
    EXPECT_TRUE (first.isDark());
    EXPECT_EQ (savedTheme (first), true);
    EXPECT_FALSE (second.isDark()) << "an open instance keeps its own fallback";
    EXPECT_FALSE (project.isDark()) << "an open instance keeps its project's theme";
    EXPECT_TRUE (freshInstanceIsDark());

    // The second toggle has to save too, or new instances would stay dark.
    first.toggle();
    EXPECT_FALSE (first.isDark());
    EXPECT_FALSE (freshInstanceIsDark());
}

TEST_F (SettingsFiles, ToggleKeepsTheOtherKeys)
{
    write (familyFile(), properties ("truePeak", true));
    // The save writes darkMode into a file that so far holds just truePeak, so it has to start
    // from what is on disk rather than from an empty set.
    ThemeState().toggle();
    EXPECT_TRUE (family::truePeakPreferred());
    EXPECT_TRUE (freshInstanceIsDark());
}

TEST_F (SettingsFiles, FileWithAByteOrderMarkIsReadAndKeptWhole)
{
    // "tone" stands for a key that another plug-in of the family keeps in the same file.
    const std::string text = "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                             "  <VALUE name=\"truePeak\" val=\"1\"/>\n  <VALUE name=\"help\" val=\"0\"/>\n"
                             "  <VALUE name=\"darkMode\" val=\"1\"/>\n  <VALUE name=\"tone\" val=\"warm\"/>\n</PROPERTIES>\n";
    familyFile().getParentDirectory().createDirectory();
    familyFile().replaceWithData (text.data(), text.size());

    EXPECT_TRUE (family::truePeakPreferred());
    EXPECT_FALSE (family::helpOnAt (3000000));
    EXPECT_TRUE (freshInstanceIsDark());

    // Saving is where the mark could do harm: if the load failed because of it, the new file would
    // hold darkMode alone and the other keys would be gone.
    ThemeState().toggle();
    EXPECT_FALSE (freshInstanceIsDark());
    EXPECT_TRUE (family::truePeakPreferred());
    // Reads the file again through the family's own function, with a key that none of the code
    // here sets.
    EXPECT_EQ (family::openSettingsForReading (family::meterSettingsOptions())->getValue ("tone"), "warm");
}

TEST_F (SettingsFiles, UnwritableFileLosesTheSaveButThisInstanceStillSwitches)
{
    // A plain file where the folder should be cannot be written through, even by root.
    home.path().getChildFile ("Velmarin").replaceWithText ("in the way");

    ThemeState theme;
    // The save fails without an exception and the instance's own theme changes all the same; a new
    // instance still finds no file and starts light.
    theme.toggle();
    EXPECT_TRUE (theme.isDark());
    EXPECT_FALSE (freshInstanceIsDark());

    // A direct save behaves alike: the call returns normally and the preference keeps its default.
    family::saveSetting (family::meterSettingsOptions(), "truePeak", true);
    EXPECT_FALSE (family::truePeakPreferred());
}

TEST_F (SettingsFiles, HelpIsReadAtMostOncePer500Milliseconds)
{
    write (familyFile(), properties ("help", true));
    // The time is an argument, so the test can step through the window without waiting.
    const juce::uint32 start = 5000000;
    EXPECT_TRUE (family::helpOnAt (start));

    write (familyFile(), properties ("help", false));
    EXPECT_TRUE (family::helpOnAt (start + 100)) << "within the window the cached answer stands";
    // The window includes its end: at exactly 500 ms the cached answer still stands, and 501 is
    // the first moment that reads again.
    EXPECT_TRUE (family::helpOnAt (start + 500));
    EXPECT_FALSE (family::helpOnAt (start + 501)) << "after the window the file is read again";

    write (familyFile(), properties ("help", true));
    // The window now counts from the read at 501, not from the start: 900 is 399 ms later and
    // still cached, 1100 is 599 ms later and reads the file.
    EXPECT_FALSE (family::helpOnAt (start + 900));
    EXPECT_TRUE (family::helpOnAt (start + 1100));
}

TEST_F (SettingsFiles, HelpCacheSurvivesTheCounterWrapping)
{
    write (familyFile(), properties ("help", false));
    // This is 256 ms before the 32-bit counter returns to 0. Adding 0x180 lands on 128, which is
    // smaller than the time of the read, so the age must come from unsigned subtraction: 128 -
    // 0xffffff00 wraps to 384.
    const juce::uint32 nearWrap = 0xffffff00u;
    EXPECT_FALSE (family::helpOnAt (nearWrap));

    write (familyFile(), properties ("help", true));
    EXPECT_FALSE (family::helpOnAt (nearWrap + 0x180u)) << "384 ms after the read, across the wrap";
    // 0x400 is 1024 ms after the read and past the window, so the cache must not get stuck on the
    // time before the wrap either.
    EXPECT_TRUE (family::helpOnAt (nearWrap + 0x400u));
}

TEST_F (SettingsFiles, TwoInstancesSavingAtOnceLeaveAWellFormedFile)
{
    constexpr int savesEach = 200;
    // Both threads write the same key with opposite values, with no lock of their own, so any
    // protection has to come from saveSetting.
    const auto saveMany = [] (bool value)
    {
        for (int i = 0; i < savesEach; ++i)
            family::saveSetting (family::meterSettingsOptions(), "truePeak", value);
    };

    std::thread a (saveMany, true), b (saveMany, false);
    a.join();
    b.join();

    // Parsed directly as XML and not through the preferences, which would hide a broken file
    // behind their defaults.
    const auto xml = juce::parseXML (familyFile());
    ASSERT_NE (xml, nullptr) << familyFile().loadFileAsString();
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
    // One key was ever saved, so a second element would mean that two saves had been mixed. Which
    // thread wrote last is open, so either value is accepted.
    ASSERT_EQ (xml->getNumChildElements(), 1);
    const auto value = xml->getChildElement (0)->getStringAttribute ("val");
    EXPECT_TRUE (value == "1" || value == "0") << value;

    const auto leftovers = familyFile().getParentDirectory().findChildFiles (juce::File::findFiles, false);
    EXPECT_EQ (leftovers.size(), 1) << "temporary files left behind";
}

// Every open window asks for the true-peak and help preferences many times a second; the file is
// parsed again only when something about it on disk changed, however it was written.
TEST_F (SettingsFiles, TheFileIsReadAgainOnlyWhenItsTimeSizeOrIdentityChanged)
{
    using Rewrite = std::function<void (const std::filesystem::path& path, const juce::String& text)>;
    // Keeps the file's identity, so that time and size are all that can differ. The stream closes
    // when the lambda returns, which lets a caller set the time afterwards.
    const auto inPlace = [] (const std::filesystem::path& path, const juce::String& text)
    {
        juce::FileOutputStream out (juce::File (path.string()));
        ASSERT_TRUE (out.openedOk());
        out.setPosition (0);
        out.truncate();
        out.writeText (text, false, false, "\r\n"); // as `write` does
    };
    // Wraps a rewrite so that the file's time is the same after it as before. The rewrite is
    // captured by value because the returned lambda outlives this call.
    const auto keepingTime = [] (Rewrite rewrite)
    {
        return [rewrite] (const std::filesystem::path& path, const juce::String& text)
        {
            const auto time = std::filesystem::last_write_time (path);
            rewrite (path, text);
            std::filesystem::last_write_time (path, time);
        };
    };
    // Time and size match the old file, leaving its identity as the one difference. The time is
    // copied before the rename, as the old file is gone afterwards.
    const auto renamedOver = [] (const std::filesystem::path& path, const juce::String& text)
    {
        const auto other = path.string() + ".new";
        ASSERT_TRUE (juce::File (other).replaceWithText (text));
        std::filesystem::last_write_time (other, std::filesystem::last_write_time (path));
        std::filesystem::rename (other, path);
    };
    struct Case
    {
        const char* what;
        Rewrite rewrite;
        bool readAgain;
    };
    const Case cases[] {
        { "new text of the same size, its time put back", keepingTime (inPlace), false },
        { "new text of the same size, a newer time", [inPlace] (const std::filesystem::path& path, const juce::String& text)
          {
              const auto time = std::filesystem::last_write_time (path);
              inPlace (path, text);
              std::filesystem::last_write_time (path, time + std::chrono::seconds (1));
          }, true },
        { "new text a line longer, its time put back", keepingTime ([inPlace] (const std::filesystem::path& path, const juce::String& text)
          { inPlace (path, text + "\n"); }), true },
        { "another file of the same size and time renamed over it", renamedOver, true },
    };

    // Sets help and truePeak together, so one file tests both readers. On and off give texts of
    // the same length, which the cases of equal size depend on.
    const auto both = [] (bool on)
    {
        const auto value = juce::String (on ? 1 : 0);
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"help\" val=\"" + value
             + "\"/>\n  <VALUE name=\"truePeak\" val=\"" + value + "\"/>\n</PROPERTIES>\n";
    };
    juce::uint32 now = 7000000; // past the help's 500 ms at every look
    // Moves the time on by 1000 ms at each call, so a help answer that stays old is due to the
    // unchanged file and not to the 500 ms window.
    const auto look = [&now] { return std::pair<bool, bool> (family::truePeakPreferred(), family::helpOnAt (now += 1000)); };
    const std::filesystem::path path (familyFile().getFullPathName().toStdString());
    for (const auto& c : cases)
    {
        write (familyFile(), both (true));
        // This look makes the readers remember the first text. Without it the rewritten file would
        // be new to them, and the case that expects no second read could not be told apart.
        ASSERT_EQ (look(), std::pair (true, true)) << c.what;
        c.rewrite (path, both (false));
        // The ASSERTs in the rewrite lambdas leave just the lambda, so this confirms that the new
        // text really is on disk before the looks are judged.
        ASSERT_EQ (familyFile().loadFileAsString().contains ("val=\"1\""), false) << c.what;
        // The old text says true and the new one false, so the expected answer is the opposite of
        // readAgain. Three looks show that it also stays the same afterwards.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (look(), std::pair (! c.readAgain, ! c.readAgain)) << c.what << ", look " << i;
    }
}
} // namespace

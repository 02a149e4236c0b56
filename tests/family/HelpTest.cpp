/*
 * Checks that the stored help setting decides which controls show their tips, that the help button
 * flips and paints that setting, and that an environment variable starts a one-time audit of help
 * texts. The first three tests set the scene with HelpSetting, which must be alive while the code
 * under test asks for the setting, since it holds the temporary home folder. The audit test needs
 * no setting and calls the timer callback by hand.
 */
#include "tests/support/PixelTools.h"
#include "tests/support/TempHome.h"

#include "editor/HelpButton.h"
#include "family/AlwaysShowsTip.h"
#include "family/FamilyLookAndFeel.h"
#include "family/HelpTooltipWindow.h"
#include "family/SettingsFiles.h"

#include <cstdlib>

namespace
{
using pixeltest::pixelNear;

/** A fresh per-user folder with "help" as given (absent when nullopt), read past the help cache. */
struct HelpSetting
{
    explicit HelpSetting (std::optional<bool> help)
    {
        if (help)
            family::saveSetting (family::helpSettingsOptions(), "help", *help);
        // Comes after the save, so the reload finds the new file and not the answer left over from
        // the previous case.
        forgetCache();
    }

    // Asks for the setting as of one second from now, which makes a cached answer too old to use.
    static void forgetCache() { family::helpOnAt (juce::Time::getMillisecondCounter() + 1000); }

    static std::optional<bool> stored()
    {
        // A PropertiesFile of its own reads what is on disk, past the family's cache. A missing
        // key gives nullopt, which keeps "never set" apart from a stored false.
        juce::PropertiesFile file (family::helpSettingsOptions());
        if (!file.containsKey ("help"))
            return std::nullopt;
        return file.getBoolValue ("help");
    }

    // As a member it exists before the constructor body runs, so saveSetting already writes into
    // the temporary folder.
    TempHome home;
};

/** Another plug-in's control that keeps its tip with help off, made from the family's parts alone. */
struct MarkedControl : juce::Component,
                       family::AlwaysShowsTip
{
};

TEST (HelpTooltipWindow, TipsHiddenWhileHelpIsOffExceptOnTheHelpButton)
{
    // The controls are made once and outlive all three settings, so showsTipFor has to look the
    // setting up at each call.
    juce::Slider knob;
    knob.setTooltip ("Knob: turns.");
    HelpButton helpButton;
    MarkedControl marked;

    for (const auto setting : {std::optional<bool>(), std::optional<bool> (true), std::optional<bool> (false)})
    {
        HelpSetting help (setting);
        const auto on = setting.value_or (true);
        SCOPED_TRACE (setting ? (on ? "help on" : "help off") : "no settings file");
        EXPECT_EQ (family::HelpTooltipWindow::showsTipFor (knob), on);
        EXPECT_TRUE (family::HelpTooltipWindow::showsTipFor (helpButton));
        EXPECT_TRUE (family::HelpTooltipWindow::showsTipFor (marked));

        // JUCE's own lookup answers only in the foreground process, which a test is not, so only
        // the refusal can be seen here.
        juce::Component editor;
        family::HelpTooltipWindow window (editor);
        if (! on)
        {
            EXPECT_EQ (window.getTipFor (knob), "");
        }
    }
}

TEST (HelpButton, ClickSwitchesTheSharedSetting)
{
    HelpSetting help (std::nullopt);
    HelpButton button;
    EXPECT_EQ (button.getButtonText(), "help");

    button.onClick();
    EXPECT_EQ (HelpSetting::stored(), std::optional<bool> (false)) << "absent means on, so the first click turns help off";

    // No forgetCache here: the click itself has to bring the cached answer up to date.
    EXPECT_FALSE (family::helpOn()) << "the click is seen at once, not after the cache time";
    button.onClick();
    EXPECT_EQ (HelpSetting::stored(), std::optional<bool> (true));
}

TEST (HelpButton, FilledWhileHelpIsOnRingWhenOff)
{
    for (const bool dark : {false, true})
    {
        FamilyLookAndFeel look;
        look.setDark (dark);
        const auto& p = look.palette;
        HelpButton button;
        button.setLookAndFeel (&look);
        button.setSize (26, 26); // icon (4, 4, 18, 18), centre (13, 13)

        for (const bool on : {true, false})
        {
            SCOPED_TRACE (juce::String (dark ? "dark" : "light") + (on ? " help on" : " help off"));
            HelpSetting help (on);
            juce::Image image (juce::Image::ARGB, 26, 26, true);
            juce::Graphics g (image);
            g.fillAll (p.background);
            button.paintButton (g, false, false);

            // On the centre row the circle spans x = 4 to 22, so 6 is just inside its left edge
            // and 2 is outside.
            EXPECT_TRUE (pixelNear (image, 6, 13, on ? p.accent : p.background)) << "inside the circle, left of the ?";
            EXPECT_TRUE (pixelNear (image, 4, 13, on ? p.accent : p.textDim, 16)) << "the circle's edge";
            EXPECT_TRUE (pixelNear (image, 2, 13, p.background)) << "outside";
        }
        button.setLookAndFeel (nullptr);
    }
}

// A type of its own, because the audit's header prints the editor's class name.
struct AuditedEditor : juce::Component
{
};

TEST (HelpTooltipWindow, AuditorPrintsOnceWithAHeaderAndOnlyWhenAsked)
{
    auto editor = std::make_unique<AuditedEditor>();
    editor->setSize (640, 480);
    juce::TextButton go ("Go");
    go.setBounds (1, 2, 30, 20);
    editor->addAndMakeVisible (go);

    ::unsetenv ("OV_TIPS");
    EXPECT_FALSE (family::HelpTooltipWindow::Auditor (*editor).isTimerRunning());

    ::setenv ("OV_TIPS", "", 1);
    // The variable only has to exist while the auditor is constructed; it is removed before the
    // timer is checked.
    family::HelpTooltipWindow::Auditor auditor (*editor);
    ::unsetenv ("OV_TIPS");
    EXPECT_EQ (auditor.getTimerInterval(), 120);

    testing::internal::CaptureStdout();
    auditor.timerCallback();
    const auto printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE (auditor.isTimerRunning());
    EXPECT_EQ (printed, "--- help text audit of (anonymous namespace)::AuditedEditor (640x480)\n"
                        "juce::TextButton                1,   2  30x20  [Go]  NO HELP TEXT\n");

    // The button lives on the stack, so deleting its parent only detaches it. The auditor must
    // notice that the editor is gone.
    editor.reset();
    testing::internal::CaptureStdout();
    auditor.timerCallback();
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "") << "the editor has gone";
}
} // namespace

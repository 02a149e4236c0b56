/*
 * Works the header's controls with made-up mouse events and direct paint calls, and checks
 * parameters, gestures and pixels. Both kinds of HeaderSwitch go through the same loops by base
 * pointer, and comparing that pointer with &delta picks the parameter id and pill width. The on
 * state is tied to the parameter in the host's state: a click must change it there, and a change
 * made there must show in isOn(). BypassToggle is set and painted by hand, and HoldTracker is
 * taken through press, release and deletion.
 */
#include "FakeIoHost.h"
#include "tests/support/PixelTools.h"

#include "family/BypassToggle.h"
#include "family/FamilyLookAndFeel.h"
#include "family/HeaderSwitch.h"
#include "family/HoldTracker.h"

namespace
{
using pixeltest::mouseAt;
using pixeltest::pixelNear;

/** Counts change gestures on one parameter. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter& p)
        : parameter (p)
    {
        // The counter is registered for its whole life and removed in the destructor, so the
        // parameter must outlive it. In the test the host is declared first and does.
        parameter.addListener (this);
    }
    ~GestureCounter() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override {}
    // The conditional yields one of the two counters itself, not a copy, so the increment lands in
    // begins when a gesture starts and in ends when it finishes.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0;
};

TEST (HeaderSwitch, EachClickFlipsItsParameterInOneGesture)
{
    FakeIoHost host;
    family::DeltaControl delta (host.state);
    family::LiveControl live (host.state, "Nothing else changes.");

    // The casts give both list entries one type, which the braced list needs to be deduced.
    for (auto* control : {static_cast<family::HeaderSwitch*> (&delta), static_cast<family::HeaderSwitch*> (&live)})
    {
        const juce::String id = control == &delta ? "delta" : "live";
        SCOPED_TRACE (id);
        control->setSize (70, 24);
        // Made anew for each control, so the counts start at 0.
        GestureCounter gestures (*host.state.getParameter (id));

        // Three clicks starting from off also cover the way back, and leave the switch on, so that
        // setting 0 below is a real change.
        for (const float expected : {1.0f, 0.0f, 1.0f})
        {
            control->mouseDown (mouseAt (*control, {10, 10}));
            EXPECT_EQ (host.get (id), expected);
            EXPECT_EQ (control->isOn(), expected > 0.5f);
        }
        // One begin and one end per click. They are counted before the host's own change below,
        // which therefore cannot add to them.
        EXPECT_EQ (gestures.begins, 3);
        EXPECT_EQ (gestures.ends, 3);

        host.set (id, 0.0f); // a change from elsewhere shows at once
        EXPECT_FALSE (control->isOn());
        EXPECT_EQ (control->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    }
}

TEST (HeaderSwitch, HelpTexts)
{
    FakeIoHost host;
    family::DeltaControl delta (host.state);
    family::LiveControl live (host.state, "The resonance suppressor is switched off (it is what delays the sound); the EQ itself has no delay either way.");
    EXPECT_EQ (delta.getTooltip(), "Delta: hear only what the plug-in is taking off (the sound that comes in minus the sound that goes out), "
                                   "to check that it is working on the right thing.");
    // LiveControl puts its own first sentence in front of the text it was given.
    EXPECT_EQ (live.getTooltip(), "Live: no delay at all, for playing through the plug-in. The resonance suppressor is switched off "
                                  "(it is what delays the sound); the EQ itself has no delay either way.");
}

TEST (HeaderSwitch, AccentPillWhenOnOutlineWhenOff)
{
    FakeIoHost host;
    for (const bool dark : {false, true})
    {
        FamilyLookAndFeel look;
        look.setDark (dark);
        const auto& p = look.palette;
        family::DeltaControl delta (host.state);
        family::LiveControl live (host.state, {});
        for (auto* control : {static_cast<family::HeaderSwitch*> (&delta), static_cast<family::HeaderSwitch*> (&live)})
        {
            // Both pills are narrower than the 80 px control, which leaves room to sample beyond
            // them. For delta the samples are at x = 5, 57 and 64, for live at 5, 49 and 56.
            const auto width = control == &delta ? 62 : 54;
            SCOPED_TRACE (juce::String (dark ? "dark " : "light ") + juce::String (width));
            control->setLookAndFeel (&look);
            control->setSize (80, 24); // pill (0, 3, W, 18), radius 9

            // The host outlives both passes of the loop, so the parameter is set before each
            // picture and not assumed.
            host.set (control == &delta ? "delta" : "live", 1.0f);
            auto image = pixeltest::paint (*control, p.background);
            EXPECT_TRUE (pixelNear (image, 5, 12, p.accent)) << "inside the left end";
            EXPECT_TRUE (pixelNear (image, width - 5, 12, p.accent)) << "inside the right end";
            EXPECT_TRUE (pixelNear (image, width + 2, 12, p.background)) << "beyond the pill";
            EXPECT_TRUE (pixelNear (image, 5, 1, p.background)) << "above the pill";

            host.set (control == &delta ? "delta" : "live", 0.0f);
            image = pixeltest::paint (*control, p.background);
            EXPECT_TRUE (pixelNear (image, 5, 12, p.background));
            // Column 0 is expected to be 0.85 covered by the outline, hence the blend and the
            // wider tolerance.
            EXPECT_TRUE (pixelNear (image, 0, 12, p.background.interpolatedWith (p.textDim, 0.85f), 14)) << "outline";
            control->setLookAndFeel (nullptr);
        }
    }
}

TEST (BypassToggle, AlertPillWhenOnOutlineWhenOff)
{
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        FamilyLookAndFeel look;
        look.setDark (dark);
        const auto& p = look.palette;
        family::BypassToggle bypass;
        EXPECT_EQ (bypass.getButtonText(), "Bypass");
        bypass.setLookAndFeel (&look);
        bypass.setSize (84, 28); // r = (1, 1, 82, 26), radius 13

        // Calls paintButton directly, so the pressed look can be drawn without a mouse press. The
        // background goes in first because the outline is blended with it.
        const auto paintAs = [&] (bool on, bool down)
        {
            bypass.setToggleState (on, juce::dontSendNotification);
            juce::Image image (juce::Image::ARGB, 84, 28, true);
            juce::Graphics g (image);
            g.fillAll (p.background);
            bypass.paintButton (g, false, down);
            return image;
        };

        const auto on = paintAs (true, false);
        EXPECT_TRUE (pixelNear (on, 8, 14, p.alert));
        EXPECT_TRUE (pixelNear (on, 42, 2, p.alert)) << "filled up to its top edge";
        EXPECT_TRUE (pixelNear (on, 1, 1, p.background)) << "rounded corner";

        for (const bool down : {false, true})
        {
            const auto off = paintAs (false, down);
            EXPECT_TRUE (pixelNear (off, 8, 14, p.background));
            // The outline is expected to cover 0.65 of row 1, in the line colour when idle and in
            // textDim when pressed.
            EXPECT_TRUE (pixelNear (off, 42, 1, p.background.interpolatedWith (down ? p.textDim : p.line, 0.65f), 12)) << (down ? "pressed" : "idle");
        }
        bypass.setLookAndFeel (nullptr);
    }
}

TEST (HoldTracker, RemembersThePressedComponentUntilRelease)
{
    juce::Component editor;
    // Held by pointer so that the test can delete the knob while it is still pressed.
    auto knob = std::make_unique<juce::Slider>();
    editor.addAndMakeVisible (*knob);
    family::HoldTracker tracker;
    EXPECT_EQ (tracker.held(), nullptr);

    tracker.mouseDown (mouseAt (*knob, {3, 3}));
    EXPECT_EQ (tracker.held(), knob.get());
    tracker.mouseUp (mouseAt (*knob, {3, 3}));
    EXPECT_EQ (tracker.held(), nullptr);

    tracker.mouseDown (mouseAt (*knob, {3, 3}));
    // No mouseUp follows the deletion, so held() itself has to notice that the component is gone.
    // A plain stored pointer would still be non-null here.
    knob.reset(); // a control deleted mid-drag is not reported
    EXPECT_EQ (tracker.held(), nullptr);
}
} // namespace

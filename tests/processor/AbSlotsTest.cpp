#include "tests/support/ParameterValues.h"
#include "tests/support/SetParameter.h"

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
/** A state blob whose settings differ from the defaults and from anything the tests set by hand. */
juce::MemoryBlock loadedState()
{
    LorvelProcessor source;
    set (source, "b2on", 1.0f);
    set (source, "b2gain", 5.0f);
    set (source, "hpOn", 1.0f);
    juce::MemoryBlock blob;
    source.getStateInformation (blob);
    return blob;
}

void load (LorvelProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}
} // namespace

// Both slots start equal to the settings of the start or of the last state load, whatever the slots
// held before it: after an edit to the active slot, a switch brings back exactly those settings.
TEST (AbSlots, BothSlotsStartAtTheSettingsOfTheStartOrOfAStateLoad)
{
    const auto blob = loadedState();
    using Step = std::function<void (LorvelProcessor&)>;
    const struct
    {
        const char* name;
        Step toStart; // from a fresh processor to the starting point
    } cases[] {
        { "a fresh instance", {} },
        { "a load", [&] (LorvelProcessor& p) { load (p, blob); } },
        { "a load after both slots were edited and B is active", [&] (LorvelProcessor& p)
          {
              set (p, "b1on", 1.0f);
              p.abSlots.switchSlot();
              set (p, "b1gain", -6.0f);
              load (p, blob);
          } },
        { "a load from another thread", [&] (LorvelProcessor& p)
          {
              p.abSlots.switchSlot();
              set (p, "b4on", 1.0f);
              std::thread loader ([&] { load (p, blob); });
              loader.join();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LorvelProcessor processor;
        if (c.toStart)
            c.toStart (processor);
        const auto start = normalisedValues (processor);
        auto& slots = processor.abSlots;
        EXPECT_EQ (slots.active(), 0) << "A is active at the start";

        set (processor, "b3on", 1.0f); // an edit goes to A only
        const auto edited = normalisedValues (processor);
        slots.switchSlot();
        EXPECT_EQ (slots.active(), 1);
        EXPECT_EQ (differingIds (processor, normalisedValues (processor), start), juce::StringArray()) << "B holds the start";
        slots.switchSlot();
        EXPECT_EQ (differingIds (processor, normalisedValues (processor), edited), juce::StringArray()) << "A holds the edit";
    }
}

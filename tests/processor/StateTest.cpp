/*
 * Checks what the processor saves as its state and how it reads it back, including damaged,
 * foreign and partial input. The helpers at the top build and open the binary envelope, so a test
 * can hand the processor literal XML through the same entry point a host uses, then look at
 * parameter values, theme, latency or a second save. Tests that touch the theme hold a TempHome
 * first, since toggling also stores a default there.
 */
#include "processor/PluginProcessor.h"
#include "processor/StateXml.h"
#include "tests/support/SetParameter.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
float value (LorvelProcessor& processor, const char* id)
{
    // This is the value in the parameter's own units, not the normalised one. The id must exist,
    // as the returned pointer is used unchecked.
    return processor.state.getRawParameterValue (id)->load();
}

juce::MemoryBlock save (LorvelProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

void load (LorvelProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

// A blob in the host envelope around the given bytes.
juce::MemoryBlock envelopeOfBytes (const std::string& bytes)
{
    // The layout is four magic bytes, a little-endian 32-bit length, the content and a closing
    // zero, 9 bytes more than the content. Taking raw bytes lets a test pass content that is not
    // valid UTF-8.
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) bytes.size());
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    // The stream may grow the block beyond what was written; flushing trims it to the exact size
    // before it is returned.
    out.flush();
    return blob;
}

juce::MemoryBlock envelope (const juce::String& xml)
{
    return envelopeOfBytes (xml.toStdString());
}

juce::String xmlOf (const juce::MemoryBlock& blob)
{
    // Skips the 8 header bytes and drops the closing zero as well, hence 9. The blob must be at
    // least that long.
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}
} // namespace

TEST (State, BlobIsTheHostEnvelopeAroundOneLineOfXml)
{
    LorvelProcessor processor;
    const auto blob = save (processor);
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    // Sizes are unsigned, so the subtractions below would wrap on a shorter blob.
    ASSERT_GT (blob.getSize(), 9u);

    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // The stored length counts the XML bytes alone, without header or closing zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto xml = xmlOf (blob);
    EXPECT_FALSE (xml.containsChar ('\n'));
    EXPECT_TRUE (xml.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <STATE>")) << xml.substring (0, 80);

    const auto element = juce::parseXML (xml);
    ASSERT_NE (element, nullptr);
    // One child per saved parameter; adding or removing a parameter changes this number.
    EXPECT_EQ (element->getNumChildElements(), 95);
    // No theme was chosen in this instance, so none is written.
    EXPECT_FALSE (element->hasAttribute ("darkMode"));
    EXPECT_EQ (element->getChildElement (0)->getTagName(), "PARAM");
    EXPECT_EQ (element->getChildByAttribute ("id", "b1freq")->getStringAttribute ("value"), "100.0");
}

TEST (State, RoundTripRestoresEveryValueAndTheTheme)
{
    const TempHome home; // light by default; the toggle saves the family's default there
    LorvelProcessor source;
    source.themeState().toggle();
    set (source, "b2on", 1);
    set (source, "b2gain", -4.3f);
    set (source, "b5freq", 7321.5f);
    set (source, "hpSlope", 6);
    set (source, "supS0", -11.5f);
    set (source, "out", 2.7f);
    const auto blob = save (source);

    LorvelProcessor restored;
    load (restored, blob);
    for (auto* p : source.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID();
        EXPECT_NEAR (value (restored, id.toRawUTF8()), value (source, id.toRawUTF8()), 1e-3) << id;
    }
    // The toggle also changed the stored default, so a new processor may be dark without any blob.
    // The attribute in the second save shows that the choice itself was restored.
    EXPECT_TRUE (restored.ioDark());
    EXPECT_TRUE (xmlOf (save (restored)).contains ("<STATE darkMode=\"1\">"));
}

TEST (State, ALoadedStateDecidesWhetherTheThemeIsSaved)
{
    const TempHome home;
    LorvelProcessor processor;
    processor.themeState().toggle();

    // Without the attribute the theme falls back to the user's default, and the next save leaves
    // it out again.
    load (processor, envelope (R"(<STATE><PARAM id="b3gain" value="-2"/></STATE>)"));
    EXPECT_TRUE (processor.ioDark()) << "the user's default, which the toggle set";
    EXPECT_FALSE (xmlOf (save (processor)).contains ("darkMode"));

    // An explicit 0 is a choice too: it overrides the dark default and is written back.
    load (processor, envelope (R"(<STATE darkMode="0"><PARAM id="b3gain" value="-2"/></STATE>)"));
    EXPECT_FALSE (processor.ioDark());
    EXPECT_FALSE (processor.state.state.hasProperty ("darkMode")) << "the theme is kept outside the parameter tree";
    EXPECT_TRUE (xmlOf (save (processor)).contains ("<STATE darkMode=\"0\">"));
}

TEST (State, SensitivityStoredUnderSupS0LandsOnTheThirdPoint)
{
    LorvelProcessor processor;
    load (processor, envelope (R"(<STATE><PARAM id="supS0" value="-9"/></STATE>)"));
    EXPECT_FLOAT_EQ (value (processor, "supS0"), -9.0f);
    // The number in the id is not the position of the point: supS0 is the one shown as 3.
    EXPECT_EQ (processor.state.getParameter ("supS0")->getName (100), "Suppressor Sensitivity 3");
}

TEST (State, MissingParametersReturnToDefaultsAndUnknownOnesAreKept)
{
    LorvelProcessor processor;
    // These edits move band 6 off its defaults, so the load has something to reset.
    set (processor, "b6on", 1);
    set (processor, "b6type", 0);
    set (processor, "b6freq", 440);
    set (processor, "b1gain", 3);

    load (processor, envelope (R"(<STATE><PARAM id="b1gain" value="5.5"/><PARAM id="fromTheFuture" value="1"/></STATE>)"));
    EXPECT_FLOAT_EQ (value (processor, "b1gain"), 5.5f);
    EXPECT_FLOAT_EQ (value (processor, "b6on"), 0.0f);
    EXPECT_FLOAT_EQ (value (processor, "b6type"), 2.0f);
    EXPECT_FLOAT_EQ (value (processor, "b6freq"), 10000.0f);

    const auto xml = xmlOf (save (processor));
    EXPECT_TRUE (xml.contains ("fromTheFuture"));
    EXPECT_TRUE (xml.contains (R"(id="b6freq" value="10000.0")"));

    // Every parameter is saved with a value, also those that were already at their default.
    const auto element = juce::parseXML (xml);
    ASSERT_NE (element, nullptr);
    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        const auto* child = element->getChildByAttribute ("id", id);
        // Stops here on a missing child, which the next check would dereference.
        ASSERT_NE (child, nullptr) << id;
        EXPECT_TRUE (child->hasAttribute ("value")) << id;
    }
}

TEST (State, RootTagIsMatchedIgnoringCaseAndOthersAreIgnored)
{
    LorvelProcessor processor;
    load (processor, envelope (R"(<state><PARAM id="b3gain" value="-2"/></state>)"));
    EXPECT_FLOAT_EQ (value (processor, "b3gain"), -2.0f);
    EXPECT_TRUE (xmlOf (save (processor)).contains ("<STATE>")) << "saved again under the canonical root";

    // A foreign root discards the whole load: the gain keeps -2 from the load before, neither 7
    // nor the default 0.
    load (processor, envelope (R"(<PRESET><PARAM id="b3gain" value="7"/></PRESET>)"));
    EXPECT_FLOAT_EQ (value (processor, "b3gain"), -2.0f);
}

TEST (State, DamagedBlobsLeaveTheStateUnchanged)
{
    LorvelProcessor processor;
    set (processor, "b2gain", 4);
    const auto good = save (processor);

    auto badMagic = good;
    static_cast<char*> (badMagic.getData())[0] = 'X';
    auto zeroLength = good;
    // The second 32-bit word is the length field.
    static_cast<juce::uint32*> (zeroLength.getData())[1] = 0;
    // The header still announces the full length, more than the bytes that follow.
    const juce::MemoryBlock truncated (good.getData(), good.getSize() / 2);
    // Just the header, with neither content nor closing zero.
    const juce::MemoryBlock tooShort (good.getData(), 8);

    // The cases built from XML carry a gain of 1, so a blob that is accepted even in part shows up
    // as 1.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "bad magic", badMagic }, { "zero length", zeroLength }, { "truncated", truncated },
        { "too short", tooShort }, { "not XML", envelope ("this is not xml") }, { "empty", {} },
        { "invalid UTF-8", envelopeOfBytes ("<STATE><PARAM id=\"b2gain\" value=\"1\"/></STATE>\xff\xc2") },
        { "markup the XML parser never finishes", envelope (R"(<STATE><PARAM id="b2gain" value="1"/><?x?>text</STATE>)") },
        { "DOCTYPE entities", envelope (R"(<!DOCTYPE STATE [<!ENTITY v "1">]><STATE><PARAM id="b2gain" value="&v;"/></STATE>)") },
    };
    for (const auto& [what, blob] : cases)
    {
        // Set anew for each case so that one failure cannot spill into the next. As 4 is not the
        // default, a reset to defaults would be noticed too.
        set (processor, "b2gain", 4);
        load (processor, blob);
        EXPECT_FLOAT_EQ (value (processor, "b2gain"), 4.0f) << what;
        EXPECT_FLOAT_EQ (value (processor, "b1freq"), 100.0f) << what;
    }
}

TEST (State, NonFiniteOrGarbageValuesFallBackToDefaults)
{
    LorvelProcessor processor;
    for (const auto* bad : { "nan", "inf", "-inf", "", "garbage", "12dB", "1e999", "1e99999999999", "0x10", "+-3" })
    {
        // Starting from 3 tells a fall back to the default 0 apart from a value that was merely
        // left alone.
        set (processor, "b1gain", 3);
        // The sound value after the bad one must still load: one bad number does not refuse the
        // state.
        load (processor, envelope (juce::String (R"(<STATE><PARAM id="b1gain" value=")") + bad + R"("/><PARAM id="b2gain" value="-1.5"/></STATE>)"));
        EXPECT_FLOAT_EQ (value (processor, "b1gain"), 0.0f) << "value \"" << bad << "\"";
        EXPECT_FLOAT_EQ (value (processor, "b2gain"), -1.5f) << "value \"" << bad << "\"";
    }
}

TEST (State, NumbersReadAsWrittenWhateverTheirForm)
{
    // Surrounding spaces, either case of the exponent, a leading plus and a trailing point are all
    // accepted, and the result must match exactly.
    const std::pair<const char*, double> cases[] {
        { "8.0", 8.0 }, { " -6.5 ", -6.5 }, { "1e-05", 1e-5 }, { "1.5E+3", 1500.0 }, { "+3", 3.0 }, { "12.", 12.0 },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (lorvelparams::parseFiniteNumber (text), expected) << text;
}

TEST (State, OnlyParamChildrenSetParameters)
{
    // JUCE's parameter tree would take the last child with a matching "id", whatever its tag.
    LorvelProcessor processor;
    // The later OTHER children must neither replace the 3 with a bad number nor move b2gain off
    // its default.
    load (processor, envelope (R"(<STATE><PARAM id="b1gain" value="3"/><OTHER id="b1gain" value="nan"/><OTHER id="b2gain" value="5"/></STATE>)"));
    EXPECT_FLOAT_EQ (value (processor, "b1gain"), 3.0f);
    EXPECT_FLOAT_EQ (value (processor, "b2gain"), 0.0f);
}

TEST (State, LatencyIsRightAsSoonAsTheStateIsLoaded)
{
    LorvelProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    ASSERT_EQ (processor.getLatencySamples(), 0);

    // No audio block runs between load and query, so the load itself has to update the latency.
    // The suppressor adds delay only while it is on and live is off.
    load (processor, envelope (R"(<STATE><PARAM id="supOn" value="1"/><PARAM id="live" value="0"/></STATE>)"));
    EXPECT_EQ (processor.getLatencySamples(), 4096);

    load (processor, envelope (R"(<STATE><PARAM id="supOn" value="1"/><PARAM id="live" value="1"/></STATE>)"));
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

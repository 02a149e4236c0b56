#include "family/XmlGuard.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
bool isSafe (const std::string& text)
{
    return family::isSafeToParseXml (text.data(), text.size());
}

std::string nested (int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}
} // namespace

TEST (XmlGuard, AcceptsWhatJuceWrites)
{
    juce::XmlElement root ("STATE");
    auto* param = root.createNewChildElement ("PARAM");
    param->setAttribute ("id", "b1gain");
    param->setAttribute ("value", 1.5);
    // Everything the writer escapes: quotes, markup characters, control characters, non-ASCII.
    root.setAttribute ("note", juce::String::fromUTF8 ("a \"b\" <c> & 'd'\n\ttab \xc3\xa9 \xf0\x9f\x8e\x9b"));
    root.createNewChildElement ("TEXT")->addTextElement ("x < y & z\r\n");

    for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine().withoutHeader() })
    {
        const auto text = root.toString (format).toStdString();
        EXPECT_TRUE (isSafe (text)) << text;
    }
    EXPECT_TRUE (isSafe ("<!-- a comment --><A><![CDATA[ <?not markup?> ]]>text<B/></A>"));
    EXPECT_TRUE (isSafe (nested (64)));
}

TEST (XmlGuard, RefusesWhatTheParserMishandles)
{
    const std::pair<const char*, std::string> cases[] {
        // JUCE's parser never returns from these.
        { "processing instruction then text in an element", "<A><?x?>text</A>" },
        { "same after a comment", "<A><!-- c --><?x?>text</A>" },
        // Unbounded entity expansion, and a file read named by the document.
        { "DOCTYPE", "<!DOCTYPE A [<!ENTITY e \"&e;&e;\">]><A>&e;</A>" },
        { "external DOCTYPE", "<!DOCTYPE A SYSTEM \"/etc/passwd\"><A/>" },
        // Code points UTF-8 cannot hold, or no number at all.
        { "reference beyond Unicode", "<A v=\"&#x7fffffff;\"/>" },
        { "surrogate reference", "<A>&#55296;</A>" },
        { "reference to zero", "<A>&#0;</A>" },
        { "reference with letters", "<A>&#1a2;</A>" },
        { "unterminated reference", "<A>&#65</A>" },
        // One level of recursion each.
        { "deep nesting", nested (65) },
        { "nesting hidden in a quoted />", "<a x='/>'>" + nested (64) + "</a>" },
        { "broken UTF-8", "<A/>\xc2" },
        { "unterminated comment", "<A><!-- </A>" },
        { "unterminated tag", "<A b=\">\"" },
        { "close tag without an open one", "</A><A/>" },
        // Broken markup JUCE recovers from by reading the text another way, where an instruction
        // the rest of the document seems to hide comes back into play.
        { "markup in an attribute value", "<A x=\"<?x?>\">text</A>" },
        { "attribute without a value", "<A x><?x?>text</A>" },
        { "unknown entity", "<A x=\"&a\">text;\"</A>" },
        { "mismatched end tag", "<A><B></A></B>" },
        { "unclosed root", "<A><B/>" },
        { "second root", "<A/><B/>" },
        { "text outside the root", "<A/>text" },
    };
    for (const auto& [what, text] : cases)
        EXPECT_FALSE (isSafe (text)) << what;
}

TEST (XmlGuard, StopsAtTheFirstZeroByteAsTheParserDoes)
{
    const std::string text ("<A/>\0\xff\xff", 7);
    EXPECT_TRUE (isSafe (text));
    EXPECT_FALSE (family::isSafeToParseXml (nullptr, 0));
}

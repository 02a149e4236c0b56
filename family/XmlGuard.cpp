#include "family/XmlGuard.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstring>
#include <string_view>

namespace family
{
namespace
{
// Our documents nest two levels deep; this leaves room for anything a later version might write.
constexpr std::size_t maxElementDepth = 64;

constexpr std::string_view xmlHeaderStart = "<?xml";
constexpr std::string_view commentStart = "<!--";
constexpr std::string_view commentEnd = "-->";
constexpr std::string_view cdataStart = "<![CDATA[";
constexpr std::string_view cdataEnd = "]]>";

bool isNameStart (char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool isNameChar (char c)
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/** Reads a document the strict way: one root element, matching end tags, quoted attributes, only
    the predefined and numeric character references, comments and CDATA, and nothing else. JUCE's
    parser reads such a document as written; on anything looser its error recovery can disagree
    with any simpler view of the text about where markup is. */
class StrictXmlReader
{
public:
    explicit StrictXmlReader (std::string_view textToRead) : text (textToRead) {}

    bool readDocument()
    {
        if (startsWith (xmlHeaderStart) && ! skipPast ("?>", xmlHeaderStart.size()))
            return false;
        return skipSpaceAndComments() && readRootElement() && skipSpaceAndComments() && position == text.size();
    }

private:
    bool atEnd() const { return position >= text.size(); }
    char current() const { return text[position]; }
    bool startsWith (std::string_view prefix) const { return text.substr (position, prefix.size()) == prefix; }

    // Moves past the first `terminator` that starts `offset` characters on, as JUCE does.
    bool skipPast (std::string_view terminator, std::size_t offset)
    {
        const auto end = text.find (terminator, position + offset);
        if (end == std::string_view::npos)
            return false;
        position = end + terminator.size();
        return true;
    }

    void skipSpace()
    {
        while (! atEnd() && isSpace (current()))
            ++position;
    }

    bool skipSpaceAndComments()
    {
        for (skipSpace(); startsWith (commentStart); skipSpace())
            if (! skipPast (commentEnd, commentStart.size()))
                return false;
        return true;
    }

    bool readName (std::string_view& name)
    {
        const auto start = position;
        if (atEnd() || ! isNameStart (current()))
            return false;
        while (! atEnd() && isNameChar (current()))
            ++position;
        name = text.substr (start, position - start);
        return true;
    }

    // "&amp;" and its kin, or a reference to a character UTF-8 can hold.
    bool readReference()
    {
        for (const std::string_view entity : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        {
            if (startsWith (entity))
            {
                position += entity.size();
                return true;
            }
        }

        if (! startsWith ("&#"))
            return false;
        position += 2;
        const auto hex = ! atEnd() && (current() == 'x' || current() == 'X');
        if (hex)
            ++position;

        const auto maxDigits = hex ? 6u : 7u; // enough for 0x10ffff
        juce::uint32 codePoint = 0;
        std::size_t numDigits = 0;
        for (; ! atEnd() && current() != ';'; ++position, ++numDigits)
        {
            const auto c = current();
            const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) c)
                                   : (c >= '0' && c <= '9' ? c - '0' : -1);
            if (digit < 0 || numDigits == maxDigits)
                return false;
            codePoint = codePoint * (hex ? 16u : 10u) + (juce::uint32) digit;
        }
        if (atEnd() || numDigits == 0)
            return false;
        ++position; // the ';'

        const auto isSurrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;
        return codePoint != 0 && codePoint <= 0x10ffff && ! isSurrogate;
    }

    // Text up to the next '<', or an attribute value up to its closing quote.
    bool readCharacterData (char terminator)
    {
        while (! atEnd() && current() != terminator)
        {
            if (current() == '<')
                return false;
            if (current() != '&')
                ++position;
            else if (! readReference())
                return false;
        }
        return ! atEnd();
    }

    bool readStartTag (std::string_view& name, bool& isEmpty)
    {
        if (! startsWith ("<"))
            return false;
        ++position;
        if (! readName (name))
            return false;

        for (;;)
        {
            const auto hadSpace = ! atEnd() && isSpace (current());
            skipSpace();
            if (startsWith ("/>") || startsWith (">"))
            {
                isEmpty = current() == '/';
                position += isEmpty ? 2 : 1;
                return true;
            }

            std::string_view attribute;
            if (! hadSpace || ! readName (attribute))
                return false;
            skipSpace();
            if (! startsWith ("="))
                return false;
            ++position;
            skipSpace();
            if (atEnd() || (current() != '"' && current() != '\''))
                return false;
            const auto quote = current();
            ++position;
            if (! readCharacterData (quote))
                return false;
            ++position;
        }
    }

    bool readEndTag (std::string_view expectedName)
    {
        position += 2; // "</"
        std::string_view name;
        if (! readName (name) || name != expectedName)
            return false;
        skipSpace();
        if (! startsWith (">"))
            return false;
        ++position;
        return true;
    }

    bool readRootElement()
    {
        std::array<std::string_view, maxElementDepth> open;
        std::size_t depth = 0;

        for (;;)
        {
            std::string_view name;
            auto isEmpty = false;
            if (! readStartTag (name, isEmpty))
                return false;
            if (! isEmpty)
            {
                if (depth == maxElementDepth)
                    return false;
                open[depth++] = name;
            }

            // The content of the innermost open element, up to its next child element.
            while (depth > 0)
            {
                if (! readCharacterData ('<'))
                    return false;

                if (startsWith (commentStart))
                {
                    if (! skipPast (commentEnd, commentStart.size()))
                        return false;
                }
                else if (startsWith (cdataStart))
                {
                    if (! skipPast (cdataEnd, cdataStart.size()))
                        return false;
                }
                else if (startsWith ("</"))
                {
                    if (! readEndTag (open[--depth]))
                        return false;
                }
                else
                {
                    break;
                }
            }

            if (depth == 0)
                return true;
        }
    }

    std::string_view text;
    std::size_t position = 0;
};
} // namespace

bool isSafeToParseXml (const char* text, std::size_t numBytes)
{
    if (text == nullptr)
        return false;

    // The parser stops at a zero byte, so the check does too.
    const auto length = ::strnlen (text, numBytes);
    if (length > (std::size_t) std::numeric_limits<int>::max()
        || ! juce::CharPointer_UTF8::isValidString (text, (int) length))
        return false;

    return StrictXmlReader ({ text, length }).readDocument();
}
} // namespace family

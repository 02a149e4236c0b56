#include "family/XmlGuard.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <string_view>

namespace family
{
namespace
{
// Our documents nest two levels deep; this leaves room for anything a later version might write.
constexpr int maxElementDepth = 64;

class XmlScanner
{
public:
    explicit XmlScanner (std::string_view textToScan) : text (textToScan) {}

    bool isSafe()
    {
        while ((position = text.find ('<', position)) != std::string_view::npos)
            if (! skipMarkup())
                return false;
        return true;
    }

private:
    bool startsWith (std::string_view prefix) const { return text.substr (position, prefix.size()) == prefix; }

    // Moves past the next `terminator`; false when the text ends first.
    bool skipPast (std::string_view terminator)
    {
        const auto end = text.find (terminator, position);
        if (end == std::string_view::npos)
            return false;
        position = end + terminator.size();
        return true;
    }

    bool skipMarkup()
    {
        if (startsWith ("<!--"))
            return skipPast ("-->");
        if (startsWith ("<![CDATA["))
            return skipPast ("]]>");
        if (startsWith ("<!"))
            return false; // DOCTYPE and other declarations
        if (startsWith ("<?"))
            return ! seenElement && skipPast ("?>"); // only the header, before the root element
        if (startsWith ("</"))
            return --depth >= 0 && skipPast (">");
        return skipStartTag();
    }

    bool skipStartTag()
    {
        seenElement = true;
        if (++depth > maxElementDepth)
            return false;

        char quote = 0;
        for (++position; position < text.size(); ++position)
        {
            const auto c = text[position];
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                if (text[position - 1] == '/')
                    --depth;
                ++position;
                return true;
            }
        }
        return false;
    }

    std::string_view text;
    std::size_t position = 0;
    int depth = 0;
    bool seenElement = false;
};
// The parser turns "&#...;" into whatever number it reads, digits or not, and writes code points
// that UTF-8 cannot hold into its strings: each reference must name a real character.
bool hasOnlyValidCharacterReferences (std::string_view text)
{
    for (auto position = text.find ("&#"); position != std::string_view::npos; position = text.find ("&#", position))
    {
        position += 2;
        const auto hex = position < text.size() && (text[position] == 'x' || text[position] == 'X');
        if (hex)
            ++position;

        const auto end = text.find (';', position);
        const auto digits = text.substr (position, end == std::string_view::npos ? 0 : end - position);
        const auto maxDigits = hex ? 6u : 7u; // enough for 0x10ffff
        if (digits.empty() || digits.size() > maxDigits)
            return false;

        juce::uint32 codePoint = 0;
        for (const auto c : digits)
        {
            const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) c) : (c >= '0' && c <= '9' ? c - '0' : -1);
            if (digit < 0)
                return false;
            codePoint = codePoint * (hex ? 16u : 10u) + (juce::uint32) digit;
        }

        const auto isSurrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;
        if (codePoint == 0 || codePoint > 0x10ffff || isSurrogate)
            return false;
        position = end + 1;
    }
    return true;
}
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

    const std::string_view view (text, length);
    return hasOnlyValidCharacterReferences (view) && XmlScanner (view).isSafe();
}
} // namespace family

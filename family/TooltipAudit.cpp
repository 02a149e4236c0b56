/*
 * Walks a component tree depth first and builds one text line per visible control, with its type,
 * bounds, button text and tooltip. auditInto recurses and appends to a single string that
 * tooltipAudit owns, and auditTooltips prints that string. A container that is not a tooltip
 * client adds no line, but what lies below it is still indented one level deeper.
 */
#include "family/TooltipAudit.h"

#include <cstdio>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace family
{
namespace
{
constexpr int smallestAuditedSize = 4; // pixels; anything narrower or lower is decoration

// Sliders, buttons and combo boxes are all tooltip clients.
bool isControl (juce::Component& c)
{
    return dynamic_cast<juce::TooltipClient*> (&c) != nullptr;
}

std::string formatLine (const std::string& indentation, const std::string& typeName, juce::Rectangle<int> bounds,
                        const std::string& buttonText, const std::string& tip)
{
    const auto* format = "%s%-28s %4d,%4d  %dx%d  [%s]  %s\n";
    const auto print = [&] (char* destination, size_t size)
    {
        return std::snprintf (destination, size, format, indentation.c_str(), typeName.c_str(), bounds.getX(), bounds.getY(),
                              bounds.getWidth(), bounds.getHeight(), buttonText.c_str(), tip.c_str());
    };
    // The first pass has no destination and only measures. The extra byte holds the terminator
    // snprintf writes, and the resize drops it again: a 60-character line is built in 61 bytes and
    // returned as 60.
    std::string line ((size_t) print (nullptr, 0) + 1, '\0');
    line.resize ((size_t) print (line.data(), line.size()));
    return line;
}

void auditInto (std::string& out, juce::Component& parent, int depth)
{
    for (auto* child : parent.getChildren())
    {
        auto& c = *child;
        // Skipping comes before the recursion, so a hidden or tiny component takes its whole
        // subtree out of the audit.
        if (!c.isVisible() || c.getWidth() < smallestAuditedSize || c.getHeight() < smallestAuditedSize)
            continue;

        if (!isControl (c))
        {
            auditInto (out, c, depth + 1);
            continue;
        }

        auto* client = dynamic_cast<juce::TooltipClient*> (&c);
        const auto tip = client != nullptr ? client->getTooltip() : juce::String();
        // A slider's own text box and buttons carry no text of their own.
        if (tip.isEmpty() && dynamic_cast<juce::Slider*> (c.getParentComponent()) != nullptr)
            continue;

        const auto* button = dynamic_cast<juce::Button*> (&c);
        const auto buttonText = button != nullptr ? button->getButtonText() : juce::String();
        out += formatLine (std::string ((size_t) depth * 2, ' '), runtimeTypeName (c), c.getBounds(),
                           buttonText.toStdString(), tip.isEmpty() ? "NO HELP TEXT" : tip.toStdString());
        auditInto (out, c, depth + 1);
    }
}
} // namespace

std::string runtimeTypeName (const juce::Component& component)
{
    const auto* mangled = typeid (component).name();
    int status = 0;
    // The demangler returns malloc'd memory, hence std::free as the deleter; when it fails, the
    // mangled name is returned instead.
    const std::unique_ptr<char, decltype (&std::free)> demangled (abi::__cxa_demangle (mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled != nullptr ? std::string (demangled.get()) : std::string (mangled);
}

std::string tooltipAudit (juce::Component& parent, int depth)
{
    std::string out;
    auditInto (out, parent, depth);
    return out;
}

void auditTooltips (juce::Component& parent, int depth)
{
    std::fputs (tooltipAudit (parent, depth).c_str(), stdout);
}
} // namespace family

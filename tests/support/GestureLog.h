#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <set>
#include <vector>

/** Records what a host hears from a list of parameters: gesture begins and ends and value changes,
    each by the parameter's position in the list, in the order they came. */
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    enum Kind
    {
        begin,
        change,
        end
    };

    struct Event
    {
        Kind kind;
        int slot; // position in the list given at construction
    };

    explicit GestureLog (std::vector<juce::AudioProcessorParameter*> parametersToWatch)
        : parameters (std::move (parametersToWatch))
    {
        for (auto* parameter : parameters)
            parameter->addListener (this);
    }

    ~GestureLog() override
    {
        for (auto* parameter : parameters)
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float) override { events.push_back ({ change, slotOf (index) }); }

    void parameterGestureChanged (int index, bool starting) override
    {
        const auto slot = slotOf (index);
        if (starting)
            nested = nested || ! open.insert (slot).second;
        else
            unmatched = unmatched || open.erase (slot) == 0;
        events.push_back ({ starting ? begin : end, slot });
    }

    /** The slots of the events of one kind, in the order they came. */
    std::vector<int> slots (Kind kind) const
    {
        std::vector<int> result;
        for (const auto& event : events)
            if (event.kind == kind)
                result.push_back (event.slot);
        return result;
    }

    /** Every gesture begun was ended, and none began inside another on the same parameter. */
    bool balanced() const { return open.empty() && ! nested && ! unmatched; }

    std::vector<juce::AudioProcessorParameter*> parameters;
    std::vector<Event> events;

private:
    int slotOf (int parameterIndex) const
    {
        for (size_t slot = 0; slot < parameters.size(); ++slot)
            if (parameters[slot]->getParameterIndex() == parameterIndex)
                return (int) slot;
        return -1;
    }

    std::set<int> open;
    bool nested = false, unmatched = false;
};

/** Every parameter the processor has, so that a log over them hears any write at all. */
inline std::vector<juce::AudioProcessorParameter*> everyParameter (juce::AudioProcessor& processor)
{
    const auto& list = processor.getParameters();
    return { list.begin(), list.end() };
}

#pragma once

#include "processor/PluginProcessor.h"

#include <map>
#include <vector>

/** Listens to every parameter of a processor and keeps, in order, each value change (in the
    parameter's own units) and each gesture begin and end, stamped with the caller's step number. */
struct ParameterRecorder : juce::AudioProcessorParameter::Listener
{
    enum class Kind
    {
        value,
        begin,
        end
    };

    struct Event
    {
        Kind kind;
        juce::String id;
        float value; // plain value for Kind::value
        int step;
    };

    explicit ParameterRecorder (LorvelProcessor& p)
        : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~ParameterRecorder() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float newValue) override
    {
        const auto* parameter = ranged (index);
        events.push_back ({ Kind::value, parameter->paramID, parameter->convertFrom0to1 (newValue), step });
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ({ starting ? Kind::begin : Kind::end, ranged (index)->paramID, 0.0f, step });
    }

    const juce::RangedAudioParameter* ranged (int index) const
    {
        return dynamic_cast<const juce::RangedAudioParameter*> (processor.getParameters()[index]);
    }

    /** One begin/end pair of a parameter's gesture, with the value changes made inside it. */
    struct Gesture
    {
        juce::String id;
        int beginStep, endStep;
        int values;
    };

    /** The gestures in the order they ended. `faults` gets every broken rule: a begin while the
        same parameter's gesture is open, an end without a begin, a value change outside a gesture,
        a gesture never ended. */
    std::vector<Gesture> gestures (juce::StringArray& faults) const
    {
        std::map<juce::String, Gesture> open;
        std::vector<Gesture> closed;
        for (const auto& e : events)
        {
            const auto found = open.find (e.id);
            const auto where = e.id + " at step " + juce::String (e.step);
            if (e.kind == Kind::begin)
            {
                if (found != open.end())
                    faults.add ("second begin on " + where);
                open[e.id] = { e.id, e.step, -1, 0 };
            }
            else if (found == open.end())
            {
                faults.add ((e.kind == Kind::end ? "end without begin on " : "change outside a gesture on ") + where);
            }
            else if (e.kind == Kind::value)
            {
                ++found->second.values;
            }
            else
            {
                found->second.endStep = e.step;
                closed.push_back (found->second);
                open.erase (found);
            }
        }
        for (const auto& [id, gesture] : open)
            faults.add ("never ended: " + id + " begun at step " + juce::String (gesture.beginStep));
        return closed;
    }

    /** The last value each changed parameter was set to. */
    std::map<juce::String, float> lastValues() const
    {
        std::map<juce::String, float> values;
        for (const auto& e : events)
            if (e.kind == Kind::value)
                values[e.id] = e.value;
        return values;
    }

    LorvelProcessor& processor;
    std::vector<Event> events;
    int step = 0;
};

#pragma once

#include "ui/controlbar/panels/ICtrlPanelIR.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <ostream>
#include <functional>
#include <vector>

namespace juce
{
// Readable lists in failure messages.
inline void PrintTo (const StringArray& list, std::ostream* os)
{
    *os << "{ " << list.joinIntoString (" | ").toStdString() << " }";
}
}

namespace vantor::test
{
/** Stands in for the impulse view behind the panel: notes every call and answers with the
    error texts and the impulse peak a test sets. */
struct StandInImpulseView : ICtrlPanelIR::Owner
{
    juce::String startCapture() override { calls.add ("startCapture"); return captureError; }
    void stopCapture() override { calls.add ("stopCapture"); }
    juce::String startRecording() override { calls.add ("startRecording"); return recordingError; }
    void stopRecording() override { calls.add ("stopRecording"); }
    void setContinuous (bool continuous) override { calls.add (continuous ? "continuous" : "single"); }
    void setFFTSize() override { calls.add ("setFFTSize"); }
    void selectAnalysisBand() override { calls.add ("selectAnalysisBand"); }
    void setSourceMeasurement (const juce::Uuid& groupId, const juce::String& measurementName) override
    {
        sourceTab = groupId;
        sourcePair = measurementName;
        calls.add ("source " + measurementName);
    }
    double getPeakMs() override { return peakMs; }

    juce::StringArray calls;
    juce::String captureError, recordingError;
    juce::Uuid sourceTab = juce::Uuid::null();
    juce::String sourcePair;
    double peakMs = -1.0;
};

/** The first descendant of that name, checked to be of the type. */
template <typename Type = juce::Component>
Type& descendant (juce::Component& parent, const juce::String& name)
{
    std::function<juce::Component* (juce::Component&)> find = [&] (juce::Component& c) -> juce::Component* {
        for (auto* child : c.getChildren())
        {
            if (child->getName() == name)
                return child;
            if (auto* deeper = find (*child))
                return deeper;
        }
        return nullptr;
    };
    auto* found = dynamic_cast<Type*> (find (parent));
    // A missing control ends the test program: every later step would need it.
    if (found == nullptr)
    {
        ADD_FAILURE() << "no " << name.toStdString();
        std::abort();
    }
    return *found;
}

/** A list's items as (text, id). */
inline std::vector<std::pair<juce::String, int>> itemsOf (const juce::ComboBox& box)
{
    std::vector<std::pair<juce::String, int>> items;
    for (int i = 0; i < box.getNumItems(); ++i)
        items.emplace_back (box.getItemText (i), box.getItemId (i));
    return items;
}

/** A user's pick in a list: the item of that text, with the notification a pick sends. */
inline void pick (juce::ComboBox& box, const juce::String& text)
{
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == text)
            return box.setSelectedId (box.getItemId (i), juce::sendNotificationSync);
    ADD_FAILURE() << "no item " << text;
}
}

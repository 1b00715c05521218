#pragma once

#include "ui/widgets/IViewModel.h"

#include <array>

/** One per main window, owned by its main component: the buttons enabled, no live impulse plot
    shown, standard layout, no static traces until changed. Writing a switch always notifies, also with the same value.
    Message thread only. */
class ViewModel : public IViewModel
{
public:
    ViewModel() = default;

    int getProperty (const juce::var& id, juce::var& value) override;
    /** wrongType for a value that is not a bool; noSuchProperty for another id. */
    int setProperty (const juce::var& id, const juce::var& value) override;

    bool isStandardLayout() const override { return standardLayout; }
    /** Notifies only when it changed. */
    void setStandardLayout (bool standard) override;
    /** Exact, case-sensitive. */
    bool isStaticTrace (const juce::String& path) const override;
    /** Adds (shown) or removes the path and tells the listeners in order; a path already in
        the wanted state tells nobody. */
    void setStaticTrace (const juce::String& path, bool shown) override;
    /** Removes every path from the last, telling the listeners before each goes. */
    void clearStaticTraces() override;
    juce::StringArray getStaticTraces() const override { return staticTraces; }
    void addStaticTraceListener (StaticTraceListener* listener) override;
    void removeStaticTraceListener (StaticTraceListener* listener) override;

private:
    std::array<bool, 5> switches { true, true, true, true, false };
    bool standardLayout = true;
    juce::StringArray staticTraces;
    juce::Array<StaticTraceListener*> staticTraceListeners;
};

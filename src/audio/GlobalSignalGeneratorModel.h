#pragma once

#include "app/ISignalGeneratorModel.h"
#include "audio/ISignalGeneratorListener.h"

#include <memory>

/** The model of this program's own signal generator: a front of the SignalGeneratorEngine
    singleton, whose every change (on, off, level, output or kind) it passes on to its
    listeners, plus the compact size of the generator block, kept in its section
    "signalGeneratorModel" (child "compactComponentSize", "1" or "0").

    The level is the engine's linear gain in dB (20 log10, a gain of 0 reading as the 24-bit
    floor, -138.47 dB). setLevel also stores the level, truncated to whole dB, as
    "SignalGenerator"/"Level"; the property path does not store it.

    Made by the application after the engine loaded its settings and deleted before the
    engine. Message thread: the engine tells it there, so its listeners are told there too. */
class GlobalSignalGeneratorModel : public ISignalGeneratorModel,
                                   private ISignalGeneratorListener
{
public:
    /** A model on the engine, not compact, registered as the engine's listener. */
    static std::unique_ptr<GlobalSignalGeneratorModel> create();
    ~GlobalSignalGeneratorModel() override;

    bool isRunning() override;
    void turnOn() override;
    void turnOff() override;
    juce::String getName() override;
    float getLevel() override;
    void setLevel (float decibels) override;
    bool isCompact() override { return compact; }
    void setCompact (bool shouldBeCompact) override { changeValue (compact, shouldBeCompact); }

    int getProperty (const juce::var& id, juce::var& value) override;
    int setProperty (const juce::var& id, const juce::var& value) override;

    juce::String getTypeName() const override { return typeName; }
    int toXml (std::unique_ptr<juce::XmlElement>& section) override;
    /** compact false, then read from a section of this model's tag (ok); another tag answers
        wrongSection, none notHandled. Listeners are told in every case. */
    int fromXml (const juce::XmlElement* section) override;

private:
    explicit GlobalSignalGeneratorModel (SignalGeneratorEngine& generatorEngine);
    void signalGeneratorChanged (bool isOn, const SignalGeneratorEngine::Output&, ISignalGenerator*) override;

    SignalGeneratorEngine& engine;
    bool compact = false;
};

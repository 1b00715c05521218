/*
 * Puts the signal generator engine behind the model's getters, its numbered properties and its XML
 * section. Levels cross this boundary in dB and are converted to and from the engine's linear gain
 * by the two helpers. On, off, name and level are read from the engine at each call; the compact
 * flag is the one value kept here. Engine changes come back through signalGeneratorChanged and go
 * on to the model's own listeners.
 */
#include "audio/GlobalSignalGeneratorModel.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/XmlChildWriter.h"
#include "dsp/NumericHelpers.h"

namespace
{
// The helper converts an array of doubles in place, so the gain passes through as an array of one:
// 0.5 gives about -6.02 dB.
float gainToDecibels (float gain)
{
    double value = gain;
    amplitudeToDecibels (&value, 1);
    return (float) value;
}

// The inverse of the above: -20 dB gives a gain of 0.1.
float decibelsToGain (double decibels)
{
    decibelsToAmplitude (&decibels);
    return (float) decibels;
}
}

std::unique_ptr<GlobalSignalGeneratorModel> GlobalSignalGeneratorModel::create()
{
    // Registered with the engine only once the object is complete, so no notification can reach a
    // half-built model.
    std::unique_ptr<GlobalSignalGeneratorModel> model (new GlobalSignalGeneratorModel (*SignalGeneratorEngine::getInstance()));
    model->engine.addListener (model.get());
    return model;
}

GlobalSignalGeneratorModel::GlobalSignalGeneratorModel (SignalGeneratorEngine& generatorEngine)
    : engine (generatorEngine)
{
}

GlobalSignalGeneratorModel::~GlobalSignalGeneratorModel()
{
    engine.removeListener (this);
}

bool GlobalSignalGeneratorModel::isRunning() { return engine.isRunning(); }
void GlobalSignalGeneratorModel::turnOn()    { engine.turnOn(); }
void GlobalSignalGeneratorModel::turnOff()   { engine.turnOff(); }

juce::String GlobalSignalGeneratorModel::getName()
{
    juce::String kindName;
    return engine.getName (kindName) ? kindName : juce::String();
}

float GlobalSignalGeneratorModel::getLevel()
{
    float gain = 0.0f;
    // A failed read counts as gain 0 and shows as the floor level; the level property answers
    // invalidRequest in that case instead.
    if (! engine.getLevel (gain))
        gain = 0.0f;
    return gainToDecibels (gain);
}

void GlobalSignalGeneratorModel::setLevel (float decibels)
{
    engine.setLevel (decibelsToGain (decibels));
    // Whole dB, truncated toward zero: -12.5 is stored as "-12".
    namespace Keys = ConfigKeys::SignalGenerator;
    ConfigStore::getInstance()->setValue ({ Keys::section }, Keys::level, juce::String ((int) decibels));
}

int GlobalSignalGeneratorModel::getProperty (const juce::var& id, juce::var& value)
{
    if (! isPropertyId (id))
        return invalidRequest;

    // Reading and switching the output use different ids: switchOutputProperty cannot be read and
    // outputOnProperty cannot be set, and each ends in the default branch of the other switch.
    switch ((int) id)
    {
        case outputOnProperty:
            value = engine.isRunning();
            return ok;
        case nameProperty:
        {
            juce::String kindName;
            if (! engine.getName (kindName) || kindName.isEmpty())
                return invalidRequest;
            value = kindName;
            return ok;
        }
        case levelProperty:
        {
            float gain = 0.0f;
            if (! engine.getLevel (gain))
                return invalidRequest;
            value = (double) gainToDecibels (gain);
            return ok;
        }
        case compactProperty:
            value = compact;
            return ok;
        default:
            return noSuchProperty;
    }
}

int GlobalSignalGeneratorModel::setProperty (const juce::var& id, const juce::var& value)
{
    if (! isPropertyId (id) || value.isVoid())
        return invalidRequest;

    switch ((int) id)
    {
        case switchOutputProperty:
            // The type must match exactly, without conversion: an integer 1 is refused here, as
            // the text "-6" is for the level.
            if (! value.isBool())
                return invalidRequest;
            // The engine is called only when the state really differs, so switching on a running
            // generator does nothing.
            if ((bool) value && ! engine.isRunning())
                engine.turnOn();
            else if (! (bool) value && engine.isRunning())
                engine.turnOff();
            return ok;
        case levelProperty:
            if (! (value.isDouble() || value.isInt() || value.isInt64()))
                return invalidRequest;
            engine.setLevel (decibelsToGain ((double) value));
            return ok;
        case compactProperty:
            if (! value.isBool())
                return invalidRequest;
            setCompact ((bool) value);
            return ok;
        default:
            return noSuchProperty;
    }
}

int GlobalSignalGeneratorModel::toXml (std::unique_ptr<juce::XmlElement>& section)
{
    auto element = std::make_unique<juce::XmlElement> (typeName);
    XmlChildWriter writer (*element);
    return handOverSection (std::move (element), writer.addBool (compactTag, compact), section);
}

int GlobalSignalGeneratorModel::fromXml (const juce::XmlElement* section)
{
    // Cleared before the tag is checked, so a null or foreign section leaves no earlier value
    // behind.
    compact = false;
    int result = notHandled;
    if (section != nullptr)
    {
        result = checkSectionTag (section);
        if (result == ok)
            readXmlChildFlag (section, compactTag, compact);
    }
    notifyListeners();
    return result;
}

// The arguments are dropped: the model's listeners learn only that something changed and read the
// new state through the getters.
void GlobalSignalGeneratorModel::signalGeneratorChanged (bool, const SignalGeneratorEngine::Output&, ISignalGenerator*)
{
    notifyListeners();
}

/*
 * Presents a remote server's generator as a local model: state, name and level are fetched from
 * the connection on every call and nothing of them is kept here. The one cached value is the
 * compact flag, which belongs to the global model. Changes made through this model notify its
 * listeners directly, whereas a compact change comes back through the global model's notification
 * and modelChanged. The property calls lead to the same connection and global model as the typed
 * methods.
 */
#include "ApiSignalGeneratorModel.h"

std::unique_ptr<ApiSignalGeneratorModel> ApiSignalGeneratorModel::create (IApiConnection& connection,
                                                                          ISignalGeneratorModel& globalModel)
{
    return std::unique_ptr<ApiSignalGeneratorModel> (new ApiSignalGeneratorModel (connection, globalModel));
}

ApiSignalGeneratorModel::ApiSignalGeneratorModel (IApiConnection& serverConnection, ISignalGeneratorModel& global)
    : connection (serverConnection), globalModel (global), compact (global.isCompact())
{
    // The compact flag is read before registration, so the first modelChanged already has a value
    // to compare with.
    globalModel.addListener (this);
}

ApiSignalGeneratorModel::~ApiSignalGeneratorModel()
{
    globalModel.removeListener (this);
}

bool ApiSignalGeneratorModel::isRunning()
{
    return connection.isConnected() && connection.isGeneratorOn();
}

void ApiSignalGeneratorModel::turnOn()
{
    if (! connection.isConnected())
        return;
    connection.turnGeneratorOn();
    notifyListeners();
}

void ApiSignalGeneratorModel::turnOff()
{
    if (! connection.isConnected())
        return;
    connection.turnGeneratorOff();
    notifyListeners();
}

juce::String ApiSignalGeneratorModel::getName()
{
    return connection.getGeneratorNoise();
}

float ApiSignalGeneratorModel::getLevel()
{
    return connection.getGeneratorGain();
}

void ApiSignalGeneratorModel::setLevel (float decibels)
{
    connection.setGeneratorGain (decibels);
    notifyListeners();
}

bool ApiSignalGeneratorModel::isCompact()
{
    return globalModel.isCompact();
}

void ApiSignalGeneratorModel::setCompact (bool shouldBeCompact)
{
    // No notification here: modelChanged passes it on once the global model reports a new value.
    globalModel.setCompact (shouldBeCompact);
}

int ApiSignalGeneratorModel::getProperty (const juce::var& id, juce::var& value)
{
    // The connection test comes before the switch, so even the compact property answers notHandled
    // while disconnected, although isCompact still works then.
    if (! isPropertyId (id) || ! connection.isConnected())
        return notHandled;

    switch ((int) id)
    {
        case outputOnProperty: value = connection.isGeneratorOn(); return ok;
        case nameProperty:     value = connection.getGeneratorNoise(); return ok;
        case levelProperty:    value = (double) connection.getGeneratorGain(); return ok;
        case compactProperty:  return globalModel.getProperty (id, value);
        default:               return noSuchProperty;
    }
}

int ApiSignalGeneratorModel::setProperty (const juce::var& id, const juce::var& value)
{
    if (! isPropertyId (id) || value.isVoid() || ! connection.isConnected())
        return notHandled;

    switch ((int) id)
    {
        case switchOutputProperty:
        {
            if (! value.isBool())
                return notHandled;
            // The server's state is asked first: setting true while the generator is already on
            // returns ok without a request to switch or a notification.
            const auto on = connection.isGeneratorOn();
            if ((bool) value && ! on)
                turnOn();
            else if (! (bool) value && on)
                turnOff();
            return ok;
        }
        case levelProperty:
            // Whole numbers count as levels too, so an integer -12 is sent as -12.0; a bool or a
            // string is refused.
            if (! (value.isDouble() || value.isInt() || value.isInt64()))
                return notHandled;
            setLevel ((float) (double) value);
            return ok;
        case compactProperty:
            return globalModel.setProperty (id, value);
        default:
            return noSuchProperty;
    }
}

void ApiSignalGeneratorModel::modelChanged (IDataModel*)
{
    // Only the shared compact size concerns this model; the global generator is another one.
    const auto globalCompact = globalModel.isCompact();
    if (globalCompact != compact)
    {
        // Stored before the listeners run, so a nested modelChanged finds no difference and stops.
        compact = globalCompact;
        notifyListeners();
    }
}

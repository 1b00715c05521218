/*
 * Runs one request against the signal generator engine, chosen by the first flag set. A state
 * query combines two sources: the engine supplies level, device and channel bits, and the data
 * manager turns these into destination and channel names.
 */
#include "commands/CCommandSignalGenerator.h"

#include "audio/SignalGeneratorEngine.h"
#include "data/CDataMgr.h"

void CCommandSignalGenerator::reset()
{
    on = switchOnOff = setLevel = queryState = false;
    level = 0.0f;
    running = false;
    generatorName = destinationName = firstChannelName = secondChannelName = {};
}

bool CCommandSignalGenerator::execute()
{
    auto* engine = SignalGeneratorEngine::getInstance();
    bool result = false;
    if (switchOnOff)
    {
        // turnOff supplies no result here, so the comma expression makes the answer true.
        result = on ? engine->turnOn() : (engine->turnOff(), true);
    }
    else if (setLevel)
    {
        result = engine->setLevel (level);
    }
    else if (queryState)
    {
        readState();
        result = true;
    }

    switchOnOff = setLevel = queryState = false;
    return result;
}

void CCommandSignalGenerator::readState()
{
    level = 0.0f;
    running = false;
    generatorName = destinationName = firstChannelName = secondChannelName = {};

    auto* engine = SignalGeneratorEngine::getInstance();
    const auto output = engine->getOutput();
    level = output.level;
    engine->getName (generatorName);
    destinationName = output.deviceName;
    running = engine->isRunning();

    // The engine binds to a device; the destination on it has the names users know. Its
    // channels are looked up by their device channel index.
    auto* manager = CDataMgr::getInstance();
    // Held to the end of the method, because the lambda below still reads through the destination
    // pointer.
    const juce::ScopedLock sl (manager->getLock());
    const auto* destination = manager->findDestinationByDeviceName (output.deviceName);
    if (destination == nullptr)
        destination = manager->findDestinationByName (output.deviceName);
    if (destination != nullptr)
        destinationName = destination->name;

    const auto channelName = [destination] (int index) -> juce::String
    {
        if (index < 0)
            return {};
        if (destination == nullptr)
            return juce::String (index);
        // Device channel index to position in the destination: with channelIndices 4, 5, device
        // channel 5 is position 1.
        return destination->getChannelName (destination->channelIndices.indexOf (index));
    };
    // Bits 2 and 3 set give 2 and then 3; with no bit set both indices are -1 and both names stay
    // empty.
    const int first = output.channels.findNextSetBit (0);
    firstChannelName = channelName (first);
    secondChannelName = channelName (first < 0 ? -1 : output.channels.findNextSetBit (first + 1));
}

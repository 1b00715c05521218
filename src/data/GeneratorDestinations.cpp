/*
 * Answers the generator's questions by forwarding them to the data manager. The two finders share
 * one path: they look the record up and copy what the generator needs into the caller's object, so
 * no pointer to a record leaves this code.
 */
#include "data/GeneratorDestinations.h"

#include "data/CDataMgr.h"

namespace
{
bool copyDestination (const DestinationRecord* record, SignalGeneratorEngine::Destination& out)
{
    // A failed look-up ends here, with the caller's object untouched.
    if (record == nullptr)
        return false;

    out.id = record->destinationId;
    out.name = record->name;
    out.deviceName = record->deviceName;
    out.channelIndices.clear();
    // Only active channels go over: indices 4, 5, 6 with the middle one inactive become 4, 6, so a
    // place in the result is no channel position of the record.
    for (int position = 0; position < record->channelIndices.size(); ++position)
        if (record->channelActive[position])
            out.channelIndices.add (record->channelIndices[position]);
    return true;
}
}

int GeneratorDestinations::getSampleRate() { return CDataMgr::getInstance()->getAnalysisSettings().sampleRate; }
int GeneratorDestinations::getBitDepth()   { return CDataMgr::getInstance()->getAnalysisSettings().bitDepth; }

juce::StringArray GeneratorDestinations::getDestinationNames2()      { return CDataMgr::getInstance()->getDestinationNames(); }
juce::StringArray GeneratorDestinations::getDestinationDeviceNames() { return CDataMgr::getInstance()->getDestinationDeviceNames (false); }

bool GeneratorDestinations::findDestinationByDevice (int id, SignalGeneratorEngine::Destination& out)
{
    auto& manager = *CDataMgr::getInstance();
    // Held until the copy is done, because the record found belongs to the manager.
    const juce::ScopedLock sl (manager.getLock());
    return copyDestination (manager.findDestinationById (id), out);
}

bool GeneratorDestinations::findDestinationByName2 (const juce::String& name, SignalGeneratorEngine::Destination& out)
{
    auto& manager = *CDataMgr::getInstance();
    const juce::ScopedLock sl (manager.getLock());
    return copyDestination (manager.findDestinationByName (name), out);
}

void GeneratorDestinations::setGeneratorRunning (bool running)
{
    // The generator goes after the data manager at shutdown: its last "off" finds none.
    if (auto* manager = CDataMgr::getInstanceIfExists())
        manager->setGeneratorRunning (running);
}

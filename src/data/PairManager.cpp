/*
 * Builds and maintains pairs as ordinary tabs of the data manager; the one piece of state kept
 * here is the name of the active pair. Other operations find a pair's parts by their position in
 * the tab through getPairMeasurements, so the order in which createPair makes the spectra matters.
 * Changes made of several steps check first, then act, and undo what they did when a later step
 * fails. Both locks are re-entrant, which lets the public operations call one another while
 * holding them.
 */
#include "data/PairManager.h"

#include "app/CChangeMsg.h"
#include "app/ChangeMessageHub.h"
#include "app/ConfigStore.h"
#include "app/SingletonHolder.h"
#include "data/CDataMgr.h"
#include "dsp/IAverage.h"

namespace
{
SingletonHolder<PairManager>& holder()
{
    // Constructed on the first call; C++ makes that initialisation of a local static thread-safe.
    static SingletonHolder<PairManager> instance;
    return instance;
}

CDataMgr& dataManager() { return *CDataMgr::getInstance(); }

constexpr int pairSpectrumFFTSize = 16384;
constexpr int pairResponseAveragingIndex = 4;
constexpr int referenceSpectrumPlot = 2;
}

PairManager* PairManager::getInstance()   { return holder().getOrCreate(); }
void PairManager::deleteInstance()        { holder().reset(); }

bool PairManager::isNewPairName (const juce::String& name) const
{
    return dataManager().isGroupNameFree (name);
}

juce::String PairManager::getActivePairName() const
{
    const juce::ScopedLock sl (lock);
    return activePair;
}

//==============================================================================
bool PairManager::createPair (const juce::String& name, const juce::String& measurementSource, const juce::String& measurementChannel,
                              const juce::String& referenceSource, const juce::String& referenceChannel)
{
    const juce::ScopedLock sl (lock);
    // All texts are checked before a tab exists, so these early returns have nothing to undo.
    for (const auto* text : { &name, &measurementSource, &measurementChannel, &referenceSource, &referenceChannel })
        if (text->isEmpty())
            return false;
    if (! isNewPairName (name))
        return false;

    auto& manager = dataManager();
    const juce::ScopedLock managerLock (manager.getLock());
    auto* tab = manager.createGroup (pairWindowName, name, {});
    // The chain stops at the first failure. The measurement channel's spectrum is made before the
    // reference's and so becomes member 0; the transfer function is made first but still counts as
    // member 2, because spectra are numbered ahead of it.
    const bool made = tab != nullptr
                   && manager.createMeasurement (name, CMeasurement::transferFunction, 1, name,
                                                 measurementSource, measurementChannel, referenceSource, referenceChannel)
                   && manager.createMeasurement (name, CMeasurement::spectrum, pairSpectrumFFTSize, measurementChannel,
                                                 measurementSource, measurementChannel, {}, {})
                   && manager.createMeasurement (name, CMeasurement::spectrum, pairSpectrumFFTSize, referenceChannel,
                                                 referenceSource, referenceChannel, {}, {});
    if (! made)
    {
        // The tab is ours and new: it goes even when it is named like the default pair.
        if (tab != nullptr)
            manager.deleteGroup (name);
        return false;
    }

    tab->setAveraging (0, nullptr);
    tab->setAveraging (1, createAverage (pairResponseAveragingIndex));
    // Member 1 is the reference spectrum, the second one created above.
    tab->getMeasurementList().getMeasurement (1)->setPreferredPlot (referenceSpectrumPlot);
    return true;
}

bool PairManager::getPairMeasurements (const juce::String& name, CMeasurementLive*& transferFunction,
                                       CMeasurementLive*& firstSpectrum, CMeasurementLive*& secondSpectrum) const
{
    const juce::ScopedLock sl (lock);
    auto& manager = dataManager();
    const juce::ScopedLock managerLock (manager.getLock());
    const auto* tab = manager.findGroup (name);
    // The cast gives null for a missing member as well as for one that is not live, so one null
    // test covers both. Position 2 is the first transfer function only while the tab holds exactly
    // two spectra.
    const auto at = [tab] (int position)
    {
        return tab != nullptr ? dynamic_cast<CMeasurementLive*> (tab->getMeasurementList().getMeasurement (position)) : nullptr;
    };
    transferFunction = at (2);
    firstSpectrum = at (0);
    secondSpectrum = at (1);
    return transferFunction != nullptr && firstSpectrum != nullptr && secondSpectrum != nullptr;
}

bool PairManager::getPairMeasurementIds (const juce::String& name, juce::StringArray& ids) const
{
    const juce::ScopedLock sl (lock);
    // Held from the lookup to the last getId, so the measurements cannot be deleted through the
    // data manager in between.
    const juce::ScopedLock managerLock (dataManager().getLock());
    CMeasurementLive *transferFunction = nullptr, *first = nullptr, *second = nullptr;
    const bool complete = getPairMeasurements (name, transferFunction, first, second);
    ids.clearQuick();
    for (const auto* m : { transferFunction, first, second })
        ids.add (complete ? m->getId() : juce::String());
    // An empty id also makes the answer false, even though the three measurements exist.
    return complete && ! ids.contains ({});
}

//==============================================================================
bool PairManager::activatePair (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    CMeasurementLive *transferFunction = nullptr, *first = nullptr, *second = nullptr;
    // Tested before the name comparison, so a pair that is already active but has lost a member
    // gives false.
    if (! getPairMeasurements (name, transferFunction, first, second))
        return false;
    if (name == activePair)
        return true;

    // The new name is in place before the tab is switched, so a call back on this thread during
    // activateGroup already reads the new pair; a refusal restores the old name.
    const auto previous = std::exchange (activePair, name);
    if (! dataManager().activateGroup (name))
    {
        activePair = previous;
        return false;
    }

    // Reached only once the tab has been switched, so the stored name and the message do not
    // announce a refused change. The message goes out with the pair lock still held.
    ConfigStore::getInstance()->setValue ({ "Global" }, "ActiveSet", name);
    CChangeMsg message (CChangeMsg::kindMeasurement);
    message.setValue (ChangeKeys::groups, {});
    ChangeMessageHub::getInstance()->sendChangeMessage (message);
    return true;
}

void PairManager::removePair (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    if (name == defaultPairName)
        return;
    // The hand-over comes before the deletion, so the switch runs while the old tab still exists.
    if (name == activePair)
        activatePair (defaultPairName);
    dataManager().deleteGroup (name);
}

bool PairManager::copyPair (const juce::String& from, const juce::String& to)
{
    const juce::ScopedLock sl (lock);
    CMeasurementLive *transferFunction = nullptr, *first = nullptr, *second = nullptr;
    if (! isNewPairName (to) || ! getPairMeasurements (from, transferFunction, first, second))
        return false;

    auto& manager = dataManager();
    const juce::ScopedLock managerLock (manager.getLock());
    const auto* copy = manager.copyGroup (from, to) ? manager.findGroup (to) : nullptr;
    // The copied transfer function still carries the source pair's name: copying "A" to "B" gives
    // a tab "B" holding a function "A", which is found by that name and then renamed "B".
    const auto* copiedFunction = copy != nullptr ? copy->findMeasurementByName (from) : nullptr;
    if (copiedFunction == nullptr || ! manager.setMeasurementName (copiedFunction->getId(), to, false))
    {
        manager.deleteGroup (to);   // no tab had the name before: only a half-made copy goes
        return false;
    }
    return true;
}

bool PairManager::renamePair (const juce::String& oldName, const juce::String& newName)
{
    const juce::ScopedLock sl (lock);
    auto& manager = dataManager();
    if (! isNewPairName (newName) || ! manager.hasGroup (oldName))
        return false;
    if (manager.renameGroup (oldName, newName))
        return true;
    // Puts the old name back in case the failed call had already changed it.
    manager.renameGroup (newName, oldName);
    return false;
}

bool PairManager::replaceDefaultPair (const juce::String& name)
{
    // The caller must already hold the pair lock, as editPair does. copyPair takes it again below,
    // after the data manager's lock, and that keeps the lock order only because it is a re-entry.
    auto& manager = dataManager();
    const juce::ScopedLock managerLock (manager.getLock());
    // The random part makes the name free, so copyPair's name check does not refuse it.
    const auto temporary = defaultPairName + " " + juce::Uuid().toString();
    if (! copyPair (name, temporary))
        return false;

    // The default tab has to go before the rename below, which needs its name to be free.
    manager.deleteGroup (defaultPairName);
    // copyPair gave the function the temporary name too. It is looked up now because the tab can
    // no longer be found under that name after the rename.
    const auto* copiedFunction = manager.findGroup (temporary)->findMeasurementByName (temporary);
    manager.renameGroup (temporary, defaultPairName);
    manager.setMeasurementName (copiedFunction->getId(), defaultPairName, false);
    return true;
}

bool PairManager::editPair (const juce::String& name, const juce::String& source, const juce::String& measurementChannel,
                            const juce::String& referenceChannel, bool makeDefault)
{
    const juce::ScopedLock sl (lock);
    auto& manager = dataManager();
    const juce::ScopedLock managerLock (manager.getLock());

    // Names the pair that the rest of the method works on. It stays the given one when that is the
    // default pair already or when the copy over the default fails.
    auto edited = name;
    if (makeDefault && name != defaultPairName && replaceDefaultPair (name))
    {
        moveDefaultPairFirst();
        activatePair (defaultPairName);
        edited = defaultPairName;
    }

    CMeasurementLive *transferFunction = nullptr, *first = nullptr, *second = nullptr;
    if (! getPairMeasurements (edited, transferFunction, first, second))
        return false;

    // The input names come as source, channel, reference source, reference channel. Returning
    // false for unchanged channels does not take back a default pair replaced above.
    const auto current = manager.getMeasurementInputNames (transferFunction->getId());
    if (current[0] == source && current[1] == measurementChannel && current[3] == referenceChannel)
        return false;

    struct Inputs { CMeasurementLive* measurement; juce::StringArray names; };
    // Collected before the first change, since these names are what a failure puts back.
    const Inputs previous[] = {
        { transferFunction, current },
        { first, manager.getMeasurementInputNames (first->getId()) },
        { second, manager.getMeasurementInputNames (second->getId()) },
    };
    // For source "S" with channels "1" and "2", the function gets S, 1, S, 2, the first spectrum
    // S, 1 and the second S, 2; a spectrum has no reference, so its last two names are empty.
    const Inputs wanted[] = {
        { transferFunction, { source, measurementChannel, source, referenceChannel } },
        { first, { source, measurementChannel, juce::String(), juce::String() } },
        { second, { source, referenceChannel, juce::String(), juce::String() } },
    };

    const auto apply = [&manager] (const Inputs& inputs)
    {
        const auto& n = inputs.names;
        return manager.setMeasurementInputs (inputs.measurement->getId(), n[0], n[1], n[2], n[3]);
    };
    // On a failure all three get their previous names, including those not reached yet, for which
    // this changes nothing.
    for (const auto& inputs : wanted)
        if (! apply (inputs))
        {
            for (const auto& old : previous)
                apply (old);
            return false;
        }
    return true;
}

void PairManager::moveDefaultPairFirst()
{
    const juce::ScopedLock sl (lock);
    auto& manager = dataManager();
    const juce::ScopedLock managerLock (manager.getLock());
    // The tab moves one place per call, so position 3 takes three moves. Position 0, or -1 when
    // there is no such tab, takes none.
    const auto position = manager.getGroupNames().indexOf (defaultPairName, true);
    for (int i = 0; i < position; ++i)
        manager.moveGroup (defaultPairName, true);
}

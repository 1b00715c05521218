// CDataMgr: creating measurements and changing their inputs, names, colours, place and tab;
// deleting them.

#include "data/CDataMgr.h"

#include "app/CChangeMsg.h"
#include "app/CColorPool.h"
#include "data/CMeasurementAvg.h"
#include "data/CMeasurementLive.h"
#include "engine/CSoundLevelSignal.h"

namespace
{
// A negative index, as for a member that was not found, counts as 0 and gives the first colour.
juce::Colour traceColourAt (int index)
{
    return CColorPool::getInstance()->getTraceColour (juce::jmax (0, index));
}

/** A signal-level meter on one device channel. */
std::unique_ptr<ISoundLevel> makeChannelMeter (int deviceChannelIndex)
{
    auto meter = std::make_unique<CSoundLevelSignal>();
    juce::BigInteger channels;
    // Exactly one bit is set, so the meter listens to a single channel. The index is the device
    // channel and must not be negative.
    channels.setBit (deviceChannelIndex);
    meter->setChannels (channels);
    return meter;
}

/** Calls action (tab, member) for every member of the tabs in the list, tabs from the last
    and, with lastFirst, members from the last too. */
template <typename Action>
void forEachMember (const std::vector<MeasurementGroup*>& tabs, bool lastFirst, Action&& action)
{
    for (auto tab = tabs.rbegin(); tab != tabs.rend(); ++tab)
    {
        // The members are collected before the first action runs, so an action may change the list
        // order. It must not delete a member still to come, because the collected pointers would
        // then dangle.
        std::vector<CMeasurement*> members;
        for (int i = 0; auto* member = (*tab)->getMeasurementList().getMeasurement (i); ++i)
            members.push_back (member);
        if (lastFirst)
            std::reverse (members.begin(), members.end());
        for (auto* member : members)
            action (**tab, *member);
    }
}

bool sameFamily (int kind, int otherKind)
{
    // There are just two families, spectrum and the rest, so two different kinds outside the
    // spectrum family count as equal.
    return CMeasurement::isSpectrumFamily (kind) == CMeasurement::isSpectrumFamily (otherKind);
}
}

//==============================================================================

//==============================================================================
bool CDataMgr::createMeasurement (const juce::String& groupName, int kind, int fftSize, const juce::String& name,
                                  const juce::String& measurementSource, const juce::String& measurementChannel,
                                  const juce::String& referenceSource, const juce::String& referenceChannel)
{
    const juce::ScopedLock sl (lock);
    auto* group = findGroupByName (groupName);
    // All checks come before the member joins the tab, so a false result leaves the tab unchanged.
    if (group == nullptr || ! group->isMeasurementNameFree (name) || ! CMeasurement::isLiveKind (kind))
        return false;

    auto* source = findSourceByName (measurementSource);
    // An unknown source and an unknown channel both end up as -1 and are refused together just
    // below.
    const auto channel = source != nullptr ? source->findChannelIndex (measurementChannel) : -1;
    if (channel < 0)
        return false;

    std::unique_ptr<CMeasurementLive> measurement;
    if (kind == CMeasurement::spectrum)
    {
        if (fftSize == 1)
            return false;   // the multi-time window is for transfer functions only
        measurement = std::make_unique<CMeasurementLive> (kind, name, source->getSourceId(), channel);
        // The offset is read by position in the source record, whereas the measurement itself was
        // given the device channel index.
        measurement->setCalibrationOffset (source->getChannelCalibrationOffset (source->findChannelPosition (measurementChannel)));
        measurement->setWindowType (settings.spectrumWindow);
        measurement->setFFTSize (fftSize);
        measurement->setPeakHoldOptions (settings.peakHoldType, settings.peakHoldTimeMs, settings.peakFromUnaveraged);
    }
    else
    {
        auto* reference = findSourceByName (referenceSource);
        const auto referenceIndex = reference != nullptr ? reference->findChannelIndex (referenceChannel) : -1;
        // A transfer function needs both inputs. The reference is resolved before the object is
        // made, so nothing has to be undone when it is missing.
        if (referenceIndex < 0)
            return false;
        measurement = std::make_unique<CMeasurementLive> (kind, name, source->getSourceId(), channel,
                                                          reference->getSourceId(), referenceIndex);
        measurement->setWindowType (settings.responseWindow);
        measurement->setMagnitudeThreshold (settings.magnitudeThreshold);
        measurement->setMagAvgPolar (! settings.magAvgPolar);
        measurement->setFFTSize (fftSize);
    }

    measurement->setId (makeMeasurementId (kind));
    // Ownership moves to the tab in the next step; this plain pointer stays usable for the meters
    // and the colour because the tab keeps the object alive under the lock.
    auto* added = measurement.get();
    group->addMeasurement (std::move (measurement));
    added->setSoundLevelMeter (makeChannelMeter (channel), true);
    // A spectrum has one meter, on its measurement channel; a transfer function gets a second one
    // for the reference, marked by false.
    if (kind == CMeasurement::transferFunction)
        added->setSoundLevelMeter (makeChannelMeter (added->getReferenceChannelIndex()), false);
    // The colour follows the place among the members of the same sort, which exists only after the
    // member was added. A tab's third spectrum thus takes the colour at index 2, if the place
    // counts from 0.
    added->setColour (traceColourAt (kind == CMeasurement::spectrum ? group->getSpectrumIndex (name)
                                                                    : group->getResponseIndex (name)));
    sendGroupMessage (ChangeKeys::group, group->getName());
    return true;
}

bool CDataMgr::createRemoteMeasurement (const juce::String& groupName, std::unique_ptr<CMeasurementLive> measurement)
{
    juce::String name;
    {
        const juce::ScopedLock sl (lock);
        auto* group = findGroupByName (groupName);
        // Only a remote-fed measurement may enter, and only a remote tab takes it. On refusal the
        // object is destroyed with the parameter, as the caller has already given it up.
        if (measurement == nullptr || ! measurement->isRemoteFed() || group == nullptr || ! group->isRemote()
            || ! group->isMeasurementNameFree (measurement->getName()))
            return false;
        measurement->setId (makeMeasurementId (measurement->getKind()));
        group->addMeasurement (std::move (measurement));
        name = group->getName();
    }
    // The tab's name was copied inside the lock, so the message can go out after this block's lock
    // is released without touching the group again.
    sendGroupMessage (ChangeKeys::group, name);
    return true;
}

//==============================================================================
juce::StringArray CDataMgr::getMeasurementInputNames (const juce::String& measurementId) const
{
    const juce::ScopedLock sl (lock);
    const auto* live = dynamic_cast<CMeasurementLive*> (findMeasurement (measurementId));
    if (live == nullptr)
        return {};

    juce::StringArray names;
    // The result has four places in fixed order: source, channel, reference source, reference
    // channel. A source that is gone leaves its two places empty instead of shortening the list,
    // and setMeasurementName relies on that when it reads places 0 to 3. Only an unknown or
    // non-live id gives an empty list.
    for (const auto& [sourceId, channel] : { std::pair { live->getMeasurementSourceId(), live->getMeasurementChannelIndex() },
                                             std::pair { live->getReferenceSourceId(), live->getReferenceChannelIndex() } })
    {
        const auto* source = findSourceById (sourceId);
        names.add (source != nullptr ? source->getName() : juce::String());
        names.add (source != nullptr ? source->getChannelNameAtIndex (channel) : juce::String());
    }
    return names;
}

bool CDataMgr::setMeasurementInputs (const juce::String& measurementId,
                                     const juce::String& measurementSource, const juce::String& measurementChannel,
                                     const juce::String& referenceSource, const juce::String& referenceChannel)
{
    {
        const juce::ScopedLock sl (lock);
        auto* live = dynamic_cast<CMeasurementLive*> (findMeasurement (measurementId));
        if (live == nullptr)
            return false;

        const bool spectrum = live->getKind() == CMeasurement::spectrum;
        const auto* source = findSourceByName (measurementSource);
        // A spectrum has no reference, so whatever names the caller passes for it are neither
        // looked up nor checked.
        const auto* reference = spectrum ? nullptr : findSourceByName (referenceSource);
        const auto channel = source != nullptr ? source->findChannelIndex (measurementChannel) : -1;
        const auto referenceIndex = reference != nullptr ? reference->findChannelIndex (referenceChannel) : -1;
        // A channel the source does not have would leave a measurement that cannot start.
        if (channel < 0 || (! spectrum && referenceIndex < 0))
            return false;

        const auto current = getMeasurementInputNames (measurementId);
        const juce::StringArray wanted { measurementSource, measurementChannel, referenceSource, referenceChannel };
        // For a spectrum only the first two names count; a different reference name alone does not
        // stop it. Names are compared exactly, so a difference in case counts as a change.
        const int compared = spectrum ? 2 : 4;
        bool differs = false;
        for (int i = 0; i < compared; ++i)
            differs = differs || current[i] != wanted[i];

        if (differs)
        {
            // The measurement is stopped before its sources change, so it never runs with
            // half-exchanged inputs. It is not started again here; a caller that wants it running
            // has to do that.
            stopMeasurementById (measurementId);
            if (spectrum)
                live->setSources (source->getSourceId(), channel, 0, -1);
            else
                live->setSources (source->getSourceId(), channel, reference->getSourceId(), referenceIndex);
        }
    }
    // The message goes out even if the inputs were already the wanted ones, and this method's own
    // lock is released first.
    sendGroupMessage (ChangeKeys::meas, measurementId);
    return true;
}

void CDataMgr::setInputsByName (const juce::String& name,
                                const juce::String& measurementSource, const juce::String& measurementChannel,
                                const juce::String& referenceSource, const juce::String& referenceChannel)
{
    const juce::ScopedLock sl (lock);
    std::vector<MeasurementGroup*> tabs;
    // All tabs take part here, also those apart, which the renaming methods leave out.
    for (const auto& group : groups)
        tabs.push_back (group.get());

    // The ids are collected before any input changes, so the walk over the members is finished
    // when setMeasurementInputs starts stopping them. A member that refuses the inputs does not
    // hold up the others.
    juce::StringArray ids;
    forEachMember (tabs, true, [&] (MeasurementGroup&, CMeasurement& m)
    {
        if (m.getName() == name)
            ids.add (m.getId());
    });
    for (const auto& id : ids)
        setMeasurementInputs (id, measurementSource, measurementChannel, referenceSource, referenceChannel);
}

//==============================================================================
bool CDataMgr::isMeasurementNameFree (const juce::String& groupName, const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    const auto* group = findGroupByName (groupName);
    // Only the trimmed name is tested, so " Left " is judged as "Left" and a name of spaces is
    // never free. The caller has to trim the name itself before using it.
    const auto trimmed = name.trim();
    return group != nullptr && trimmed.isNotEmpty() && group->isMeasurementNameFree (trimmed);
}

int CDataMgr::countMeasurementsNamed (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    int count = 0;
    for (const auto& group : groups)
        if (! group->isApart())
            for (const auto& memberName : group->getMeasurementNames())
                count += memberName == name ? 1 : 0;
    return count;
}

bool CDataMgr::renameMeasurements (const juce::String& oldName, const juce::String& newName)
{
    bool renamed = false;
    {
        const juce::ScopedLock sl (lock);
        // Names are unique in a tab ignoring case (a restore keeps only the first of "Left" and
        // "LEFT"): a tab whose other member already has the new name refuses the whole rename.
        for (const auto& group : groups)
            if (! group->isApart() && group->findMeasurementByName (oldName) != nullptr)
                for (int i = 0; auto* member = group->getMeasurementList().getMeasurement (i); ++i)
                    if (member->getName() != oldName && member->getName().equalsIgnoreCase (newName))
                        return false;

        // This second walk starts only after the first found no conflict in any tab, so a rename
        // happens everywhere or nowhere. Changing "left" to "LEFT" passes, because the member
        // being renamed is not compared with itself.
        for (const auto& group : groups)
            if (! group->isApart())
                for (int i = 0; auto* member = group->getMeasurementList().getMeasurement (i); ++i)
                    if (member->getName() == oldName)
                    {
                        member->setName (newName);
                        renamed = true;
                    }
    }
    if (renamed)
        sendGroupMessage (ChangeKeys::meas, {});
    return renamed;
}

// Renames one member. If another local member already has the new name and sharing is allowed,
// this one becomes a further copy of that logical measurement: it takes over its inputs, or for an
// average its contributors and power mode, and then its colour. The name itself is changed last.
bool CDataMgr::setMeasurementName (const juce::String& measurementId, const juce::String& newName, bool allowShared)
{
    {
        const juce::ScopedLock sl (lock);
        std::vector<MeasurementGroup*> localTabs;
        for (const auto& group : groups)
            if (! group->isApart())
                localTabs.push_back (group.get());

        // The logical measurement of that name: the first holder, searching from the last tab.
        CMeasurement* sample = nullptr;
        MeasurementGroup* sampleTab = nullptr;
        forEachMember (localTabs, false, [&] (MeasurementGroup& tab, CMeasurement& m)
        {
            if (sample == nullptr && m.getName() == newName)
            {
                sample = &m;
                sampleTab = &tab;
            }
        });
        // Without permission to share, a name in use in any local tab is refused before the member
        // itself is even looked up.
        if (sample != nullptr && ! allowShared)
            return false;

        auto* tab = findGroupOfMeasurement (measurementId);
        auto* member = tab != nullptr ? tab->findMeasurementById (measurementId) : nullptr;
        if (member == nullptr)
            return false;
        const auto oldName = member->getName();
        // A change of case alone would collide with the member's own old name in its tab, so
        // "Left" to "LEFT" is let through.
        const bool caseOnly = oldName.equalsIgnoreCase (newName) && oldName != newName;
        if (! tab->isMeasurementNameFree (newName) && ! caseOnly)
            return false;

        if (sample != nullptr)
        {
            auto* average = dynamic_cast<CMeasurementAvg*> (member);
            auto* sampleAverage = dynamic_cast<CMeasurementAvg*> (sample);
            // A spectrum cannot take the name of a transfer function, nor a live member that of an
            // average, since there would be no matching inputs or contributors to take over.
            if (! sameFamily (member->getKind(), sample->getKind()) || (average == nullptr) != (sampleAverage == nullptr))
                return false;

            if (average != nullptr)
            {
                // The contributor set is brought into line in two passes: with A, B here and B, C
                // wanted, A is removed and C is added. The tab still knows this average under its
                // old name, which is why oldName is used throughout.
                const auto wanted = sampleAverage->getContributors();
                for (const auto& contributor : average->getContributors())
                    if (! wanted.contains (contributor))
                        tab->removeContributor (oldName, contributor);
                for (const auto& contributor : wanted)
                {
                    if (average->hasContributor (contributor))
                        continue;
                    // A contributor missing from this tab is copied over from the sample's tab
                    // before it is added. If the tab already has a member of that name, that
                    // member is used instead.
                    if (tab->isMeasurementNameFree (contributor))
                        if (const auto* original = sampleTab->findMeasurementByName (contributor))
                            copyMeasurementToGroup (original->getId(), tab->getName());
                    tab->addContributor (oldName, contributor);
                }
                average->setAvgAsPower (sampleAverage->isAvgAsPower());
            }
            else
            {
                const auto inputs = getMeasurementInputNames (sample->getId());
                // If the sample's source or channel no longer exists, its name is empty here and
                // the rename is refused with the old name kept.
                if (! setMeasurementInputs (measurementId, inputs[0], inputs[1], inputs[2], inputs[3]))
                    return false;
            }
            member->setColour (sample->getColour());
        }
        member->setName (newName);
    }
    sendGroupMessage (ChangeKeys::meas, {});
    return true;
}

//==============================================================================
juce::Colour CDataMgr::getColourOfName (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    // Tabs are searched from the last to the first, members from the first on, the same order in
    // which setMeasurementName picks its sample, so both agree on which holder speaks for a name.
    for (auto group = groups.rbegin(); group != groups.rend(); ++group)
        if (! (*group)->isApart())
            for (int i = 0; auto* member = (*group)->getMeasurementList().getMeasurement (i); ++i)
                if (member->getName() == name)
                    return member->getColour();
    return juce::Colour (CMeasurement::defaultColour);
}

void CDataMgr::setMeasurementColour (const juce::String& name, juce::Colour colour)
{
    const juce::ScopedLock sl (lock);
    std::vector<MeasurementGroup*> tabs;
    for (const auto& group : groups)
        tabs.push_back (group.get());

    // The member passes the colour on to its traces, which the graphs share.
    forEachMember (tabs, true, [&] (MeasurementGroup&, CMeasurement& m)
    {
        if (m.getName() != name)
            return;
        m.setColour (colour);
        // One message goes out per member, each with its own id, since members of the same name in
        // several tabs are separate objects.
        sendGroupMessage (ChangeKeys::meas, m.getId());
    });
}

void CDataMgr::setMeasurementColourById (const juce::String& measurementId, juce::Colour colour)
{
    const juce::ScopedLock sl (lock);
    if (auto* member = findMeasurement (measurementId))
    {
        member->setColour (colour);
        // The link is loaded once into a local, so the pointer that is tested is also the one that
        // is used, even if another thread exchanges it meanwhile. Without a link or a trace id
        // only the member changes colour.
        if (auto* link = graphLink.load(); link != nullptr && member->getTraceId().isNotEmpty())
        {
            CColorF traceColour;
            traceColour.setFromColour (colour);
            link->recolourTraceInGraphs (member->getTraceId(), traceColour);
        }
        sendGroupMessage (ChangeKeys::meas, measurementId);
    }
}

//==============================================================================
void CDataMgr::moveMeasurement (const juce::String& measurementId, bool towardsFront)
{
    const juce::ScopedLock sl (lock);
    auto* tab = findGroupOfMeasurement (measurementId);
    if (tab == nullptr)
        return;
    // The front of the list is up. The message names the tab, not the member, because the order of
    // the whole tab is affected.
    tab->getMeasurementList().applyToMember (tab->findMeasurementById (measurementId),
                                            towardsFront ? MeasurementList::moveUp : MeasurementList::moveDown);
    sendGroupMessage (ChangeKeys::group, tab->getName());
}

// Copies a member into another tab under a new id, and for an average also brings along the
// contributors the destination lacks, by calling itself for each. An unknown member or tab ends
// the call silently.
void CDataMgr::copyMeasurementToGroup (const juce::String& measurementId, const juce::String& destinationGroup)
{
    const juce::ScopedLock sl (lock);
    auto* source = findGroupOfMeasurement (measurementId);
    auto* destination = findGroupByName (destinationGroup);
    const auto* original = source != nullptr ? source->findMeasurementById (measurementId) : nullptr;
    auto copy = original != nullptr && destination != nullptr ? original->clone() : nullptr;
    if (copy == nullptr)
        return;

    // A name the destination already has would make the copy indistinguishable from that
    // member for every look-up by name (contributors, the configuration, deletion).
    copy->setName (destination->makeUniqueMeasurementName (copy->getName()));
    copy->setId (makeMeasurementId (copy->getKind()));
    // The name is kept because the copy moves into the tab in the next steps, and because it may
    // differ from the original's when the destination already had that name.
    const auto copyName = copy->getName();
    const bool isAverage = dynamic_cast<CMeasurementAvg*> (copy.get()) != nullptr;
    destination->addMeasurement (std::move (copy));

    if (isAverage)
        for (const auto& contributor : dynamic_cast<const CMeasurementAvg&> (*original).getContributors())
        {
            // A name already present in the destination is not copied again; the average is then
            // fed by the member that is there. The contributor is added after the copy, so that
            // the name can be found.
            if (destination->isMeasurementNameFree (contributor))
                if (const auto* live = source->findMeasurementByName (contributor))
                    copyMeasurementToGroup (live->getId(), destination->getName());
            destination->addContributor (copyName, contributor);
        }

    sendGroupMessage (ChangeKeys::group, destination->getName());
}

bool CDataMgr::moveMeasurementToGroup (const juce::String& sourceGroup, const juce::String& name, const juce::String& destinationGroup)
{
    const juce::ScopedLock sl (lock);
    auto* source = findGroupByName (sourceGroup);
    auto* destination = findGroupByName (destinationGroup);
    const auto* original = source != nullptr && destination != nullptr ? source->findMeasurementByName (name) : nullptr;
    // The clone is made before the deletion, because the original and what it holds are gone
    // afterwards.
    auto copy = original != nullptr ? original->clone() : nullptr;
    if (copy == nullptr)
        return false;

    copy->setId (makeMeasurementId (copy->getKind()));
    deleteMeasurement (original->getId());
    // The name is chosen only after the original was deleted. When source and destination are the
    // same tab, the old name is free again by then and the measurement keeps it.
    copy->setName (destination->makeUniqueMeasurementName (copy->getName()));
    destination->addMeasurement (std::move (copy));
    sendGroupMessage (ChangeKeys::group, destination->getName());
    return true;
}

// Takes a member away for good: stop it, take it out of the averages it feeds, then remove it. The
// order matters, since removeFromAverages finds the member's name through its id and would do
// nothing once the member was gone. For an average only the last step applies.
void CDataMgr::deleteMeasurement (const juce::String& measurementId)
{
    const juce::ScopedLock sl (lock);
    const auto* member = findMeasurement (measurementId);
    if (member == nullptr)
        return;

    // Its traces leave the graphs once on the way: stopping dismantles a live member with its
    // traces, and removing an average takes its own.
    // Whatever is not an average is stopped first: a remote-fed member may have any kind.
    if (dynamic_cast<const CMeasurementAvg*> (member) == nullptr)
    {
        stopMeasurementById (measurementId);
        removeFromAverages (measurementId);
    }
    removeMeasurement (measurementId);
}

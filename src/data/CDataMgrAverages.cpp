// CDataMgr: averaged measurements and their contributors, removing a member, and the
// default tab.

#include "data/CDataMgr.h"

#include "app/CChangeMsg.h"
#include "app/CColorPool.h"
#include "data/CMeasurementAvg.h"
#include "data/CMeasurementLive.h"

// Builds averaged measurements, decides which live members may feed them, and takes members out of
// a tab together with their graph traces. Each call first finds the tab by name or by a member's
// id, then the member inside it, and an unknown one ends the call without a change. Averages refer
// to their contributors by name, not by pointer, so removeFromAverages has to run while the tab
// can still find the member, before removeMeasurement destroys it. Each method holds the manager's
// lock, which the same thread may take again in nested calls.
bool CDataMgr::createLiveAverage (int kind, const juce::String& groupName, const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    auto* group = findGroupByName (groupName);
    if (group == nullptr || ! CMeasurement::isLiveKind (kind))
        return false;

    const auto averageKind = kind == CMeasurement::spectrum ? CMeasurement::spectrumAverage : CMeasurement::transferFunctionAverage;
    auto average = std::make_unique<CMeasurementAvg> (averageKind, name);
    average->setId (makeMeasurementId (averageKind));
    auto* added = average.get();
    group->addMeasurement (std::move (average));
    // The position is looked up by name, so it can only be asked for once the member is in the
    // tab. A negative position counts as 0 and gets the first trace colour.
    const auto position = kind == CMeasurement::spectrum ? group->getSpectrumIndex (name) : group->getResponseIndex (name);
    added->setColour (CColorPool::getInstance()->getTraceColour (juce::jmax (0, position)));
    sendGroupMessage (ChangeKeys::group, group->getName());
    return true;
}

void CDataMgr::removeMeasurement (const juce::String& measurementId)
{
    const juce::ScopedLock sl (lock);
    auto* tab = findGroupOfMeasurement (measurementId);
    if (tab == nullptr)
        return;

    // The member of that id goes, not the first of its name: names may repeat in a tab, and
    // another member of the name may be running on a driver thread.
    auto* member = tab->findMeasurementById (measurementId);
    if (auto* live = dynamic_cast<CMeasurementLive*> (member); live != nullptr && live->getMathModule() != nullptr)
        stopMeasurementById (measurementId);
    // The graphs must let go of the traces while the member can still list their ids. After
    // clearTraces and the deletion that follows, nothing here could name them any more.
    detachTracesFromGraphs (member->getTraceIds());
    member->clearTraces();
    tab->getMeasurementList().applyToMember (member, MeasurementList::removeAndDelete);
    sendGroupMessage (ChangeKeys::group, tab->getName());
}

bool CDataMgr::setAverageAsPower (bool asPower, const juce::String& measurementId)
{
    const juce::ScopedLock sl (lock);
    auto* average = dynamic_cast<CMeasurementAvg*> (findMeasurement (measurementId));
    // False covers an unknown id, a member that is no average and an average of another kind;
    // otherwise the answer is the one the average itself gives.
    return average != nullptr && average->getKind() == CMeasurement::spectrumAverage && average->setAvgAsPower (asPower);
}

bool CDataMgr::canAddContributor (const juce::String& averageId, const juce::String& liveId) const
{
    const juce::ScopedLock sl (lock);
    const auto* tab = findGroupOfMeasurement (averageId);
    const auto* average = tab != nullptr ? dynamic_cast<CMeasurementAvg*> (tab->findMeasurementById (averageId)) : nullptr;
    const auto* live = tab != nullptr ? dynamic_cast<CMeasurementLive*> (tab->findMeasurementById (liveId)) : nullptr;
    // Both must sit in the same tab. The sum relies on the numbering of the kinds: an average's
    // kind has to be exactly 2 above the live kind it takes, so renumbering them would break this
    // test.
    if (average == nullptr || live == nullptr || live->getKind() + 2 != average->getKind())
        return false;

    const auto rateOf = [this] (const CMeasurementLive& m)
    {
        const auto* source = findSourceById (m.getMeasurementSourceId());
        return source != nullptr ? source->getSampleRate() : 0;
    };

    // The contributors already there fix the FFT size and rate; with none left, any go.
    const auto fftSize = live->getFFTSize();
    const auto sampleRate = rateOf (*live);
    // rateOf gives 0 when the source is gone, so a live member without its source is refused here,
    // even for an average with no contributors.
    if (fftSize <= 0 || sampleRate <= 0)
        return false;
    // A name that finds no live member in the tab sets no condition. If one contributor runs at
    // 48000 Hz with an FFT of 16384, a candidate at 44100 Hz or with an FFT of 8192 is refused.
    for (const auto& name : average->getContributors())
        if (const auto* other = dynamic_cast<CMeasurementLive*> (tab->findMeasurementByName (name)))
            if (other->getKind() != live->getKind() || other->getFFTSize() != fftSize || rateOf (*other) != sampleRate)
                return false;
    return true;
}

bool CDataMgr::isContributor (const juce::String& measurementId) const
{
    const juce::ScopedLock sl (lock);
    const auto* tab = findGroupOfMeasurement (measurementId);
    return tab != nullptr && ! tab->findAveragesWithContributor (tab->findMeasurementById (measurementId)->getName()).isEmpty();
}

void CDataMgr::removeFromAverages (const juce::String& measurementId)
{
    const juce::ScopedLock sl (lock);
    auto* tab = findGroupOfMeasurement (measurementId);
    const auto* member = tab != nullptr ? tab->findMeasurementById (measurementId) : nullptr;
    // Any member but an average may contribute (a remote-fed one may be of an average's kind).
    if (member == nullptr || dynamic_cast<const CMeasurementAvg*> (member) != nullptr)
        return;

    const auto name = member->getName();
    for (const auto& average : tab->findAveragesWithContributor (name))
        tab->removeContributor (average, name);
}

void CDataMgr::clearFollowsGlobal (const juce::String& measurementId, int bit)
{
    const juce::ScopedLock sl (lock);
    if (auto* member = findMeasurement (measurementId))
        member->setFollowsGlobal (bit, false);
}

void CDataMgr::ensureDefaultGroup()
{
    const juce::ScopedLock sl (lock);
    // One tab of any sort is enough to skip this. The tab has to be created before it is
    // activated, because activation finds it by name.
    if (! groups.empty())
        return;
    createGroup (mainWindowName, defaultGroupName, {});
    activateGroup (defaultGroupName);
}

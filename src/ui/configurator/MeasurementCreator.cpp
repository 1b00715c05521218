/*
 * Turns the answers of the new-measurement dialog into measurements, averages or input pairs. Each
 * create method of MeasurementCreator only opens a dialog with a fresh handler; the work happens
 * later, when the dialog calls newMeasurementAccepted and that calls the handler's create.
 * Handlers create through the data manager by tab and measurement name, then look the result up
 * again for its colour, contributors or channel spectra. Pointers to groups, measurements and
 * sources are used only while the manager's lock is held; beyond it, names and ids are carried
 * instead. createChannelSpectra is shared by the transfer-function handler and copyMeasurement.
 */
#include "ui/configurator/MeasurementCreator.h"

#include "data/CDataMgr.h"
#include "data/CMeasurementAvg.h"
#include "data/CMeasurementLive.h"
#include "data/MeasurementGroup.h"
#include "data/PairManager.h"
#include "data/SourceRecord.h"

namespace
{
enum DialogKind { spectrumDialog = 0, responseDialog = 1, spectrumAverageDialog = 2, responseAverageDialog = 3 };

// Returns an id and not a pointer, so that the result can be kept after the lock is released. It
// is empty when the tab is unknown, and callers test for that.
juce::String findMeasurementId (const juce::String& groupName, const juce::String& name)
{
    auto& manager = *CDataMgr::getInstance();
    const juce::ScopedLock sl (manager.getLock());
    auto* group = manager.findGroupByName (groupName);
    return group != nullptr ? group->getMeasurementIdForName (name) : juce::String();
}

/** One input of a transfer function and whether the tab already has its spectrum. */
struct ChannelInput
{
    // Copies taken under the lock, since the spectra are created after it is released. An index of
    // -1 means the source has no such channel.
    juce::String sourceName, channelName;
    int sourceId = 0, channelIndex = -1;
    bool hasSpectrum = false;
};
}

//==============================================================================
void MeasurementCreator::createSpectrum (const juce::String& groupName)
{
    // The handler receives the listener itself and needs nothing more from this creator, which may
    // be deleted as soon as the call returns.
    showNewMeasurementDialog (spectrumDialog, new SpectrumHandler (listener), groupName);
}

void MeasurementCreator::createResponse (const juce::String& groupName)
{
    showNewMeasurementDialog (responseDialog, new ResponseHandler (listener), groupName);
}

void MeasurementCreator::createSpectrumAverage (const juce::String& groupName)
{
    showNewMeasurementDialog (spectrumAverageDialog, new SpectrumAverageHandler (listener), groupName);
}

void MeasurementCreator::createResponseAverage (const juce::String& groupName)
{
    showNewMeasurementDialog (responseAverageDialog, new ResponseAverageHandler (listener), groupName);
}

void MeasurementCreator::createMeasurementSet()
{
    // The same dialog kind as for a transfer function, but with no tab name and a handler that
    // makes a pair instead of a measurement in a tab.
    showNewMeasurementDialog (responseDialog, new MeasurementSetHandler (listener), {});
}

void MeasurementCreator::copyMeasurement (const juce::String& measurementId, const juce::String& groupName)
{
    auto& manager = *CDataMgr::getInstance();
    juce::String copyName;
    {
        // The name is worked out before the copy exists, because afterwards it would be taken and
        // a different one would come back. The copy is then found by this name, so
        // copyMeasurementToGroup must choose its name in the same way. For other kinds the name
        // stays empty and the step with the spectra is skipped.
        const juce::ScopedLock sl (manager.getLock());
        auto* source = manager.findGroupOfMeasurement (measurementId);
        auto* target = manager.findGroupByName (groupName);
        auto* original = source != nullptr ? source->findMeasurementById (measurementId) : nullptr;
        if (original == nullptr || target == nullptr)
            return;
        // The copy takes a name the tab does not have yet; only a transfer function brings spectra.
        if (original->getKind() == CMeasurement::transferFunction)
            copyName = target->makeUniqueMeasurementName (original->getName());
    }
    manager.copyMeasurementToGroup (measurementId, groupName);
    if (copyName.isNotEmpty())
        if (const auto copyId = findMeasurementId (groupName, copyName); copyId.isNotEmpty())
            createChannelSpectra (copyId);
}

//==============================================================================
MeasurementHandler::MeasurementHandler (IMeasurementCreator::Listener* listenerToTell)
    : dataManager (*CDataMgr::getInstance()),
      listener (listenerToTell)
{
}

void MeasurementHandler::modalStateFinished (int)
{
    // The result is ignored, so accepting and cancelling are reported alike. The weak reference is
    // null when no listener was given or when it has been destroyed meanwhile.
    if (auto* toTell = listener.get())
        toTell->measurementDialogClosed();
}

void MeasurementHandler::newMeasurementAccepted (CNewMeasDlg& dialog)
{
    // A dialog that stays open can come here several times, each time creating from its current
    // answers; the listener still hears only once, when the dialog ends.
    create (dialog);
    if (! dialog.isKeepOpen())
        dialog.exitModalState (1);
}

juce::String MeasurementHandler::chosenName (const CNewMeasDlg& dialog)
{
    // A name of spaces only counts as empty and gives way to the proposal.
    const auto typed = dialog.getMeasurementName().trim();
    return typed.isNotEmpty() ? typed : dialog.getProposedName();
}

void MeasurementHandler::takeExistingColour (const CNewMeasDlg& dialog, const juce::String& name)
{
    // A namesake of another tab's measurement is that measurement: it wears its colour too.
    const auto colour = dialog.getExistingMeasurementColour();
    // A default colour stands for no namesake picked, so the new measurement keeps the colour it
    // was created with.
    if (colour == juce::Colour())
        return;
    if (const auto id = findMeasurementId (dialog.getTabName(), name); id.isNotEmpty())
        dataManager.setMeasurementColourById (id, colour);
}

void SpectrumHandler::create (const CNewMeasDlg& dialog)
{
    const auto name = chosenName (dialog);
    // The colour is applied only after a successful creation; otherwise a measurement that already
    // had this name in the tab would be recoloured.
    if (dataManager.createMeasurement (dialog.getTabName(), CMeasurement::spectrum, dataManager.getAnalysisSettings().spectrumFFTSize,
                                       name, dialog.getMeasurementDevice(), dialog.getMeasurementChannel(), {}, {}))
        takeExistingColour (dialog, name);
}

void ResponseHandler::create (const CNewMeasDlg& dialog)
{
    const auto name = chosenName (dialog);
    if (! dataManager.createMeasurement (dialog.getTabName(), CMeasurement::transferFunction,
                                         dataManager.getAnalysisSettings().responseFFTSize, name,
                                         dialog.getMeasurementDevice(), dialog.getMeasurementChannel(),
                                         dialog.getReferenceDevice(), dialog.getReferenceChannel()))
        return;
    takeExistingColour (dialog, name);
    // The creation reports only success, so the id that createChannelSpectra needs is looked up by
    // name.
    if (const auto id = findMeasurementId (dialog.getTabName(), name); id.isNotEmpty())
        createChannelSpectra (id);
}

void AverageHandler::create (const CNewMeasDlg& dialog)
{
    const auto name = chosenName (dialog);
    if (! dataManager.createLiveAverage (kind, dialog.getTabName(), name))
        return;

    // Held to the end, because group, average and contributor are raw pointers into the manager's
    // data. The lock is re-entrant, so manager calls that take it again on this thread do not
    // block.
    const juce::ScopedLock sl (dataManager.getLock());
    auto* group = dataManager.findGroupByName (dialog.getTabName());
    auto* average = group != nullptr ? dynamic_cast<CMeasurementAvg*> (group->findMeasurementByName (name)) : nullptr;
    if (average == nullptr)
        return;
    if (kind == CMeasurement::spectrum)
        dataManager.setAverageAsPower (dialog.isAverageAsPower(), average->getId());
    else
        average->setCoherenceWeighted (dialog.isCoherenceWeighted());

    const auto& contributors = dialog.getSelectedContributors();
    // Goes from the end because ContributorsListBox reports ticked names from the last row to the
    // first; a list in that order is thus added from the top row down. A name that has left the
    // tab, or that canAddContributor rejects, is skipped and the others still go in.
    for (int i = contributors.size(); --i >= 0;)
        if (auto* contributor = group->findMeasurementByName (contributors[i]))
            if (dataManager.canAddContributor (average->getId(), contributor->getId()))
                group->addContributor (average->getName(), contributor->getName());
    // Contributors that run already feed the average from now on.
    group->attachContributors();
}

SpectrumAverageHandler::SpectrumAverageHandler (IMeasurementCreator::Listener* listenerToTell)
    : AverageHandler (listenerToTell, CMeasurement::spectrum)
{
}

ResponseAverageHandler::ResponseAverageHandler (IMeasurementCreator::Listener* listenerToTell)
    : AverageHandler (listenerToTell, CMeasurement::transferFunction)
{
}

void MeasurementSetHandler::create (const CNewMeasDlg& dialog)
{
    PairManager::getInstance()->createPair (chosenName (dialog), dialog.getMeasurementDevice(), dialog.getMeasurementChannel(),
                                            dialog.getReferenceDevice(), dialog.getReferenceChannel());
}

//==============================================================================
void createChannelSpectra (const juce::String& transferFunctionId)
{
    auto& manager = *CDataMgr::getInstance();
    juce::String groupName;
    ChannelInput inputs[2];
    {
        // First phase: everything needed is read in one go under the lock. Index 0 is the
        // measurement side and index 1 the reference side, which also sets the order of creation
        // below.
        const juce::ScopedLock sl (manager.getLock());
        auto* group = manager.findGroupOfMeasurement (transferFunctionId);
        auto* transfer = group != nullptr ? dynamic_cast<CMeasurementLive*> (group->findMeasurementById (transferFunctionId)) : nullptr;
        if (transfer == nullptr || ! CMeasurement::isTransferFunctionFamily (transfer->getKind()))
            return;
        auto* measurementSource = manager.findSourceByName (transfer->getMeasurementSourceName());
        auto* referenceSource = manager.findSourceByName (transfer->getReferenceSourceName());
        if (measurementSource == nullptr || referenceSource == nullptr)
            return;

        groupName = group->getName();
        const std::pair<SourceRecord*, juce::String> sides[2] {
            { measurementSource, transfer->getMeasurementChannelName() },
            { referenceSource, transfer->getReferenceChannelName() } };
        for (int side = 0; side < 2; ++side)
        {
            auto& input = inputs[side];
            input.sourceName = sides[side].first->getName();
            input.sourceId = sides[side].first->getSourceId();
            input.channelName = sides[side].second;
            input.channelIndex = sides[side].first->findChannelIndex (input.channelName);
        }

        auto& members = group->getMeasurementList();
        for (int i = 0; auto* member = members.getMeasurement (i); ++i)
        {
            // An existing spectrum is recognised by source id and channel index, not by its name,
            // so one that has been renamed still counts.
            auto* live = dynamic_cast<CMeasurementLive*> (member);
            if (live == nullptr || live->getKind() != CMeasurement::spectrum)
                continue;
            for (auto& input : inputs)
                if (live->getMeasurementSourceId() == input.sourceId && live->getMeasurementChannelIndex() == input.channelIndex)
                    input.hasSpectrum = true;
            if (inputs[0].hasSpectrum && inputs[1].hasSpectrum)
                break;
        }
    }

    const auto fftSize = manager.getAnalysisSettings().spectrumFFTSize;
    // Second phase, without the lock around the creation. If the tab has a spectrum of the
    // reference channel only, side 0 is created and side 1 skipped. hasSpectrum is not updated
    // here, which is why equal channels need their own test.
    for (int side = 0; side < 2; ++side)
    {
        const auto& input = inputs[side];
        // Both channels may be one: its spectrum is made once.
        if (input.hasSpectrum || input.channelIndex < 0
            || (side == 1 && input.sourceId == inputs[0].sourceId && input.channelIndex == inputs[0].channelIndex))
            continue;
        juce::String name;
        {
            // The name is made anew for each side, after the first spectrum exists: two sources
            // that both call their channel "In 1" thus get different names. If the tab has gone
            // meanwhile, the name stays empty and nothing is created.
            const juce::ScopedLock sl (manager.getLock());
            if (auto* group = manager.findGroupByName (groupName))
                name = group->makeUniqueMeasurementName (input.channelName);
        }
        if (name.isNotEmpty())
            manager.createMeasurement (groupName, CMeasurement::spectrum, fftSize, name, input.sourceName, input.channelName, {}, {});
    }
}

/*
 * Offers banding and averaging in two drop-down lists and turns a pick into a command or a call of
 * applyAveraging(). The two settings have different sources: averaging comes from the tab or from
 * a live measurement in it, banding from the data manager alone. refresh() therefore looks the
 * first up under the manager's lock and leaves the second to showBandingType().
 */
#include "ui/controlbar/panels/CFatChannelSpectrum.h"

#include "data/CDataMgr.h"
#include "data/CMeasurementLive.h"
#include "dsp/IBanding.h"
#include "dsp/OptionNames.h"
#include "commands/CCommandScale.h"
#include "commands/CommandManager.h"
#include "ui/widgets/ComponentLookup.h"

CFatChannelSpectrum::CFatChannelSpectrum (CGraph* graphToFollow) : IFatChannel (graphToFollow)
{
    // The item id is the banding type: 1 none, 3 .. 8 octave .. one 48th of an octave.
    auto& banding = addRow ("Banding:", bandingName, 5, 1);
    banding.addItem (OptionNames::averagingNone, 1);
    // Type 2 gets no item here, so ids and list positions differ: id 3 follows id 1. Selection has
    // to go by id.
    for (int type = 3; type <= 8; ++type)
        if (auto band = createBanding (type))
            banding.addItem (band->getName(), type);
    auto& averaging = addRow ("Averaging:", averagingName, 30, 2);
    addAveragingItems (averaging);
    banding.addListener (this);
    averaging.addListener (this);
    setSize (width, height);

    showBandingType();
    selectComboByName (averagingName, CDataMgr::getInstance()->getDefaultAveragingName (true));
}

CFatChannelSpectrum::~CFatChannelSpectrum()
{
    for (auto* child : children)
        if (auto* combo = dynamic_cast<juce::ComboBox*> (child))
            combo->removeListener (this);
}

void CFatChannelSpectrum::showBandingType()
{
    // Without dontSendNotification this would reach comboBoxChanged(), and merely showing the
    // banding would execute a scale command.
    if (auto* combo = dynamic_cast<juce::ComboBox*> (findChildByName (this, bandingName)))
        combo->setSelectedId (CDataMgr::getInstance()->getBandingType(), juce::dontSendNotification);
}

void CFatChannelSpectrum::refresh (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    juce::String averaging;
    auto& manager = *CDataMgr::getInstance();
    {
        const juce::ScopedLock dataLock (manager.getLock());
        if (auto* group = manager.findGroupByUuid (groupId.toString()))
        {
            averaging = group->getAveragingName (0);

            // Any front trace's name is taken; a tab without that measurement keeps its own.
            if (auto* live = findFocusMeasurement (*group, name, false))
                averaging = live->getAveragingName();
        }
    }
    selectComboByName (averagingName, averaging);
    // This runs even when the tab was not found, since the banding does not depend on it.
    showBandingType();
}

void CFatChannelSpectrum::comboBoxChanged (juce::ComboBox* combo)
{
    if (combo == nullptr)
        return;
    if (combo->getName() == averagingName)
        applyAveraging (*combo, false);
    else if (combo->getName() == bandingName)
    {
        CCommandScale command;
        command.bandingType = combo->getSelectedId();
        getCommandManager().execute (&command);
    }
}

/*
 * Fills three drop-down lists for averaging and smoothing, shows in them the settings of a tab or
 * of one live measurement in it, and turns a user's pick into a command. refresh() copies the
 * setting names under the data manager's lock and selects them once it is released. The component
 * names given to addRow() tie the parts together: the same names find a list to show a value in
 * and tell comboBoxChanged() which setting was picked.
 */
#include "ui/controlbar/panels/CFatChannelResponse.h"

#include "data/CDataMgr.h"
#include "data/CMeasurementLive.h"
#include "dsp/ISmoothing.h"
#include "dsp/OptionNames.h"
#include "commands/CCommandSmoothing.h"
#include "commands/CommandManager.h"

namespace
{
/** The smoothing lists from finest to coarsest; the item id is the smoother's type
    (1 none, 2 octave, 3 .. 7 one third .. one 48th of an octave). */
void addSmoothingItems (juce::ComboBox& combo)
{
    combo.addItem (OptionNames::averagingNone, 1);
    // A type for which createSmoothing() gives nothing gets no item. The ids of the others still
    // equal their types, because they are not list positions.
    for (int type = 7; type >= 2; --type)
        if (auto smoothing = createSmoothing (type))
            combo.addItem (smoothing->getName(), type);
}
}

CFatChannelResponse::CFatChannelResponse (CGraph* graphToFollow) : IFatChannel (graphToFollow)
{
    auto& averaging = addRow ("Averaging:", averagingName, 5, 1);
    addAveragingItems (averaging);
    auto& phase = addRow ("Phase Smooth:", phaseSmoothingName, 30, 2);
    addSmoothingItems (phase);
    auto& magnitude = addRow ("Mag Smooth:", magnitudeSmoothingName, 55, 3);
    addSmoothingItems (magnitude);
    for (auto* combo : { &averaging, &phase, &magnitude })
        combo->addListener (this);
    setSize (width, height);

    // These defaults stand until the first refresh(); the flag false asks for the phase default,
    // true for the magnitude one.
    auto& manager = *CDataMgr::getInstance();
    selectComboByName (averagingName, manager.getDefaultAveragingName (false));
    selectComboByName (phaseSmoothingName, manager.getDefaultSmoothingName (false));
    selectComboByName (magnitudeSmoothingName, manager.getDefaultSmoothingName (true));
}

CFatChannelResponse::~CFatChannelResponse()
{
    // The array of children belongs to a base class and outlives this destructor, so the lists
    // must drop their pointer to this object here.
    for (auto* child : children)
        if (auto* combo = dynamic_cast<juce::ComboBox*> (child))
            combo->removeListener (this);
}

void CFatChannelResponse::refresh (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    juce::String averaging, magnitude, phase;
    auto& manager = *CDataMgr::getInstance();
    {
        const juce::ScopedLock dataLock (manager.getLock());
        if (auto* group = manager.findGroupByUuid (groupId.toString()))
        {
            // The tab's own settings are the fallback and stay unless a live measurement is found
            // below. Without such a tab all three names remain empty.
            averaging = group->getAveragingName (1);
            magnitude = group->getSmoothingName (true);
            phase = group->getSmoothingName (false);

            if (auto* live = findFocusMeasurement (*group, name, true))
            {
                averaging = live->getAveragingName();
                magnitude = live->getSmoothingName (traceId, true);
                phase = live->getSmoothingName (traceId, false);
            }
        }
    }
    selectComboByName (averagingName, averaging);
    selectComboByName (magnitudeSmoothingName, magnitude);
    selectComboByName (phaseSmoothingName, phase);
}

void CFatChannelResponse::comboBoxChanged (juce::ComboBox* combo)
{
    if (combo == nullptr)
        return;
    if (combo->getName() == averagingName)
        applyAveraging (*combo, true);
    else if (combo->getName() == magnitudeSmoothingName)
        applySmoothing (*combo, true);
    else if (combo->getName() == phaseSmoothingName)
        applySmoothing (*combo, false);
}

void CFatChannelResponse::applySmoothing (const juce::ComboBox& combo, bool magnitude)
{
    // A measurement with its own smoothing takes the pick; otherwise every transfer function.
    juce::String target;
    {
        auto& manager = *CDataMgr::getInstance();
        const juce::ScopedLock sl (manager.getLock());
        if (auto* group = manager.findGroupByUuid (getGroupId().toString()))
            if (auto* measurement = group->findMeasurementByName (getMeasurementName()))
                if (! measurement->followsGlobal (magnitude ? CMeasurement::followsMagnitudeSmoothing
                                                            : CMeasurement::followsPhaseSmoothing))
                    target = measurement->getTraceId();
    }
    CCommandSmoothing command;
    // The two flags are opposites, so one pick changes either magnitude or phase. Item 3 picked in
    // the magnitude list gives type 3 with true, false; the same item in the phase list gives
    // false, true.
    command.set (createSmoothing (combo.getSelectedId()), magnitude, ! magnitude, target);
    getCommandManager().execute (&command);
}

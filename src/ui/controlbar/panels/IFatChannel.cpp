/*
 * Keeps track of the measurement a strip of lists is about and turns an averaging pick into a
 * command. setGroup stores the tab, clears the old focus and calls the derived refresh, for which
 * findFocusMeasurement settles the name, the trace and the live measurement. applyAveraging later
 * reads the stored tab and name back to address its command.
 */
#include "ui/controlbar/panels/IFatChannel.h"

#include "data/CDataMgr.h"
#include "data/CMeasurementLive.h"
#include "dsp/OptionNames.h"
#include "graph/CGraph.h"
#include "traces/ITrace.h"
#include "commands/CCommandAveraging.h"
#include "commands/CommandManager.h"
#include "ui/widgets/ComponentLookup.h"

IFatChannel::IFatChannel (CGraph* graphToFollow) : graph (graphToFollow) {}

void IFatChannel::setGroup (const juce::Uuid& newGroupId)
{
    const juce::ScopedLock sl (lock);
    if (newGroupId == groupId)
        return;
    groupId = newGroupId;
    // Cleared before refresh, since findFocusMeasurement falls back on the stored name and would
    // look for the old tab's measurement in the new one.
    measurementName.clear();
    measurementId.clear();
    traceId.clear();
    refresh ({});
}

juce::String IFatChannel::getMeasurementName() const
{
    const juce::ScopedLock sl (lock);
    return measurementName;
}

juce::Uuid IFatChannel::getGroupId() const
{
    const juce::ScopedLock sl (lock);
    return groupId;
}

void IFatChannel::selectComboByName (const juce::String& comboName, const juce::String& text)
{
    selectComboItemByText (dynamic_cast<juce::ComboBox*> (findChildByName (this, comboName)), text);
}

CMeasurementLive* IFatChannel::findFocusMeasurement (MeasurementGroup& group, const juce::String& name, bool onlyThisTab)
{
    bool liveAverage = false;
    // With neither a name nor a suitable front trace, the name stored earlier stays in use.
    if (name.isNotEmpty())
        measurementName = name;
    else if (auto trace = graph != nullptr ? graph->getFrontTrace() : nullptr;
             trace != nullptr && (! onlyThisTab || trace->getGroupName() == group.getName()))
    {
        measurementName = trace->getName();
        traceId = trace->getId();
        const int kind = trace->getKind();
        liveAverage = kind == ITrace::liveAvgSpectrumKind || kind == ITrace::liveAvgResponseKind;
    }

    // For a live average the stored name and trace id have already changed; only the lookup is
    // skipped.
    if (measurementName.isEmpty() || liveAverage)
        return nullptr;
    auto* live = dynamic_cast<CMeasurementLive*> (group.findMeasurementByName (measurementName));
    if (live != nullptr)
        measurementId = live->getId();
    return live;
}

juce::ComboBox& IFatChannel::addRow (const juce::String& labelText, const juce::String& comboName, int y, int focusOrder)
{
    auto* label = new juce::Label ("Label", labelText);
    // The array owns the label and the list; addAndMakeVisible does not take ownership.
    children.add (label);
    label->setJustificationType (juce::Justification::centredRight);
    label->setFont (getLookAndFeel().getLabelFont (*label));
    label->setBounds (0, y, 98, 20);
    addAndMakeVisible (label);

    auto* combo = new juce::ComboBox (comboName);
    children.add (combo);
    combo->setBounds (100, y, 72, 20);
    combo->setExplicitFocusOrder (focusOrder);
    addAndMakeVisible (combo);
    return *combo;
}

// applyAveraging takes 2 off the id to get the averager's index: "Fast" 16 gives 14, "Slow" 17
// gives 15 and "Inf" 18 gives 16. Other names get their zero-based position plus one.
void IFatChannel::addAveragingItems (juce::ComboBox& combo)
{
    const auto& names = OptionNames::averagingNames();
    for (int i = 0; i < names.size(); ++i)
    {
        const auto& name = names[i];
        // "Inf" stands before "Fast" and "Slow" but keeps the averager's index 16.
        const int id = name == OptionNames::infinite ? 18 : name == OptionNames::fast ? 16 : name == OptionNames::slow ? 17 : i + 1;
        combo.addItem (name, id);
        if (name == OptionNames::fifo16 || name == OptionNames::seconds10)
            combo.addSeparator();
    }
}

void IFatChannel::applyAveraging (const juce::ComboBox& combo, bool isResponse)
{
    juce::String groupName, focusName;
    {
        // The manager's lock covers just the lookup of the tab and its name, and is released
        // before the command runs.
        auto& manager = *CDataMgr::getInstance();
        const juce::ScopedLock sl (manager.getLock());
        auto* group = manager.findGroupByUuid (getGroupId().toString());
        if (group == nullptr)
            return;
        groupName = group->getName();
    }
    focusName = getMeasurementName();
    const int id = combo.getSelectedId();
    CCommandAveraging command;
    // Id 1 ("None") and id 0 (nothing selected) both pass a null average.
    command.setForGroupMeasurement (id >= 2 ? createAverage (id - 2) : nullptr, isResponse, groupName, focusName);
    getCommandManager().execute (&command);
}

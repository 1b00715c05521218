/*
 * Applies a filled set of plot steps to a graph view and writes the matching settings to the
 * configuration store. execute() settles the view and plot names, lets storeSettings() write, then
 * looks up the graph and runs the selected steps in a fixed order. A table maps group keys to plot
 * names and to their place in the store, while helpers pick plots by kind where a step reaches
 * beyond the fixed names. Each way out of execute() passes through reset(), so no step carries
 * over to the next run.
 */
#include "commands/CCommandGraphPlot.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"
#include "graph/GraphViewBuilders.h"
#include "graph/GraphViewSettings.h"
#include "graph/ScopedPlotLookup.h"

#include <functional>

namespace
{
// Compared with both CGraphPlot::getKind() and the command's plotKind, so the numbers must stay
// equal to the kinds that plots report.
enum PlotKind { spectrumKind = 0, spectrographKind = 1, magnitudeKind = 2 };

const juce::StringArray spectrumPlots { "Spectrum1", "Spectrum2" };
const juce::StringArray spectrographPlots { "Spectrograph1", "Spectrograph2" };
const juce::StringArray magnitudePlots { "Magnitude1", "Magnitude2" };
const juce::StringArray phasePlots { "Phase1", "Phase2" };
const juce::StringArray irFrequencyPlots { "IRFreq1", "IRFreq2" };

// Appends the lists in the order given and keeps duplicates, so the lists passed in must not
// overlap or a toggle would flip the same plot twice.
juce::StringArray joined (std::initializer_list<juce::StringArray> lists)
{
    juce::StringArray result;
    for (const auto& list : lists)
        result.addArray (list);
    return result;
}

/** A plot group key: the plots of the two property steps (replace, toggle) and where each
    step stores the bits (an empty section: not stored). */
struct PlotGroup
{
    const char* key;
    juce::StringArray replacePlots;   // "AllSpectrum" takes every spectrum and spectrograph plot instead
    juce::StringArray togglePlots;
    const char* replaceSection;
    const char* toggleSection;
    const char* propertiesKey;
};

const std::vector<PlotGroup>& plotGroups()
{
    using namespace ConfigKeys;
    // Built on the first call and kept for the rest of the program, which is why findGroup() can
    // return pointers into it. It copies the plot lists above, so those must be constructed before
    // anything calls this.
    static const std::vector<PlotGroup> groups {
        { "AllSpectrum", {}, joined ({ spectrumPlots, spectrographPlots }), SettingsSpec::section, SettingsSpec::section, SettingsSpec::specPlotProperties },
        { "AllRTA", spectrumPlots, spectrumPlots, SettingsSpec::section, SettingsSpec::section, SettingsSpec::specPlotProperties },
        { "AllSpectro", spectrographPlots, spectrographPlots, SettingsSpec::section, SettingsSpec::section, SettingsSpec::specPlotProperties },
        { "AllResponse", joined ({ phasePlots, magnitudePlots, { "LIRLIN", "LIRLOG", "LIRETC" } }), joined ({ phasePlots, magnitudePlots }),
          SettingsResp::section, SettingsResp::section, SettingsResp::respPlotProperties },
        { "AllMag", magnitudePlots, magnitudePlots, SettingsResp::section, SettingsResp::section, SettingsResp::respPlotProperties },
        { "AllPhase", phasePlots, phasePlots, SettingsResp::section, SettingsResp::section, SettingsResp::respPlotProperties },
        { "AllIRSpectro", { "IRSpectrograph1", "IRSpectrograph2" }, { "IRSpectrograph1", "IRSpectrograph2" },
          IRAnalysis::section, IRAnalysis::section, IRAnalysis::properties },
        { "AllIRTime", { "IRLin1", "IRLin2", "IRLog1", "IRLog2", "IRETC1", "IRETC2" }, { "IRLin1", "IRLin2", "IRLog1", "IRLog2", "IRETC1", "IRETC2" },
          IRAnalysis::section, IRAnalysis::section, IRAnalysis::properties },
        { "AllIRHisto", { "IRHistogram1", "IRHistogram2" }, {}, IRAnalysis::section, "", IRAnalysis::properties },
        { "AllIRFreq", {}, irFrequencyPlots, "", IRAnalysis::section, IRAnalysis::properties },
    };
    return groups;
}

// Null means that the key is no group, and callers then treat the name as that of a single plot.
// The match is exact and case-sensitive, so the name must be trimmed first.
const PlotGroup* findGroup (const juce::String& key)
{
    for (const auto& group : plotGroups())
        if (key == group.key)
            return &group;
    return nullptr;
}

// Looks at the plots the view holds now, so it also finds plots whose kind was changed or whose
// names are not in the fixed lists. The kinds passed must differ from each other, or a name would
// be added twice.
juce::StringArray plotsOfKinds (const CGraphView& view, std::initializer_list<int> kinds)
{
    juce::StringArray names;
    for (const auto& name : view.getPlotNames())
        if (auto* plot = view.findPlot (name))
            for (auto kind : kinds)
                if (plot->getKind() == kind)
                    names.add (name);
    return names;
}

juce::StringArray plotsWhere (const CGraphView& view, const std::function<bool (const CGraphPlot&)>& test)
{
    juce::StringArray names;
    for (const auto& name : view.getPlotNames())
        if (auto* plot = view.findPlot (name); plot != nullptr && test (*plot))
            names.add (name);
    return names;
}

/** The plots the range and limit steps of the first axis act on. */
juce::StringArray primaryPlots (const juce::String& key)
{
    // A key without a case here, such as "AllIRTime", is passed on unchanged as the only name.
    if (key == "AllSpectrum")  return joined ({ spectrumPlots, spectrographPlots });
    if (key == "AllRTA")       return spectrumPlots;
    if (key == "AllSpectro")   return spectrographPlots;
    if (key == "AllResponse" || key == "AllMag" || key == "AllPhase")
        return joined ({ phasePlots, magnitudePlots });
    return { key };
}

/** A spectrograph's colour range; the limit that makes room for the other is set first. */
void setColourRange (CGraphPlot& plot, float low, float high)
{
    const juce::ScopedLock plotLock (plot.getLock());
    // The minimum stays below the maximum between the two calls, given low < high, which the
    // callers check. From -100..-40 to -30..0, low is not below the old maximum, so the maximum
    // moves to 0 first; from -100..-40 to -120..-60 the minimum can move first.
    if (low >= plot.getSpectroMax())
        plot.setSpectroMax (high), plot.setSpectroMin (low);
    else
        plot.setSpectroMin (low), plot.setSpectroMax (high);
}

void storeText (const char* section, const char* key, const juce::String& text)
{
    ConfigStore::getInstance()->setValue ({ section }, key, text);
}

void storeFloat (const char* section, const char* key, float value)
{
    ConfigStore::getInstance()->setFloat ({ section }, key, value);
}
}

void CCommandGraphPlot::reset()
{
    viewName.clear();
    plotName.clear();
    frequencyScale = -1;
    primaryRange = primaryLimits = secondaryRange = secondaryLimits = false;
    primaryMin = primaryMax = secondaryMin = secondaryMax = 0.0f;
    timeWindow = false;
    timeStart = timeLength = 0.0f;
    dbInterval = false;
    dbIntervalValue = 0;
    irMaster = false;
    irMasterType = 0;
    // Kind 0 is a real kind (spectrum), so "no kind" has to be -1; the same holds for position.
    plotKind = -1;
    position = -1;
    setPlotKindStep = placeKind = setPropertiesStep = false;
    properties.clear();
    spectroRange = false;
    spectroMin = spectroMax = 0.0f;
    sliceHeight = false;
    sliceHeightValue = 0;
    history = false;
    historyValue = 0;
    dbScroll = false;
    dbScrollValue = 0;
    dbScale = false;
    dbScaleValue = 0;
    toggleProperty = false;
    propertyBit = 0;
    // A cleared reference sends the next run to the process-wide registry, so a caller with its
    // own registry has to set it again after each setter or run.
    graphRegistry = nullptr;
}

void CCommandGraphPlot::setPlotKind (int kind, const juce::String& view, const juce::String& plot)
{
    reset();
    setPlotKindStep = true;
    plotKind = kind;
    viewName = view;
    plotName = plot.trim();
}

void CCommandGraphPlot::setProperties (const juce::BigInteger& bits, const juce::String& view, const juce::String& plot)
{
    reset();
    setPropertiesStep = true;
    properties = bits;
    viewName = view;
    plotName = plot;
}

void CCommandGraphPlot::setSliceHeight (int height, const juce::String& view)
{
    reset();
    // The reset has already happened, so a refused height also drops whatever step the command
    // held before.
    if (height < 1 || height > 20)
        return;
    sliceHeight = true;
    sliceHeightValue = height;
    viewName = view;
}

void CCommandGraphPlot::storeSettings() const
{
    using namespace ConfigKeys;
    // Null for a single plot name, in which case the property bits are not stored: only groups
    // have a place in the store.
    const auto* group = findGroup (plotName);
    // Spectrum and magnitude plots have a section for the dB settings; with another kind, or none,
    // the three dB steps store nothing.
    const char* kindSection = plotKind == spectrumKind ? SettingsSpec::section : plotKind == magnitudeKind ? SettingsResp::section : nullptr;

    // a. dB grid interval; p., q. dB scale and scroll steps, by plot kind
    if (kindSection != nullptr && dbInterval && dbIntervalValue > 0)
        storeText (kindSection, SettingsSpec::dbInterval, juce::String (dbIntervalValue));
    // The key names are the same for both kinds and only the section differs, so the two kinds
    // keep separate values.
    if (kindSection != nullptr && dbScale)
        storeText (kindSection, SettingsSpec::dbScaleY, juce::String (dbScaleValue));
    if (kindSection != nullptr && dbScroll)
        storeText (kindSection, SettingsSpec::dbScrollY, juce::String (dbScrollValue));

    // h. master display type of the impulse view
    if (irMaster)
        storeText (IRAnalysis::section, IRAnalysis::irMasterType, juce::String (irMasterType));

    // k. the replaced display property bits; l. one stored bit flipped
    if (setPropertiesStep && group != nullptr && *group->replaceSection != 0)
        storeText (group->replaceSection, group->propertiesKey, properties.toString (10));
    // A group with an empty toggle section, such as "AllIRHisto", has nothing to flip in the
    // store.
    if (toggleProperty && group != nullptr && propertyBit >= 0 && *group->toggleSection != 0)
    {
        auto* config = ConfigStore::getInstance();
        juce::String text;
        config->getValue ({ group->toggleSection }, group->propertiesKey, text, {});
        auto bits = GraphViewSettings::parseDisplayOptions (text);
        // The flip starts from the stored value, not from what a plot shows. With bits 0 and 2
        // stored, flipping bit 1 writes "7", and flipping it again writes "5".
        bits.setBit (propertyBit, ! bits[propertyBit]);
        config->setValue ({ group->toggleSection }, group->propertiesKey, bits.toString (10));
    }

    // m. spectrograph colour range; n., o. slice height and history
    if (spectroRange && spectroMax > spectroMin && (plotName == "AllSpectro" || plotName == "AllIRSpectro"))
    {
        // The same two keys are used in both sections, so the spectrum view and the impulse view
        // remember their colour ranges separately.
        const char* section = plotName == "AllSpectro" ? SettingsSpec::section : IRAnalysis::section;
        storeFloat (section, SettingsSpec::spectroMin, spectroMin);
        storeFloat (section, SettingsSpec::spectroMax, spectroMax);
    }
    if (sliceHeight)
        storeText (SettingsSpec::section, SettingsSpec::spectroSliceHeight, juce::String (sliceHeightValue));
    if (history)
        storeText (SettingsSpec::section, SettingsSpec::spectroHistory, juce::String (historyValue));
}

bool CCommandGraphPlot::execute()
{
    using namespace ConfigKeys;

    // The trimming has to come before findGroup() and storeSettings(), which compare the names
    // exactly.
    viewName = viewName.trim();
    plotName = plotName.trim();
    // Posted from a window, the command may run after that window and its registry are gone:
    // then no graph takes it (the settings are still stored).
    const bool registryGone = graphRegistry.wasObjectDeleted();
    // A reference that was never set is not counted as deleted, so it falls back to the
    // process-wide registry. When the registry is gone this also yields the process-wide one, but
    // the next lookup skips it, so a late command can't change another window's graph.
    auto* registry = graphRegistry != nullptr ? graphRegistry.get() : CGraphMgr::getInstance();
    if (viewName.isEmpty())
        viewName = "ActiveView";
    // "ActiveView" is looked up through the active graph; another name finds the graph that owns a
    // view of that name.
    auto* graph = registryGone ? nullptr
                : viewName == "ActiveView" ? registry->findGraph ("ActiveGraph") : registry->findGraphWithView (viewName);
    // The default is no group key, so a command without a plot name stores no property bits.
    if (plotName.isEmpty())
        plotName = "ActivePlot";
    const auto* group = findGroup (plotName);

    // What graphs made later start with is stored whether or not a view takes it now: an
    // options page applied with no view open keeps the user's settings.
    storeSettings();

    if (graph == nullptr)
    {
        // Without this the filled steps would stay set and could run later on a view they were not
        // meant for.
        reset();
        return false;
    }
    ScopedPlotLookup lookup (*graph, viewName);
    if (! lookup)
    {
        reset();
        return false;
    }
    auto& view = *lookup.getView();

    // The one plot a step names: "ActivePlot" is the view's active plot.
    auto singlePlot = plotName;
    // Only singlePlot takes the real name. plotName keeps "ActivePlot", so the group tests below
    // still see that no group was asked for.
    if (plotName == "ActivePlot")
        view.getActivePlotName (singlePlot);

    // Set by steps a to h alone. A command that holds just a later step, such as one filled by
    // setPlotKind(), returns false even after the step was carried out.
    bool ran = false;

    // a. dB grid interval
    if (dbInterval && dbIntervalValue > 0)
    {
        // Spectrum plots are found by their present kind, while the magnitude branch addresses its
        // two plots by fixed name. Other kinds are ignored and leave the result false.
        if (plotKind == spectrumKind)
        {
            for (const auto& name : plotsOfKinds (view, { spectrumKind }))
                view.setPlotLevelGridStep (dbIntervalValue, name);
            ran = true;
        }
        else if (plotKind == magnitudeKind)
        {
            for (const auto& name : magnitudePlots)
                view.setPlotLevelGridStep (dbIntervalValue, name);
            ran = true;
        }
    }

    // b. frequency scale
    if (frequencyScale != -1 && (plotName == "AllSpectrum" || plotName == "AllResponse"))
    {
        // Chosen by what the plots show now, so the response group covers whichever plots report a
        // transfer function, not just those in the fixed lists.
        const auto names = plotName == "AllSpectrum" ? plotsOfKinds (view, { spectrumKind, spectrographKind })
                                                     : plotsWhere (view, [] (const CGraphPlot& p) { return p.isTransferFunction(); });
        for (const auto& name : names)
            view.setPlotFrequencyScale (frequencyScale, name);
        ran = true;
    }

    // For a single plot both axes act on singlePlot; for a group the two axes may reach different
    // plots.
    const auto firstAxisPlots = group != nullptr ? primaryPlots (plotName) : juce::StringArray { singlePlot };
    auto secondAxisPlots = [&] (bool limits) -> juce::StringArray
    {
        // Ranges reach each plot that shows a spectrum now, while limits go to the two named
        // spectrum plots.
        if (plotName == "AllRTA")     return limits ? spectrumPlots : plotsOfKinds (view, { spectrumKind });
        // Phase plots take a shown range on this axis but no limits. The limits step still counts
        // as run with this empty list.
        if (plotName == "AllPhase")   return limits ? juce::StringArray() : phasePlots;
        if (plotName == "AllMag")     return magnitudePlots;
        if (plotName == "AllIRFreq")  return irFrequencyPlots;
        // Groups without a second axis of their own give an empty list, so their group key is not
        // mistaken for a plot name.
        if (group != nullptr)         return {};
        return { singlePlot };
    };

    // c. to f. ranges (what is shown) and limits (what a zoom reset returns to)
    if (primaryRange)
    {
        for (const auto& name : firstAxisPlots)
            view.setPlotXRange (name, primaryMin, primaryMax);
        ran = true;
    }
    if (secondaryRange)
    {
        for (const auto& name : secondAxisPlots (false))
            view.setPlotYRange (name, secondaryMin, secondaryMax);
        ran = true;
    }
    if (primaryLimits)
    {
        for (const auto& name : firstAxisPlots)
            view.setPlotDefaultXRange (name, primaryMin, primaryMax);
        ran = true;
    }
    if (secondaryLimits)
    {
        for (const auto& name : secondAxisPlots (true))
            view.setPlotDefaultYRange (name, secondaryMin, secondaryMax);
        ran = true;
    }

    // g. time window
    if (timeWindow)
    {
        // Acts on one plot name, so a group key would be passed to the view as it stands.
        view.setTimeWindow (singlePlot, timeStart, timeLength);
        ran = true;
    }

    // h. master display type of the impulse view
    if (irMaster)
    {
        // A view without this plot is no failure: the type has been stored already and the step
        // counts as run.
        if (auto* master = view.findPlot ("IRMaster"))
            master->setMasterScale (irMasterType);
        ran = true;
    }

    // i., j. plot kinds
    if (placeKind && plotKind != -1 && position >= 0)
        view.setPlotKindAt (plotKind, position);
    // The name is empty when the active plot could not be named, and then no kind is set.
    if (setPlotKindStep && singlePlot.isNotEmpty())
        view.setPlotKindByName (plotKind, singlePlot);

    // k. replace the display property bits
    if (setPropertiesStep)
    {
        const auto names = group == nullptr ? juce::StringArray()
                         : plotName == "AllSpectrum" ? plotsOfKinds (view, { spectrumKind, spectrographKind })
                                                     : group->replacePlots;
        for (const auto& name : names)
            if (auto* plot = view.findPlot (name))
            {
                // Held over the whole loop and the apply call, so that code taking the same lock
                // can't see half of the old bits mixed with the new ones.
                const juce::ScopedLock plotLock (plot->getLock());
                // Covers all options, so this replaces rather than adds: properties of 5 turns on
                // options 0 and 2 and turns the others off. Bits above the highest set one read as
                // off.
                for (int bit = 0; bit < CGraphPlot::optionCount; ++bit)
                    plot->setDisplayOption (bit, properties[bit]);
                plot->applyDisplayOptions();
            }
    }

    // l. flip one display property bit: stored bit and plots' bits each flip on their own
    if (toggleProperty && group != nullptr && propertyBit >= 0)
    {
        // Plots that differed before still differ afterwards, because each flips its own bit
        // instead of copying the stored one.
        for (const auto& name : group->togglePlots)
            if (auto* plot = view.findPlot (name))
            {
                const juce::ScopedLock plotLock (plot->getLock());
                plot->setDisplayOption (propertyBit, ! plot->getDisplayOption (propertyBit));
                plot->applyDisplayOptions();
            }
    }

    // m. spectrograph colour range: stored, and the spectrographs and their range sliders take it
    if (spectroRange && spectroMax > spectroMin)
    {
        if (plotName == "AllSpectro")
        {
            // Goes by kind, so a spectrograph shown in a plot with another name takes the range
            // too.
            for (const auto& name : plotsOfKinds (view, { spectrographKind }))
                if (auto* plot = view.findPlot (name))
                    setColourRange (*plot, spectroMin, spectroMax);
            // The sliders are sought in all plots of the view, not just in the spectrographs; a
            // plot without them is passed over.
            for (const auto& name : view.getPlotNames())
                if (auto* plot = view.findPlot (name))
                {
                    if (auto slider = plot->findWidget (GraphViewWidgets::spectroMinSlider))
                        slider->setValueY (spectroMin, false);
                    if (auto slider = plot->findWidget (GraphViewWidgets::spectroMaxSlider))
                        slider->setValueY (spectroMax, false);
                }
        }
        else if (plotName == "AllIRSpectro")
        {
            // The impulse group sets its two named plots and moves no sliders.
            for (const auto* name : { "IRSpectrograph1", "IRSpectrograph2" })
                if (auto* plot = view.findPlot (name))
                    setColourRange (*plot, spectroMin, spectroMax);
        }
    }

    // n., o. spectrograph slice height and history
    if (sliceHeight)
        view.setSpectrographSliceHeight (sliceHeightValue);
    if (history)
    {
        // Only plots that are spectrographs now take the depth; the stored value serves those made
        // later.
        for (const auto& name : plotsOfKinds (view, { spectrographKind }))
            if (auto* plot = view.findPlot (name))
            {
                const juce::ScopedLock plotLock (plot->getLock());
                plot->setHistoryDepth (historyValue);
            }
    }

    // p., q. dB scale (zoom step) and dB scroll step of the plots of a kind
    if (dbScale || dbScroll)
    {
        // Needs plotKind to be filled along with the step. Kind 1 changes the spectrographs of
        // this view but is not stored, because storeSettings() has a section for kinds 0 and 2
        // only.
        for (const auto& name : plotsOfKinds (view, { plotKind }))
            if (auto* plot = view.findPlot (name))
            {
                if (dbScale)
                    plot->setLevelZoomStep (dbScaleValue);
                if (dbScroll)
                    plot->setLevelScrollStep (dbScrollValue);
            }
    }

    // The result is kept in a local variable, so clearing the command here does not affect it.
    reset();
    return ran;
}

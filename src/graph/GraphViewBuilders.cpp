/*
 * Assembles the graph's live, impulse and multi-spectrum views: makes their plots, applies the
 * saved settings, attaches widgets and links the cursors. The live and impulse builders go through
 * buildNamedView, which refills a view of that name or adds a new one; the multi-spectrum builder
 * adds a new view on each call. Every plot comes from createGraphPlot and is then owned by the
 * view, so later set-up works through a raw pointer that is null when the view refused the plot.
 * Links and cursor tracking come after the plots, since links find plots by name.
 */
#include "graph/GraphViewBuilders.h"

#include "graph/CGraph.h"
#include "graph/CGraphView.h"
#include "graph/CWidgetSlider.h"
#include "graph/CWidgetTraceStack.h"
#include "graph/CWidgetView.h"
#include "graph/GraphViewSettings.h"
#include "graph/ScopedPlotLookup.h"
#include "data/CDataMgr.h"

#include <functional>
#include <vector>

namespace
{
using Kind = CGraphPlot::Kind;
// Bit masks that createGraphPlot tests side by side. Live plots get a strip on the right as well,
// impulse plots do not.
constexpr int liveLabelSides = CGraphAxisLabel::left | CGraphAxisLabel::right | CGraphAxisLabel::bottom;
constexpr int impulseLabelSides = CGraphAxisLabel::left | CGraphAxisLabel::bottom;
// buildNamedView looks an existing view up by this name, so the same text has to be used on every
// build for a rebuild to happen in place.
const juce::String liveViewName { "ViewLive" };
const juce::String impulseViewName { "ViewImpulse" };
const juce::Colour sliderSilver { 0xFFC0C0C0 };

// Relies on the live impulse kinds being consecutive numbers with linear first and ETC last.
// addLiveImpulseChoice counts on the same order.
bool isLiveImpulseKind (int kind) { return kind >= Kind::liveImpulseLinearKind && kind <= Kind::liveImpulseEtcKind; }

/** What a view showed before a rebuild: its shown kinds top to bottom (without the live
    impulse plot, which the view brings back itself) and whether a live impulse plot showed. */
struct ShownLayout
{
    std::vector<int> kinds;
    bool liveImpulse = false;
};

// Has to run before the view's plots are cleared, because it reads the kinds from the plots
// themselves. A spectrum, a live impulse plot and a phase plot, for example, give the kinds
// spectrum and phase with liveImpulse true.
ShownLayout shownLayoutOf (const CGraphView& view)
{
    ShownLayout layout;
    for (auto* plot : view.getShownPlots())
    {
        if (isLiveImpulseKind (plot->getKind()))
            layout.liveImpulse = true;
        else
            layout.kinds.push_back (plot->getKind());
    }
    return layout;
}

void showLayout (CGraphView& view, const ShownLayout& layout)
{
    // A position is the index among the remembered kinds, so the live impulse plot takes up no
    // number; it is switched on separately once the others are placed. Unlike the initial layouts,
    // this does not set the number of plots.
    for (size_t i = 0; i < layout.kinds.size(); ++i)
        view.setPlotKindAt (layout.kinds[i], (int) i);
    if (layout.liveImpulse)
        view.setLiveIRVisible (true);
}

void applyOptions (CGraphPlot& plot, const juce::BigInteger& options)
{
    // Every option is written, not just the set ones: a BigInteger reads false beyond its highest
    // bit, so a short set also clears the remaining options. The plot then acts on them once,
    // after the last bit.
    for (int bit = 0; bit < CGraphPlot::optionCount; ++bit)
        plot.setDisplayOption (bit, options[bit]);
    plot.applyDisplayOptions();
}

void applyReadout (CGraphView& view, const GraphViewSettings::Readout& readout)
{
    view.setNoteReadout (readout.noteId);
    view.setWavelengthReadout (readout.wavelength);
    view.setDistanceReadout (readout.distance);
}

void applyCursorTracking (CGraphView& view, const GraphViewSettings::Readout& readout)
{
    // The settings say whether a cursor is free and the view wants to know whether it tracks,
    // hence the negations. The first argument picks the cursor: false for the one governed by
    // freeCursor, true for the one governed by freeLocked.
    view.setCursorTracking (false, ! readout.freeCursor);
    view.setCursorTracking (true, ! readout.freeLocked);
}

/** The target-curve command's effect on this view: shown, and the library's curves in name order. */
void showTargetCurves (CGraphView& view, const GraphViewSettings::Readout& readout)
{
    // This only switches the curves on. With the setting off the view is left as it is, and the
    // library is not loaded.
    if (! readout.targetCurves)
        return;
    view.setTargetCurvesShown (true);
    view.loadTargetCurvesFromLibrary();
}

//==============================================================================
// Widget makers.

std::shared_ptr<CWidgetSlider> makeSlider (const juce::String& name, const juce::String& ownerName, double low, double high,
                                           double value, int flags, IWidgetListener* listener)
{
    auto slider = std::make_shared<CWidgetSlider> (name, ownerName);
    slider->setRangeY (low, high);
    slider->setValueY (value, false);
    CColorF colour;
    colour.setFromColour (sliderSilver);
    slider->setColour (colour);
    slider->setLayoutFlags (flags);
    // The listener joins last, so setting the range, value and colour above cannot call it. Null
    // is allowed and leaves the slider without one.
    if (listener != nullptr)
        slider->addListener (listener);
    return slider;
}

// The level limits of the spectrographs as one pair. The pointers are shared because the same two
// sliders are added to several plots of a view.
struct SpectroSliders
{
    std::shared_ptr<CWidgetSlider> low, high;
};

SpectroSliders makeSpectroSliders (const GraphViewSettings::Spectrum& spectrum, IWidgetListener* listener)
{
    // Both sliders run over the same range, -200 to 0, and start at the saved limits. The owner
    // name given here is the live view's first spectrum; buildMultiSpectrumView replaces it, as
    // its plots have random names.
    return { makeSlider (GraphViewWidgets::spectroMinSlider, "Spectrum1", -200.0, 0.0, spectrum.spectroMin, 2, listener),
             makeSlider (GraphViewWidgets::spectroMaxSlider, "Spectrum1", -200.0, 0.0, spectrum.spectroMax, 2, listener) };
}

std::shared_ptr<CWidgetSlider> makeCoherenceSlider (double threshold, IWidgetListener* listener)
{
    return makeSlider (GraphViewWidgets::coherenceSlider, "Magnitude1", 0.0, 1.0, threshold, 4, listener);
}

void addTraceStack (CGraphPlot& plot)
{
    // Each plot gets a stack of its own, named after the plot, in contrast to the sliders, which
    // plots share.
    plot.addWidget (std::make_shared<CWidgetTraceStack> (GraphViewWidgets::traceStackName (plot.getName()), plot.getName()),
                    CGraphPlot::traceStackRole);
}

/** The short caption of a plot's view choice ("Spectro1" for "Spectrograph1", "Mag2" for
    "Magnitude2"); other names stand as they are. */
juce::String viewCaptionOf (const juce::String& plotName)
{
    if (plotName.startsWith ("Spectrograph"))
        return "Spectro" + plotName.fromFirstOccurrenceOf ("Spectrograph", false, false);
    if (plotName.startsWith ("Magnitude"))
        return "Mag" + plotName.fromFirstOccurrenceOf ("Magnitude", false, false);
    return plotName;
}

/** The view choice of a spectrum, spectrograph, magnitude or phase plot, showing its kind. */
void addViewChoice (CGraphPlot& plot, const juce::String& caption)
{
    static const juce::StringArray items { "RTA", "Spectrograph", "Phase", "Magnitude" };
    const int kind = plot.getKind();
    // The index has to match the order of the items above. A spectrum gives 0, a spectrograph 1
    // and a phase plot 2; whatever else comes in is shown as "Magnitude".
    const int selected = kind == Kind::spectrumKind ? 0 : kind == Kind::spectrographKind ? 1 : kind == Kind::phaseKind ? 2 : 3;
    auto widget = std::make_shared<CWidgetView> (GraphViewWidgets::viewChoice, caption);
    widget->setItems (items, selected);
    plot.addWidget (widget, 0);
}

/** The view choice of a live impulse plot: "Lin", "Log", "Etc". */
void addLiveImpulseChoice (CGraphPlot& plot)
{
    auto widget = std::make_shared<CWidgetView> (GraphViewWidgets::viewChoice, plot.getName());
    // The distance from the linear kind is the item's index, so the linear kind selects "Lin" and
    // the next number up selects "Log".
    widget->setItems ({ "Lin", "Log", "Etc" }, plot.getKind() - Kind::liveImpulseLinearKind);
    plot.addWidget (widget, 0);
}

//==============================================================================
// Plot makers: each returns the plot added to the view (null when refused).

CGraphPlot* addToView (CGraphView& view, std::unique_ptr<CGraphPlot> plot)
{
    // Taken before the move, which leaves the unique_ptr empty. A negative result from addPlot
    // means refusal, and the caller must then not touch the plot again.
    auto* raw = plot.get();
    return view.addPlot (std::move (plot)) >= 0 ? raw : nullptr;
}

void addSpectrumPlot (CGraphView& view, const juce::String& name, const juce::String& caption, float share,
                      const GraphViewSettings::Spectrum& spectrum, IPlotListener* plotListener, const SpectroSliders* sliders)
{
    auto plot = createGraphPlot (name, liveLabelSides);
    if (plot == nullptr)
        return;
    plot->setLevelGridStep (spectrum.gridStep);
    plot->setPlotKind (Kind::spectrumKind);
    plot->setHeightShare (share);
    // The grid step, kind and height share are set while the plot is still ours. The rest follows
    // only once the view has accepted it, so a refused plot never gets a listener or a shared
    // slider.
    auto* p = addToView (view, std::move (plot));
    if (p == nullptr)
        return;
    applyOptions (*p, spectrum.options);
    p->setFrequencyScale (spectrum.frequencyScale);
    p->setYRange (spectrum.rtaMin, spectrum.rtaMax);
    p->setLevelScrollStep (spectrum.scrollStep);
    p->setLevelZoomStep (spectrum.zoomStep);
    if (plotListener != nullptr)
        p->addPlotListener (plotListener);
    // The live view puts the spectrograph limits on its spectrum plots too. The multi-spectrum
    // view passes null here and gives them to its spectrographs alone.
    if (sliders != nullptr)
    {
        p->addWidget (sliders->low, CGraphPlot::spectroMinRole);
        p->addWidget (sliders->high, CGraphPlot::spectroMaxRole);
    }
    addTraceStack (*p);
    addViewChoice (*p, caption);
}

CGraphPlot* addSpectrographPlot (CGraphView& view, const juce::String& name, const juce::String& caption, float share,
                                 const GraphViewSettings::Spectrum& spectrum, IPlotListener* plotListener, const SpectroSliders& sliders)
{
    auto plot = createGraphPlot (name, liveLabelSides);
    if (plot == nullptr)
        return nullptr;
    plot->setLevelGridStep (spectrum.gridStep);
    plot->setPlotKind (Kind::spectrographKind);
    plot->setHeightShare (share);
    auto* p = addToView (view, std::move (plot));
    if (p == nullptr)
        return nullptr;
    applyOptions (*p, spectrum.options);
    p->setFrequencyScale (spectrum.frequencyScale);
    // The same saved limits the sliders were made with, so plot and sliders start in agreement.
    p->setSpectroMin (spectrum.spectroMin);
    p->setSpectroMax (spectrum.spectroMax);
    p->setSliceHeight (spectrum.sliceHeight);
    p->setHistoryDepth (spectrum.history);
    if (plotListener != nullptr)
        p->addPlotListener (plotListener);
    p->addWidget (sliders.low, CGraphPlot::spectroMinRole);
    p->addWidget (sliders.high, CGraphPlot::spectroMaxRole);
    addTraceStack (*p);
    addViewChoice (*p, caption);
    // Returned so that buildMultiSpectrumView can name this plot as the sliders' owner.
    return p;
}

void fillLiveView (CGraphView& view, IPlotListener* plotListener, IWidgetListener* widgetListener,
                   const GraphViewSettings::Readout& readout, double coherenceThreshold)
{
    applyReadout (view, readout);
    const auto spectrum = GraphViewSettings::readSpectrum();
    // Made once, ahead of the plots, so that the spectrum and spectrograph plots share one pair
    // and both magnitude plots share one coherence slider.
    const auto sliders = makeSpectroSliders (spectrum, widgetListener);
    const auto coherenceSlider = makeCoherenceSlider (coherenceThreshold, widgetListener);

    // Two plots of each kind are created up front, whatever is to be shown. The layout step in
    // buildNamedView picks among them by kind afterwards.
    for (const juce::String name : { "Spectrum1", "Spectrum2" })
        addSpectrumPlot (view, name, name, 0.5f, spectrum, plotListener, &sliders);
    for (const juce::String name : { "Spectrograph1", "Spectrograph2" })
        addSpectrographPlot (view, name, viewCaptionOf (name), 0.5f, spectrum, plotListener, sliders);

    const auto response = GraphViewSettings::readResponse();
    const std::pair<const char*, int> liveImpulsePlots[] { { "LIRLIN", Kind::liveImpulseLinearKind },
                                                           { "LIRLOG", Kind::liveImpulseLogKind },
                                                           { "LIRETC", Kind::liveImpulseEtcKind } };
    for (const auto& [name, kind] : liveImpulsePlots)
    {
        auto plot = createGraphPlot (name, liveLabelSides);
        if (plot == nullptr)
            continue;
        plot->setPlotKind (kind);
        plot->setHeightShare (0.2f);
        applyOptions (*plot, response.options);
        if (plotListener != nullptr)
            plot->addPlotListener (plotListener);
        // The kind, options and listener are already set by now; only the choice widget waits
        // until the view has accepted the plot.
        if (auto* p = addToView (view, std::move (plot)))
            addLiveImpulseChoice (*p);
    }

    for (const juce::String number : { "1", "2" })
    {
        if (auto plot = createGraphPlot ("Phase" + number, liveLabelSides))
        {
            plot->setPlotKind (Kind::phaseKind);
            plot->setHeightShare (0.5f);
            if (auto* p = addToView (view, std::move (plot)))
            {
                applyOptions (*p, response.options);
                p->setFrequencyScale (response.frequencyScale);
                p->setYRange (response.phaseMin, response.phaseMax);
                if (plotListener != nullptr)
                    p->addPlotListener (plotListener);
                addTraceStack (*p);
                addViewChoice (*p, p->getName());
            }
        }
        if (auto plot = createGraphPlot ("Magnitude" + number, liveLabelSides))
        {
            plot->setHeightShare (0.5f);
            plot->setLevelGridStep (response.gridStep);
            plot->setPlotKind (Kind::magnitudeKind);
            if (auto* p = addToView (view, std::move (plot)))
            {
                applyOptions (*p, response.options);
                // The saved range serves as both the default and the current range of the plot.
                p->setDefaultYRange (response.magMin, response.magMax);
                p->setYRange (response.magMin, response.magMax);
                p->setFrequencyScale (response.frequencyScale);
                p->setLevelScrollStep (response.scrollStep);
                p->setLevelZoomStep (response.zoomStep);
                if (plotListener != nullptr)
                    p->addPlotListener (plotListener);
                p->addWidget (coherenceSlider, CGraphPlot::coherenceBlankingRole);
                addTraceStack (*p);
                addViewChoice (*p, viewCaptionOf (p->getName()));
            }
        }
    }

    // (source, target, y link): every link follows in x and draws the source's crosshair.
    const std::tuple<const char*, const char*, bool> links[] {
        { "Magnitude1", "Phase1", false }, { "Phase1", "Magnitude1", false }, { "Magnitude2", "Phase2", false },
        { "Phase2", "Magnitude2", false }, { "Magnitude1", "Phase2", false }, { "Phase2", "Magnitude1", false },
        { "Magnitude2", "Phase1", false }, { "Phase1", "Magnitude2", false },
        { "Magnitude1", "Magnitude2", true }, { "Magnitude2", "Magnitude1", true }, { "Phase1", "Phase2", true },
        { "Phase2", "Phase1", true },
        { "LIRLIN", "LIRETC", false }, { "LIRLIN", "LIRLOG", false }, { "LIRETC", "LIRLIN", false },
        { "LIRLOG", "LIRLIN", false }, { "LIRETC", "LIRLOG", true }, { "LIRLOG", "LIRETC", true }
    };
    // Each entry works one way, so a pair that follows mutually is listed twice. Magnitude and
    // phase have no common y scale and are linked in x only; two magnitude plots, two phase plots,
    // and the log and ETC impulse plots also share y.
    for (const auto& [source, target, yLink] : links)
        view.linkPlots (source, target, yLink, true);

    applyCursorTracking (view, readout);
    // Only the linear plot is given the window, after its links to the log and ETC plots exist.
    // The window starts at 0 and its length in ms follows from the FFT size and the sample rate.
    view.setTimeWindow ("LIRLIN", 0.0f, GraphViewSettings::liveImpulseSpanMs (response.liveImpulseFftSize, readout.sampleRate));
}

void fillImpulseView (CGraphView& view, const GraphViewSettings::Readout& readout)
{
    applyReadout (view, readout);
    const auto impulse = GraphViewSettings::readImpulse();

    if (auto plot = createGraphPlot ("IRMaster", impulseLabelSides))
    {
        plot->setPlotKind (Kind::impulseMasterKind);
        // The master's 0.2 and two plots of 0.4 add up to a full height of 1.
        plot->setHeightShare (0.2f);
        plot->setMasterScale (impulse.masterType);
        plot->setShown (true);
        addToView (view, std::move (plot));
    }
    for (const auto* name : { "IRLog1", "IRLog2", "IRETC1", "IRETC2" })
        if (auto plot = createGraphPlot (name, impulseLabelSides))
        {
            plot->setLevelGridStep (6);
            // The kind is read from the name, so IRLog1 becomes a log plot and IRETC1 an ETC plot.
            // A name added to this list with another prefix would become ETC as well.
            plot->setPlotKind (juce::String (name).startsWith ("IRLog") ? Kind::impulseLogKind : Kind::impulseEtcKind);
            plot->setHeightShare (0.4f);
            plot->setDecayOnly (impulse.timeIntegration);
            plot->setDecayOverlay (impulse.t60Markers);
            if (auto* p = addToView (view, std::move (plot)))
                applyOptions (*p, impulse.options);
        }
    for (const auto* name : { "IRLin1", "IRLin2" })
        if (auto plot = createGraphPlot (name, impulseLabelSides))
        {
            plot->setPlotKind (Kind::impulseLinearKind);
            plot->setShown (false);
            plot->setHeightShare (0.4f);
            if (auto* p = addToView (view, std::move (plot)))
                applyOptions (*p, impulse.options);
        }
    for (const auto* name : { "IRFreq1", "IRFreq2" })
        if (auto plot = createGraphPlot (name, impulseLabelSides))
        {
            plot->setPlotKind (Kind::impulseFrequencyKind);
            plot->setShown (false);
            plot->setHeightShare (0.4f);
            plot->setLevelGridStep (3);
            // These plots take a saved y range where the other pairs here take the display
            // options.
            if (auto* p = addToView (view, std::move (plot)))
                p->setYRange (impulse.freqMin, impulse.freqMax);
        }
    for (const auto* name : { "IRSpectrograph1", "IRSpectrograph2" })
        if (auto plot = createGraphPlot (name, impulseLabelSides))
        {
            plot->setPlotKind (Kind::impulseSpectrographKind);
            plot->setShown (true);
            plot->setHeightShare (0.4f);
            plot->setLevelGridStep (6);
            plot->setSpectroMin ((float) impulse.spectroMin);
            plot->setSpectroMax ((float) impulse.spectroMax);
            if (auto* p = addToView (view, std::move (plot)))
                applyOptions (*p, impulse.options);
        }
    for (const auto* name : { "IRHistogram1", "IRHistogram2" })
        if (auto plot = createGraphPlot (name, impulseLabelSides))
        {
            plot->setPlotKind (Kind::impulseHistogramKind);
            plot->setShown (true);
            plot->setLevelGridStep (1);
            plot->setHeightShare (0.4f);
            applyOptions (*plot, impulse.options);
            addToView (view, std::move (plot));
        }

    // The master plot and the time plots follow each other in x only; the log, linear and
    // ETC plots follow the plots of the two other kinds in x and y, with crosshairs.
    const juce::StringArray timePlots { "IRLog1", "IRLog2", "IRETC1", "IRETC2", "IRLin1", "IRLin2" };
    // Master to plot and plot to master are separate links, hence two loops over the same names.
    for (const auto& name : timePlots)
        view.linkPlots ("IRMaster", name, false, false);
    for (const auto& name : timePlots)
        view.linkPlots (name, "IRMaster", false, false);
    const juce::StringArray byKind { "IRLog1", "IRLog2", "IRLin1", "IRLin2", "IRETC1", "IRETC2" };
    for (const auto& source : byKind)
        for (const auto& target : byKind)
        {
            // Looked up because the kinds decide, and because a plot the view refused is null and
            // gets no link. Comparing kinds also rules out linking a plot to itself. IRLog1 to
            // IRLog2 is skipped and IRLog1 to IRETC1 is linked; with all six plots present, 24 of
            // the 36 ordered pairs remain.
            auto* from = view.findPlot (source);
            auto* to = view.findPlot (target);
            if (from != nullptr && to != nullptr && from->getKind() != to->getKind())
                view.linkPlots (source, target, true, true);
        }

    applyCursorTracking (view, readout);
}

/** Rebuilds the named view in place (under the graph's lock) and shows again the kinds it
    showed, or makes, fills and adds a new one and gives it its initial layout (also a rebuilt
    view that showed nothing). The view, or null when the graph refused a new one. */
CGraphView* buildNamedView (CGraph& graph, const juce::String& viewName, const std::function<void (CGraphView&)>& fill,
                            const std::function<void (CGraphView&)>& showInitial)
{
    // Declared outside the lookup's scope because the layout is restored after it. It stays empty
    // for a new view, which leads to the initial layout below.
    ShownLayout previous;
    CGraphView* view = nullptr;
    {
        // The lookup lives only for this block and is gone before addView and the layout calls
        // run. The view pointer is used beyond it, which needs the graph to keep the view
        // meanwhile.
        ScopedPlotLookup existing (graph, viewName);
        view = existing.getView();
        if (view != nullptr)
        {
            // The order matters: the layout is read while the old plots still exist, the new plots
            // are then filled in, and the traces are pruned last, against the new set of plots.
            previous = shownLayoutOf (*view);
            view->clearPlots();
            fill (*view);
            view->pruneTraces();
        }
    }
    if (view == nullptr)
    {
        auto fresh = std::make_unique<CGraphView> (viewName);
        view = fresh.get();
        // Filled before the graph receives it, so a new view is never in the graph half built and
        // needs no lookup around the filling.
        fill (*view);
        // On refusal the view has already been moved away, so the raw pointer must not be used and
        // null is returned.
        if (! graph.addView (std::move (fresh)))
            return nullptr;
    }
    if (previous.kinds.empty())
        showInitial (*view);
    else
        showLayout (*view, previous);
    return view;
}
}

//==============================================================================
juce::String GraphViewWidgets::traceStackName (const juce::String& plotName)
{
    // Spells the name in one place for whoever creates or looks up the widget; "Phase1" gives
    // "WidgetTraceStack:Phase1".
    return "WidgetTraceStack:" + plotName;
}

std::unique_ptr<CGraphPlot> createGraphPlot (const juce::String& name, int labelSides)
{
    // The label keeps a raw pointer to the plot and the plot takes ownership of the label. Moving
    // the unique_ptr into a view later does not move the plot itself, so that pointer stays good.
    auto plot = std::make_unique<CGraphPlot> (name);
    const std::pair<int, float> strips[] { { CGraphAxisLabel::left, 35.0f }, { CGraphAxisLabel::bottom, 24.0f },
                                           { CGraphAxisLabel::right, 24.0f }, { CGraphAxisLabel::top, 24.0f } };
    // Only the sides in the mask get a strip: the live mask gives 35 on the left and 24 at the
    // bottom and right, the impulse mask leaves out the right one.
    for (const auto& [side, thickness] : strips)
        if ((labelSides & side) != 0)
            plot->setAxisLabel (std::make_unique<CGraphAxisLabel> (plot.get(), side, thickness));
    return plot;
}

void buildLiveGraphView (CGraph* graph, IPlotListener* plotListener, IWidgetListener* widgetListener)
{
    if (graph == nullptr)
        return;
    const auto readout = GraphViewSettings::readReadout();
    // The data manager is asked before the graph's lock is taken (its own lock comes first).
    const double coherenceThreshold = CDataMgr::getInstance()->getAnalysisSettings().coherenceBlanking;
    // The lambdas capture locals by reference, which works because buildNamedView calls them
    // before it returns and does not keep them.
    auto* view = buildNamedView (*graph, liveViewName,
                                 [&] (CGraphView& v) { fillLiveView (v, plotListener, widgetListener, readout, coherenceThreshold); },
                                 [] (CGraphView& v)
                                 {
                                     // A live view without a remembered layout starts with a
                                     // single spectrum.
                                     v.setNumPlots (1);
                                     v.setPlotKindAt (Kind::spectrumKind, 0);
                                 });
    // Comes after the layout and outside the lookup's scope, and is skipped when the graph refused
    // the view.
    if (view != nullptr)
        showTargetCurves (*view, readout);
}

void buildImpulseGraphView (CGraph* graph)
{
    if (graph == nullptr)
        return;
    const auto readout = GraphViewSettings::readReadout();
    buildNamedView (*graph, impulseViewName, [&] (CGraphView& v) { fillImpulseView (v, readout); },
                    [] (CGraphView& v)
                    {
                        // The number of plots is set first, then the positions are filled from the
                        // top: the master, with a log plot below it.
                        v.setNumPlots (2);
                        v.setPlotKindAt (Kind::impulseMasterKind, 0);
                        v.setPlotKindAt (Kind::impulseLogKind, 1);
                    });
}

void buildMultiSpectrumView (CGraph* graph, int count, IWidgetListener* widgetListener)
{
    if (graph == nullptr)
        return;
    // A random name matches no existing view, so each call adds another view instead of rebuilding
    // one.
    auto view = std::make_unique<CGraphView> (juce::Uuid().toString());
    view->setMode (2);
    const auto readout = GraphViewSettings::readReadout();
    applyReadout (*view, readout);
    const auto spectrum = GraphViewSettings::readSpectrum();
    const auto sliders = makeSpectroSliders (spectrum, widgetListener);
    // Four spectra get 0.25 each. A count of zero or less avoids the division and gives a share of
    // 1, which goes unused because the loop does not run; the view is then added without these
    // plots.
    const float fraction = count > 0 ? 1.0f / (float) count : 0.0f;
    const float share = fraction > 0.0f && fraction <= 1.0f ? fraction : 1.0f;

    for (int i = 0; i < count; ++i)
    {
        const auto spectrumName = juce::Uuid().toString();
        addSpectrumPlot (*view, spectrumName, "Spectrum" + juce::String (i + 1), share, spectrum, nullptr, nullptr);
        // addSpectrumPlot returns nothing, so a lookup by name tells whether the plot was
        // accepted. The number of plots grows to i + 1 before position i is assigned.
        if (view->findPlot (spectrumName) != nullptr)
        {
            view->setNumPlots (i + 1);
            view->setPlotKindAt (Kind::spectrumKind, i);
        }
        if (auto* spectrograph = addSpectrographPlot (*view, juce::Uuid().toString(), "Spectro" + juce::String (i + 1),
                                                      share, spectrum, nullptr, sliders))
        {
            // The one pair of sliders sits on all the spectrographs of this view, and each new one
            // takes over as owner. With a count of 3 the third ends up owning them.
            sliders.low->setOwnerName (spectrograph->getName());
            sliders.high->setOwnerName (spectrograph->getName());
        }
    }

    // Kept because the move empties the unique_ptr; used only if the graph accepts the view.
    auto* added = view.get();
    if (! graph->addView (std::move (view)))
        return;
    applyCursorTracking (*added, readout);
    showTargetCurves (*added, readout);
}

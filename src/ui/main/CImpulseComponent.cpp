/*
 * Runs the impulse response page: a graph with its widgets, a side panel, a signal generator and a
 * view control, all working on one analysis object. Widget actions arrive in widgetChanged, which
 * changes the analysis directly or sends a plot command, while range changes of the master plot
 * come back through plotChanged and choose the part whose frequency response is computed. A new
 * impulse enters through impulseArrived, which resets the range, markers and size list. The
 * impulse's numbers, selection and crop range are shared under viewLock. Widgets must exist before
 * loadSettings runs, because it pushes values into them.
 */
#include "ui/main/CImpulseComponent.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "data/CDataMgr.h"
#include "dsp/FftSizeLabels.h"
#include "dsp/ISmoothing.h"
#include "dsp/NumericHelpers.h"
#include "graph/CGraph.h"
#include "graph/CGraphPlot.h"
#include "graph/CWidgetIRCrop.h"
#include "graph/CWidgetIRSpectrograph.h"
#include "graph/CWidgetSelection.h"
#include "graph/CWidgetSlider.h"
#include "graph/CWidgetSmoothing.h"
#include "graph/CWidgetView.h"
#include "graph/GraphViewBuilders.h"
#include "traces/CTraceImpulse.h"
#include "commands/CCommandGraphPlot.h"
#include "ui/controlbar/CSignalGeneratorCtrl.h"
#include "commands/CommandManager.h"
#include "ui/controlbar/dialogs/CImpulseAllBandsDlg.h"
#include "ui/controlbar/panels/ViewPanelParts.h"

namespace
{
namespace Keys = ConfigKeys::IRAnalysis;

const juce::String impulseView { "ViewImpulse" };
constexpr int impulseTraceKind = 16;
const CColorF silver { 0.7529f, 0.7529f, 0.7529f, 1.0f };
const CColorF white { 1.0f, 1.0f, 1.0f, 1.0f };

// The position in this list is the choice number that createWidgets gives each selector, and
// plotKindOf matches the same texts, so a renamed or moved entry has to be changed in all three
// places.
const juce::StringArray viewChoices { "Log", "Lin", "ETC", "Frequency", "Spectrograph", "Histogram" };
const juce::StringArray smoothingItems { "None", "1/48 Oct", "1/24 Oct", "1/12 Oct", "1/6 Oct", "1/3 Oct", "Octave" };
const juce::StringArray spectroPlots { "IRSpectrograph1", "IRSpectrograph2" };
const juce::StringArray rangePlots { "IRLog1", "IRLog2", "IRETC1", "IRETC2", "IRSpectrograph1", "IRSpectrograph2" };
const juce::StringArray markerPlots { "IRLog1", "IRLog2", "IRETC1", "IRETC2" };

ConfigStore& store() { return *ConfigStore::getInstance(); }

// A stored value outside low to high is replaced by the default, not moved to the nearest limit:
// an overlap of 120 with limits 0 to 99 and default 0 reads as 0.
int readInt (const char* key, int defaultValue, int low, int high)
{
    int value = defaultValue;
    store().getInt ({ Keys::section }, key, value, defaultValue);
    return value >= low && value <= high ? value : defaultValue;
}

void writeInt (const char* key, int value)
{
    store().setValue ({ Keys::section }, key, juce::String (value));
}

/** The plot kind a view selector's text names; -1 for none. */
int plotKindOf (const juce::String& text)
{
    if (text == "Spectrograph") return CGraphPlot::impulseSpectrographKind;
    if (text == "Frequency")    return CGraphPlot::impulseFrequencyKind;
    if (text == "Log")          return CGraphPlot::impulseLogKind;
    if (text == "Lin")          return CGraphPlot::impulseLinearKind;
    if (text == "ETC")          return CGraphPlot::impulseEtcKind;
    if (text == "Histogram")    return CGraphPlot::impulseHistogramKind;
    return -1;
}

/** Smoothing setting index to the widget's text and back (1 "None" for anything unknown). */
juce::String smoothingText (int index)
{
    switch (index)
    {
        case 2: return "Octave";
        case 3: return "1/3 Oct";
        case 4: return "1/6 Oct";
        case 5: return "1/12 Oct";
        case 6: return "1/24 Oct";
        case 7: return "1/48 Oct";
        default: return "None";
    }
}

// Searches the texts of smoothingText, so the two cannot drift apart. The search begins at 2
// because 1 is the fallback: "1/3 Oct" gives 3, and both "None" and an unknown text give 1.
int smoothingIndexOf (const juce::String& text)
{
    for (int index = 2; index <= 7; ++index)
        if (smoothingText (index) == text)
            return index;
    return 1;
}

// Kept from largest to smallest, because updateSpectrographFFTList offers the sizes in this order
// and falls back to its first entry.
constexpr int spectrographSizes[] = { 524288, 262144, 131072, 65536, 32768, 16384, 8192, 4096, 2048, 1024, 512, 256, 128 };

juce::File defaultImpulseFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Vantor v8").getChildFile ("Impulse");
}

/** The wait cursor for the scope of a long analysis step. */
struct ScopedWaitCursor
{
    ScopedWaitCursor() { juce::MouseCursor::showWaitCursor(); }
    ~ScopedWaitCursor() { juce::MouseCursor::hideWaitCursor(); }
};
}

//==============================================================================
CImpulseComponent::CImpulseComponent (const juce::String& componentName, PanelFactory makePanel)
    : ConfigurableComponent (componentName),
      GraphViewController ("GraphIRAnalysis")
{
    analysis.setComputeEnergyTimeCurve (true);
    analysis.setComputeFrequencyResponse (true);
    analysis.setComputeDecay (true);

    // Comes before loadSettings, which fills the size list, the overlap and the smoothing choice
    // of these widgets.
    createWidgets();

    if (auto* graph = getGraph())
    {
        addAndMakeVisible (*graph);
        trace = std::make_shared<CTraceImpulse> (&analysis, CDataMgr::getInstance()->makeTraceId (impulseTraceKind), juce::String());
        trace->setColour ({ 0.0f, 0.65f, 0.0f, 1.0f });
        graph->addTrace ("ActiveView", trace);
    }

    viewControl = std::make_unique<CViewCtrlIR> (*this);
    viewControl->setGraphManager (&getGraphMgr());
    addAndMakeVisible (*viewControl);

    generator = std::make_unique<CSignalGeneratorCtrl> ("SigGeneratorCtrl");
    generator->addListener (this);
    addAndMakeVisible (*generator);

    // The factory may be null or return nothing, so the page also has to work without a panel;
    // that is why the other methods test the pointer before using it.
    if (makePanel != nullptr)
        panel = makePanel (*this);
    if (panel != nullptr)
    {
        panel->addListener (this);
        addAndMakeVisible (*panel);
        // Gives the analysis the band and filter the panel starts with, so both agree before the
        // first impulse arrives.
        selectAnalysisBand();
    }

    addAndMakeVisible (getCommandBarButton());

    lastPath = defaultImpulseFolder();
    juce::String storedPath;
    // Only an absolute path is accepted, since juce::File expects one; an empty or relative entry
    // leaves the default folder in place.
    if (store().getValue ({ Keys::section }, Keys::lastPath, storedPath, {}) && storedPath.isNotEmpty()
        && juce::File::isAbsolutePath (storedPath))
        lastPath = juce::File (storedPath);

    loadSettings();
    setStatusText ("Ready");

    // Registered last, so that a change message finds the widgets, the panel and the settings
    // already in place.
    ChangeMessageHub::getInstance()->addListener (this);
}

CImpulseComponent::~CImpulseComponent()
{
    // The analysis thread, the driver and the sweep call back into the members that go first.
    capturing = false;
    // Capture is ended before the widgets, trace and panel are taken down, because a running one
    // would still report to them.
    analysis.cancelCapture();
    if (sweepMode)
        stopSweep();
    releaseRecordingDevice();
    delete allBands.getComponent();   // it reads the analysis, which goes with the view
    ChangeMessageHub::getInstance()->removeListener (this);
    stopTimer (repaintTimer);
    removeChildComponent (&getCommandBarButton());
    if (auto* graph = getGraph())
    {
        // The graph must forget this listener and the trace now: the trace holds a pointer to the
        // analysis, which is destroyed with this object.
        graph->removeComponentListener (this);
        graph->removeTrace (trace != nullptr ? trace->getId() : juce::String());
        removeChildComponent (graph);
    }
    panel.reset();
}

void CImpulseComponent::createWidgets()
{
    auto* graph = getGraph();
    // Without a graph no widget is made and the pointers stay null, which is why settings and
    // refresh code test them.
    if (graph == nullptr)
        return;
    // The plots are built first, because everything below is attached to a plot by its name.
    buildImpulseGraphView (graph);
    getGraphMgr().addImpulseMasterListener (graph->getName(), this);
    graph->addComponentListener (this);

    // The last value is an index into viewChoices, so each plot's selector starts on the kind that
    // plot shows: 3 for IRFreq1 selects "Frequency".
    struct Selector { const char* shortName; const char* plot; int choice; };
    for (const auto& s : { Selector { "Log1", "IRLog1", 0 }, Selector { "Log2", "IRLog2", 0 },
                           Selector { "Lin1", "IRLin1", 1 }, Selector { "Lin2", "IRLin2", 1 },
                           Selector { "ETC1", "IRETC1", 2 }, Selector { "ETC2", "IRETC2", 2 },
                           Selector { "Freq1", "IRFreq1", 3 }, Selector { "Freq2", "IRFreq2", 3 },
                           Selector { "Spectro1", "IRSpectrograph1", 4 }, Selector { "Spectro2", "IRSpectrograph2", 4 },
                           Selector { "Histo1", "IRHistogram1", 5 }, Selector { "Histo2", "IRHistogram2", 5 } })
    {
        // The "WidgetView" prefix matters beyond lookup: widgetChanged recognises selectors by it
        // and then casts to CWidgetView, so no other widget type may carry it in its name.
        auto selector = std::make_shared<CWidgetView> ("WidgetView" + juce::String (s.shortName), s.plot);
        selector->setItems (viewChoices, s.choice);
        if (s.choice == 4)
            selector->setColour (white);
        viewSelectors.push_back (selector);
        addToPlots (selector, { s.plot }, 0);
    }

    float low = -66.0f, high = -30.0f;
    store().getFloat ({ Keys::section }, Keys::spectroMin, low, -66.0f);
    store().getFloat ({ Keys::section }, Keys::spectroMax, high, -30.0f);
    // Walks over the addresses of the two members, so that the assignment in the loop fills
    // minSlider and maxSlider themselves.
    for (auto* slider : { &minSlider, &maxSlider })
    {
        const bool isMin = slider == &minSlider;
        *slider = std::make_shared<CWidgetSlider> (isMin ? "Min" : "Max", "IRLog1");
        (*slider)->setColour (silver);
        (*slider)->setRangeY (-200.0, 0.0);
        (*slider)->setValueY (isMin ? low : high, false);
        (*slider)->setLayoutFlags (2);
        // One slider object serves all six plots, so moving it on one plot moves it on the others
        // too.
        addToPlots (*slider, rangePlots, isMin ? CGraphPlot::spectroMinRole : CGraphPlot::spectroMaxRole);
    }

    spectrographWidget = std::make_shared<CWidgetIRSpectrograph>();
    spectrographWidget->setColour (white);
    spectrographWidget->setOverlap ((float) spectroOverlapPercent / 100.0f);
    updateSpectrographFFTList();
    addToPlots (spectrographWidget, spectroPlots, 0);

    smoothingWidget = std::make_shared<CWidgetSmoothing>();
    smoothingWidget->setItems (smoothingItems);
    smoothingWidget->setLayoutFlags (12);
    addToPlots (smoothingWidget, { "IRFreq1", "IRFreq2" }, 0);

    // Read without limits because the next step does the checking: 1 and 2 select "Log" and "ETC",
    // and any other stored number, such as 5, shows "Lin".
    const int masterType = readInt (Keys::irMasterType, 0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    masterWidget = std::make_shared<CWidgetSelection>();
    masterWidget->setItems ({ "Lin", "Log", "ETC" }, masterType == 1 || masterType == 2 ? masterType : 0);
    masterWidget->setLayoutFlags (10);
    addToPlots (masterWidget, { "IRMaster" }, 0);

    cropWidget = std::make_shared<CWidgetIRCrop>();
    cropWidget->setLayoutFlags (20);
    addToPlots (cropWidget, { "IRMaster" }, 0);

    timeZero = std::make_shared<CWidgetSlider> ("IRT0", "IRMaster");
    timeZero->setLabel ("%.2f ms", false);
    timeZero->setColour (silver);
    timeZero->setLayoutFlags (16);
    addToPlots (timeZero, { "IRMaster" }, 0);

    // Created in the order Ld, Le, Lr1, Lr2, Ln; kept in the analysis' order of points.
    for (const int point : { 0, 2, 3, 4, 1 })
    {
        markers[point] = std::make_shared<CWidgetSlider> (markerNames[point], "IRLog1");
        markers[point]->setLabel ("%.2f ms  %.2f dB", true);
        // The role is the Ld role plus the point number, so those role constants must be
        // consecutive and in point order: 0 is Ld, 1 Ln, 2 Le, 3 Lr1 and 4 Lr2.
        addToPlots (markers[point], markerPlots, CGraphPlot::decayMarkerLdRole + point);
    }
}

// Needs a graph, since its name is read without a test; createWidgets has already returned when
// there is none.
void CImpulseComponent::addToPlots (const std::shared_ptr<IWidget>& widget, const juce::StringArray& plots, int role)
{
    // The view listens through the first plot only; the others share the same object.
    const auto graphName = getGraph()->getName();
    for (int i = 0; i < plots.size(); ++i)
        getGraphMgr().addImpulsePlotWidget (graphName, plots[i], role, i == 0 ? this : nullptr, widget);
}

// Looks through the selectors, then the single widgets, then the decay markers, and returns the
// first match or null. The single widgets are copied as pointers to their common base so that one
// loop can handle their different types.
std::shared_ptr<IWidget> CImpulseComponent::findWidget (const juce::String& name) const
{
    for (const auto& selector : viewSelectors)
        if (selector->getName() == name)
            return selector;
    for (const std::shared_ptr<IWidget>& widget : { std::shared_ptr<IWidget> (minSlider), std::shared_ptr<IWidget> (maxSlider),
                                                    std::shared_ptr<IWidget> (timeZero), std::shared_ptr<IWidget> (spectrographWidget),
                                                    std::shared_ptr<IWidget> (smoothingWidget), std::shared_ptr<IWidget> (masterWidget),
                                                    std::shared_ptr<IWidget> (cropWidget) })
        if (widget != nullptr && widget->getName() == name)
            return widget;
    for (const auto& marker : markers)
        if (marker != nullptr && marker->getName() == name)
            return marker;
    return nullptr;
}

void CImpulseComponent::setViewModels (IIconFactory* factory)
{
    if (factory == nullptr)
        return;
    auto [twoPlots, threePlots] = ViewPanelParts::plotPicturesFrom (*factory, viewControl->findColour (juce::TextButton::textColourOffId));
    viewControl->setPlotImages (std::move (twoPlots), std::move (threePlots));
}

//============================================================================== settings
void CImpulseComponent::loadSettings()
{
    // Runs at construction and again whenever a configuration message arrives, so each step must
    // be harmless when repeated with unchanged values.
    overlapPercent = readInt (Keys::overlap, 0, 0, 99);

    alconsValue = readInt (Keys::alCons, CDecayAnalysis::defaultDirectWindowMs, 0, 100);
    analysis.setDirectWindow (alconsValue);

    const int threshold = readInt (Keys::magThreshold, 0, -120, 0);
    // The analysis is told only when the threshold differs from the one last loaded, so an
    // unrelated settings change does not set it again.
    if (threshold != magnitudeThreshold)
        analysis.setMagnitudeThreshold ((float) threshold);
    magnitudeThreshold = threshold;

    bool highPassOn = true;
    float corner = 8.0f;
    store().getBool ({ Keys::section }, Keys::hpf, highPassOn, true);
    store().getFloat ({ Keys::section }, Keys::hpfFreq, corner, 8.0f);
    // A switched-off filter is expressed as a corner of 0. The negated comparison also catches a
    // stored value that is not a number, which a plain "corner <= 0" would let through.
    if (! highPassOn || ! (corner > 0.0f))
        corner = 0.0f;
    highPassFrequency = corner;
    analysis.setHighPassFrequency (corner);   // nothing when the corner is unchanged

    spectroFftSize = readInt (Keys::spectroFft, 1024, 128, 32768);
    // Refills the list at once, so that the size just read becomes the selected entry.
    updateSpectrographFFTList();

    spectroOverlapPercent = readInt (Keys::spectroOverlap, 75, 0, 99);
    // The setting is stored in percent while the widget and the analysis take a fraction: 75
    // becomes 0.75.
    const float fraction = (float) spectroOverlapPercent / 100.0f;
    if (spectrographWidget != nullptr && fraction >= 0.0f && fraction < 1.0f && spectrographWidget->getOverlap() != fraction)
        spectrographWidget->setOverlap (fraction);

    // Only kept here; the window, size and overlap reach the analysis when recomputeSpectrogram
    // next runs.
    spectroWindowIndex = readInt (Keys::spectroWindow, 6, 0, 9);

    int smoothing = 1;
    store().getInt ({ Keys::section }, Keys::smoothing, smoothing, 1);
    applySmoothing (smoothing);
}

juce::File CImpulseComponent::getLastPath() const
{
    const juce::ScopedLock sl (viewLock);
    return lastPath;
}

// Offers only sizes that fit into the impulse, or all of them while there is none. For 48000
// samples the list starts at 32768, and a current size of 1024 is entry 5. A current size that is
// not offered leaves entry 0 selected, the largest that fits.
void CImpulseComponent::updateSpectrographFFTList()
{
    if (spectrographWidget == nullptr)
        return;
    juce::StringArray items;
    int selected = 0;
    {
        const juce::ScopedLock sl (viewLock);
        const int length = analysis.getImpulseLength();
        for (const int size : spectrographSizes)
            if (length <= 0 || size <= length)
            {
                if (size == spectroFftSize)
                    selected = items.size();
                items.add (fftSizeToString (size));
            }
    }
    // The list was built under the lock, but the widget is called after its release, so code it
    // may run is not held inside the lock.
    spectrographWidget->setFftItems (items, selected);
}

// The index goes to its text and back, which turns any unknown number into 1: a stored 9 becomes
// "None" and then 1. The widget and the trace therefore always get a matching pair.
void CImpulseComponent::applySmoothing (int index)
{
    smoothingIndex = smoothingIndexOf (smoothingText (index));
    if (smoothingWidget != nullptr)
        smoothingWidget->selectItem (smoothingText (index));
    if (trace != nullptr)
        trace->setSmoothing (createSmoothing (smoothingIndex));
}

//============================================================================== analysis
void CImpulseComponent::impulseArrived (bool present, const juce::String& name)
{
    {
        // Copies the numbers out of the analysis in one locked step, so a reader on another thread
        // never sees the new rate together with the old length.
        const juce::ScopedLock sl (viewLock);
        impulsePresent = present;
        sampleRate = analysis.getSampleRate();
        bitDepth = analysis.getBitDepth();
        impulseLength = analysis.getImpulseLength();
        // When no impulse is present, only the flag and the numbers change; the name, selection,
        // markers and trace keep their last state.
        if (! present)
            return;
        // The old crop limits counted samples of the previous impulse, so they are dropped until
        // the master plot reports a range again.
        cropStart = cropEnd = -1;
        impulseName = name;
    }
    if (trace != nullptr)
        trace->setName (name);
    if (panel != nullptr)
        panel->setSampleRate ((int) sampleRate);
    // The master plot shows the whole new impulse: its response covers all of it.
    setAnalysisRange (0.0f, (float) impulseLength / sampleRate * 1000.0f);
    refreshMarkers();
    // A new impulse has not been shifted yet, so the zero point goes back to 0 ms.
    if (timeZero != nullptr)
        timeZero->setValueX (0.0, false);
    if (cropWidget != nullptr)
        cropWidget->setToggled (analysis.isCropped());
    updateSpectrographFFTList();
}

bool CImpulseComponent::hasImpulsePresent() const
{
    const juce::ScopedLock sl (viewLock);
    return impulsePresent;
}

float CImpulseComponent::getSampleRate() const
{
    const juce::ScopedLock sl (viewLock);
    return sampleRate;
}

void CImpulseComponent::refreshMarkers()
{
    // Stays empty unless all three tests pass, so each use of it below has to depend on valid.
    std::unique_ptr<CImpulseAnalysisDataSet> set;
    // The copy holds the markers, not the curve.
    const bool valid = analysis.isBroadbandValid() && analysis.hasDecayCurve() && analysis.copyCurrentDataSet (set);
    // Both arrays follow the order of the decay points: start, curve length, minus 10, minus 5,
    // end. Entry n must belong to markers[n], because moveMarker passes the same number back to
    // the analysis.
    const int indices[] = { valid ? set->startIndex : 0, valid ? set->curveLength : 0, valid ? set->minus10Index : 0,
                            valid ? set->minus5Index : 0, valid ? set->endIndex : 0 };
    const double levels[] = { valid ? set->startLevel : 0.0, valid ? set->noiseLevel : 0.0, valid ? set->minus10Level : 0.0,
                              valid ? set->minus5Level : 0.0, valid ? set->endLevel : 0.0 };
    for (int point = 0; point < 5; ++point)
    {
        auto& marker = markers[point];
        if (marker == nullptr)
            continue;
        if (valid)
        {
            marker->setValueX (analysis.samplesToMs (indices[point]), false);
            marker->setValueY (levels[point], false);
        }
        else
        {
            // Clearing both values keeps the markers from standing at the positions of an earlier
            // decay curve.
            marker->clearValueX();
            marker->clearValueY();
        }
    }
}

// Returns 0 when there is no impulse or no usable rate. The result is not limited to the impulse's
// length, so a marker beyond the end gives an index beyond it.
int CImpulseComponent::msToImpulseSamples (float ms) const
{
    const juce::ScopedLock sl (viewLock);
    if (! (sampleRate > 0.0f) || impulseLength <= 0)
        return 0;
    return msToSamples (ms, sampleRate);
}

// Accepts the two ends in either order, limits them to the impulse and computes the frequency
// response of what lies between.
void CImpulseComponent::setAnalysisRange (float startMs, float endMs)
{
    float rate = 0.0f;
    int length = 0;
    {
        const juce::ScopedLock sl (viewLock);
        rate = sampleRate;
        length = impulseLength;
    }
    if (! (rate > 0.0f) || length <= 0)
        return;
    // The whole length in milliseconds: 96000 samples at 48000 Hz are 2000 ms, so a request for
    // 1500 to 2500 is cut to 1500 to 2000.
    const float total = (float) length / rate * 1000.0f;
    const float low = juce::jlimit (0.0f, total, juce::jmin (startMs, endMs));
    const float high = juce::jlimit (0.0f, total, juce::jmax (startMs, endMs));
    const int s = msToSamples (low, rate), e = msToSamples (high, rate);
    // An empty range, or one that rounding pushed past the end, is ignored and the previous
    // selection stays in force.
    if (s < 0 || s >= e || e > length)
        return;
    {
        const juce::ScopedLock sl (viewLock);
        selectionStart = s;
        selectionEnd = e;
    }
    // Called after the lock is released, so that other threads can still read the rate, name or
    // selection during the calculation.
    analysis.computeFrequencyResponse (s, e);
}

juce::Range<int> CImpulseComponent::getSelection() const
{
    const juce::ScopedLock sl (viewLock);
    return { selectionStart, selectionEnd };
}

// Both ends are -1 until the master plot has reported a range for the current impulse.
juce::Range<int> CImpulseComponent::getCropRange() const
{
    const juce::ScopedLock sl (viewLock);
    return { cropStart, cropEnd };
}

// Returns the size chosen in the panel, not the length of the loaded impulse held in
// impulseLength; without a panel it is 0.
int CImpulseComponent::getImpulseLength() const
{
    return panel != nullptr ? panel->getSelectedFFTSize() : 0;
}

void CImpulseComponent::resetDecayMarkers (bool allBands)
{
    {
        // The inner scope gives the normal cursor back before the markers are refreshed.
        ScopedWaitCursor wait;
        analysis.recomputeDecay (allBands);
    }
    refreshMarkers();
}

// Without the view lock: the analysis thread calls it while the message thread may hold
// the lock and wait for the analysis. The panel is made once and guards its own text.
void CImpulseComponent::setStatusText (const juce::String& text)
{
    if (panel != nullptr)
        panel->setStatusText (text);
}

juce::String CImpulseComponent::getStatusText() const
{
    return panel != nullptr ? panel->getStatusText() : juce::String();
}

// Covers the widgets that act on the analysis data or its curves; the view selectors, the two
// level sliders and the master plot's type stay usable.
void CImpulseComponent::setControlsEnabled (bool enabled)
{
    if (panel != nullptr)
        panel->setControlsEnabled (enabled);
    for (const std::shared_ptr<IWidget>& widget : { std::shared_ptr<IWidget> (timeZero), std::shared_ptr<IWidget> (cropWidget),
                                                    std::shared_ptr<IWidget> (spectrographWidget), std::shared_ptr<IWidget> (smoothingWidget) })
        if (widget != nullptr)
            widget->setEnabled (enabled);
    for (auto& marker : markers)
        if (marker != nullptr)
            marker->setEnabled (enabled);
    if (enabled && panel != nullptr)
        panel->releaseStartButton();
}

//============================================================================== panel
void CImpulseComponent::setContinuous (bool shouldRepeat)
{
    continuous = shouldRepeat;
}

// Sets the master plot's time axis to the chosen length while there is no impulse yet. Once one is
// present the axis belongs to it, so nothing happens.
void CImpulseComponent::setFFTSize()
{
    if (hasImpulsePresent())
        return;
    float rate = getSampleRate();
    // With no rate known, 48000 Hz is assumed, so that the division below works: 65536 samples
    // then span about 1365 ms.
    if (rate < 1.0f)
        rate = 48000.0f;
    auto command = std::make_unique<CCommandGraphPlot>();
    command->viewName = impulseView;
    command->plotName = "IRMaster";
    command->timeWindow = true;
    command->timeStart = 0.0f;
    command->timeLength = (float) getImpulseLength() / (rate / 1000.0f);
    command->graphRegistry = &getGraphMgr();
    // The command is only lent to execute and is destroyed when this method returns, whereas
    // postPlotCommand gives its command away.
    getCommandManager().execute (command.get());
}

void CImpulseComponent::selectAnalysisBand()
{
    // Without a panel the analysis gets a centre of 0 and a fraction of -1. The markers are read
    // again because the decay values may differ for the new band.
    const float centre = panel != nullptr ? panel->getSelectedBandCentre() : 0.0f;
    const int fraction = panel != nullptr ? panel->getSelectedFilterFraction() : -1;
    analysis.selectBand (centre, fraction);
    refreshMarkers();
}

void CImpulseComponent::setSourceMeasurement (const juce::Uuid& groupId, const juce::String& name)
{
    const juce::ScopedLock sl (viewLock);
    group = groupId;
    measurementName = name;
}

// Returns -1 when there is no impulse or no peak was found, so callers must test for a negative
// result before using it as a time.
double CImpulseComponent::getPeakMs()
{
    int index = 0;
    double level = 0.0;
    float timeMs = 0.0f;
    if (! analysis.hasImpulse() || ! analysis.getPeak (index, level, timeMs))
        return -1.0;
    return timeMs;
}

// With a panel, the choice goes through it. Without one, the group is stored with an empty
// measurement name, which measurementChanged never matches.
void CImpulseComponent::selectGroup (const juce::Uuid& groupId)
{
    if (panel != nullptr)
        panel->selectGroup (groupId);
    else
        setSourceMeasurement (groupId, {});
}

juce::Uuid CImpulseComponent::getGroup() const
{
    const juce::ScopedLock sl (viewLock);
    return group;
}

void CImpulseComponent::measurementChanged (const juce::String& name)
{
    bool ours = false;
    {
        const juce::ScopedLock sl (viewLock);
        // The test for an empty name is needed because measurementName may be empty too, and two
        // empty names would otherwise count as a match.
        ours = name.isNotEmpty() && name == measurementName;
    }
    if (ours && panel != nullptr)
        panel->applySelection();
}

void CImpulseComponent::showAllBands()
{
    juce::String name;
    {
        const juce::ScopedLock sl (viewLock);
        // The bands are not computed during a capture. The name is copied under the same lock and
        // used after the long calculation.
        if (capturing)
            return;
        name = impulseName;
    }
    {
        ScopedWaitCursor wait;
        analysis.computeAllBands();
    }
    // The pointer becomes null when the dialog is deleted, so a closed and deleted dialog is made
    // anew, while an existing one is renamed and brought to the front.
    if (allBands == nullptr)
    {
        allBands = new CImpulseAllBandsDlg (&analysis);
        allBands->setModel (getModel());
        allBands->setImpulseName (name);
        allBands->showDialog();
    }
    else
    {
        allBands->setImpulseName (name);
        allBands->toFront (true);
    }
}

CImpulseAllBandsDlg* CImpulseComponent::getAllBandsDialog() const noexcept
{
    return allBands.getComponent();
}

//============================================================================== callbacks
void CImpulseComponent::widgetChanged (IWidget* widget)
{
    if (widget == nullptr)
        return;
    const auto name = widget->getName();

    if (widget == minSlider.get() || widget == maxSlider.get())
    {
        // The sliders can be dragged past each other, so the values are sorted: Min at -30 and Max
        // at -60 still give the range -60 to -30.
        const double a = minSlider->getValueY(), b = maxSlider->getValueY();
        auto command = std::make_unique<CCommandGraphPlot>();
        command->viewName = impulseView;
        command->plotName = "AllIRSpectro";
        command->spectroRange = true;
        command->spectroMin = (float) juce::jmin (a, b);
        command->spectroMax = (float) juce::jmax (a, b);
        command->graphRegistry = &getGraphMgr();
        getCommandManager().execute (command.get());
        return;
    }
    if (name.contains ("WidgetView"))
    {
        const int kind = plotKindOf (static_cast<CWidgetView*> (widget)->getChosenText());
        if (kind < 0)
            return;
        auto command = std::make_unique<CCommandGraphPlot>();
        command->setPlotKind (kind, impulseView, widget->getOwnerName());
        postPlotCommand (std::move (command));
        return;
    }
    if (widget == timeZero.get())
    {
        {
            ScopedWaitCursor wait;
            analysis.shiftImpulse ((float) timeZero->getValueX());
        }
        // Shifting moves the impulse in time, so the marker positions have to be read again from
        // the analysis.
        refreshMarkers();
        return;
    }
    for (int point = 0; point < 5; ++point)
        if (widget == markers[point].get())
        {
            moveMarker (point, *widget);
            return;
        }
    if (widget == spectrographWidget.get())
    {
        // The calculate action always recomputes. A new size or overlap is first stored and saved,
        // and leads to a new spectrogram only if the analysis already has results.
        const int action = spectrographWidget->getActionCode();
        if (action == CWidgetIRSpectrograph::calcAction)
        {
            recomputeSpectrogram();
            return;
        }
        if (action == CWidgetIRSpectrograph::fftAction)
        {
            int size = 0;
            // A text that is not a size leaves both the current value and the stored setting
            // untouched.
            if (! fftSizeFromString (spectrographWidget->getFftText(), size))
                return;
            spectroFftSize = size;
            writeInt (Keys::spectroFft, size);
        }
        else if (action == CWidgetIRSpectrograph::overlapAction)
        {
            spectroOverlapPercent = (int) (spectrographWidget->getOverlap() * 100.0f);
            writeInt (Keys::spectroOverlap, spectroOverlapPercent);
        }
        else
        {
            return;
        }
        if (analysis.hasResults())
            recomputeSpectrogram();
        return;
    }
    if (widget == cropWidget.get())
    {
        applyCrop();
        return;
    }
    if (widget == smoothingWidget.get())
    {
        const int index = smoothingIndexOf (smoothingWidget->getCurrentText());
        applySmoothing (index);
        // Saved under the key that loadSettings reads, so the choice survives a settings reload.
        writeInt (Keys::smoothing, index);
        return;
    }
    if (widget == masterWidget.get())
    {
        const auto text = masterWidget->getCurrentText();
        auto command = std::make_unique<CCommandGraphPlot>();
        command->viewName = impulseView;
        command->irMaster = true;
        // The numbers match the widget's item order and the stored value read in createWidgets: 0
        // for "Lin", 1 for "Log", 2 for "ETC".
        command->irMasterType = text == "Log" ? 1 : text == "ETC" ? 2 : 0;
        postPlotCommand (std::move (command));
    }
}

void CImpulseComponent::moveMarker (int point, const IWidget& marker)
{
    // Markers stand in milliseconds while the analysis counts samples: 250 ms at 48000 Hz is index
    // 12000. The level is passed on unchanged.
    const int index = msToImpulseSamples ((float) marker.getValueX());
    const bool changed = analysis.setDecayPoint ((CImpulseAnalysis::DecayPoint) point, index, marker.getValueY());
    // Moving the start or the curve length moves the markers after it.
    if (changed && (point == 0 || point == 1))
        refreshMarkers();
}

void CImpulseComponent::recomputeSpectrogram()
{
    ScopedWaitCursor wait;
    analysis.computeSpectrogram (spectroFftSize, (float) spectroOverlapPercent / 100.0f, spectroWindowIndex);
}

// Switching the crop on cuts the impulse to the range last shown in the master plot; switching it
// off passes -1 for both ends.
void CImpulseComponent::applyCrop()
{
    bool changed = false;
    {
        ScopedWaitCursor wait;
        const auto range = getCropRange();
        changed = cropWidget->isToggled() ? analysis.cropImpulse (range.getStart(), range.getEnd())
                                          : analysis.cropImpulse (-1, -1);
    }
    if (changed)
    {
        {
            const juce::ScopedLock sl (viewLock);
            // The stored range counted samples of the impulse before the change, so it no longer
            // fits and is cleared together with taking over the new length.
            cropStart = cropEnd = -1;
            impulseLength = analysis.getImpulseLength();
        }
        refreshMarkers();
        updateSpectrographFFTList();
    }
    // The button follows the analysis and not the click, so it springs back when a crop was
    // refused. The zero point cannot be moved while the impulse is cropped.
    const bool cropped = analysis.isCropped();
    cropWidget->setToggled (cropped);
    timeZero->setEnabled (! cropped);
}

// Takes over the command and passes it on to the command manager, so the caller must not touch it
// afterwards. The registry is filled in here for all posted commands.
void CImpulseComponent::postPlotCommand (std::unique_ptr<CCommandGraphPlot> command)
{
    command->graphRegistry = &getGraphMgr();
    getCommandManager().post (std::move (command));
}

void CImpulseComponent::plotChanged (CGraphPlot& plot, int reason)
{
    // Other plots can be zoomed freely; only the visible range of the master plot decides what is
    // analysed and cropped.
    if (plot.getName() != "IRMaster" || reason != IPlotListener::rangeChanged)
        return;
    float low = 0.0f, high = 0.0f;
    plot.getVisibleXValues (low, high);
    const float start = juce::jmin (low, high), end = juce::jmax (low, high);
    {
        const juce::ScopedLock sl (viewLock);
        if (sampleRate > 0.0f)
        {
            // Keeps the visible range as a possible crop: 100 to 300 ms at 48000 Hz gives 4800 to
            // 14400. It is stored as shown, while setAnalysisRange limits its own copy to the
            // impulse.
            cropStart = msToSamples (start, sampleRate);
            cropEnd = msToSamples (end, sampleRate);
        }
    }
    setAnalysisRange (start, end);
}

void CImpulseComponent::changeMessageReceived (const CChangeMsg& message)
{
    // A true result means that the message was passed on to the message thread, so this call must
    // stop; the settings and panel code below touch the interface.
    if (CChangeMessageInvoker::repostOffMessageThread (*this, message))
        return;
    if (message.getKind() == CChangeMsg::kindConfiguration && message.hasKey (ChangeKeys::config))
        loadSettings();
    else if (message.getKind() == CChangeMsg::kindMeasurement && message.hasKey (ChangeKeys::meas) && panel != nullptr)
        panel->updateMeasurementList();
}

void CImpulseComponent::setModel (IDataModel* newModel)
{
    IModeledObject::setModel (newModel);
    generator->setModel (newModel);
    if (auto* graph = getGraph())
        graph->attachModel (newModel);
}

void CImpulseComponent::setNotificationsEnabled (bool enabled)
{
    ConfigurableComponent::setNotificationsEnabled (enabled);
    generator->setNotificationsEnabled (enabled);
    if (panel != nullptr)
        panel->setNotificationsEnabled (enabled);
}

void CImpulseComponent::configurationRequested (ConfigurableComponent* source, const juce::StringPairArray& properties)
{
    // Passes requests from the panel and the generator to this page's own listeners, keeping the
    // original sender as the source.
    notifyListeners (source, properties);
}

void CImpulseComponent::componentBeingDeleted (juce::Component&) {}

void CImpulseComponent::setNextCommandTarget (juce::ApplicationCommandTarget* next)
{
    // Forms the link to the next target in JUCE's command chain, which is asked when this page
    // does not handle a command.
    nextCommandTarget = next;
}

juce::ApplicationCommandTarget* CImpulseComponent::getNextCommandTarget()
{
    return nextCommandTarget;
}

void CImpulseComponent::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    if (auto* graph = getGraph())
        graph->getAllCommands (commands);
}

void CImpulseComponent::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (auto* graph = getGraph())
        graph->getCommandInfo (id, info);
}

bool CImpulseComponent::perform (const InvocationInfo& info)
{
    auto* graph = getGraph();
    // Returning false without a graph lets JUCE try the next target instead of treating the
    // command as done.
    return graph != nullptr && graph->perform (info);
}

//============================================================================== layout and timers
void CImpulseComponent::setControlBarTopOffset (int offset)
{
    controlBarTopOffset = offset;
    // Called directly, because the page's own size has not changed and so no resize callback would
    // come.
    resized();
}

void CImpulseComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

void CImpulseComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // The right column is filled from the bottom up: y starts 10 pixels above the lower edge and
    // each control moves it up by its height plus 5. The panel gets what remains below the control
    // bar offset.
    int y = h - 10;
    int rightReserve = 0;
    // A control that has been moved to another parent takes no room here, so the ones above it
    // slide down.
    if (viewControl != nullptr && viewControl->getParentComponent() == this)
    {
        y -= CViewCtrlIR::height;
        viewControl->setBounds (w - 196, y, 186, CViewCtrlIR::height);
        rightReserve = 186;
        y -= 5;
    }
    if (generator != nullptr && generator->getParentComponent() == this)
    {
        const int height = generator->isCompact() ? 29 : 90;
        y -= height;
        generator->setBounds (w - 196, y, 186, height);
        y -= 5;
    }
    if (panel != nullptr)
        panel->setBounds (w - 196, controlBarTopOffset, 186, juce::jmax (0, y - controlBarTopOffset));
    // With the view control in place, a page 1000 wide gives the graph 784 pixels from x = 10 to
    // 794, which leaves 10 before the column at 804. The limit of 0 keeps a tiny window from
    // producing negative sizes.
    if (auto* graph = getGraph())
        graph->setBounds (10, 10, juce::jmax (0, w - 10 - (rightReserve + 20)), juce::jmax (0, h - 20));

    auto& arrow = getCommandBarButton();
    arrow.setTopLeftPosition ((w - arrow.getWidth()) / 2, h - arrow.getHeight());
}

void CImpulseComponent::visibilityChanged()
{
    const bool shown = isVisible();
    if (shown)
    {
        startTimer (repaintTimer, repaintIntervalMs);
    }
    else
    {
        // Hiding the page ends the repainting and also any running capture, so a measurement does
        // not go on unseen.
        stopTimer (repaintTimer);
        stopCapture();
    }
    if (auto* graph = getGraph())
    {
        graph->setVisible (shown);
        graph->activateDefaultPlot();
    }
}

void CImpulseComponent::timerCallback (int timerId)
{
    // One callback serves several timers; every id other than the repaint timer belongs to the
    // capture.
    if (timerId != repaintTimer)
        return captureTimerCallback (timerId);
    // During a single capture the graph is left alone, while continuous capture keeps repainting
    // so that each new result shows.
    if (capturing && ! continuous)
        return;
    if (auto* graph = getGraph())
        graph->repaintGraph();
}

#pragma once

#include "app/ChangeMessageHub.h"
#include "app/IModeledObject.h"
#include "app/SerializedApplicationCommandTarget.h"
#include "audio/IDeviceListener.h"
#include "audio/IPinkSweepListener.h"
#include "engine/CImpulseAnalysis.h"
#include "graph/GraphViewController.h"
#include "graph/IPlotListener.h"
#include "graph/IWidgetListener.h"
#include "ui/controlbar/BarController.h"
#include "ui/controlbar/panels/CViewCtrlIR.h"
#include "ui/controlbar/panels/ICtrlPanelIR.h"
#include "ui/main/ImpulseRecordBuffer.h"
#include "ui/widgets/ConfigurableComponent.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CSignalGeneratorCtrl;
class CTraceImpulse;
class CImpulseAllBandsDlg;
class CWidgetIRCrop;
class CWidgetIRSpectrograph;
class CWidgetSelection;
class CWidgetSlider;
class CWidgetSmoothing;
class CWidgetView;
class IIconFactory;
class IWidget;

/** The impulse-response mode view of a main window: one impulse analysis, the OpenGL graph
    "GraphIRAnalysis" with the view "ViewImpulse" and its in-graph widgets (plot-kind
    selectors, spectrograph range and settings, smoothing, master type, crop, time zero and
    the five decay markers), and on the right the control panel, the generator block and the
    view block "ViewCtrl".

    The widgets reach the analysis here: a moved marker sets its decay point, time zero
    shifts the impulse, crop cuts it to the master plot's visible range. The settings of
    "IRAnalysis" are read at construction and on every "Config" change message, out-of-range
    values falling back to their defaults.

    While shown it repaints the graph every 60 ms; hidden, it stops that and any capture.

    Capture and recording: the analysis measures an impulse from the source measurement's two
    inputs (single or repeating, optionally with a triggered pink sweep per frame); a recording
    keeps the measurement channel's raw samples and analyses them when it ends. The analysis
    thread and the driver thread only set atomics and start timers; the results reach the
    message thread through timers 2 to 5. Message thread, except setStatusText and the
    progress, device and sweep callbacks. */
class CImpulseComponent : public ConfigurableComponent,
                          public BarController,
                          public IModeledObject,
                          public juce::MultiTimer,
                          public IWidgetListener,
                          public IPlotListener,
                          public IChangeMessageListener,
                          public SerializedApplicationCommandTarget,
                          private juce::ComponentListener,
                          private ConfigurableComponent::Listener,
                          public GraphViewController,
                          public ICtrlPanelIR::Owner,
                          public CViewCtrlIR::Owner,
                          public IImpulseAnalysisProgress,
                          public IDeviceListener,
                          public IPinkSweepListener
{
public:
    /** Makes the control panel for the view (tests give a stand-in). */
    using PanelFactory = std::function<std::unique_ptr<ICtrlPanelIR> (ICtrlPanelIR::Owner&)>;

    /** Timer ids: 1 repaints the graph while the view shows; 2 turns the generator on and 3
        off for a sweep; 4 watches a recording for a full buffer; 5 takes a finished analysis. */
    enum TimerIds : int { repaintTimer = 1, generatorOnTimer, generatorOffTimer, recordingTimer, captureFinishedTimer };
    static constexpr int repaintIntervalMs = 60;
    /** Samples a recording holds at most before it ends by itself. */
    static constexpr int recordingLimit = ImpulseRecordBuffer::limit;
    /** A sweep that has not started after this many 1 ms polls fails the capture. */
    static constexpr int sweepStartPolls = 2000;

    /** The five decay markers in the analysis' order of decay points. */
    static constexpr const char* markerNames[] = { "Ld", "Ln", "Le", "Lr1", "Lr2" };

    explicit CImpulseComponent (const juce::String& componentName, PanelFactory makePanel = {});
    ~CImpulseComponent() override;

    void selectGroup (const juce::Uuid& groupId);
    juce::Uuid getGroup() const;
    /** The height kept free at the top for the window's SPL readout. */
    void setControlBarTopOffset (int offset);
    /** When the view's source measurement has that name, the panel applies its choice again. */
    void measurementChanged (const juce::String& name);

    //============================================================================== settings
    /** Reads the "IRAnalysis" settings, each out-of-range value taking its default. */
    void loadSettings();
    int getSpectrographFFTSize() const noexcept { return spectroFftSize; }
    int getSpectrographOverlapPercent() const noexcept { return spectroOverlapPercent; }
    int getSpectrographWindowIndex() const noexcept { return spectroWindowIndex; }
    int getOverlapPercent() const noexcept { return overlapPercent; }
    int getAlcons() const noexcept { return alconsValue; }
    int getMagnitudeThreshold() const noexcept { return magnitudeThreshold; }
    float getHighPassFrequency() const noexcept { return highPassFrequency; }
    int getSmoothingIndex() const noexcept { return smoothingIndex; }
    juce::File getLastPath() const;

    //============================================================================== analysis
    CImpulseAnalysis& getAnalysis() noexcept { return analysis; }
    std::shared_ptr<CTraceImpulse> getTrace() const { return trace; }
    /** Takes an impulse already in the analysis as the view's (after a load or a capture):
        markers, time zero, crop and the spectrograph sizes follow it. */
    void impulseArrived (bool present, const juce::String& name);
    bool hasImpulsePresent() const;
    float getSampleRate() const;

    /** The markers move to the current data set's decay points (cleared without a result). */
    void refreshMarkers();
    /** The master plot's range in ms becomes the analysis' time range. */
    void setAnalysisRange (float startMs, float endMs);
    juce::Range<int> getSelection() const;
    juce::Range<int> getCropRange() const;
    /** ms to samples at the impulse's rate; 0 without rate or impulse. */
    int msToImpulseSamples (float ms) const;
    /** The chosen FFT size (capture length); 0 without panel or choice. */
    int getImpulseLength() const;
    void resetDecayMarkers (bool allBands);

    /** Any thread: the panel's status line. */
    void setStatusText (const juce::String& text);
    /** The status line's text (empty without a panel). */
    juce::String getStatusText() const;
    /** Timer 1 runs: the view shows. */
    bool isRepainting() const { return isTimerRunning (repaintTimer); }
    void setControlsEnabled (bool enabled);

    //============================================================================== files
    /** A file dialog the view asks for: its title, the file it starts on, its patterns. */
    struct FileRequest
    {
        juce::String title;
        juce::File initialFile;
        juce::String patterns;
        bool save = false;
    };
    /** Answers a request with the chosen file, or an empty file when cancelled. */
    using FileDialog = std::function<juce::File (const FileRequest&)>;
    /** Replaces the framework's file dialogs (tests answer them); null restores them. */
    void setFileDialog (FileDialog dialog);

    /** Where the current impulse came from, as its description tells it. */
    struct Source
    {
        bool recording = false;
        juce::String measurement, measurementDevice, measurementChannel, referenceDevice, referenceChannel;
        float delayMs = 0.0f;
        int averages = 1;
        float overlap = 0.0f;
    };
    void setSource (const Source& source);

    /** The impulse as a WAV file (an empty path asks with "Save Impulse"); false when there
        is none, the dialog is cancelled or the write fails (the old file stays). */
    bool saveImpulse (const juce::String& path);
    /** A WAV or AIFF file's first channel as the impulse (an empty path asks with "Load
        Impulse"); "FailedLoadFile" for a file that cannot be read. */
    bool loadImpulse (const juce::String& path);
    /** The metadata lines in the "Impulse Metadata" window (nothing when there are none). */
    void showMetadata();
    bool saveDecayMarkers (const juce::String& path);
    bool loadDecayMarkers (const juce::String& path);
    /** After a capture ("impulse.wav") or a recording ("ImpulseRecord.wav") in the last path,
        with the metadata built afresh; a failure shows nothing. */
    bool saveAutomatically (bool recording);

    bool buildMetadata();
    juce::StringPairArray getMetadata (bool rebuild);
    void clearMetadata();
    /** The broadcast-wave description of the current impulse (empty without one), at most 255
        characters, numbers with a dot whatever the locale. */
    juce::String buildDescription();
    /** "Version: ", "Date: ", "Time: ", then one line per description field. */
    juce::StringArray getMetadataLines();
    juce::String getImpulseName() const;
    int getBitDepth() const;

    static inline const juce::String originator { "Vantor v8 8.2.2.1" };

    //============================================================================== ICtrlPanelIR::Owner
    juce::String startCapture() override;
    void stopCapture() override;
    juce::String startRecording() override;
    void stopRecording() override;
    void setContinuous (bool continuous) override;
    void setFFTSize() override;

    //============================================================================== capture
    /** "SignalGenerator" plays a pink sweep ("Type" 4) that is triggered ("SweepIsTriggered"). */
    static bool isTriggeredPinkSweep();
    /** "DropIRWindow" is on and the generator plays synchronous pink noise; with synchronise
        the noise takes the capture's rate and length as its period. */
    bool isPinkSyncWindowDrop (bool synchronise);
    /** The generator's pink sweep, limited to the capture's frames and told to notify the
        view; false when the generator is no pink sweep or it cannot be prepared. */
    bool startSweep();
    void stopSweep();
    bool isCapturing() const noexcept { return capturing; }
    bool isRecording() const noexcept { return recording; }
    /** Samples of the running recording so far. */
    int getRecordedCount() const noexcept { return recordBuffer.getCount(); }

    //============================================================================== IImpulseAnalysisProgress
    bool captureStarting() override;
    bool keepWaiting() override;
    bool averageDone (int index, int count) override;
    bool captureFinished (bool success, bool cancelled) override;

    //============================================================================== IDeviceListener
    void audioBlockReceived (const juce::String& deviceName, const float* const* channels, int numChannels,
                             int numSamples, float sampleRate, int bitDepth) override;
    void getRequiredChannels (juce::BigInteger& channels) override;
    void activeChannelsChanged (const juce::String& deviceName, juce::BigInteger activeInputs) override;

    //============================================================================== IPinkSweepListener
    void sweepStarted (CSignalGeneratorPinkSweep* generator) override;
    void sweepFinished (CSignalGeneratorPinkSweep* generator) override;
    void selectAnalysisBand() override;
    void setSourceMeasurement (const juce::Uuid& groupId, const juce::String& measurementName) override;
    double getPeakMs() override;

    //============================================================================== CViewCtrlIR::Owner
    /** Computes every band's results and opens "All Bands" over the analysis, or brings it to
        the front; nothing while a capture runs. */
    void showAllBands() override;
    /** The open "All Bands" window, or null. */
    CImpulseAllBandsDlg* getAllBandsDialog() const noexcept;

    //============================================================================== children
    ICtrlPanelIR* getControlPanel() const noexcept { return panel.get(); }
    CViewCtrlIR& getViewControl() noexcept { return *viewControl; }
    /** The view block's plot buttons take the factory's empty and split boxes; null keeps them. */
    void setViewModels (IIconFactory* factory);
    CSignalGeneratorCtrl& getGeneratorControl() noexcept { return *generator; }
    /** A widget the view made, by its name ("Min", "Ld", "WidgetViewLog1", "CropWidget", ...). */
    std::shared_ptr<IWidget> findWidget (const juce::String& name) const;
    std::shared_ptr<CWidgetIRSpectrograph> getSpectrographWidget() const { return spectrographWidget; }

    //============================================================================== callbacks
    void widgetChanged (IWidget* widget) override;
    void plotChanged (CGraphPlot& plot, int reason) override;
    void changeMessageReceived (const CChangeMsg& message) override;
    void setModel (IDataModel* newModel) override;
    void setNotificationsEnabled (bool enabled) override;

    /** The graph's commands are the view's own; the chain goes on to the given target only,
        never back up through the parents (the window's chain ends here). */
    void setNextCommandTarget (juce::ApplicationCommandTarget* next) override;
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

private:
    void timerCallback (int timerId) override;
    void configurationRequested (ConfigurableComponent* source, const juce::StringPairArray& properties) override;
    void componentBeingDeleted (juce::Component& component) override;

    void createWidgets();
    void addToPlots (const std::shared_ptr<IWidget>& widget, const juce::StringArray& plots, int role);
    void updateSpectrographFFTList();
    void applySmoothing (int index);
    void recomputeSpectrogram();
    void applyCrop();
    void moveMarker (int point, const IWidget& marker);
    void postPlotCommand (std::unique_ptr<class CCommandGraphPlot> command);
    /** Asks through the dialog; the chosen folder becomes the last path. */
    juce::File askForFile (const FileRequest& request);
    void setLastPath (const juce::File& folder);
    /** Timer 5: a finished analysis reaches the view (markers, time zero, automatic file). */
    void finishCapture();
    /** Timers 2 to 5. */
    void captureTimerCallback (int timerId);
    /** The recording's listener leaves its device, which closes unless others use it. */
    void releaseRecordingDevice();
    void setAnalysisSteps (bool on);

    juce::CriticalSection viewLock;
    CImpulseAnalysis analysis;
    std::shared_ptr<CTraceImpulse> trace;

    juce::Uuid group = juce::Uuid::null();
    juce::String measurementName;
    float sampleRate = 0.0f;
    int bitDepth = 0;
    int impulseLength = 0;
    bool impulsePresent = false;
    // Set on the message thread, read by the analysis thread.
    std::atomic<bool> continuous { false }, capturing { false }, sweepMode { false };
    // Set by the analysis and the sweep, read by timer 5 and the sweep wait.
    std::atomic<bool> sweepRunning { false }, resultValid { false }, analysisAborted { false };
    // The running capture's setup (message thread).
    Source captureSource, recordSource;
    float captureRate = 0.0f;
    int captureLength = 0, captureAverages = 1;

    // The recording: only the driver thread writes to the buffer until the view's listener
    // leaves the device.
    std::atomic<bool> recording { false };
    ImpulseRecordBuffer recordBuffer;
    std::atomic<int> recordChannel { -1 }, recordPosition { -1 };
    juce::String recordDevice, recordChannelName;
    int recordListenerId = -1;
    juce::String impulseName;
    juce::Component::SafePointer<CImpulseAllBandsDlg> allBands;   // deletes itself when closed
    Source source;
    juce::StringPairArray metadata;
    FileDialog fileDialog;

    int overlapPercent = 0, alconsValue = CDecayAnalysis::defaultDirectWindowMs, magnitudeThreshold = 0;
    float highPassFrequency = 8.0f;
    int spectroFftSize = 1024, spectroOverlapPercent = 75, spectroWindowIndex = 6, smoothingIndex = 1;
    int selectionStart = -1, selectionEnd = -1, cropStart = -1, cropEnd = -1;
    juce::File lastPath;
    int controlBarTopOffset = 0;
    juce::ApplicationCommandTarget* nextCommandTarget = nullptr;

    std::vector<std::shared_ptr<CWidgetView>> viewSelectors;
    std::shared_ptr<CWidgetSlider> minSlider, maxSlider, timeZero;
    std::shared_ptr<CWidgetSlider> markers[5];
    std::shared_ptr<CWidgetIRSpectrograph> spectrographWidget;
    std::shared_ptr<CWidgetSmoothing> smoothingWidget;
    std::shared_ptr<CWidgetSelection> masterWidget;
    std::shared_ptr<CWidgetIRCrop> cropWidget;

    std::unique_ptr<CViewCtrlIR> viewControl;
    std::unique_ptr<CSignalGeneratorCtrl> generator;
    std::unique_ptr<ICtrlPanelIR> panel;

    JUCE_DECLARE_NON_COPYABLE (CImpulseComponent)
};

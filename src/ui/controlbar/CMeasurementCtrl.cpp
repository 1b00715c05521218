/*
 * Runs one measurement's row: it builds the controls for its mode, starts and stops the
 * measurement through the data manager and sends delay edits as commands. State comes back by two
 * paths: change messages lead to refresh, which reads the measurement under the data manager's
 * lock, while levels and delays reported by other threads are only stored and shown by the row
 * timer. The measurement is looked up by id for each action, so a row outlives it harmlessly.
 * Where both locks are needed, the data manager's comes before the graph's. The rows share
 * activeRow, which names the one drawn as active.
 */
#include "ui/controlbar/CMeasurementCtrl.h"

#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "data/CDataMgr.h"
#include "data/CMeasurementLive.h"
#include "graph/ActiveGraphViewLock.h"
#include "graph/CGraph.h"
#include "commands/CCommandDelay.h"
#include "commands/CCommandDelayFinder.h"
#include "commands/CCommandDelayTrack.h"
#include "commands/CommandManager.h"
#include "ui/widgets/MeasurementSwatchButton.h"

#include <cmath>
#include <cstring>

namespace
{
// Levels the meters clamp to their bottom: a stopped measurement, a stopped row.
constexpr float stoppedLevel = -1000.0f, idleLevel = -9000.0f, meterStartLevel = -300.0f;

const juce::String onName { "On" }, trackIndicatorName { "BtnDelayTrack" }, findName { "DelayFind" },
    trackToggleName { "BtnDelayTrackToggle" }, decreaseName { "DelayDec" }, increaseName { "DelayInc" },
    delayFieldName { "TxtDelay" };

// The last number of each zone is its share of the bar, and each set adds up to 1. Live spectrum
// meters begin at -100 dB, the others at -60 dB, where the reference side swaps green for blue.
std::vector<MeterSegment> zonesFor (int mode, bool referenceSide)
{
    auto zone = [] (juce::uint32 colour, float start, float end, float share) {
        return MeterSegment { juce::Colour (colour), juce::Colour (colour), start, end, share };
    };
    if (mode == CMeasurementCtrl::liveSpectrum)
        return { zone (0xFF006400, -100.0f, -60.0f, 0.2f), zone (0xFF04B104, -59.0f, -13.0f, 0.5f),
                 zone (0xFFCBC902, -12.0f, -7.0f, 0.2f), zone (0xFFD53535, -6.0f, 0.0f, 0.1f) };
    return { zone (referenceSide ? 0xFF568CE5 : 0xFF04B104, -60.0f, -13.0f, 0.6f),
             zone (0xFFCBC902, -12.0f, -7.0f, 0.3f), zone (0xFFD53535, -6.0f, 0.0f, 0.1f) };
}

juce::Image filledImage (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    // The image starts cleared, so whatever draw leaves untouched stays transparent.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

void setImages (juce::ImageButton& button, const juce::Image& normal, const juce::Image& over, const juce::Image& down)
{
    // A transparent overlay leaves the images in their own colours. An image button without an
    // "over" image falls back to the normal one, and it shows the "down" image while toggled on as
    // well as while pressed.
    const juce::Colour none;
    button.setImages (false, true, true, normal, 1.0f, none, over, 1.0f, none, down, 1.0f, none);
}

/** The live measurement of the row's id; the caller holds the data manager's lock. */
CMeasurementLive* asLive (CMeasurement* measurement)
{
    // Null for an average and for a measurement that has gone, so callers need one check for both.
    return dynamic_cast<CMeasurementLive*> (measurement);
}
}

//==============================================================================
CMeasurementCtrl::CMeasurementCtrl (int rowMode, const juce::Uuid& tab, const juce::String& id, CGraph* liveGraph)
    : ConfigurableComponent (id), tabId (tab), measurementId (id), mode (juce::jlimit (0, 3, rowMode)), graph (liveGraph)
{
    swatch = MeasurementSwatchButton::create();
    // The controls must exist before the hub knows this row: a change message runs refresh, which
    // uses the label, the swatch and the "On" button without null checks.
    buildControls();
    registerListeners (true);
    ChangeMessageHub::getInstance()->addListener (this);
}

CMeasurementCtrl::~CMeasurementCtrl()
{
    // First of all: the level and tracking threads call this row only while it is on the
    // measurement's lists, and the lists are walked under the locks the removal takes.
    registerListeners (false);
    // Follows the removal above, because a delay report could otherwise trigger the update again.
    cancelPendingUpdate();
    ChangeMessageHub::getInstance()->removeListener (this);
    stopTimer();
    // Otherwise the next row to become active would call updateActiveState on a deleted row.
    if (activeRow == this)
        activeRow = nullptr;
    if (delayField != nullptr)
        delayField->removeListener (this);
    removeAllChildren();
}

void CMeasurementCtrl::registerListeners (bool add)
{
    if (isAveraged())
        return;
    auto* manager = CDataMgr::getInstanceIfExists();
    if (manager == nullptr)
        return;
    // getMeasurement enters this lock a second time, which a juce::CriticalSection allows on the
    // same thread. Holding it here keeps the measurement in place until the lists are changed.
    const juce::ScopedLock sl (manager->getLock());
    auto* live = asLive (getMeasurement());
    if (live == nullptr)
        return;
    if (add)
    {
        // Delay reports are wanted only where there is a delay field to show them.
        if (mode == liveResponse && live->getKind() == CMeasurement::transferFunction)
            live->addListener (static_cast<IDelayListener*> (this));
        live->addLevelListener (this);
    }
    else
    {
        // Removal asks for both lists whatever the mode or kind, so it does not depend on the
        // conditions used when adding.
        live->removeListener (static_cast<IDelayListener*> (this));
        live->removeLevelListener (this);
    }
}

CMeasurement* CMeasurementCtrl::getMeasurement() const
{
    auto* manager = CDataMgr::getInstanceIfExists();
    if (manager == nullptr)
        return nullptr;
    // The lock ends with this method, so a caller that uses the returned pointer must hold the
    // lock itself around the call and the use.
    const juce::ScopedLock sl (manager->getLock());
    auto* group = manager->findGroupByUuid (tabId.toString());
    return group != nullptr ? group->findMeasurementById (measurementId) : nullptr;
}

//==============================================================================
void CMeasurementCtrl::buildControls()
{
    addAndMakeVisible (*swatch);
    swatch->setBounds (5, 5, 20, 20);
    swatch->setClickingTogglesState (true);
    swatch->addListener (this);

    nameLabel = addLabel ("LblMeas", {}, { 28, 5, 100, 20 }, 15.0f, false);
    onButton = addImageButton (onName, { 124, 5, 20, 20 });
    onButton->setClickingTogglesState (true);

    // Tracks the lower edge of the lowest control so far; the row height is derived from it.
    int bottom = 25;
    bool remote = false;
    if (auto* manager = CDataMgr::getInstanceIfExists())
    {
        const juce::ScopedLock sl (manager->getLock());
        if (auto* measurement = getMeasurement())
            remote = measurement->isRemoteFed();
    }

    // A remote-fed spectrum row gets no meter, so measurementMeter stays null and setMeterLevel
    // skips it.
    if (mode == liveSpectrum && ! remote)
    {
        measurementMeter.reset (addMeter ("MeterMea", { 5, 30, 139, 5 }, false));
        bottom = 35;
    }
    else if (mode == liveResponse)
    {
        addLabel ("Label Measurement", "M", { 5, 26, 20, 10 }, 10.0f, true);
        measurementMeter.reset (addMeter ("MeterMea", { 17, 30, 55, 5 }, false));
        addLabel ("Label Response", "R", { 5, 36, 20, 12 }, 10.0f, true);
        referenceMeter.reset (addMeter ("MeterRef", { 17, 40, 55, 5 }, true));

        delayField = std::make_unique<TextEditorEx> (delayFieldName);
        delayField->setBounds (76, 29, 48, 17);
        delayField->setFont (juce::Font (14.0f));
        delayField->setPopupMenuEnabled (false);
        delayField->setSelectAllWhenFocused (true);
        delayField->setInputRestrictions (maxDelayCharacters, delayCharacters);
        // Set before the listener is added and without notification: this is a displayed value,
        // not an edit.
        delayField->setText (formatDelay (shownDelay), false);
        delayField->addListener (this);
        addAndMakeVisible (*delayField);

        trackIndicator = addImageButton (trackIndicatorName, { 129, 32, 10, 10 });
        trackIndicator->setClickingTogglesState (true);
        addImageButton (findName, { 11, 49, 40, 20 });
        addImageButton (trackToggleName, { 48, 49, 40, 20 });
        for (const auto& stepName : { decreaseName, increaseName })
        {
            auto* step = addImageButton (stepName, stepName == decreaseName ? juce::Rectangle<int> (91, 49, 20, 20)
                                                                            : juce::Rectangle<int> (111, 49, 20, 20));
            // The first step on the press, then repeats while held.
            step->setTriggeredOnMouseDown (true);
            step->setRepeatSpeed (repeatDelayMs, repeatIntervalMs);
        }
        bottom = 49;   // the delay buttons below are shown only on the active row
    }

    // This gives 30 for a row with only the name line, 40 with the spectrum meter and 54 for a
    // live response.
    setSize (rowWidth, bottom + 5);
    setButtonImages();
    // Called directly because the delay buttons get their images only there, and those images need
    // the button sizes set above.
    lookAndFeelChanged();
    if (mode == liveResponse)
        setDelayControlsShown (false);
}

juce::ImageButton* CMeasurementCtrl::addImageButton (const juce::String& buttonName, juce::Rectangle<int> bounds)
{
    auto* button = controls.add (new juce::ImageButton (buttonName));
    auto* imageButton = static_cast<juce::ImageButton*> (button);
    imageButton->setBounds (bounds);
    imageButton->addListener (this);
    addAndMakeVisible (imageButton);
    return imageButton;
}

juce::Label* CMeasurementCtrl::addLabel (const juce::String& labelName, const juce::String& text, juce::Rectangle<int> bounds,
                                         float fontHeight, bool bold)
{
    auto* label = static_cast<juce::Label*> (controls.add (new juce::Label (labelName, text)));
    label->setBounds (bounds);
    label->setFont (juce::Font (fontHeight, bold ? juce::Font::bold : juce::Font::plain));
    // Clicks pass through to the row, so pressing on a text or, likewise, a meter reaches
    // mouseDown and activates the row.
    label->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
    return label;
}

CMeterCtrl* CMeasurementCtrl::addMeter (const juce::String& meterName, juce::Rectangle<int> bounds, bool referenceSide)
{
    auto meter = std::make_unique<CMeterCtrl> (meterName);
    meter->setZones (zonesFor (mode, referenceSide));
    // Starts far below the lowest zone, so the bar is empty until the first level arrives.
    meter->setLevel (meterStartLevel);
    meter->setBounds (bounds);
    meter->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*meter);
    // The caller takes ownership; each call in buildControls puts the pointer straight into a
    // reset.
    return meter.release();
}

void CMeasurementCtrl::setButtonImages()
{
    juce::Path triangle;
    triangle.addTriangle (1.0f, 4.0f, 1.0f, 16.0f, 18.0f, 10.0f);
    const auto onNormal = filledImage (20, 20, [&] (juce::Graphics& g) {
        g.setColour (juce::Colour (0xFF696969));
        g.fillPath (triangle);
    });
    // The green triangle serves as the "down" image, so it also marks a measurement that is
    // switched on.
    const auto onDown = filledImage (20, 20, [&] (juce::Graphics& g) {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF26CA41), 0.0f, 9.5f, juce::Colour (0xFF1C9730), 9.5f, 8.0f, true));
        g.fillPath (triangle);
    });
    setImages (*onButton, onNormal, {}, onDown);

    // Only live response rows have the indicator: grey when tracking is off, yellow when it is on.
    if (trackIndicator != nullptr)
        setImages (*trackIndicator, filledImage (10, 10, [] (juce::Graphics& g) { g.fillAll (juce::Colour (0xFF696969)); }), {},
                   filledImage (10, 10, [] (juce::Graphics& g) { g.fillAll (juce::Colour (0xFFEEEE00)); }));
}

void CMeasurementCtrl::updateDelayButtonImages()
{
    if (mode != liveResponse)
        return;
    auto& lf = getLookAndFeel();
    const auto textColour = lf.findColour (juce::Label::textColourId);
    const auto background = lf.findColour (juce::TextButton::buttonColourId);

    for (const auto& [buttonName, captionText] : { std::pair { increaseName, "+" }, std::pair { decreaseName, "-" },
                                                   std::pair { findName, "Find" }, std::pair { trackToggleName, "Track" } })
    {
        // A lambda may not capture a structured binding before C++20.
        const char* const caption = captionText;
        auto* button = dynamic_cast<juce::ImageButton*> (findFirstChildByName (this, buttonName));
        if (button == nullptr)
            continue;
        // The single characters + and - are drawn slightly larger than the words.
        const float fontHeight = std::strlen (caption) == 1 ? 15.0f : 14.0f;
        // At rest the button is bare text; the skin's button background appears under the mouse
        // and, in its pressed form, while held down.
        auto image = [&] (bool withBackground, bool down) {
            return filledImage (button->getWidth(), button->getHeight(), [&] (juce::Graphics& g) {
                if (withBackground)
                    lf.drawButtonBackground (g, *button, background, true, down);
                g.setColour (textColour);
                g.setFont (juce::Font (fontHeight));
                g.drawText (caption, 0, 0, button->getWidth(), button->getHeight(), juce::Justification::centred, false);
            });
        };
        setImages (*button, image (false, false), image (true, false), image (true, true));
    }
}

void CMeasurementCtrl::setDelayControlsShown (bool shown)
{
    for (const auto& buttonName : { increaseName, decreaseName, findName, trackToggleName })
        if (auto* button = findFirstChildByName (this, buttonName))
        {
            button->setEnabled (shown);
            button->setVisible (shown);
        }
}

//==============================================================================
juce::String CMeasurementCtrl::start()
{
    // Averages have neither meters nor a delay field, so they need no timer for a start.
    if (! isAveraged())
        startRowTimer();

    juce::String error;
    if (! running)
    {
        // The change message runs refresh, and only refresh sets running. After a failed start
        // running therefore stays false, and the lines below hide the trace and switch the button
        // back off.
        error = CDataMgr::getInstance()->startMeasurement (measurementId);
        // The start's change message usually refreshed the row already.
        if (error.isEmpty() && ! running)
            attachTraceToGraph();
    }
    // An average must stay out of setTraceHidden here, because for an average that method itself
    // calls start or stop.
    if (! isAveraged())
        setTraceHidden (! running);

    onButton->setToggleState (running, juce::dontSendNotification);
    repaintPending = true;
    return error;
}

void CMeasurementCtrl::stop()
{
    CDataMgr::getInstance()->stopMeasurement (measurementId);
    if (isAveraged())
    {
        if (graph != nullptr && traceId.isNotEmpty())
        {
            // An average leaves the graph altogether instead of being hidden. With the id cleared,
            // clicks on the row do nothing until refresh reads the id again.
            graph->removeTrace (traceId);
            traceId.clear();
        }
    }
    else
    {
        // running is cleared only at the end of this method, but a refresh caused by the stop may
        // have cleared it already. Then setMeterLevel uses idleLevel instead; both levels empty
        // the bar.
        setMeterLevel (stoppedLevel, measurementMeter.get());
        setMeterLevel (stoppedLevel, referenceMeter.get());
        setTraceHidden (true);
    }
    onButton->setToggleState (false, juce::dontSendNotification);
    repaintPending = true;
    running = false;
}

bool CMeasurementCtrl::attachTraceToGraph()
{
    if (graph == nullptr)
        return false;

    // Indexed by mode, which the constructor limits to 0 to 3, so the order here must match the
    // mode numbers.
    static constexpr int kindFlags[] { ITrace::spectrumKind, ITrace::responseKind, ITrace::liveAvgSpectrumKind,
                                       ITrace::liveAvgResponseKind };
    auto* manager = CDataMgr::getInstance();
    // Lock order: the data manager before the graph.
    const juce::ScopedLock sl (manager->getLock());
    auto* group = manager->findGroupOfMeasurement (measurementId);
    auto* measurement = group != nullptr ? group->findMeasurementById (measurementId) : nullptr;
    if (measurement == nullptr)
        return false;

    // A trace the measurement already has is used again, so restarting does not create a second
    // one.
    auto trace = measurement->findTrace (measurement->getTraceId());
    if (trace == nullptr)
        trace = manager->createLiveTrace (measurementId, measurement->getName(), kindFlags[mode], true, false);
    if (trace == nullptr)
        return false;

    // A trace hidden by the swatch or by a stop enters the graph hidden; callers show it
    // afterwards through setTraceHidden.
    trace->setShown (! traceHidden);
    traceId = trace->getId();
    // Repeated calls are harmless: start and refresh can both get here for the same trace.
    if (graph->hasTrace (traceId))
        return true;

    const ActiveGraphViewLock activeView (*graph);
    if (! graph->addTrace ("ActiveView", trace))
        return false;
    graph->bringTraceToFront (traceId);
    return true;
}

void CMeasurementCtrl::setTraceHidden (bool hidden)
{
    traceHidden = hidden;
    if (graph == nullptr)
        return;
    // The argument does not count for an average: a trace in the graph means stop, a missing one
    // means start, so the swatch works as a second on/off switch.
    if (isAveraged())
    {
        // The average keeps its trace when stopped, so whether the graph shows it decides.
        traceHidden = false;
        if (traceId.isNotEmpty() && graph->hasTrace (traceId))
            stop();
        else
            start();
        return;
    }
    // A live trace stays in the graph and only its visibility changes, so showing it again needs
    // no new attachment.
    if (traceId.isNotEmpty())
        graph->setTraceVisible (! hidden, traceId);
}

void CMeasurementCtrl::refresh()
{
    try
    {
        auto* manager = CDataMgr::getInstance();
        // Held for the whole refresh, graph calls included, which keeps the lock order and stops
        // the measurement from disappearing between two reads.
        const juce::ScopedLock sl (manager->getLock());
        auto* measurement = getMeasurement();
        if (measurement == nullptr)
            return;

        traceId = measurement->getTraceId();
        name = measurement->getName();
        outlineColour = measurement->getColour();
        nameLabel->setText (name, juce::dontSendNotification);

        const bool measurementRuns = measurement->isRunning();
        // Only a change of the running state touches the graph and the timer; a refresh without
        // one updates just the displayed values.
        if (measurementRuns && ! running)
        {
            // Set before the calls below, so that a refresh they may cause finds no transition
            // left and does not attach the trace again.
            running = true;
            attachTraceToGraph();
            if (! isAveraged())
            {
                startRowTimer();
                setTraceHidden (false);
            }
        }
        else if (! measurementRuns && running)
        {
            // Cleared first for the same reason: for an average the next call can lead to stop,
            // which may bring a further refresh.
            running = false;
            setTraceHidden (true);
        }

        auto* live = asLive (measurement);
        const bool shown = isAveraged() || measurement->isTraceShown (traceId);
        // The swatch is toggled on when the trace is hidden. Without notification buttonClicked
        // does not run, which would otherwise hide, start or stop something in response to a mere
        // display update.
        swatch->setToggleState (! shown, juce::dontSendNotification);
        swatch->setColour (measurement->getColour());
        onButton->setToggleState (running, juce::dontSendNotification);
        if (mode == liveResponse && live != nullptr && trackIndicator != nullptr)
            trackIndicator->setToggleState (live->isDelayTracking(), juce::dontSendNotification);

        if (! isAveraged() && live != nullptr)
        {
            // Names the device channels whose levels belong to this row; a change of device or
            // channel takes effect with the refresh it causes.
            levels.follow (live->getMeasurementDeviceName(), live->getMeasurementChannelIndex(),
                           live->getReferenceDeviceName(), live->getReferenceChannelIndex());
            setDelayText (live->getDelay());
        }

        // When this trace is the front one in the graph, the row becomes active too, so the row
        // list follows a choice made in the graph.
        if (graph != nullptr && measurement->findTrace (traceId) != nullptr && graph->getFrontTraceName (false) == traceId)
            setActive();
        repaint();
    }
    catch (...)
    {
        // A refresh that fails leaves the row as it was.
    }
}

//==============================================================================
void CMeasurementCtrl::setActive()
{
    // A row without a trace cannot become active, and the previous row stays active.
    if (traceId.isEmpty())
        return;
    auto* previous = activeRow;
    // Switched before either row is updated, so both see the new state: this row grows and shows
    // its delay buttons, the previous one shrinks and hides them.
    activeRow = this;
    updateActiveState();
    if (previous != nullptr && previous != this)
        previous->updateActiveState();
}

void CMeasurementCtrl::updateActiveState()
{
    if (mode == liveResponse)
    {
        const bool active = isActive();
        setSize (rowWidth, active ? activeResponseHeight : inactiveResponseHeight);
        setDelayControlsShown (active);
    }
    repaintPending = true;
    // The timer does the repaint. For a row that is not running it makes one tick and then stops
    // itself.
    startRowTimer();
}

void CMeasurementCtrl::bringTraceToFront()
{
    if (graph != nullptr && traceId.isNotEmpty())
        graph->bringTraceToFront (traceId);
}

//==============================================================================
void CMeasurementCtrl::findDelay()
{
    {
        // The block ends the lock before the command runs; the command gets the id, not the
        // pointer.
        const juce::ScopedLock sl (CDataMgr::getInstance()->getLock());
        // A remote-fed measurement asks its peer instead; that request comes with the remote
        // measurement and is not made here.
        auto* live = asLive (getMeasurement());
        if (live == nullptr || live->isRemoteFed())
            return;
    }
    CCommandDelayFinder command;
    command.setMeasurement (measurementId, false, getTopLevelComponent());
    getCommandManager().execute (&command);
}

int CMeasurementCtrl::stepsDue (const juce::Button& step)
{
    // Held, the delay moves one step for every interval after the first wait, however late the
    // repeats come on a busy message thread: a held second is always the same number of steps.
    if (! step.isDown())
        return 1;
    const int heldMs = (int) step.getMillisecondsSinceButtonDown();
    // Suppose the wait were 400 ms and the interval 50 ms: after 520 ms, 1 + 120 / 50 gives 3
    // steps due. If 1 was already taken, this call returns 2.
    const int due = heldMs < repeatDelayMs ? 1 : 1 + (heldMs - repeatDelayMs) / repeatIntervalMs;
    if (heldMs < repeatDelayMs)
        stepsTakenWhileHeld = 0;   // the press
    // Zero when a repeat comes before the next interval is complete; stepDelay then sends no
    // command.
    const int steps = juce::jmax (0, due - stepsTakenWhileHeld);
    stepsTakenWhileHeld = juce::jmax (stepsTakenWhileHeld, due);
    return steps;
}

void CMeasurementCtrl::stepDelay (bool up, int steps)
{
    if (steps < 1)
        return;
    float delay = 0.0f;
    {
        const juce::ScopedLock sl (CDataMgr::getInstance()->getLock());
        auto* live = asLive (getMeasurement());
        if (live == nullptr)
            return;
        // The measurement's own value is used instead of the field's text, which is rounded to two
        // decimals and would lose small steps.
        delay = live->getDelay();
    }

    int samples = 1;
    ConfigStore::getInstance()->getInt ({ "DelaySettings" }, "SpinnerInc", samples, 1);
    // A stored zero or negative increment counts as one sample, so the two buttons cannot swap
    // direction or stand still because of it.
    samples = juce::jmax (1, samples);
    const int rate = CDataMgr::getInstance()->getSampleRate();
    // One sample at 48000 Hz is 1 / 48, about 0.021 ms, so five steps move the delay by about
    // 0.104 ms. Without a valid rate the step is 0 and the command repeats the current delay.
    const float stepMs = rate > 0 ? (float) samples / ((float) rate / 1000.0f) : 0.0f;

    CCommandDelay command;
    command.set (measurementId, delay + (up ? 1.0f : -1.0f) * (float) steps * stepMs);
    getCommandManager().execute (&command);
}

void CMeasurementCtrl::setDelayTracking (bool on)
{
    // Only tests whether the measurement exists; the pointer is not used, so no lock is held here.
    if (getMeasurement() == nullptr)
        return;
    CCommandDelayTrack command;
    command.setForMeasurement (on, measurementId);
    getCommandManager().execute (&command);
}

//==============================================================================
juce::String CMeasurementCtrl::formatDelay (float delayMs)
{
    // The framework's number formatting ignores the C locale: always a dot.
    if (std::isnan (delayMs))
        return "nan";
    return juce::String (delayMs, 2);
}

float CMeasurementCtrl::parseDelay (const juce::String& text)
{
    // The framework's parser ignores the C locale; text that is no number reads as 0.
    const auto value = text.trim().getFloatValue();
    // Keeps NaN and infinity from reaching the delay command through the text field.
    return std::isfinite (value) ? value : 0.0f;
}

void CMeasurementCtrl::setDelayText (float delayMs)
{
    if (delayField == nullptr)
        return;
    // An unchanged delay leaves the field alone, so ticks and refreshes do not wipe out what the
    // user is typing. NaN never equals itself and is written each time.
    if (delayMs == shownDelay && ! std::isnan (delayMs) && ! std::isnan (shownDelay))
        return;
    shownDelay = delayMs;
    // Without this the next timer tick would find an older reported delay different from
    // shownDelay and write it back into the field.
    currentDelay = delayMs;
    delayField->setText (formatDelay (delayMs), false);
    delayField->setCaretPosition (0);
}

void CMeasurementCtrl::restoreDelayText()
{
    // Discards typed text in favour of the last delay taken from the measurement.
    delayField->setText (formatDelay (shownDelay), false);
    delayField->setCaretPosition (0);
}

void CMeasurementCtrl::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor != delayField.get())
        return;
    CCommandDelay command;
    command.set (measurementId, parseDelay (editor.getText()));
    getCommandManager().execute (&command);
    // Losing the focus runs restoreDelayText, so the field ends up with the delay the measurement
    // reported, not with the text as typed.
    editor.moveKeyboardFocusToSibling (true);
}

void CMeasurementCtrl::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor != delayField.get())
        return;
    restoreDelayText();
    editor.moveKeyboardFocusToSibling (true);
}

void CMeasurementCtrl::textEditorFocusLost (juce::TextEditor& editor)
{
    if (&editor == delayField.get())
        restoreDelayText();
}

//==============================================================================
void CMeasurementCtrl::soundLevel (const juce::String& deviceName, int channel, float levelDb, bool)
{
    // Runs on the level thread, so it only stores the value; the timer moves it to the meters.
    levels.store (deviceName, channel, levelDb);
}

void CMeasurementCtrl::delayChanged (const juce::String& reportedId, float delayMs)
{
    if (measurementId.isEmpty() || ! reportedId.equalsIgnoreCase (measurementId))
        return;
    // Only the newest delay is kept; reports that arrive between two ticks replace each other.
    currentDelay.store (delayMs);
    // This can run outside the message thread, where the timer must not be started. A running
    // timer picks the value up by itself; otherwise the flag lets the first of several reports
    // request the start and the others add nothing.
    if (! timerActive.load() && ! timerWanted.exchange (true))
        triggerAsyncUpdate();
}

void CMeasurementCtrl::handleAsyncUpdate()
{
    // Two kinds of request share this one callback. Each flag is cleared as it is read, so a
    // request for the timer does not cause a refresh, nor the reverse.
    if (timerWanted.exchange (false))
        startRowTimer();
    if (std::exchange (refreshPending, false))
        refresh();
}

void CMeasurementCtrl::changeMessageReceived (const CChangeMsg& message)
{
    // When the message was handed on, it is handled later on the message thread, so the code below
    // may touch components and the plain refreshPending flag.
    if (CChangeMessageInvoker::repostOffMessageThread (*this, message))
        return;
    if (message.getKind() == CChangeMsg::kindMeasurement)
        refresh();
    else if (message.getKind() == CChangeMsg::kindAppearance)
    {
        // Graphs announce their trace order while holding their lock; a refresh takes the
        // data manager's lock, which comes first, so it runs once the graph is done.
        refreshPending = true;
        triggerAsyncUpdate();
    }
}

//==============================================================================
void CMeasurementCtrl::startRowTimer()
{
    // An atomic copy of the timer's state for delayChanged, which reads it from another thread.
    timerActive = true;
    // Starting a running timer again would restart its interval, and frequent refreshes could then
    // keep putting off the tick.
    if (! isTimerRunning())
        startTimer (timerIntervalMs);
}

void CMeasurementCtrl::stopRowTimer()
{
    timerActive = false;
    stopTimer();
}

void CMeasurementCtrl::timerCallback()
{
    // The rest of this tick still runs, so a stopped row empties its meters, shows the last delay
    // and does any pending repaint.
    if (! running)
        stopRowTimer();

    const float delay = currentDelay.load();
    if (delay != shownDelay)
        setDelayText (delay);

    setMeterLevel (levels.getMeasurementLevel(), measurementMeter.get());
    setMeterLevel (levels.getReferenceLevel(), referenceMeter.get());

    // However often a repaint was requested since the last tick, it happens once.
    if (std::exchange (repaintPending, false))
        repaint();
}

void CMeasurementCtrl::setMeterLevel (float levelDb, CMeterCtrl* meter)
{
    // Levels can still arrive after a stop; a row that is not running ignores them. A row without
    // this meter passes null.
    if (meter != nullptr)
        meter->setLevel (running ? levelDb : idleLevel);
}

//==============================================================================
void CMeasurementCtrl::buttonClicked (juce::Button* button)
{
    const auto buttonName = button->getName();
    // Buttons that toggle on a click have already changed when this runs, so their state is the
    // one the user asks for.
    if (button == swatch.get())
        setTraceHidden (swatch->getToggleState());
    else if (button == onButton)
    {
        if (onButton->getToggleState())
        {
            // On an error start has already put the button back to off, so only the message
            // remains to be shown.
            const auto error = start();
            if (error.isNotEmpty())
                Localiser::getInstance()->showAlertAsync (error, {}, false);
        }
        else
        {
            // A remote-fed measurement's "On" re-attaches its trace instead; that path comes
            // with the remote measurement.
            stop();
        }
    }
    else if (buttonName == trackIndicatorName)
        setDelayTracking (button->getToggleState());
    else if (buttonName == trackToggleName)
        setDelayTracking (trackIndicator != nullptr && ! trackIndicator->getToggleState());
    else if (buttonName == increaseName || buttonName == decreaseName)
        stepDelay (buttonName == increaseName, stepsDue (*button));
    else if (buttonName == findName)
        findDelay();
}

void CMeasurementCtrl::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isLeftButtonDown() && traceId.isNotEmpty())
    {
        // Activated before the graph reorders its traces, so the refresh that the new order may
        // cause finds this row already active.
        setActive();
        bringTraceToFront();
    }
}

void CMeasurementCtrl::mouseDoubleClick (const juce::MouseEvent&)
{
    juce::String tabName;
    {
        // The tab's name is copied under the lock and the listeners are called after its release,
        // so they are free to take other locks.
        const juce::ScopedLock sl (CDataMgr::getInstance()->getLock());
        auto* group = CDataMgr::getInstance()->findGroupByUuid (tabId.toString());
        if (group == nullptr)
            return;
        tabName = group->getName();
    }
    juce::StringPairArray properties;
    properties.set ("groupName", tabName);
    properties.set ("measurementName", name);
    notifyListeners (this, properties);
}

void CMeasurementCtrl::lookAndFeelChanged()
{
    auto& lf = getLookAndFeel();
    const auto textColour = lf.findColour (juce::TextButton::textColourOnId);
    // Rows other than live response have only "LblMeas"; names that are not found are skipped.
    for (const auto& labelName : { "LblMeas", "Label Measurement", "Label Response" })
        if (auto* label = dynamic_cast<juce::Label*> (findFirstChildByName (this, labelName)))
            label->setColour (juce::Label::textColourId, textColour);
    // Skins that lack the row colours leave the framework's defaults.
    frameColour = lf.isColourSpecified (frameColourId) ? lf.findColour (frameColourId) : juce::Colour (0xFF28323C);
    activeFrameColour = lf.isColourSpecified (activeFrameColourId) ? lf.findColour (activeFrameColourId) : juce::Colour (0xFF4B5A69);
    // Caption and background are painted into the button images, so a new skin shows only after
    // they are drawn again.
    updateDelayButtonImages();
}

void CMeasurementCtrl::paint (juce::Graphics& g)
{
    const float height = (float) getHeight();
    g.setColour (outlineColour);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) rowWidth, height, 3.0f);
    // The measurement's colour fills the whole row first, and the inner area covers all but a
    // border: 3 pixels wide on the active row, 2 on the others.
    const float inset = isActive() ? 3.0f : 2.0f;
    g.setColour (isActive() ? activeFrameColour : frameColour);
    g.fillRoundedRectangle (inset, inset, (float) rowWidth - 2.0f * inset, height - 2.0f * inset, 3.0f);
}

/*
 * Builds and drives the settings page of one spectrum or one spectrum average. buildControls lays
 * out the controls by kind, and the other methods find them again by name and do nothing where one
 * is absent. A changed input device refills the channel box before both texts go to CDataMgr,
 * while clicks and choices common to all pages are first offered to the base page. refresh brings
 * the measurement's shared state back into the controls, also after a change in the global panel.
 */
#include "ui/configurator/CConfigSpectrum.h"

#include "app/ChangeMessageHub.h"
#include "data/CDataMgr.h"
#include "data/CMeasurementAvg.h"
#include "data/CMeasurementLive.h"
#include "ui/configurator/AnalysisChoices.h"

namespace
{
constexpr float smallFontHeight = 14.0f;
}

CConfigSpectrum::CConfigSpectrum (const juce::String& tabName, const juce::String& measurementId)
    : MeasurementSettingsPage (tabName, measurementId)
{
    globalPanel.setListener (this);
}

CConfigSpectrum::~CConfigSpectrum()
{
    // The panel is a member and is destroyed before the base class part, so it is detached first,
    // under the lock refresh also takes. For an average it was never added and the call has no
    // effect.
    const juce::ScopedLock sl (pageLock);
    removeChildComponent (&globalPanel);
}

void CConfigSpectrum::buildControls (CMeasurement* measurement)
{
    // A measurement that has gone is shown as a live spectrum with the defaults.
    auto* average = dynamic_cast<CMeasurementAvg*> (measurement);
    // A null measurement fails the cast too, so average can be used without a test wherever live
    // is false.
    const bool live = average == nullptr;
    const int width = getWidth();
    const int colourY = live ? 105 : 80;

    addGroup ("Group", "Measurement Settings", { 5, 5, width - 10, 160 });
    addNameDelayColourAndPlot (measurement, 80, live, colourY);
    if (average != nullptr)
    {
        addLabel ("Average as:", { -10, 130, 100, 20 }, juce::Justification::centredRight, smallFontHeight);
        auto& inDecibels = addToggle ("ChkAvgDB", { 90, 127, 20, 20 });
        addLabel ("dB", { 110, 130, 60, 20 }, juce::Justification::centredLeft, smallFontHeight);
        auto& asPower = addToggle ("ChkAvgPow", { 150, 127, 20, 20 });
        addLabel ("Power", { 170, 130, 60, 20 }, juce::Justification::centredLeft, smallFontHeight);
        // Buttons of one parent with the same non-zero group id exclude each other, so turning on
        // Power turns dB off and the reverse.
        inDecibels.setRadioGroupId (1);
        asPower.setRadioGroupId (1);
        (average->isAvgAsPower() ? asPower : inDecibels).setToggleState (true, juce::dontSendNotification);
    }

    if (live)
        AnalysisChoices::addAveragings (addComboBox ("CboAvg", "Averaging:", { width - 155, 55, 90, 20 }, smallFontHeight));
    // The averaging row exists only on a live page and takes the place at 55, which pushes
    // weighting down to 80; on an average weighting moves up to 55. The tick boxes below follow at
    // 76 and 51, 4 higher than their boxes.
    AnalysisChoices::addWeightings (addComboBox ("CboWeighting", "Weighting:", { width - 155, live ? 80 : 55, 90, 20 }, smallFontHeight));
    addUseGlobalHeading();
    if (live)
        addToggle ("ChkAvg", { width - 45, 51, 25, 25 });
    addToggle ("ChkWeighting", { width - 45, live ? 76 : 51, 25, 25 });

    if (live)
    {
        addGroup ("Input", "Input Settings", { 5, 170, width - 10, 105 });
        addLabel ("Measurement Signal:", { 25, 190, 200, 20 }, juce::Justification::centredLeft);
        addComboBox ("CboDevice", "Device:", { 80, 215, 145, 20 });
        addComboBox ("CboChMea", "Channel:", { 80, 240, 145, 20 });
        globalPanel.setBounds (5, 280, width - 10, 105);
        addAndMakeVisible (globalPanel);
        // The device box must have its text before the channel list can be made from it.
        refreshDeviceList();
        refreshChannelList();
    }
    else
    {
        addContributors (*average, { 5, 170, width - 10, 301 }, { 25, 200, width - 50, 251 });
    }
}

void CConfigSpectrum::refresh()
{
    const juce::ScopedLock sl (pageLock);
    if (auto* measurement = findMeasurement())
        refreshCommon (*measurement);
}

void CConfigSpectrum::refreshDeviceList()
{
    auto* live = findLiveMeasurement();
    if (auto* box = findControl<juce::ComboBox> ("CboDevice"); box != nullptr && live != nullptr)
        fillDeviceBox (*box, live->getMeasurementSourceName());
}

// Hands over the device on show as well as the stored source and channel. The two devices differ
// when the user has just picked another one, because comboBoxChanged stores the choice only after
// this call.
void CConfigSpectrum::refreshChannelList()
{
    auto* live = findLiveMeasurement();
    auto* device = findControl<juce::ComboBox> ("CboDevice");
    auto* channel = findControl<juce::ComboBox> ("CboChMea");
    if (live != nullptr && device != nullptr && channel != nullptr)
        fillChannelBox (*channel, device->getText(), live->getMeasurementSourceName(), live->getMeasurementChannelName());
}

void CConfigSpectrum::applyInput()
{
    auto* measurement = findMeasurement();
    auto* device = findControl<juce::ComboBox> ("CboDevice");
    auto* channel = findControl<juce::ComboBox> ("CboChMea");
    // A spectrum has no reference signal, so the reference device and channel are passed as empty
    // strings. The measurement is addressed by name, not by id.
    if (measurement != nullptr && device != nullptr && channel != nullptr)
        CDataMgr::getInstance()->setInputsByName (measurement->getName(), device->getText(), channel->getText(), {}, {});
}

void CConfigSpectrum::buttonClicked (juce::Button* button)
{
    if (handleSharedButton (*button))
        return;
    // A radio toggle also reports being switched off by its partner: only the one turned on counts.
    const auto name = button->getName();
    // Going from dB to Power can report both buttons. Power is on and passes true below; dB is off
    // and is skipped, as it would otherwise pass false and undo the choice.
    if ((name == "ChkAvgPow" || name == "ChkAvgDB") && button->getToggleState() && findMeasurement() != nullptr)
    {
        CDataMgr::getInstance()->setAverageAsPower (name == "ChkAvgPow", getMeasurementId());
        refresh();
    }
}

void CConfigSpectrum::comboBoxChanged (juce::ComboBox* box)
{
    if (handleSharedComboBox (*box))
        return;
    if (box->getName() == "CboDevice")
    {
        // Refilling comes first, so that applyInput reads a channel from the new device's list and
        // not one left over from the old device.
        refreshChannelList();
        applyInput();
    }
    else if (box->getName() == "CboChMea")
    {
        applyInput();
    }
}

void CConfigSpectrum::textEditorFocusLost (juce::TextEditor& editor)
{
    // An alert in front (a refused name, a question) keeps the typed text for its answer.
    if (dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getActiveTopLevelWindow()) != nullptr
        || dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()) != nullptr)
        return;
    // Without an alert, losing the focus takes the same path as Escape, so text not confirmed with
    // Return is dropped.
    textEditorEscapeKeyPressed (editor);
}

void CConfigSpectrum::preferredPlotChanged()
{
    CChangeMsg message (CChangeMsg::kindAppearance);
    // The value stays empty: the message tells that a plot choice changed, but not for which
    // measurement or to which plot.
    message.setValue ("PreferredPlot", {});
    ChangeMessageHub::getInstance()->sendChangeMessage (message);
}

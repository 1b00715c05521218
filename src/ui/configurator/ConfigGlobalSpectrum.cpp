/*
 * Presents the global spectrum settings as four combo boxes and writes a user's choice straight to
 * the data manager. The constructor adds the items, selects the stored values without notification
 * and registers as listener last, so that filling the boxes writes nothing back. A later change
 * runs through comboBoxChanged(), which picks the setter by the box that changed and then informs
 * the page's listener, if one is set.
 */
#include "ui/configurator/ConfigGlobalSpectrum.h"

#include "data/CDataMgr.h"
#include "dsp/IAverage.h"
#include "dsp/IBanding.h"
#include "traces/WeightingCurveLibrary.h"
#include "ui/configurator/AnalysisChoices.h"

namespace
{
// Target name for FFT size, averaging and weighting; the banding setter takes no target.
const juce::String allSpectrum { "AllSpectrum" };
}

ConfigGlobalSpectrum::ConfigGlobalSpectrum() : juce::Component ("Global Spectrum Settings")
{
    addAndMakeVisible (group);
    AnalysisChoices::addControlsWithWidth (*this, { &fftLabel, &bandingLabel, &averagingLabel, &weightingLabel }, 100);
    AnalysisChoices::addControlsWithWidth (*this, { &fftBox, &bandingBox, &averagingBox, &weightingBox }, 80);
    fftLabel.attachToComponent (&fftBox, true);
    bandingLabel.attachToComponent (&bandingBox, true);
    averagingLabel.attachToComponent (&averagingBox, true);
    weightingLabel.attachToComponent (&weightingBox, true);

    AnalysisChoices::addFFTSizes (fftBox, false);
    AnalysisChoices::addBandings (bandingBox);
    AnalysisChoices::addAveragings (averagingBox);
    AnalysisChoices::addWeightings (weightingBox);

    auto& manager = *CDataMgr::getInstance();
    // FFT size and banding type serve directly as item ids, so the stored number selects the entry
    // and the chosen id can be stored unchanged.
    fftBox.setSelectedId (manager.getAnalysisSettings().spectrumFFTSize, juce::dontSendNotification);
    bandingBox.setSelectedId (manager.getBandingType(), juce::dontSendNotification);
    averagingBox.setSelectedId (manager.getDefaultAveraging (true), juce::dontSendNotification);
    setComboSelectionByText (weightingBox, manager.getDefaultWeightingName (true), juce::dontSendNotification);

    for (auto* box : { &fftBox, &bandingBox })
        box->addListener (this);
    for (auto* box : { &averagingBox, &weightingBox })
        box->addListener (this);
}

ConfigGlobalSpectrum::~ConfigGlobalSpectrum() = default;

void ConfigGlobalSpectrum::resized()
{
    group.setBounds (getLocalBounds());
    fftBox.setTopLeftPosition (140, 35);
    bandingBox.setTopLeftPosition (140, 60);
    averagingBox.setTopLeftPosition (330, 35);
    weightingBox.setTopLeftPosition (330, 60);
}

void ConfigGlobalSpectrum::comboBoxChanged (juce::ComboBox* box)
{
    auto& manager = *CDataMgr::getInstance();
    // The id is used as it is for FFT size and banding, but averaging ids are shifted by two: id 4
    // calls createAverage(2). Weighting ignores the id and looks the curve up by the box's text.
    const int id = box->getSelectedId();
    if (box == &fftBox)
        manager.setFFTSize (id, allSpectrum);
    else if (box == &bandingBox)
        manager.setBandingScale (id, createBanding (id));
    else if (box == &averagingBox)
        manager.setAveraging (createAverage (id - 2).get(), allSpectrum);
    else if (box == &weightingBox)
        manager.setWeighting (WeightingCurveLibrary::getInstance()->findByName (box->getText()).get(), allSpectrum);
    // The listener comes last so that it reads the value just stored.
    if (listener != nullptr)
        listener->globalSettingsChanged();
}

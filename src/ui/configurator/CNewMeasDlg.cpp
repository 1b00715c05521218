#include "ui/configurator/CNewMeasDlg.h"

#include "app/Localiser.h"
#include "app/VantorConstants.h"
#include "ui/configurator/MeasurementCreator.h"

#include <memory>

CNewMeasDlg::CNewMeasDlg (int dialogKind, const juce::String& tab)
    : juce::DialogWindow ("Create Measurement", juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), true, true),
      kind (dialogKind),
      tabName (tab)
{
}

void showNewMeasurementDialog (int, MeasurementHandler* handler, const juce::String&)
{
    // The form is not built yet: the handler ends as after Cancel, creating nothing.
    std::shared_ptr<MeasurementHandler> owned (handler);
    Localiser::getInstance()->showAlertAsync (vantor::kFeatureNotAvailable, [owned]
    {
        if (owned != nullptr)
            owned->modalStateFinished (1);
    }, false);
}

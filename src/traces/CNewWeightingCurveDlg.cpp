#include "traces/CNewWeightingCurveDlg.h"

#include "app/Localiser.h"
#include "app/SafeFiles.h"
#include "traces/WeightingCurveLibrary.h"

namespace
{
class Content : public juce::Component
{
public:
    Content (const juce::String& name, juce::Button::Listener& buttons, juce::TextEditor::Listener& text)
    {
        setSize (CNewWeightingCurveDlg::contentWidth, CNewWeightingCurveDlg::contentHeight);
        label.setComponentID ("Lbl");
        label.setBounds (10, 10, 50, 20);
        addAndMakeVisible (label);

        editor.setComponentID ("TxtName");
        editor.setFont (juce::Font (14.0f));
        editor.setText (name, false);
        editor.addListener (&text);
        editor.setBounds (65, 10, 200, 20);
        addAndMakeVisible (editor);

        for (auto* button : { &ok, &cancel })
        {
            button->setComponentID (button->getName());
            button->addListener (&buttons);
            addAndMakeVisible (button);
        }
        ok.setBounds (72, 45, 60, 20);
        cancel.setBounds (142, 45, 60, 20);
        ok.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    }

    juce::Label label { "Lbl", "Name:" };
    juce::TextEditor editor { "TxtName" };
    juce::TextButton ok { "OK" }, cancel { "Cancel" };
};
}

CNewWeightingCurveDlg::CNewWeightingCurveDlg (std::shared_ptr<ITrace> traceToExport)
    : juce::DialogWindow ("New Weighting Curve",
                          juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                          true, true),
      trace (std::move (traceToExport))
{
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    auto content = std::make_unique<Content> (trace != nullptr ? trace->getName() : juce::String(),
                                              static_cast<juce::Button::Listener&> (*this),
                                              static_cast<juce::TextEditor::Listener&> (*this));
    nameEditor = &content->editor;
    setContentOwned (content.release(), true);
}

CNewWeightingCurveDlg::~CNewWeightingCurveDlg()
{
    // The editor and the buttons call back into this object: they go before it does.
    stopTimer();
    clearContentComponent();
}

void CNewWeightingCurveDlg::parentHierarchyChanged()
{
    juce::DialogWindow::parentHierarchyChanged();
    // Once the window is on the desktop the editor can take the focus.
    startTimer (focusDelayMs);
}

void CNewWeightingCurveDlg::focusGained (juce::Component::FocusChangeType)
{
    // The desktop may hand the window its focus after the timer above has run, and the
    // framework then focuses the window itself: the name takes the focus again.
    startTimer (focusDelayMs);
}

void CNewWeightingCurveDlg::timerCallback()
{
    stopTimer();
    nameEditor->grabKeyboardFocus();
    nameEditor->selectAll();
}

void CNewWeightingCurveDlg::buttonClicked (juce::Button* button)
{
    if (button->getName().equalsIgnoreCase ("OK"))
        submit();
    else if (button->getName().equalsIgnoreCase ("Cancel"))
        close();
}

void CNewWeightingCurveDlg::textEditorReturnKeyPressed (juce::TextEditor&)
{
    submit();
}

// The name field keeps Escape from the window: it cancels from there as from the window.
void CNewWeightingCurveDlg::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    close();
}

// The framework's own Escape only hides the window and leaves it modal.
bool CNewWeightingCurveDlg::escapeKeyPressed()
{
    close();
    return true;
}

void CNewWeightingCurveDlg::submit()
{
    const auto name = nameEditor->getText().trim();
    auto* library = WeightingCurveLibrary::getInstance();
    juce::WeakReference<CNewWeightingCurveDlg> safe (this);

    // The name becomes "<name>.crv" in the weighting folder: it must be a plain file name.
    if (name.isEmpty() || library->contains (name) || ! vantor::SafeFiles::isPlainFileName (name))
    {
        Localiser::getInstance()->showAlertAsync ("WeightingInvalidName", [safe]
        {
            if (auto* dialog = safe.get())
                dialog->startTimer (focusDelayMs);
        });
        return;
    }

    if (library->saveTraceAsWeightingCurve (name, trace.get()))
    {
        close();
        return;
    }
    Localiser::getInstance()->showAlertAsync ("WeightingTraceExportFail", [safe]
    {
        if (auto* dialog = safe.get())
            dialog->close();
    });
}

void CNewWeightingCurveDlg::close()
{
    stopTimer();
    exitModalState (0);
}

void CNewWeightingCurveDlg::closeButtonPressed()
{
    close();
}

CNewWeightingCurveDlg* showNewWeightingCurveDialog (std::shared_ptr<ITrace> trace)
{
    auto* dialog = new CNewWeightingCurveDlg (std::move (trace));
    dialog->centreWithSize (dialog->getWidth(), dialog->getHeight());
    dialog->setVisible (true);
    // Deleted by the framework when the modal state ends.
    dialog->enterModalState (true, nullptr, true);
    return dialog;
}

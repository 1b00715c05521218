/*
 * Opens a warning box and returns at once; the action is moved into the box's callback, so it
 * outlives the caller's stack frame.
 */
#include "ui/library/OverwriteQuestion.h"

#include "app/VantorConstants.h"

#include <juce_gui_basics/juce_gui_basics.h>

void askToOverwriteTrace (const juce::String& name, std::function<void()> overwrite)
{
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, vantor::kProductTitle,
                                        "An existing trace (" + name + ") is about to be overwritten.",
                                        "Overwrite", "Skip", nullptr,
                                        juce::ModalCallbackFunction::create ([overwrite = std::move (overwrite)] (int result)
                                        {
                                            // The first button gives 1; "Skip" gives 0, and the
                                            // caller hears nothing of it.
                                            if (result == 1)
                                                overwrite();
                                        }));
}

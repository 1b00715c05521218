#pragma once

#include "graph/IMenuDelegate.h"
#include "graph/IWidget.h"

/** The settings panel of the impulse spectrograph ("SpectrographWidget" of
    "IRSpectrograph1", 100 x 60, drawn inverted at the top right): a "Calc" button, the FFT
    size with its popup menu and the overlap, edited in a small two-digit text editor opened
    at the mouse. While the listeners hear of a change they read getActionCode() (1 "Calc",
    2 FFT size chosen, 3 overlap changed), getFftText() and getOverlap(). */
class CWidgetIRSpectrograph : public IWidget,
                              public IMenuDelegate,
                              private juce::TextEditor::Listener
{
public:
    enum Action : int { noAction = 0, calcAction = 1, fftAction = 2, overlapAction = 3 };

    CWidgetIRSpectrograph();
    ~CWidgetIRSpectrograph() override;

    /** Replaces the FFT sizes (an empty list is ignored) and shows the one at selectedIndex. */
    void setFftItems (const juce::StringArray& items, int selectedIndex);
    /** A fraction 0 .. 0.99. */
    void setOverlap (float fraction);
    float getOverlap() const;
    juce::String getFftText() const;
    /** The FFT sizes offered, largest first. */
    juce::StringArray getFftItems() const;
    int getActionCode() const;
    /** The overlap editor while it is open (message thread), else null. */
    juce::TextEditor* getOverlapEditor() const { return editor.get(); }
    /** The panel's text lines as painted ("Calc", "FFT: …", "Overlap: … %"). */
    juce::StringArray getPanelTexts() const;
    /** Hit rectangles (Calc, FFT row, overlap row) in the image's pixels, y down. */
    juce::Rectangle<int> getHitRectangle (int action) const;

    void draw (bool highlighted, float width, float height, float x, float y, float z, bool centreX, bool centreY) override;
    void clicked (int x, int y, bool flag) override;
    void hovered (int x, int y, bool flag) override;
    void refreshColours() override;
    void renderTexture() override;
    void menuItemChosen (const juce::PopupMenu& menu, int itemId) override;

private:
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void openEditor();
    /** Hides the editor and deletes it once its own callback has returned. */
    void closeEditor();
    void notifyAction (int action);
    juce::String overlapText() const;

    bool pressed = false, hover = false;
    bool menuShowing = false;
    juce::String fftText, chosenText;
    juce::StringArray fftItems;
    float overlap = 0.0f;
    std::unique_ptr<juce::TextEditor> editor;
    int actionCode = noAction;
    juce::Rectangle<int> calcHit, fftHit, overlapHit;
};

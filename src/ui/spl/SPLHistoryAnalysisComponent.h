#pragma once

#include "ui/spl/SPLHistoryDataSource.h"
#include "ui/spl/SPLHistoryPlotComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace SPLHistory
{
/** The bottom row of the SPL history window: the maximum and the exceedance levels L10, L50 and
    L90 of the front metric over the selected span, the "Reset Leq", "Add Note" and "SPL Config"
    buttons and the "Compression:" field (extra row intervals the view keeps while a live log
    grows).

    analyse and setValues may be called on the log parser's thread (under the log proxy's lock):
    the values are sorted under the row's own lock and shown later on the message thread. */
class AnalysisComponent : public juce::Component,
                          private juce::Button::Listener,
                          private juce::AsyncUpdater,
                          private juce::TextEditor::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void resetLeqRequested() {}
        virtual void splConfigRequested() {}
        virtual void addNoteRequested() {}
        /** The field's leading decimal integer; 0 when it has none. */
        virtual void compressionChanged (int) {}
    };

    AnalysisComponent();
    ~AnalysisComponent() override;

    void setListener (Listener* newListener) { listener = newListener; }
    /** Top, left, bottom, right; 10 each at first. */
    void setBorder (juce::BorderSize<int> newBorder);

    /** The points of the source whose times lie in the range (ms); a span of fewer than two
        points, an empty range or one that misses the source gives no statistics. The caller
        holds the lock that guards the source. */
    void analyse (const IDataSource* source, TimeRange range);
    /** The count points from first on; count 0 (or no source) clears the statistics. */
    void setValues (const IDataSource* source, int first, int count);

    void setResetLeqVisible (bool visible) { resetLeq.setVisible (visible); }
    void setAddNoteVisible (bool visible) { addNote.setVisible (visible); }
    bool isAddNoteVisible() const { return addNote.isVisible(); }
    bool isResetLeqVisible() const { return resetLeq.isVisible(); }

    /** The shown text of the value labels: 0 Max, 1 L10, 2 L50, 3 L90. */
    juce::String getValueText (int index) const { return values[(size_t) index]->getText(); }
    bool areValuesVisible() const { return values[0]->isVisible(); }
    /** True between new values and their showing on the message thread. */
    bool isShowingPending() const { return isUpdatePending(); }
    /** The smallest width that shows every control whole: borders, every caption (the
        compression field's too), values, field and buttons. */
    int getMinimumWidth() const;

    void resized() override;
    void lookAndFeelChanged() override;

private:
    void buttonClicked (juce::Button* button) override;
    void handleAsyncUpdate() override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    int captionWidth (const juce::Label& caption) const;

    juce::TextButton resetLeq { "Reset Leq" }, addNote { "Add Note" }, splConfig { "SPL Config" };
    std::array<std::unique_ptr<juce::Label>, 4> captions, values;
    juce::Label compressionCaption;
    juce::TextEditor compression;
    juce::BorderSize<int> border { 10 };

    juce::CriticalSection lock;
    std::vector<float> sortedValues;

    Listener* listener = nullptr;
};
}

/*
 * Turns the plot model's trace names into rows and passes clicks on to the listener, the model or
 * the traces. Traces are remembered by name, not by pointer: painting, clicks and offsets look
 * them up again, so one that has gone is skipped. The list stays empty until update runs, which
 * setListener also does. Two one-shot timers govern the legend's life: one starts watching the
 * keyboard focus, the other deletes the legend after the focus has left.
 */
#include "ui/controlbar/PlotLegend.h"

#include "app/IPlotModel.h"
#include "app/Numbers.h"
#include "traces/ITrace.h"
#include "ui/widgets/IIconFactory.h"
#include "ui/widgets/ITintableDrawable.h"

namespace
{
enum LegendColourIds
{
    legendBackgroundColourId = 0x620,
    listOutlineColourId = 0x621,
    listBackgroundColourId = 0x622,
    selectedRowColourId = 0x623,
    rowTextColourId = 0x624
};

constexpr int outlineThickness = 1;
}

juce::String PlotLegend::offsetTextFor (float offsetDb)
{
    // A negative number brings its own sign, so only the plus is added here; 0 counts as positive.
    return (offsetDb >= 0.0f ? "+" : "") + vantor::Numbers::formatFixed (offsetDb, 2);
}

juce::String PlotLegend::labelFor (ITrace& trace)
{
    auto label = trace.isInverted() ? "{" + trace.getName() + "}" : trace.getName();
    // The bullet goes after the closing brace, so an inverted, weighted trace A reads "{A}•".
    if (trace.getWeightingName().isNotEmpty())
        label << juce::String::charToString ((juce::juce_wchar) 0x2022);
    return label;
}

PlotLegend::PlotLegend (IPlotModel* plotModel)
    : resetButton (juce::String ("Reset Y") + juce::String::charToString ((juce::juce_wchar) 0x00B1)),
      list ("List", this)
{
    hideButton.setName ("BtnHide");
    resetButton.setName ("BtnResetY");
    moveButton.setName ("BtnMove");
    for (auto* button : { &hideButton, &resetButton, &moveButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }
    hideButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    resetButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    moveButton.setConnectedEdges (juce::Button::ConnectedOnLeft);

    list.setMultipleSelectionEnabled (true);
    list.setOutlineThickness (outlineThickness);
    list.getViewport()->setScrollBarThickness (11);
    addAndMakeVisible (list);

    setOwnedModel (plotModel);
    setSize (initialWidth, initialHeight);
    lookAndFeelChanged();
}

PlotLegend::~PlotLegend()
{
    // The focus listener is added by a timer, so a legend destroyed before that has none to
    // remove.
    if (listening)
        juce::Desktop::getInstance().removeFocusChangeListener (this);
    stopTimer (listenTimer);
    stopTimer (closeTimer);
}

IPlotModel* PlotLegend::getPlotModel() const
{
    return dynamic_cast<IPlotModel*> (getModel());
}

std::shared_ptr<ITrace> PlotLegend::findTrace (const juce::String& name) const
{
    // StringArray gives an empty string for an index out of range, so a row that no longer exists
    // ends here as a null trace.
    auto* model = getPlotModel();
    return model != nullptr && name.isNotEmpty() ? model->getTrace (name) : nullptr;
}

void PlotLegend::setListener (IPlotLegend::Listener* newListener)
{
    listener = newListener;
    // The Move button depends on the listener's canMove, so a new listener needs a fresh update.
    update();
}

void PlotLegend::setIcons (IIconFactory& factory)
{
    capturedIcon = factory.createBluePageIcon();
    liveIcon = factory.createCircleIcon();
    list.repaint();
}

juce::Uuid PlotLegend::getPlotId()
{
    auto* model = getPlotModel();
    return model != nullptr ? model->getPlotId() : juce::Uuid::null();
}

int PlotLegend::getPlotPairPosition()
{
    auto* model = getPlotModel();
    return model != nullptr ? model->getPairPosition() : -1;
}

void PlotLegend::update()
{
    names.clear();
    if (auto* model = getPlotModel())
        model->getShowableTraceNames (names);
    traceCount = names.size();
    // -1 matches no row, so without a live trace no row gets the outline.
    firstLiveRow = -1;
    for (int i = 0; i < traceCount; ++i)
        if (auto trace = findTrace (names[i]); trace != nullptr && trace->getOrigin() == ITrace::live)
        {
            firstLiveRow = i;
            break;
        }

    // The list asks getNumRows here, so names and traceCount must already be up to date. Selecting
    // row 0 then drops any multiple selection.
    list.updateContent();
    list.repaint();
    list.selectRow (0);

    const bool any = traceCount > 0;
    hideButton.setEnabled (any);
    resetButton.setEnabled (any);
    moveButton.setEnabled (any && (listener == nullptr || listener->canMove (*this)));
}

juce::StringArray PlotLegend::getSelectedTraceNames()
{
    juce::StringArray selected;
    for (int row = 0; row < traceCount; ++row)
        if (list.isRowSelected (row))
            selected.add (names[row]);
    return selected;
}

void PlotLegend::toggleOffsets()
{
    // The saved list is also the switch: while it holds entries, the offsets count as zeroed. With
    // offsets 1.5, 0 and -2 the first press saves two pairs and sets both to 0; the second writes
    // 1.5 and -2 back, over anything set in between, and empties the list.
    if (! savedOffsets.empty())
    {
        for (const auto& [name, offset] : savedOffsets)
            if (auto trace = findTrace (name))
                trace->setDbOffset (offset);
        savedOffsets.clear();
    }
    else
    {
        for (const auto& name : names)
            if (auto trace = findTrace (name); trace != nullptr && trace->getDbOffset() != 0.0f)
            {
                savedOffsets.emplace_back (name, trace->getDbOffset());
                trace->setDbOffset (0.0f);
            }
    }
    list.repaint();
}

void PlotLegend::fitHeight()
{
    const int listHeight = getHeight() - 23;
    // The first two terms leave the 23 pixels around the list: 20 for the buttons and three
    // single-pixel gaps. Ten rows of 22 pixels need 23 + 220 + 2 = 245; a few rows stay at
    // initialHeight.
    int height = juce::jmax (initialHeight, getHeight() - listHeight + traceCount * list.getRowHeight() + 2 * outlineThickness);
    if (auto* owner = dynamic_cast<juce::Component*> (listener))
    {
        auto* window = owner->getTopLevelComponent();
        // The legend may have another parent than the window, so its place is converted through
        // screen coordinates. At 400 in a window 600 high it gets at most 200, even though that is
        // below initialHeight.
        const int top = window->getLocalPoint (nullptr, getScreenPosition()).y;
        height = juce::jmin (height, window->getHeight() - top);
    }
    setSize (initialWidth, height);
}

//==============================================================================
void PlotLegend::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void PlotLegend::resized()
{
    list.setBounds (1, 1, getWidth() - 2, getHeight() - 23);
    // At the initial width this is 153 / 3 = 51 with no remainder; other widths can leave up to
    // two pixels free at the right.
    const int w = (getWidth() - 2) / 3;
    const int y = getHeight() - 21;
    hideButton.setBounds (1, y, w, 20);
    resetButton.setBounds (1 + w, y, w, 20);
    moveButton.setBounds (1 + 2 * w, y, w, 20);
}

void PlotLegend::lookAndFeelChanged()
{
    auto& laf = getLookAndFeel();
    background = laf.findColour (legendBackgroundColourId);
    selection = laf.findColour (selectedRowColourId);
    text = laf.findColour (rowTextColourId);
    list.setColour (juce::ListBox::backgroundColourId, laf.findColour (listBackgroundColourId));
    list.setColour (juce::ListBox::outlineColourId, laf.findColour (listOutlineColourId));
    repaint();
}

void PlotLegend::parentHierarchyChanged()
{
    lookAndFeelChanged();
    // Focus changes in the first 10 ms, while the legend is being put in place, go unnoticed and
    // cannot close it.
    startTimer (listenTimer, 10);
}

void PlotLegend::visibilityChanged()
{
    if (isVisible())
        fitHeight();
}

void PlotLegend::buttonClicked (juce::Button* button)
{
    if (button == &moveButton)
    {
        if (listener != nullptr)
            listener->moveRequested (*this);
    }
    else if (button == &resetButton)
    {
        toggleOffsets();
    }
    else if (button == &hideButton && listener != nullptr && names[0].isNotEmpty())
    {
        // Hide acts on the first row, whichever rows are selected.
        listener->hideTrace (names[0]);
    }
}

void PlotLegend::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (selected)
    {
        g.setColour (selection);
        g.fillRect (0, 0, width, height);
    }
    if (row == firstLiveRow)
    {
        g.setColour (text);
        g.drawRect (0, 0, width, height, 1);
    }

    auto trace = findTrace (names[row]);
    if (trace == nullptr)
        return;

    g.setColour (text);
    int offsetWidth = 0;
    if (const auto offset = trace->getDbOffset(); offset != 0.0f)
    {
        const auto offsetLabel = offsetTextFor (offset);
        // The offset's width is taken from the name's space. In a row 150 wide and 22 high, an
        // offset 33 wide starts at 117 and the name gets 150 - 22 - 33 = 95, from 22 to 117.
        offsetWidth = g.getCurrentFont().getStringWidth (offsetLabel) + 3;
        g.drawText (offsetLabel, width - offsetWidth, 0, offsetWidth, height, juce::Justification::centredLeft, false);
    }
    g.drawText (labelFor (*trace), height, 0, width - height - offsetWidth, height, juce::Justification::centredLeft, true);

    auto& icon = trace->getOrigin() == ITrace::live ? liveIcon : capturedIcon;
    if (icon != nullptr)
    {
        // Rows of one kind share a single drawable, so it must be tinted again before each
        // drawing.
        icon->setColour (trace->getColour().toPixelARGB());
        icon->drawWithin (g, juce::Rectangle<float> (4.0f, 4.0f, (float) (height - 8), (float) (height - 8)));
    }
}

void PlotLegend::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    if (event.mods.isShiftDown() || event.mods.isCtrlDown() || event.mods.isCommandDown())
        return;
    const auto name = names[row];
    if (name.isEmpty())
        return;
    // This is the square at the left that paintListBoxItem keeps free for the icon, as wide as the
    // row is high.
    if (event.getMouseDownX() < list.getRowHeight())
    {
        if (listener != nullptr)
            listener->hideTrace (name);
    }
    else if (auto* model = getPlotModel())
    {
        model->bringTraceToFront (name);
    }
}

juce::var PlotLegend::getDragSourceDescription (const juce::SparseSet<int>&)
{
    return "Trace File(s)";
}

void PlotLegend::globalFocusChanged (juce::Component* focused)
{
    // A null component means that nothing has the focus, which counts as leaving. Deletion waits
    // for the timer because the Desktop is still calling its focus listeners here.
    if (focused == nullptr || (focused != this && ! isParentOf (focused)))
        startTimer (closeTimer, 10);
}

void PlotLegend::timerCallback (int timerId)
{
    stopTimer (timerId);
    if (timerId == listenTimer && ! listening)
    {
        juce::Desktop::getInstance().addFocusChangeListener (this);
        listening = true;
    }
    else if (timerId == closeTimer)
    {
        // Nothing may touch a member after this, and the legend must have been created with new.
        delete this;
    }
}

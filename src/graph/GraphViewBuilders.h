#pragma once

#include "graph/CGraphPlot.h"

#include <juce_core/juce_core.h>

#include <memory>

class CGraph;
class IPlotListener;
class IWidgetListener;

/** The builders of the program's graph views. They fix the names of every plot ("Spectrum1",
    "Magnitude2", "LIRLIN", "IRMaster", ...), which commands and the mode components address,
    and give each plot its kind, height share, axis strips, widgets, links and the stored
    settings (GraphViewSettings). They read settings and never write them.

    Message thread, before the view shows or while the graph's lock is free: a view that
    already exists is rebuilt under the graph's lock. Each does nothing for a null graph. */

/** Creates or rebuilds "ViewLive": two spectrum and two spectrograph plots, the three live
    impulse plots, two phase and two magnitude plots. A new view shows "Spectrum1"; a rebuilt
    one shows again the plot kinds it showed. */
void buildLiveGraphView (CGraph* graph, IPlotListener* plotListener, IWidgetListener* widgetListener);

/** Creates or rebuilds "ViewImpulse": the master plot and two of each impulse kind. A new view
    shows "IRMaster" above "IRLog1"; a rebuilt one shows again the kinds it showed. */
void buildImpulseGraphView (CGraph* graph);

/** A new multi-spectrum view (mode 2, named by a new Uuid) with n spectrum plots shown, each
    1/n high, and n spectrograph plots not shown (plots named by new Uuids). */
void buildMultiSpectrumView (CGraph* graph, int count, IWidgetListener* widgetListener);

/** A plot with an axis strip on each side the bits name: 1 left (35 pixels), 8 bottom (24),
    2 right (24), 4 top (24). */
std::unique_ptr<CGraphPlot> createGraphPlot (const juce::String& name, int labelSides);

/** Names of the widgets the builders attach. */
namespace GraphViewWidgets
{
inline const juce::String spectroMinSlider { "SpectroRangeMin" };
inline const juce::String spectroMaxSlider { "SpectroRangeMax" };
inline const juce::String coherenceSlider { "CohBlanking" };
inline const juce::String viewChoice { "WidgetView" };
/** "WidgetTraceStack:" and the plot's name. */
juce::String traceStackName (const juce::String& plotName);
}

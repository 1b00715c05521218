/*
 * Keeps a grid of readout tiles in step with the controller's meters. update() first adds or
 * removes tiles at the end until the count matches, then hands each remaining tile its settings
 * and lays out the grid. A metric picked on a tile goes back to the controller under the tile's
 * index, which equals its place in the array.
 */
#include "ui/spl/BroadbandMeterMeterArrayComponent.h"

#include "spl/ISPLMeterModel.h"

namespace BroadbandMeter
{
MeterArrayComponent::MeterArrayComponent (IController& c) : controller (c)
{
}

MeterArrayComponent::~MeterArrayComponent()
{
    const juce::ScopedLock sl (lock);
    tiles.clear();
}

int MeterArrayComponent::getNumTiles() const
{
    const juce::ScopedLock sl (lock);
    return tiles.size();
}

ReadoutComponent* MeterArrayComponent::getTile (int index) const
{
    const juce::ScopedLock sl (lock);
    return tiles[index];
}

void MeterArrayComponent::update()
{
    columns = controller.getNumberOfMetersWide();
    rows = controller.getNumberOfMetersHigh();
    const int count = columns * rows;
    while (getNumTiles() < count)
    {
        auto tile = std::make_unique<ReadoutComponent> (controller.getDeviceDataArray(), controller.getEngine());
        // The outside listener is attached only here, so it has to be set before the update() that
        // makes the tiles.
        if (tileListener != nullptr)
            tile->addListener (tileListener);
        tile->addListener (this);
        tile->setTileIndex (getNumTiles());
        addAndMakeVisible (*tile);
        // The lock covers just the change to the array, not the building of the tile.
        const juce::ScopedLock sl (lock);
        tiles.add (tile.release());
    }
    while (getNumTiles() > count)
    {
        auto* last = getTile (getNumTiles() - 1);
        // Taken out of the parent first, since removeLast() deletes the tile.
        removeChildComponent (last);
        const juce::ScopedLock sl (lock);
        tiles.removeLast();
    }

    const bool selectors = controller.areMetricSelectorsVisible();
    auto& model = controller.getMeterModel();
    const int red = model.getRedLimit(), yellow = model.getYellowLimit(), green = model.getGreenLimit();
    for (int i = 0; i < count; ++i)
    {
        auto* tile = getTile (i);
        tile->setSelectorVisible (selectors);
        tile->setName (controller.getMeterName (i));
        tile->setDevice (controller.getMeterDevice (i));
        const int channel = controller.getMeterChannel (i);
        tile->setChannel (channel);
        tile->setMetric (controller.getMeterMetric (i));
        tile->setLimits (red, yellow, green);
        if (auto* device = controller.getDeviceDataArray().findById (controller.getMeterDevice (i)))
        {
            // Must follow setLimits(), whose green limit it replaces: a floor of 42.7 gives 42.
            if (device->getMeasuringFloor() > 0.0f)
                tile->setGreenLimit ((int) device->getMeasuringFloor());
            if (device->getChannelFlag (device->findPosition (channel)))
                tile->start();
        }
        else
        {
            tile->stop();
        }
    }
    // The grid's shape can change while the component's size does not, so the layout is run
    // explicitly.
    resized();
}

void MeterArrayComponent::resized()
{
    const juce::ScopedLock sl (lock);
    if (tiles.isEmpty() || columns <= 0 || rows <= 0)
        return;
    const int W = getWidth(), H = getHeight();
    const int cellW = W / columns, cellH = H / rows;
    // Leftover pixels go to the first columns and rows: width 100 in 3 columns gives 34, 33 and
    // 33, leaving no gap at the edge.
    const int wideColumns = W % columns, tallRows = H % rows;
    int y = 0;
    for (int i = 0; i < rows; ++i)
    {
        const int h = cellH + (i < tallRows ? 1 : 0);
        int x = 0;
        for (int j = 0; j < columns; ++j)
        {
            const int w = cellW + (j < wideColumns ? 1 : 0);
            if (auto* tile = tiles[i * columns + j])
                tile->setBounds (x, y, w, h);
            x += w;
        }
        y += h;
    }
}

void MeterArrayComponent::meterTypeSelected (ReadoutComponent& tile, int metricId)
{
    // A metric id of 0 is ignored and leaves the meter's metric as it was.
    if (metricId != 0)
        controller.setMeterMetric (tile.getTileIndex(), metricId, true);
}
}

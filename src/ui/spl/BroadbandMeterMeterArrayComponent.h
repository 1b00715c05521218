#pragma once

#include "spl/BroadbandMeterIController.h"
#include "ui/spl/BroadbandMeterReadoutComponent.h"

namespace BroadbandMeter
{
/** The SPL meter window's grid of tiles, row by row, following the controller's meters. The
    first (width mod columns) columns and (height mod rows) rows are a pixel larger. Message
    thread; the tile array has its own lock for readers elsewhere. */
class MeterArrayComponent : public juce::Component,
                            public ReadoutComponent::Listener
{
public:
    explicit MeterArrayComponent (IController& controller);
    ~MeterArrayComponent() override;

    void setTileListener (ReadoutComponent::Listener* listener) { tileListener = listener; }
    /** Makes or removes tiles for the controller's grid and gives each its meter's device,
        channel, metric, name and limits; starts tiles whose channel is enabled. */
    void update();

    int getNumTiles() const;
    ReadoutComponent* getTile (int index) const;
    int getColumns() const noexcept { return columns; }
    int getRows() const noexcept { return rows; }

    void resized() override;

    // ReadoutComponent::Listener
    void meterTypeSelected (ReadoutComponent& tile, int metricId) override;

private:
    IController& controller;
    int columns = 0, rows = 0;
    juce::CriticalSection lock;
    juce::OwnedArray<ReadoutComponent> tiles;
    ReadoutComponent::Listener* tileListener = nullptr;
};
}

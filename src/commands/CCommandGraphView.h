#pragma once

#include "commands/ICommand.h"

/** The readout options of every view of every graph: the distance beside time readouts, or
    the note and the wavelength beside frequency readouts; stored in "Global". */
class CCommandGraphView : public ICommand
{
public:
    void reset();
    /** False when neither timeReadout nor frequencyReadout is set. */
    bool execute() override;

    bool frequencyReadout = false;
    bool showWavelength = false;
    bool showNoteId = false;
    bool timeReadout = false;
    bool showDistance = false;
};

#pragma once

#include "traces/CColorF.h"

/** The colour the default look-and-feel (the application's, coloured by the current scheme)
    gives for a colour id; opaque black for an id it does not know. Message thread. */
CColorF lookAndFeelColour (int colourId);

#pragma once

#include <juce_core/juce_core.h>

/** The SVG texts of the application's icons, drawn for this program. Colours that the icon
    factory tints are written exactly as it names them (the tint replaces that colour). */
namespace IconArt
{
extern const char* const bluePage;      // 33 x 33, tint #3FA9F5
extern const char* const greenPage;     // 800 x 600, tint #009B05, white cross
extern const char* const openFolder;    // 33 x 33
extern const char* const folder;        // 33 x 33
extern const char* const list;          // 32 x 32
extern const char* const popOut;        // 24 x 24, black
extern const char* const popIn;         // the same turned by 180 degrees
extern const char* const circle;        // 33 x 33
extern const char* const closeCross;    // 10.89 x 10.89, white
extern const char* const emptyBox;      // 36 x 20, black
extern const char* const splitBox;      // 36 x 20, black

/** The emblem is long: its text is these two parts joined. */
extern const char* const emblemHead;    // 164.027 x 68.591
extern const char* const emblemBody;
extern const char* const warning;       // 48 x 48, #FF2200
extern const char* const prohibition;   // circle of radius 50 with a bar, black
extern const char* const tools;         // #1E1E1E
extern const char* const checkMark;     // black
}

#pragma once

#include "dsp/CWeighting.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** Folder and file rules shared by the three curve libraries.

    A library keeps its curves as ".crv" files directly in one folder of the user's data
    folder; a curve's name is its file name without the extension. Names become paths only as
    plain names inside that folder, and names and extensions compare ignoring case (the file
    system does not). Every file is written through a temporary sibling that then replaces
    the target, so an interrupted write never leaves half a curve. */
namespace vantor::CurveFiles
{
inline const juce::String extension { ".crv" };

/** The folder of that name in the user's data folder ("WeightingCurves", ...). */
juce::File getUserFolder (const juce::String& folderName);

/** The ".crv" files directly in the folder (not in subfolders) that have a name before the
    extension, the extension matched ignoring case, in name order ignoring case; empty when the folder is missing. */
juce::Array<juce::File> findCurveFiles (const juce::File& folder);

/** The file "<name>.crv" in the folder, or an existing file whose name differs from it only
    in case; an invalid File when the name is not a plain file name. */
juce::File getCurveFile (const juce::File& folder, const juce::String& name);

/** Copies the bytes of the source into the target through a temporary sibling of the
    target; false when the source cannot be read or is larger than a curve file can be. */
bool copyFile (const juce::File& source, const juce::File& target);

/** Deletes the file; a file that is already gone counts as deleted. */
bool deleteFile (const juce::File& file);

/** Imports a chosen file (an absolute path) into a library folder, created when missing:
    copies it byte for byte under the first free name of "<base>.crv", "<base>1.crv" ...
    "<base>100.crv" (base: the chosen file's name without its extension), then hands the copy
    to the library's loader and deletes it again when that refuses it. False when the chosen
    file does not exist, all 101 names are taken, the copy fails or the loader refuses. */
bool importFile (const juce::String& chosenPath, const juce::File& folder,
                 const std::function<bool (const juce::File& copy)>& loadCopy);

/** An independent copy of a weighting curve, as the libraries hand them out. */
std::unique_ptr<CWeighting> copyWeighting (const CWeighting& curve);
}

#pragma once

#include <juce_graphics/juce_graphics.h>

/** Uploads a framework ARGB image (premultiplied, BGRA bytes in memory) into a 2-D texture:
    clamped at the edges, linearly filtered, the image's first row first. A textureName of 0
    gets a new texture name. Render thread, the OpenGL context current. */
void uploadImageTexture (unsigned int& textureName, const juce::Image& image);

/*
 * Copies an image's pixels into a tightly packed buffer and hands that to OpenGL, creating the
 * texture name if needed and restoring the caller's pixel-store settings afterwards.
 */
#include "graph/ImageTexture.h"

#include <juce_opengl/juce_opengl.h>

#include <cstring>
#include <vector>

using namespace juce::gl;

void uploadImageTexture (unsigned int& textureName, const juce::Image& image)
{
    const int width = image.getWidth(), height = image.getHeight();
    std::vector<juce::uint8> pixels ((size_t) (width * height * 4));
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        // Goes row by row because the image's line stride may be larger than width * 4.
        for (int row = 0; row < height; ++row)
            std::memcpy (pixels.data() + (size_t) (row * width * 4), data.getLinePointer (row), (size_t) width * 4);
    }

    glPushClientAttrib (GL_CLIENT_PIXEL_STORE_BIT);
    // An existing name is kept and its contents are replaced, whatever size it had before.
    if (textureName == 0)
        glGenTextures (1, &textureName);
    glBindTexture (GL_TEXTURE_2D, textureName);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture (GL_TEXTURE_2D, 0);
    glPopClientAttrib();
}

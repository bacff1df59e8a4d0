#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include <juce_opengl/juce_opengl.h>

namespace zuvo
{
/** The renderer's table of texture units: one bit per unit, set while a texture holds it. Units 0
    and 1 stay reserved for JUCE's own OpenGL graphics context. OpenGL thread only. */
class TextureUnitTable
{
public:
    /** Resets to the given number of free units (at least 42), with the reserved pair taken. */
    void reset (int numUnits);

    /** Takes the first free unit; -1 (and nothing taken) when all are taken. */
    int take();
    void free (int unit);
    void setReserved (bool taken);
    void clear() { bits.clear(); }

    int size() const noexcept { return (int) bits.size(); }
    bool isTaken (int unit) const { return unit >= 0 && unit < size() && bits[(size_t) unit]; }

    static constexpr int minimumUnits = 42;

private:
    std::vector<bool> bits;
};

/** An ARGB image kept in memory and mirrored into one OpenGL texture on a unit of its own.

    Rows are addressed from the top of the drawn area: row y lives in image row height - 1 - y,
    because OpenGL takes the first row of an upload as the bottom row, so the texture shows the
    image upright in a component's texture space. Pixels are written on the message thread or in
    frame hooks; the texture is uploaded on the OpenGL thread at the next bind, and only when
    something changed (the flags are atomic; the pixels themselves are not locked). */
class TextureImage
{
public:
    TextureImage (int width, int height, juce::Colour colour);
    ~TextureImage();

    /** OpenGL thread, context current: takes a unit, creates the texture and uploads the image. */
    void create (TextureUnitTable* table, GLint wrap, GLint filter);
    void create (TextureUnitTable* table) { create (table, juce::gl::GL_REPEAT, juce::gl::GL_NEAREST); }

    /** OpenGL thread: binds on the texture's unit and uploads what changed. */
    void bind();
    /** OpenGL thread: binds without uploading. */
    void bindWithoutUpload() const;

    /** Deletes the texture (only while a JUCE context is current) and gives the unit back. */
    void release();

    void setPixel (int x, int y, juce::Colour colour);
    juce::uint32 getPixel (int x, int y) const;
    void setValue (int x, int y, float alpha);
    /** A table of columns of alpha values; the image takes the table's size. Every column must
        be at least as long as the first. */
    void setValues (const std::vector<std::vector<float>>& columns);
    static std::vector<std::vector<float>> makeAlphaTable (int columns, int rows, float value);

    void setSize (int width, int height);
    void fill (juce::Colour colour);
    /** Paints into the image through juce::Graphics, top row first as everywhere else here. */
    void draw (const std::function<void (juce::Graphics&)>& painter);

    int getWidth() const noexcept { return image.isValid() ? image.getWidth() : 0; }
    int getHeight() const noexcept { return image.isValid() ? image.getHeight() : 0; }

    void swapRows (int a, int b);
    void swapColumns (int a, int b);
    void shiftRowsUp();
    void shiftRowsDown();
    void shiftColumnsLeft();
    void shiftColumnsRight();

    int getUnit() const noexcept { return unit; }
    GLuint getTextureID() const noexcept { return textureID; }
    bool isDirty() const noexcept { return dirty.load(); }
    bool wasResized() const noexcept { return resized.load(); }
    const juce::Image& getImage() const noexcept { return image; }

    /** Upload helpers for the bound texture, on raw BGRA rows or an image. */
    static void uploadFull (const void* pixels, int width, int height);
    static void uploadPartial (const void* pixels, int x, int y, int width, int height, int rowLengthInPixels);
    static void uploadFull (const juce::Image& image);
    static void uploadPartial (const juce::Image& image, juce::Rectangle<int> area);

private:
    int flippedRow (int y) const noexcept { return image.getHeight() - 1 - y; }
    void replaceImage (int width, int height);

    TextureUnitTable* unitTable = nullptr;
    juce::Image image;
    std::atomic<bool> dirty { true };
    std::atomic<bool> resized { true };
    int unit = -1;
    bool holdsUnit = false;
    GLuint textureID = 0;

    JUCE_DECLARE_NON_COPYABLE (TextureImage)
};
} // namespace zuvo

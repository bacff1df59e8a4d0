/*
 * Hands out texture units and keeps an in-memory image in step with an OpenGL texture. Drawing and
 * pixel writes touch only the image and raise the dirty mark, while replacing the image raises the
 * resized mark too. bind() consumes both marks and picks a full or a partial upload. create() must
 * run before the first bind and uploads the whole image, so the memory copy can fill a new texture
 * after release() has dropped the old one.
 */
namespace zuvo
{
using namespace juce::gl;

void TextureUnitTable::reset (int numUnits)
{
    // A count below the minimum is raised: 16 gives 42 units, 64 gives 64. Earlier bits are lost,
    // so textures that still hold units from before are no longer accounted for.
    bits.assign ((size_t) std::max (minimumUnits, numUnits), false);
    setReserved (true);
}

// Searches from the lowest unit, so freed units are reused first. After reset() the first call
// returns 2, because 0 and 1 are reserved. An empty table gives -1.
int TextureUnitTable::take()
{
    for (size_t i = 0; i < bits.size(); ++i)
    {
        if (! bits[i])
        {
            bits[i] = true;
            return (int) i;
        }
    }
    return -1;
}

void TextureUnitTable::free (int unit)
{
    if (unit >= 0 && unit < size())
        bits[(size_t) unit] = false;
}

void TextureUnitTable::setReserved (bool taken)
{
    for (size_t i = 0; i < 2 && i < bits.size(); ++i)
        bits[i] = taken;
}

//==============================================================================
TextureImage::TextureImage (int width, int height, juce::Colour colour)
    : image (juce::Image::ARGB, std::max (1, width), std::max (1, height), false, juce::SoftwareImageType())
{
    // The image was created without clearing its memory, so this fill is what gives the pixels
    // defined values.
    image.clear (image.getBounds(), colour);
}

// While a unit is still held, release() reaches into the unit table, so the table must outlive the
// image unless release() has already run.
TextureImage::~TextureImage()
{
    release();
}

void TextureImage::uploadFull (const void* pixels, int width, int height)
{
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, pixels);
}

// pixels points at the first pixel of the area, not of the whole image. The row length tells
// OpenGL how far apart the rows lie in memory, and it goes back to 0 afterwards because it is
// context state that later uploads would inherit.
void TextureImage::uploadPartial (const void* pixels, int x, int y, int width, int height, int rowLengthInPixels)
{
    glPixelStorei (GL_UNPACK_ROW_LENGTH, rowLengthInPixels);
    glTexSubImage2D (GL_TEXTURE_2D, 0, x, y, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei (GL_UNPACK_ROW_LENGTH, 0);
}

void TextureImage::uploadFull (const juce::Image& source)
{
    const juce::Image::BitmapData data (source, juce::Image::BitmapData::readOnly);
    // OpenGL wants the stride in pixels: 48 bytes per line at 4 bytes per pixel give 12, even if
    // the image is only 10 wide. The source must have four bytes per pixel, as the upload reads
    // BGRA.
    glPixelStorei (GL_UNPACK_ROW_LENGTH, data.lineStride / data.pixelStride);
    uploadFull (data.data, data.width, data.height);
    glPixelStorei (GL_UNPACK_ROW_LENGTH, 0);
}

void TextureImage::uploadPartial (const juce::Image& source, juce::Rectangle<int> area)
{
    // Clipping keeps the pixel pointer inside the image: in a 10 x 10 image an area at x = -2 that
    // is 5 wide becomes x = 0 with a width of 3.
    area = area.getIntersection (source.getBounds());
    if (area.isEmpty())
        return;

    // Memory rows are texture rows (the row flip happens when pixels are addressed), so the
    // rectangle goes up where it lies in memory.
    const juce::Image::BitmapData data (source, juce::Image::BitmapData::readOnly);
    uploadPartial (data.getPixelPointer (area.getX(), area.getY()), area.getX(), area.getY(), area.getWidth(),
                   area.getHeight(), data.lineStride / data.pixelStride);
}

void TextureImage::create (TextureUnitTable* table, GLint wrap, GLint filter)
{
    unitTable = table;
    // Without a table or a free unit the texture is still created, but on whichever unit is active
    // at the time.
    unit = table != nullptr ? table->take() : -1;
    holdsUnit = unit != -1;

    if (unit >= 0)
        glActiveTexture ((GLenum) (GL_TEXTURE0 + unit));

    glGenTextures (1, &textureID);
    glBindTexture (GL_TEXTURE_2D, textureID);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);
    uploadFull (image);
    dirty = false;
    resized = false;

    if (unit >= 0)
        glActiveTexture (GL_TEXTURE0);
}

// Leaves the texture's unit active, which the uploads in bind() depend on since they act on the
// bound texture of the active unit.
void TextureImage::bindWithoutUpload() const
{
    if (unit >= 0)
        glActiveTexture ((GLenum) (GL_TEXTURE0 + unit));
    glBindTexture (GL_TEXTURE_2D, textureID);
}

void TextureImage::bind()
{
    bindWithoutUpload();

    // Clear the marks before reading the pixels: a write that lands during the upload marks the
    // image again and is uploaded next frame.
    const bool wholeImage = resized.exchange (false);
    // Both marks are taken even when a full upload follows, since that covers the changed pixels
    // too. A new size needs the full path because glTexSubImage2D only writes into storage that
    // already exists.
    const bool changed = dirty.exchange (false);

    if (wholeImage)
    {
        glPixelStorei (GL_UNPACK_ALIGNMENT, 1);
        uploadFull (image);
    }
    else if (changed)
    {
        uploadPartial (image, image.getBounds());
    }
}

void TextureImage::release()
{
    if (textureID != 0)
    {
        if (juce::OpenGLContext::getCurrentContext() != nullptr)
        {
            glBindTexture (GL_TEXTURE_2D, 0);
            glDeleteTextures (1, &textureID);
        }
        // Without a current context the texture dies with the context itself.
        textureID = 0;
    }

    // Released when the context closes and again on destruction: the bit is given back once, so
    // a unit that a newer texture took meanwhile stays taken.
    if (unitTable != nullptr && holdsUnit)
        unitTable->free (unit);
    // unit keeps its old number after this, so holdsUnit is what tells whether the unit still
    // belongs to this texture.
    holdsUnit = false;
}

void TextureImage::setPixel (int x, int y, juce::Colour colour)
{
    const int row = flippedRow (y);
    if (x >= 0 && x < image.getWidth() && row >= 0 && row < image.getHeight())
        image.setPixelAt (x, row, colour);
    dirty = true;
}

// Returns the colour with its alpha no longer multiplied in, unlike the stored pixel. Outside the
// image the result is 0, the same as for a fully transparent black pixel.
juce::uint32 TextureImage::getPixel (int x, int y) const
{
    const int row = flippedRow (y);
    if (x < 0 || x >= image.getWidth() || row < 0 || row >= image.getHeight())
        return 0;
    return image.getPixelAt (x, row).getARGB();
}

void TextureImage::setValue (int x, int y, float alpha)
{
    setPixel (x, y, juce::Colours::black.withAlpha (alpha));
}

// The outer index is x and the inner one y, so three columns of two values make an image 3 wide
// and 2 high. The first column sets the height, and an empty table leaves the image as it was.
void TextureImage::setValues (const std::vector<std::vector<float>>& columns)
{
    const int width = (int) columns.size();
    const int height = columns.empty() ? 0 : (int) columns.front().size();

    if (width == 0 || height == 0)
        return;

    if (width != image.getWidth() || height != image.getHeight())
        replaceImage (width, height);

    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            setValue (x, y, columns[(size_t) x][(size_t) y]);
}

std::vector<std::vector<float>> TextureImage::makeAlphaTable (int columns, int rows, float value)
{
    return std::vector<std::vector<float>> ((size_t) std::max (0, columns), std::vector<float> ((size_t) std::max (0, rows), value));
}

// The new image starts out transparent, so the old pixels are gone even when the size stays the
// same. Sizes below 1 become 1.
void TextureImage::replaceImage (int width, int height)
{
    image = juce::Image (juce::Image::ARGB, std::max (1, width), std::max (1, height), true, juce::SoftwareImageType());
    resized = true;
    dirty = true;
}

void TextureImage::setSize (int width, int height)
{
    replaceImage (width, height);
}

void TextureImage::fill (juce::Colour colour)
{
    image.clear (image.getBounds(), colour);
    dirty = true;
}

void TextureImage::draw (const std::function<void (juce::Graphics&)>& painter)
{
    {
        juce::Graphics g (image);
        // Flips the painter's coordinates to match flippedRow: in an image 10 high, the painter's
        // top row lands in memory row 9. The inner scope ends the Graphics object before the image
        // is marked.
        g.addTransform (juce::AffineTransform::verticalFlip ((float) image.getHeight()));
        painter (g);
    }
    dirty = true;
}

// Swaps move the stored (premultiplied) pixels as they are, so nothing is lost to rounding.
void TextureImage::swapRows (int a, int b)
{
    const int rowA = flippedRow (a), rowB = flippedRow (b);
    if (a == b || rowA < 0 || rowA >= getHeight() || rowB < 0 || rowB >= getHeight())
        return;

    // The 32-bit swaps below rely on the ARGB format that the constructor and replaceImage() both
    // use.
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int x = 0; x < data.width; ++x)
        std::swap (*reinterpret_cast<juce::uint32*> (data.getPixelPointer (x, rowA)),
                   *reinterpret_cast<juce::uint32*> (data.getPixelPointer (x, rowB)));
    dirty = true;
}

void TextureImage::swapColumns (int a, int b)
{
    if (a == b || a < 0 || a >= getWidth() || b < 0 || b >= getWidth())
        return;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int row = 0; row < data.height; ++row)
        std::swap (*reinterpret_cast<juce::uint32*> (data.getPixelPointer (a, row)),
                   *reinterpret_cast<juce::uint32*> (data.getPixelPointer (b, row)));
    dirty = true;
}

// Rotates rather than discards: neighbour swaps carry the top row to the bottom, so A, B, C
// becomes B, A, C and then B, C, A. The other shifts work the same way.
void TextureImage::shiftRowsUp()
{
    for (int y = 0; y + 1 < getHeight(); ++y)
        swapRows (y, y + 1);
}

void TextureImage::shiftRowsDown()
{
    // Running from the bottom carries the last row to the top: A, B, C becomes A, C, B and then C,
    // A, B.
    for (int y = getHeight() - 1; y > 0; --y)
        swapRows (y - 1, y);
}

void TextureImage::shiftColumnsLeft()
{
    for (int x = 0; x + 1 < getWidth(); ++x)
        swapColumns (x, x + 1);
}

void TextureImage::shiftColumnsRight()
{
    for (int x = getWidth() - 1; x > 0; --x)
        swapColumns (x - 1, x);
}
} // namespace zuvo

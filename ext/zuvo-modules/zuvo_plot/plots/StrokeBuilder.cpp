/*
 * Widens a polyline into a triangle strip, written into a buffer that the caller owns. start
 * resets the state, then each addPoint emits the segment from the previous point and keeps its
 * four corners for the next joint. Each later segment begins writing over the closing corner pair
 * of the one before, which is how a joint replaces a provisional end.
 */
namespace zuvo::gl
{
namespace
{
    constexpr float epsilon = 1.1920929e-7f;

    juce::Point<float> intersection (juce::Point<float> a1, juce::Point<float> a2, juce::Point<float> b1, juce::Point<float> b2)
    {
        // Parallel sides meet at the mid-point of the previous end and the new start.
        return juce::Line<float> (a1, a2).getIntersection (juce::Line<float> (b1, b2));
    }
} // namespace

size_t StrokeBuilder::requiredFloats (size_t numPoints, int jointStyle)
{
    if (numPoints < 2)
        return 4;

    // The closing corner pair lies past the last advance, hence the extra 4 floats: 3 bevelled
    // points need 4 * 3 + 4 = 16.
    const size_t segments = jointStyle == beveled ? 2 * numPoints - 3 : numPoints - 1;
    return 4 * segments + 4;
}

void StrokeBuilder::start (float* buffer, size_t bufferCapacity, juce::Point<float> first, float halfWidth, float aspect, int jointStyle)
{
    data = buffer;
    capacity = bufferCapacity;
    position = 0;
    h = halfWidth;
    a = aspect;
    joints = jointStyle;
    segments = 0;
    previous = beforePrevious = first;
}

void StrokeBuilder::write (std::initializer_list<juce::Point<float>> points)
{
    size_t at = position;
    for (const auto& p : points)
    {
        if (at + 2 > capacity)
            return;
        data[at++] = p.x;
        data[at++] = p.y;
    }
}

void StrokeBuilder::addPoint (juce::Point<float> q)
{
    const auto p = previous;
    juce::Point<float> o;

    if (std::abs (q.x - p.x) < epsilon)
    {
        o = { h, 0.0f };
    }
    else
    {
        // Dividing by the aspect turns the GL slope into a pixel slope, and the offset's y is
        // scaled back by it, so the line is equally wide in pixels at any angle.
        const float s = ((q.y - p.y) / (q.x - p.x)) / a;
        const float n = std::sqrt (s * s + 1.0f);
        o = { -s * h / n, h * a / n };
    }

    if (p.x > q.x)
        o = -o;

    auto A = p - o, B = p + o;
    const auto C = q - o, D = q + o;

    if (segments == 0)
    {
        write ({ A, B, C, D });
        position += 4;
    }
    else if (joints == mitered)
    {
        A = intersection (cornerA, cornerC, A, C);
        B = intersection (cornerB, cornerD, B, D);
        write ({ A, B, C, D });
        position += 4;
    }
    else if (joints == beveled)
    {
        const float newAngle = std::atan2 (q.x - p.x, p.y - q.y);
        const float previousAngle = std::atan2 (p.x - beforePrevious.x, beforePrevious.y - p.y);

        // A larger angle is a turn towards the B side, as from flat (90 degrees) to rising at 45
        // degrees (135). The B edges then meet in one point, and the bevel closes the outer gap
        // from cornerC to A.
        if (newAngle >= previousAngle)
        {
            B = intersection (cornerB, cornerD, B, D);
            write ({ cornerC, B, A, B, C, D });
        }
        else
        {
            A = intersection (cornerA, cornerC, A, C);
            write ({ A, cornerD, A, B, C, D });
        }
        position += 8;
    }
    else
    {
        // Curved joints add no geometry after the first segment on this path.
        beforePrevious = p;
        previous = q;
        ++segments;
        return;
    }

    beforePrevious = p;
    previous = q;
    cornerA = A;
    cornerB = B;
    cornerC = C;
    cornerD = D;
    ++segments;
}
} // namespace zuvo::gl

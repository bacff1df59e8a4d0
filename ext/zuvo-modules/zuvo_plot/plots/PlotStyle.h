#pragma once

#include "../axis/Axis.h"
#include "../gradients/Gradient.h"

namespace zuvo
{
/** How a data plot draws: the line, the fill and the two axes. A plain value, copied into the
    plot. With the defaults the fill is transparent, so a plot fills visibly only once its
    gradient has colours.

    fillMode: 0 no fill, 1 to the top edge, 2 to the bottom edge, 3 to the horizontal centre,
    4 to the second curve, 5 up to the second curve where it lies above, 6 down to it where it
    lies below, 7 to the left edge and 8 to the right edge (both only sideways with OpenGL; the
    software path fills them to the top and the bottom edge).
    jointStyle follows juce::PathStrokeType::JointStyle: 0 mitered, 1 curved, 2 beveled. */
struct PlotStyle
{
    enum FillMode
    {
        noFill = 0,
        fillToTop = 1,
        fillToBottom = 2,
        fillToCentre = 3,
        fillToSecondCurve = 4,
        fillUpToSecondCurve = 5,
        fillDownToSecondCurve = 6,
        fillToLeft = 7,
        fillToRight = 8
    };

    float thickness = 1.0f;
    juce::Colour colour { 0xffffffff };
    Gradient gradient;
    juce::int32 fillMode = noFill;
    juce::int32 jointStyle = 0;
    Axis xAxis;
    Axis yAxis;
};
} // namespace zuvo

#pragma once

/** The refresh rate of the default display in Hz, or 0 when it cannot be read. On Linux it asks
    the X server's RandR extension (libraries loaded on demand, so the plug-in runs without them);
    elsewhere JUCE does not expose the rate and the answer is 0. Message thread. */
double readDisplayRefreshRate();

#!/usr/bin/env bash
# The plots' software path under ThreadSanitizer: a frame thread rebuilding a data plot's paths
# and a bar plot's rectangles while the message thread paints and resizes them. Builds only
# test_zuvo_plot in build-tsan/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

build="${ARVO_ROOT}/build-tsan"
sanitizer_build "${build}" thread test_zuvo_plot

# A plot's frame step asks whether it is showing, as the OpenGL renderer does for every component
# each frame: JUCE keeps a component's visibility in the same bit field as the flags that the
# message thread sets while it moves or resizes the component. The read sees the visibility of
# this frame or the last one; everything the plots share between the threads is checked.
suppressions="${build}/tsan-plot-drawing.txt"
printf '%s\n' 'race:juce::Component::isVisible' > "${suppressions}"

TSAN_OPTIONS="${TSAN_OPTIONS} suppressions=${suppressions}" without_aslr timeout 600 \
  "${build}/tests/zuvo_plot/test_zuvo_plot" --gtest_filter='PlotConcurrent.*' --gtest_repeat=5

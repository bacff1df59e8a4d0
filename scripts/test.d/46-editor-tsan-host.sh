#!/usr/bin/env bash
# The product editor under ThreadSanitizer while audio plays: in process (test_editor_gui: frames
# on the OpenGL thread and on the software timer, "UseOpenGL" switched both ways, closing while
# frames render) and as the built VST3 in JUCE's hosting (test_host_editor). The plug-in and both
# suites are instrumented, in build-tsan/.
# sanitizer_build: build-tsan thread test_editor_gui test_host_editor
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

build="${ARVO_ROOT}/build-tsan"
sanitizer_build_declared build-tsan

source "${ARVO_ROOT}/scripts/xvfb.sh"
start_display_until_exit
export MESA_SHADER_CACHE_DISABLE=true LP_NUM_THREADS=2

# Mesa's driver (with its LLVM code generator, which registers the code it makes through
# libgcc's frame tables under a lock of their own) and the X libraries are not instrumented: what
# they share with their own threads is theirs to keep consistent, not the plug-in's. JUCE's X
# display lock is taken and released through those libraries on several threads, and its OpenGL
# context's helper window reads a flag the context's thread sets. JUCE's updateHostDisplay counts
# its listeners before taking their lock (each one is then fetched under the lock, and an index
# past the end gives none); the plug-in calls it on its message thread only, which without an
# editor is JUCE's own thread in the plug-in, while the host removes its listener from its own
# thread when it ends the instance: that count is all they race on. Only a race whose access is
# made in updateHostDisplay itself, the top frame, is let pass (that count is its only unlocked
# access); a race in any code it calls, or in code that calls it, is still reported. The
# context's shutdown also runs on the message thread when the context is detached, inlined into
# JUCE's CachedImage::stop, where the reports name only that frame.
suppressions="${build}/tsan-editor.txt"
printf '%s\n' 'called_from_lib:swrast_dri.so' 'called_from_lib:libGLX_mesa.so.0' 'called_from_lib:libX11.so.6' \
  'called_from_lib:libxcb.so.1' 'called_from_lib:libLLVM-15.so.1' 'called_from_lib:libXext.so.6' \
  'called_from_lib:libXrandr.so.2' 'called_from_lib:libXinerama.so.1' 'called_from_lib:libgcc_s.so.1' \
  'deadlock:__register_frame_info_bases' 'mutex:__register_frame_info_bases' \
  'mutex:juce::XWindowSystemUtilities::ScopedXLock' 'mutex:juce::OpenGLContext::NativeContext::shutdownOnRenderThread' \
  'mutex:juce::OpenGLContext::CachedImage::stop' \
  'race:juce::OpenGLContext::NativeContext::DummyComponent::handleCommandMessage' \
  'race_top:juce::AudioProcessor::updateHostDisplay' > "${suppressions}"
export TSAN_OPTIONS="${TSAN_OPTIONS} suppressions=${suppressions}"

without_aslr timeout 900 "${build}/tests/editor_gui/test_editor_gui" --gtest_repeat=3
without_aslr timeout 900 "${build}/tests/host/editor/test_host_editor"

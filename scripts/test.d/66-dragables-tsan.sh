#!/usr/bin/env bash
# ThreadSanitizer run of the dragable attachments: parameter changes made on another thread are
# queued for the message thread and move the dragable there; a value-tree parameter set from
# another thread reaches the dragable through an asynchronous update. Builds only
# test_zuvo_dragables in build-tsan/.
# sanitizer_build: build-tsan thread test_zuvo_dragables
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

build="${ARVO_ROOT}/build-tsan"
sanitizer_build_declared build-tsan

source "${ARVO_ROOT}/scripts/xvfb.sh"
start_display_until_exit

without_aslr timeout 900 ctest --test-dir "${build}" --output-on-failure --timeout 300 \
  -R '^(OneDimensionalDragableTest|APVTSDraggableAttachment|DragableAttachment)\.'

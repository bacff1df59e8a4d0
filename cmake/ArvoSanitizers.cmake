# Sanitizer builds instrument JUCE and our code alike, so the reports cover the whole process.
if(ARVO_SANITIZE)
  string(REPLACE ";" "," _arvo_san "${ARVO_SANITIZE}")
  # Line tables only: the reports' stacks keep their functions, files and lines, and an
  # instrumented compiler needs a quarter less time and memory than with full debug information.
  add_compile_options(-fsanitize=${_arvo_san} -fno-omit-frame-pointer -g1)
  if(NOT ARVO_FUZZ)
    # -O1, as the sanitizers are meant to be run: still inlined and fast enough for the suites,
    # and another third off the time of every instrumented compile. The fuzzing builds stay fully
    # optimised, for the most inputs in their time.
    add_compile_options(-O1)
  endif()
  add_link_options(-fsanitize=${_arvo_san})
  if("undefined" IN_LIST ARVO_SANITIZE)
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

# libFuzzer builds (clang): coverage instrumentation everywhere, the fuzzer's own main only in the
# fuzz targets (tests/fuzz).
if(ARVO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ARVO_FUZZ needs clang (libFuzzer): configure with CXX=clang++ CC=clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

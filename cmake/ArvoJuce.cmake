# JUCE's modules are compiled once into static libraries that the plug-in, the tools and the
# tests share. arvo_juce is the product's copy; arvo_juce_hosting has VST3 hosting switched on for
# the offline host and the host tests (JUCE bakes that switch into juce_audio_processors).

function(arvo_make_juce_library name)
  cmake_parse_arguments(ARG "" "" "DEFINITIONS" ${ARGN})
  add_library(${name} STATIC)
  target_link_libraries(${name}
    PRIVATE
      juce::juce_audio_utils juce::juce_audio_processors juce::juce_audio_formats
      juce::juce_opengl juce::juce_dsp juce::juce_gui_extra
    PUBLIC
      juce::pkgconfig_JUCE_IMG_LINUX_DEPS PkgConfig::SYS_CODECS
      juce::juce_recommended_config_flags Threads::Threads ${CMAKE_DL_LIBS})
  target_compile_definitions(${name}
    PUBLIC
      JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0 JUCE_VST3_CAN_REPLACE_VST2=0
      JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_REPORT_APP_USAGE=0
      JUCE_MODAL_LOOPS_PERMITTED=1 JUCE_STRICT_REFCOUNTEDPOINTER=1
      JUCE_USE_MP3AUDIOFORMAT=1
      ${ARG_DEFINITIONS}
    INTERFACE $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
  target_include_directories(${name} INTERFACE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
  # JUCE's own sources trip many GCC 12 false positives; keep them quiet.
  target_compile_options(${name} PRIVATE -w)
  # JUCE's FLAC reader left-shifts negative samples: what every compiler does (and defined from
  # C++20 on), but the undefined-behaviour sanitizer stops a C++17 build on it. Not our code.
  if("undefined" IN_LIST ARVO_SANITIZE)
    target_compile_options(${name} PRIVATE -fno-sanitize=shift-base)
  endif()
  # JUCE's GIF decoder reads its code table at a negative index (juce_GIFLoader.cpp); every
  # editor that shows X11's dragging hand decodes that cursor with it. Index checks in JUCE's
  # graphics still report and stop (halt_on_error), but can be suppressed by name: the hosted
  # editor step names that one read (scripts/test.d/45-editor-asan-host.sh).
  if("undefined" IN_LIST ARVO_SANITIZE)
    set_source_files_properties(${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp
      PROPERTIES COMPILE_OPTIONS -fsanitize-recover=bounds)
  endif()
  # Instrumented, JUCE's largest sources take minutes and nearly 3 GB each to compile at -O2 with
  # full debug information. Less optimisation and line tables only halve both; the instrumentation
  # and the reports' stacks (functions, files, lines) stay as they were.
  if(ARVO_SANITIZE OR ARVO_FUZZ)
    target_compile_options(${name} PRIVATE -O1 -g1)
  endif()
  # No fuzz target draws or opens a window, and instrumented for fuzzing, JUCE's component
  # module alone takes as long to compile as the rest of that build: its user-interface modules
  # are compiled there without optimisation (and so in a fraction of the time).
  if(ARVO_FUZZ)
    foreach(_arvo_ui_module juce_gui_basics juce_gui_extra juce_opengl)
      set_source_files_properties(${JUCE_MODULES_DIR}/${_arvo_ui_module}/${_arvo_ui_module}.cpp
        PROPERTIES COMPILE_OPTIONS -O0)
    endforeach()
  endif()
endfunction()

arvo_make_juce_library(arvo_juce DEFINITIONS JUCE_PLUGINHOST_VST3=0)
arvo_make_juce_library(arvo_juce_hosting DEFINITIONS JUCE_PLUGINHOST_VST3=1)

# The plug-in deliverables. All product code lives in arvo_product and the modules; the format
# glue is JUCE's, so the formats differ only here.
set(ARVO_FORMATS VST3 Standalone)

if(ARVO_WITH_VST2)
  if(NOT ARVO_VST2_SDK_PATH OR NOT EXISTS "${ARVO_VST2_SDK_PATH}")
    message(FATAL_ERROR "ARVO_WITH_VST2 needs ARVO_VST2_SDK_PATH set to the VST 2.4 SDK folder "
                        "(the one holding pluginterfaces/vst2.x); it is not part of this build.")
  endif()
  juce_set_vst2_sdk_path("${ARVO_VST2_SDK_PATH}")
  list(APPEND ARVO_FORMATS VST)
endif()

if(ARVO_WITH_AAX)
  if(NOT ARVO_AAX_SDK_PATH OR NOT EXISTS "${ARVO_AAX_SDK_PATH}")
    message(FATAL_ERROR "ARVO_WITH_AAX needs ARVO_AAX_SDK_PATH set to the AAX SDK folder; "
                        "it is not part of this build.")
  endif()
  if(NOT (WIN32 OR APPLE))
    message(FATAL_ERROR "The AAX deliverable builds on Windows and macOS only.")
  endif()
  juce_set_aax_sdk_path("${ARVO_AAX_SDK_PATH}")
  list(APPEND ARVO_FORMATS AAX)
endif()

# Hosts show the plug-in name; the product name names the bundle and the Standalone's file.
juce_add_plugin(arvoquintel
  PLUGIN_NAME "${ARVO_PRODUCT_NAME}"
  PRODUCT_NAME "arvoquintel"
  COMPANY_NAME "Korvane"
  BUNDLE_ID "com.korvane.arvoquintel"
  VERSION ${PROJECT_VERSION}
  PLUGIN_MANUFACTURER_CODE Krvn
  PLUGIN_CODE Arvq
  FORMATS ${ARVO_FORMATS}
  IS_SYNTH FALSE
  NEEDS_MIDI_INPUT FALSE
  NEEDS_MIDI_OUTPUT FALSE
  IS_MIDI_EFFECT FALSE
  EDITOR_WANTS_KEYBOARD_FOCUS TRUE
  VST3_CATEGORIES Fx Analyzer Mastering
  AAX_CATEGORY AAX_ePlugInCategory_None
  COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(arvoquintel PRIVATE ${CMAKE_SOURCE_DIR}/source/PluginEntry.cpp)
target_link_libraries(arvoquintel PRIVATE arvo_product arvo_warnings)
target_compile_definitions(arvoquintel PUBLIC JUCE_DISPLAY_SPLASH_SCREEN=0)

# Where the built VST3 bundle lands, for the offline host and the host tests.
get_target_property(ARVO_VST3_BUNDLE arvoquintel_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(ARVO_STANDALONE_APP arvoquintel_Standalone JUCE_PLUGIN_ARTEFACT_FILE)

# The VST3 module as hosts load it: in one process with other plug-ins and other copies of itself.
# It exports its entry points only (cmake/vst3-exports.map), and it is marked never to be unmapped
# (-z nodelete): threads of its own may still be running when the host closes the library (a
# reading thread still reaping a killed decoder process that a file system which does not answer
# holds, the message-thread ticker's waker on its way out), and their code and statics must stay
# where they are. A host that loads
# it again gets the same mapping back, with its statics as they were left.
if(TARGET arvoquintel_VST3 AND UNIX AND NOT APPLE)
  set(ARVO_VST3_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/vst3-exports.map)
  target_link_options(arvoquintel_VST3 PRIVATE -Wl,--version-script=${ARVO_VST3_EXPORTS} -Wl,-z,nodelete)
  set_property(TARGET arvoquintel_VST3 APPEND PROPERTY LINK_DEPENDS ${ARVO_VST3_EXPORTS})
endif()

# The decoder process the reference-track reader starts for every file, beside the module that
# starts it: next to the .so inside the VST3 bundle, and next to the Standalone executable.
# A rebuilt decoder relinks both, so the copies below never lag behind it.
add_dependencies(arvoquintel_VST3 zuvo_audio_decoder)
add_dependencies(arvoquintel_Standalone zuvo_audio_decoder)
set_property(TARGET arvoquintel_VST3 arvoquintel_Standalone APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:zuvo_audio_decoder>)
add_custom_command(TARGET arvoquintel_VST3 POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zuvo_audio_decoder> "${ARVO_VST3_BUNDLE}/Contents/x86_64-linux/"
  VERBATIM)
add_custom_command(TARGET arvoquintel_Standalone POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zuvo_audio_decoder> $<TARGET_FILE_DIR:arvoquintel_Standalone>/
  VERBATIM)

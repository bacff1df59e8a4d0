# A module is a folder <name>/ holding <name>.h (the module header) and <name>.cpp, which includes
# the module's sources from its area sub-folders. Each module becomes a static library; its parent
# folder is on the include path, so code writes #include <name/name.h>.
#
#   arvo_add_module(<name> [DEPS <targets...>] [SOURCES <extra .cpp files>])
#
function(arvo_add_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  add_library(${name} STATIC ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp ${ARG_SOURCES})
  get_filename_component(parent ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  target_include_directories(${name} PUBLIC ${parent})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} arvo_juce PRIVATE arvo_warnings)
endfunction()

# Adds every immediate sub-folder of the current folder that has a CMakeLists.txt.
function(arvo_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# A GoogleTest suite: every .cpp in the calling folder, linked with the given libraries and one
# JUCE library (arvo_juce unless JUCE_LIB says otherwise; programs that host the plug-in take
# arvo_juce_hosting and link no module).
#   arvo_add_test_suite(<name> LIBS <targets...> [JUCE_LIB <lib>] [LABELS <labels...>] [SOURCES ...]
#                       [RUN_SERIAL])
# RUN_SERIAL keeps the suite's tests from running beside any other test (for tests that move the
# display's one mouse pointer).
function(arvo_add_test_suite name)
  cmake_parse_arguments(ARG "RUN_SERIAL" "JUCE_LIB" "LIBS;LABELS;SOURCES" ${ARGN})
  if(NOT ARG_JUCE_LIB)
    set(ARG_JUCE_LIB arvo_juce)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} arvo_test_support ${ARG_JUCE_LIB}
    GTest::gtest GTest::gmock arvo_warnings)
  set(props "")
  if(ARG_LABELS)
    set(props PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  if(ARG_RUN_SERIAL)
    if(props)
      list(APPEND props RUN_SERIAL TRUE)
    else()
      set(props PROPERTIES RUN_SERIAL TRUE)
    endif()
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 ${props})
endfunction()

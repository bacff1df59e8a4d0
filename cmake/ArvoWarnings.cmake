# Warnings for our own sources only; JUCE's sources keep their own (no -Werror there).
add_library(arvo_warnings INTERFACE)
target_compile_options(arvo_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wno-unused-parameter>)

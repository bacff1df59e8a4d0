# Sanitizer builds instrument JUCE and our code alike, so the reports cover the whole process.
if(ARVO_SANITIZE)
  string(REPLACE ";" "," _arvo_san "${ARVO_SANITIZE}")
  add_compile_options(-fsanitize=${_arvo_san} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${_arvo_san})
  if("undefined" IN_LIST ARVO_SANITIZE)
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

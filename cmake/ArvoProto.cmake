# Generates C++ from .proto files into the build tree.
#   arvo_add_proto_library(<target> PROTOS <files...>)
function(arvo_add_proto_library target)
  cmake_parse_arguments(ARG "" "" "PROTOS" ${ARGN})
  add_library(${target} STATIC)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/gen)
  file(MAKE_DIRECTORY ${out})
  protobuf_generate(TARGET ${target} LANGUAGE cpp APPEND_PATH
    PROTOS ${ARG_PROTOS} PROTOC_OUT_DIR ${out})
  target_include_directories(${target} PUBLIC ${out})
  target_link_libraries(${target} PUBLIC protobuf::libprotobuf-lite)
  target_compile_options(${target} PRIVATE -w)
endfunction()

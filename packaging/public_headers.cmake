# Each public header compiles alone, included twice, from a copy of the public headers only:
# a header that needs another header first, includes one that is not installed, or pulls in
# Qt fails the build here rather than in a user's program.
set(STAGE ${CMAKE_CURRENT_BINARY_DIR}/public-headers)
set(TUS "")
foreach(H ${TAGSIFT_PUBLIC_HEADERS})
  configure_file(${PROJECT_SOURCE_DIR}/${H} ${STAGE}/${H} COPYONLY)
  string(MAKE_C_IDENTIFIER ${H} ID)
  set(TU ${CMAKE_CURRENT_BINARY_DIR}/header-alone/${ID}.cpp)
  file(CONFIGURE OUTPUT ${TU} CONTENT "#include \"${H}\"\n#include \"${H}\"\n")
  list(APPEND TUS ${TU})
endforeach()
add_library(public_headers_alone OBJECT ${TUS})
set_property(TARGET public_headers_alone PROPERTY INCLUDE_DIRECTORIES ${STAGE})

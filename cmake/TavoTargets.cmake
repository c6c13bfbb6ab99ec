# Project-wide compiler settings and a helper that collects a folder's sources.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

if(TAVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TAVO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TAVO_FUZZ needs clang (libFuzzer)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# tavo_collect_sources(<var> <dir>...): the .cpp and .h files of the given folders.
# Folders hold one class per file pair, so a new class needs no edit here.
function(tavo_collect_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# tavo_add_library(<name> DIRS <dir>... LINK <target>...): a static library of
# the given folders, with the source root as its include root, so code
# includes "platform/core/Clock.h" or "json/CJSONScanner.h". A library whose
# folders hold no code yet is an interface library that only forwards LINK.
function(tavo_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LINK" ${ARGN})
  tavo_collect_sources(sources ${ARG_DIRS})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(sources)
    tavo_collect_sources(all ${ARG_DIRS})
    add_library(${name} STATIC ${all})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
  endif()
endfunction()

# Project-wide compiler settings and a helper that collects a folder's sources.

include(GNUInstallDirs)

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

# tavo_add_library(<name> DIRS <dir>... LINK <target>... HEADERS_TO <dir>
#                   [EXPORT_NAME <name>]): a static library of the given
# folders, linking LINK publicly. In the build, the source root is the include
# root, so code includes "platform/core/Clock.h" or "json/CJSONScanner.h".
# Installed, the headers keep their path below the source root under
# HEADERS_TO (relative to the include folder), which becomes an include
# folder of the installed target; the library joins the TavoTargets export
# set as Tavo::<EXPORT_NAME>. A library whose folders hold no code yet is an
# interface library that only forwards LINK.
function(tavo_add_library name)
  cmake_parse_arguments(ARG "" "HEADERS_TO;EXPORT_NAME" "DIRS;LINK" ${ARGN})
  tavo_collect_sources(all ${ARG_DIRS})
  set(sources ${all})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  set(headers ${all})
  list(FILTER headers INCLUDE REGEX "\\.h$")
  set(include_dir ${CMAKE_INSTALL_INCLUDEDIR})
  if(ARG_HEADERS_TO)
    string(APPEND include_dir /${ARG_HEADERS_TO})
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_sources(${name} ${scope} FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR} FILES ${headers})
  target_include_directories(${name} ${scope} $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                             $<INSTALL_INTERFACE:${include_dir}>)
  target_link_libraries(${name} ${scope} ${ARG_LINK})
  if(ARG_EXPORT_NAME)
    set_target_properties(${name} PROPERTIES EXPORT_NAME ${ARG_EXPORT_NAME})
    add_library(Tavo::${ARG_EXPORT_NAME} ALIAS ${name})
  endif()
  install(TARGETS ${name} EXPORT TavoTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          FILE_SET HEADERS DESTINATION ${include_dir})
endfunction()

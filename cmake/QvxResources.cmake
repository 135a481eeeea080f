# qvx_add_resources(<target> <script.rc> [INCLUDE_DIRS dir...])
# Compiles the resource script with rescomp at build time and adds the generated source, which
# places the resource directory in the module, to <target>. The script sees the platform's
# headers, its own folder and any INCLUDE_DIRS, and these identifiers: QVX_VERSION_MAJOR,
# QVX_VERSION_MINOR, QVX_VERSION_PATCH (numbers) and QVX_VERSION_TEXT (a string, "1.0.0").
include_guard(GLOBAL)

function(qvx_add_resources target script)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "INCLUDE_DIRS")
  get_filename_component(script_path "${script}" ABSOLUTE)
  get_filename_component(script_dir "${script_path}" DIRECTORY)
  get_filename_component(script_name "${script_path}" NAME_WE)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_${script_name}_resources.cpp")
  set(depfile "${output}.d")
  set(include_flags -I "${script_dir}" -I "${CMAKE_SOURCE_DIR}/platform/include")
  foreach(dir IN LISTS arg_INCLUDE_DIRS)
    list(APPEND include_flags -I "${dir}")
  endforeach()
  set(version_major 0)
  set(version_minor 0)
  set(version_patch 0)
  if(DEFINED CMAKE_PROJECT_VERSION_MAJOR AND NOT CMAKE_PROJECT_VERSION_MAJOR STREQUAL "")
    set(version_major ${CMAKE_PROJECT_VERSION_MAJOR})
  endif()
  if(DEFINED CMAKE_PROJECT_VERSION_MINOR AND NOT CMAKE_PROJECT_VERSION_MINOR STREQUAL "")
    set(version_minor ${CMAKE_PROJECT_VERSION_MINOR})
  endif()
  if(DEFINED CMAKE_PROJECT_VERSION_PATCH AND NOT CMAKE_PROJECT_VERSION_PATCH STREQUAL "")
    set(version_patch ${CMAKE_PROJECT_VERSION_PATCH})
  endif()
  add_custom_command(
    OUTPUT "${output}"
    COMMAND rescomp ${include_flags}
            -D QVX_VERSION_MAJOR=${version_major}
            -D QVX_VERSION_MINOR=${version_minor}
            -D QVX_VERSION_PATCH=${version_patch}
            "-DQVX_VERSION_TEXT=\"${version_major}.${version_minor}.${version_patch}\""
            -o "${output}" -d "${depfile}" "${script_path}"
    DEPENDS rescomp "${script_path}"
    DEPFILE "${depfile}"
    COMMENT "Compiling resources ${script_name}.rc"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()

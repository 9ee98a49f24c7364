# Unity builds without clashes of file-local names:
#
#   tavorin_unity(<target> <group prefix> <batch size> <source>...)
#
# compiles <target>'s given sources in groups of at most <batch size> per
# translation unit, as cmake/unity_groups.py arranges them (files sharing a
# file-local name land in different groups). Every source is a configure
# dependency, so an edit regroups before it builds.
include_guard(GLOBAL)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
get_filename_component(TAVORIN_UNITY_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

function(tavorin_unity target prefix batch)
  set(out "${CMAKE_BINARY_DIR}/unity_${target}.cmake")
  execute_process(
    COMMAND "${Python3_EXECUTABLE}" "${TAVORIN_UNITY_ROOT}/cmake/unity_groups.py" "${out}" ${batch} "${prefix}" ${ARGN}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake/unity_groups.py failed for ${target}")
  endif()
  include("${out}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${TAVORIN_UNITY_ROOT}/cmake/unity_groups.py" ${ARGN})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A source's own class with a member of a type of its anonymous namespace is
  # fine in its own translation unit; included into a group's, GCC takes it
  # for a header's and warns.
  target_compile_options(${target} PRIVATE "$<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>")
endfunction()

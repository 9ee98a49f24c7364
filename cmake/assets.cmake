# Embeds a folder of built front-end files into the program.
#
#   tavorin_embed_assets(<target> <dist_dir> <stamp_dependency> [ACCESSOR <name>])
#
# builds the host tool `embed_assets` (once), runs it whenever the folder changes, and
# makes <target> a static library that defines
#   const tavorin::assets::AssetTable& tavorin::assets::<name>();
# <name> defaults to `embedded_assets`; give every further table its own name.
# <stamp_dependency> is a file that the step producing <dist_dir> writes on every run
# (for the front end: ui/dist/index.html); the tool also writes a depfile that names
# every file and folder it read, so edits to a checked-in folder are seen as well.
#
# Include this file after project(): it enables the ASM language for the .incbin
# source that carries the compressed bytes.
include_guard(GLOBAL)

enable_language(ASM)
find_package(PkgConfig REQUIRED)
pkg_check_modules(TAVORIN_BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
pkg_check_modules(TAVORIN_BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
find_package(OpenSSL REQUIRED)
find_package(Threads REQUIRED)

get_filename_component(TAVORIN_ASSETS_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

function(tavorin_embed_assets TARGET_NAME DIST_DIR STAMP_DEPENDENCY)
  cmake_parse_arguments(PARSE_ARGV 3 ARG "" "ACCESSOR" "")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tavorin_embed_assets: unexpected arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_ACCESSOR)
    set(ARG_ACCESSOR embedded_assets)
  endif()
  get_filename_component(dist "${DIST_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(stamp "${STAMP_DEPENDENCY}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")

  if(NOT TARGET embed_assets)
    # The tool hashes inline scripts with the same code the program uses.
    add_executable(embed_assets
      "${TAVORIN_ASSETS_ROOT}/tools/embed_assets.cpp"
      "${TAVORIN_ASSETS_ROOT}/src/platform/assets.cpp"
      "${TAVORIN_ASSETS_ROOT}/src/support/base64.cpp"
      "${TAVORIN_ASSETS_ROOT}/src/support/text.cpp")
    target_include_directories(embed_assets PRIVATE "${TAVORIN_ASSETS_ROOT}/src")
    target_compile_features(embed_assets PRIVATE cxx_std_20)
    target_link_libraries(embed_assets PRIVATE
      PkgConfig::TAVORIN_BROTLIENC PkgConfig::TAVORIN_BROTLIDEC OpenSSL::Crypto Threads::Threads)
  endif()

  set(out_dir "${CMAKE_BINARY_DIR}/generated")
  set(gen_cpp "${out_dir}/${ARG_ACCESSOR}.cpp")
  set(gen_asm "${out_dir}/${ARG_ACCESSOR}.S")
  set(gen_bin "${out_dir}/${ARG_ACCESSOR}.bin")
  add_custom_command(
    OUTPUT "${gen_cpp}" "${gen_asm}" "${gen_bin}"
    COMMAND embed_assets "${dist}" "${out_dir}" "${ARG_ACCESSOR}"
    DEPENDS embed_assets "${stamp}"
    DEPFILE "${out_dir}/${ARG_ACCESSOR}.d"
    COMMENT "Embedding ${dist} as ${ARG_ACCESSOR}()"
    VERBATIM)
  # The assembler's dependency scan does not follow .incbin.
  set_source_files_properties("${gen_asm}" PROPERTIES OBJECT_DEPENDS "${gen_bin}")

  add_library(${TARGET_NAME} STATIC "${gen_cpp}" "${gen_asm}")
  target_include_directories(${TARGET_NAME} PRIVATE "${TAVORIN_ASSETS_ROOT}/src")
  target_compile_features(${TARGET_NAME} PRIVATE cxx_std_20)
endfunction()

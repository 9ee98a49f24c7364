# Writes the code lists of src/support/codes into one C++ source, each file as
# one string constant of its text. Run as:
#   cmake -DCODES_DIR=<folder> -DOUT=<file.cpp> -P embed_code_lists.cmake
set(lists
  "iso3166-1.txt" kIso3166_1
  "iso4217.txt" kIso4217
  "iso3166-2-ro.txt" kIso3166_2_Ro
  "sector-ro.txt" kSectorRo
  "units-rec20.txt" kUnitsRec20
  "d301-currencies.txt" kD301Currencies
  "saft-stock-movements.txt" kSaftStockMovements)
set(out "// Generated from src/support/codes by cmake/embed_code_lists.cmake.\n#include <string_view>\n\n")
string(APPEND out "namespace tavorin::codes::embedded {\n\n")
list(LENGTH lists n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET lists ${i} file)
  list(GET lists ${j} name)
  file(READ "${CODES_DIR}/${file}" text)
  if(text MATCHES "\\)codes\"")
    message(FATAL_ERROR "${file} holds the closing mark of the raw string")
  endif()
  string(APPEND out "extern const std::string_view ${name};\nconst std::string_view ${name} = R\"codes(${text})codes\";\n\n")
endforeach()
string(APPEND out "}  // namespace tavorin::codes::embedded\n")
file(WRITE "${OUT}" "${out}")

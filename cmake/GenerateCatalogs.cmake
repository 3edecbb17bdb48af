# Turns the message catalogs (one JSON file per interface language) into C++ source.
# Run as: cmake -DOUTPUT=file.cpp -DCATALOGS="a.json;b.json" -DSCRIVIO_WEBSITE_URL=...
#         -DSCRIVIO_COPYRIGHT_YEAR=... -DSCRIVIO_COPYRIGHT_HOLDER=... -P GenerateCatalogs.cmake

function(cpp_string_literal text result)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  set(${result} "u\"${text}\"_s" PARENT_SCOPE)
endfunction()

set(body "")
foreach(catalog IN LISTS CATALOGS)
  get_filename_component(name "${catalog}" NAME_WE)
  string(REGEX REPLACE "^intl_" "" locale "${name}")
  file(READ "${catalog}" json)
  string(CONFIGURE "${json}" json @ONLY)
  string(JSON count ERROR_VARIABLE error LENGTH "${json}")
  if(error)
    message(FATAL_ERROR "${catalog}: ${error}")
  endif()
  string(APPEND body "        {u\"${locale}\"_s, {\n")
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON key MEMBER "${json}" ${index})
    string(JSON message GET "${json}" "${key}")
    cpp_string_literal("${message}" literal)
    string(APPEND body "            {u\"${key}\"_s, ${literal}},\n")
  endforeach()
  string(APPEND body "        }},\n")
endforeach()

file(WRITE "${OUTPUT}.tmp" "// Generated from the JSON catalogs by cmake/GenerateCatalogs.cmake: edit those.
#include \"l10n/catalogs.h\"

using namespace Qt::StringLiterals;

namespace scrivio::l10n {

const std::vector<Catalog> &builtInCatalogs()
{
    static const std::vector<Catalog> catalogs = {
${body}    };
    return catalogs;
}

} // namespace scrivio::l10n
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")

# cmake -DPLUGIN=<libLUMBRA.so> -P CheckExports.cmake
# Fails unless the plug-in's defined dynamic symbols are exactly the four exports and the
# version record (the
# linker's own markers aside).
find_program(NM nm REQUIRED)
execute_process(COMMAND "${NM}" -D --defined-only "${PLUGIN}" OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm failed on ${PLUGIN}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(found "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
  if(NOT name MATCHES "^(_init|_fini|_edata|_end|__bss_start)$")
    list(APPEND found "${name}")
  endif()
endforeach()
list(SORT found)
set(expected CreateCRZDevice DeleteCRZDevice GetMajorVersion GetMinorVersion rz_version_info)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exports of ${PLUGIN}: ${found}; expected ${expected}")
endif()

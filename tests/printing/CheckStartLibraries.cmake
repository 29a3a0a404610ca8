# cmake -DSTARTS_WITH=<program;module;...> -DPRINT_MODULE=<libTavrinPrint.so> -P CheckStartLibraries.cmake
# Fails when a file of STARTS_WITH needs the print system's libraries (Qt's print support or
# the print client), directly or through any library it needs, as the loader resolves them.
# The print module must need them, or the check would prove nothing.
find_program(LDD ldd REQUIRED)
set(print_system "libQt6PrintSupport\\.so|libcups\\.so")

function(needed_libraries file out)
  execute_process(COMMAND "${LDD}" "${file}" OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "ldd failed on ${file}")
  endif()
  set(${out} "${listing}" PARENT_SCOPE)
endfunction()

needed_libraries("${PRINT_MODULE}" listing)
if(NOT listing MATCHES "${print_system}")
  message(FATAL_ERROR "${PRINT_MODULE} needs nothing of the print system:\n${listing}")
endif()

foreach(file IN LISTS STARTS_WITH)
  needed_libraries("${file}" listing)
  string(REGEX MATCHALL "[^\n]*(${print_system})[^\n]*" found "${listing}")
  if(found)
    message(FATAL_ERROR "${file} loads the print system at start: ${found}")
  endif()
endforeach()

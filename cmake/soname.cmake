# vestra_soname(OUT FILE): the SONAME of a shared library file (libcurl.so.4 for
# libcurl.so), the name to hand dlopen so that the library the build found is the
# one the program opens.
function(vestra_soname out file)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
  string(REGEX MATCH "SONAME +([^\n ]+)" found "${dump}")
  if(failed OR NOT found)
    message(FATAL_ERROR "No SONAME found in ${file}")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# vestra_soname(OUT TARGET): the SONAME of an imported shared library (libcurl.so.4
# for libcurl.so), the name to hand dlopen so that the file the build found is the
# one the program opens.
function(vestra_soname out target)
  get_target_property(file ${target} LOCATION)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
  string(REGEX MATCH "SONAME +([^\n ]+)" found "${dump}")
  if(failed OR NOT found)
    message(FATAL_ERROR "No SONAME found in ${file} (of ${target})")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

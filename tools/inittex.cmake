# Writes exe/inittex.ini: runs the built vux on data/inittex.vux, whose
# \presave saves the definitions. Quiet when that works. The run's own words
# are expected (the vocabulary it is writing is not there yet, and it says it
# saves it); anything else it says is shown and fails the build.
#   cmake -DVUX=bin/vux -DSCRIPT=data/inittex.vux -DINI=exe/inittex.ini -P inittex.cmake
# runs in the build folder.
file(REMOVE ${INI})
execute_process(COMMAND ${VUX} /OUT=inittex-run.ps ${SCRIPT}
  INPUT_FILE /dev/null
  OUTPUT_VARIABLE said ERROR_VARIABLE status_lines RESULT_VARIABLE status)
file(REMOVE inittex-run.ps)

set(rest "${said}")
string(REPLACE "\n Writing output to file (inittex-run.ps) \n" "" rest "${rest}")
string(REGEX REPLACE "=== [^\n]*\n" "" rest "${rest}")
string(REGEX REPLACE "[0-9]+: Could not open inittex.ini file \n" "" rest "${rest}")
string(REGEX REPLACE "[0-9]+: Saving definitions\n" "" rest "${rest}")
set(other_status "${status_lines}")
string(REGEX REPLACE "KVUX V3.3b,  (Compiling|Running)...\n" "" other_status "${other_status}")

if(NOT status EQUAL 0 OR NOT rest STREQUAL "" OR NOT other_status STREQUAL "" OR NOT EXISTS ${INI})
  message(FATAL_ERROR "Writing ${INI} from ${SCRIPT} failed (status ${status}):\n"
                      "${said}${status_lines}")
endif()

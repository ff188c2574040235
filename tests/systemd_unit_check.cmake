# Checks the service's unit as systemd reads it: systemd-analyze verify (with the built program in
# place of the installed one), an exposure of at most 2.0 in systemd-analyze security, and the
# program's answer to the unit's own command line (its options are known; the settings file is
# what is missing here).
cmake_minimum_required(VERSION 3.22)
file(READ "${UNIT}" unit)
if(NOT unit MATCHES "\nExecStart=/usr/bin/visor ([^\n]*)")
  message(FATAL_ERROR "${UNIT} does not start /usr/bin/visor")
endif()
separate_arguments(arguments UNIX_COMMAND "${CMAKE_MATCH_1}")
string(REPLACE "ExecStart=/usr/bin/visor" "ExecStart=${VISOR}" unit "${unit}")
# A folder of this run alone: two test runs of one build tree never share it.
string(RANDOM LENGTH 8 run)
set(work "${BUILD}/systemd-unit-check-${run}")
file(REMOVE_RECURSE "${work}")
get_filename_component(name "${UNIT}" NAME)
file(WRITE "${work}/${name}" "${unit}")

# A setting it cannot parse is only a warning to systemd: any word from verify fails the check.
execute_process(COMMAND systemd-analyze verify --man=no "${work}/${name}"
  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(failed OR NOT out STREQUAL "")
  message(FATAL_ERROR "systemd-analyze verify:\n${out}")
endif()
execute_process(COMMAND systemd-analyze security --offline=yes --threshold=20 "${work}/${name}"
  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(failed)
  message(FATAL_ERROR "systemd-analyze security: exposure above 2.0\n${out}")
endif()
string(REGEX MATCH "Overall exposure level[^\n]*" level "${out}")
message(STATUS "${level}")

# Where the unit's settings file is not there, the program says so; a mistyped option would be
# refused first.
list(GET arguments 2 settings)
if(NOT EXISTS "${settings}")
  execute_process(COMMAND "${VISOR}" ${arguments} RESULT_VARIABLE status ERROR_VARIABLE said OUTPUT_QUIET)
  if(NOT status EQUAL 2 OR NOT said MATCHES "^visor: no se encuentra la configuración ${settings}")
    message(FATAL_ERROR "the unit's command line gave status ${status}: ${said}")
  endif()
endif()

# The README's drop-in, as its steps make it: systemd reads the unit with it, and the program takes
# its command line with the broker's password from the credentials folder (%d), up to the
# settings file that is missing here.
file(READ "${README}" readme)
string(FIND "${readme}" "\n```ini\n[Service]\nLoadCredential=" start)
if(start EQUAL -1)
  message(FATAL_ERROR "the README shows no drop-in for the service that loads a credential")
endif()
math(EXPR start "${start} + 8")
string(SUBSTRING "${readme}" ${start} -1 dropin)
string(FIND "${dropin}" "```" end)
string(SUBSTRING "${dropin}" 0 ${end} dropin)
if(NOT dropin MATCHES "\nLoadCredential=broker-password:/etc/visor/[^\n]+\n")
  message(FATAL_ERROR "the README's drop-in loads no broker-password credential:\n${dropin}")
endif()
string(REPLACE "ExecStart=/usr/bin/visor" "ExecStart=${VISOR}" verified "${dropin}")
file(WRITE "${work}/${name}.d/override.conf" "${verified}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "SYSTEMD_UNIT_PATH=${work}:"
  systemd-analyze verify --man=no "${work}/${name}"
  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(failed OR NOT out STREQUAL "")
  message(FATAL_ERROR "systemd-analyze verify with the README's drop-in:\n${out}")
endif()
string(REGEX REPLACE "\\\\\n[ ]*" "" joined "${dropin}")
if(NOT joined MATCHES "\nExecStart=/usr/bin/visor ([^\n]*)")
  message(FATAL_ERROR "the README's drop-in does not start /usr/bin/visor")
endif()
string(REPLACE "%d" "${work}/credentials" line "${CMAKE_MATCH_1}")
separate_arguments(arguments UNIX_COMMAND "${line}")
file(WRITE "${work}/credentials/broker-password" "s3creta\n")
file(CHMOD "${work}/credentials/broker-password" PERMISSIONS OWNER_READ)
list(GET arguments 2 settings)
if(NOT EXISTS "${settings}")
  execute_process(COMMAND "${VISOR}" ${arguments} RESULT_VARIABLE status ERROR_VARIABLE said OUTPUT_QUIET)
  if(NOT status EQUAL 2 OR NOT said MATCHES "^visor: no se encuentra la configuración ${settings}")
    message(FATAL_ERROR "the README's drop-in's command line gave status ${status}: ${said}")
  endif()
endif()
file(REMOVE_RECURSE "${work}")

# Installs the build into a scratch DESTDIR and checks that the tree holds the program, the
# simulated controller, the desktop entry (starting "visor") and the icon, and that the program
# finds its windows' module and names no display library.
cmake_minimum_required(VERSION 3.22)
# A folder of this run alone: two test runs of one build tree never share it.
string(RANDOM LENGTH 8 run)
set(dest "${BUILD}/install-check-${run}")
file(REMOVE_RECURSE "${dest}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${dest} ${CMAKE_COMMAND} --install "${BUILD}" --prefix /usr
  RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "install failed")
endif()
foreach(path usr/bin/visor usr/bin/plcsim usr/lib/systemd/system/visor-headless.service
        usr/share/applications/visor.desktop
        usr/share/icons/hicolor/scalable/apps/visor.svg)
  if(NOT EXISTS "${dest}/${path}")
    message(FATAL_ERROR "missing from the installed tree: ${path}")
  endif()
endforeach()
file(STRINGS "${dest}/usr/share/applications/visor.desktop" entry)
foreach(line "Type=Application" "Exec=visor" "Icon=visor")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "visor.desktop lacks ${line}")
  endif()
endforeach()
# The program names no display library; its library path leads to the windows' module.
execute_process(COMMAND readelf -d "${dest}/usr/bin/visor" OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "readelf -d usr/bin/visor failed")
endif()
foreach(library Qt6Gui Qt6Widgets)
  if(dynamic MATCHES "NEEDED[^\n]*lib${library}")
    message(FATAL_ERROR "usr/bin/visor needs lib${library}: the run without windows would need a display library")
  endif()
endforeach()
if(NOT dynamic MATCHES "RUNPATH[^\n]*\\[([^]]*)\\]")
  message(FATAL_ERROR "usr/bin/visor has no library path to its windows' module")
endif()
string(REPLACE "$ORIGIN" "${dest}/usr/bin" module_dir "${CMAKE_MATCH_1}")
if(NOT EXISTS "${module_dir}/libvisor-windows.so")
  message(FATAL_ERROR "the windows' module is not where usr/bin/visor looks: ${CMAKE_MATCH_1}")
endif()
file(REMOVE_RECURSE "${dest}")

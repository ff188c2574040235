# Installs the build into a scratch DESTDIR and checks that the tree holds the program, the
# simulated controller, the desktop entry (starting "visor") and the icon.
cmake_minimum_required(VERSION 3.22)
set(dest "${BUILD}/install-check")
file(REMOVE_RECURSE "${dest}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${dest} ${CMAKE_COMMAND} --install "${BUILD}" --prefix /usr
  RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "install failed")
endif()
foreach(path usr/bin/visor usr/bin/plcsim usr/share/applications/visor.desktop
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
file(REMOVE_RECURSE "${dest}")

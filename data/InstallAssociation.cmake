# Runs at install time, after TW_DATAGEN, TW_BINDIR and TW_DATADIR were set.
# Writes the desktop entries for the program's installed path, makes the run
# entry the default for batch files in the prefix's mimeapps.list, and rebuilds
# the MIME and desktop databases unless a DESTDIR stages the tree for a package
# (packagers run those tools themselves).
set(tw_destdir "$ENV{DESTDIR}")
foreach(var BINDIR DATADIR)
  if(IS_ABSOLUTE "${TW_${var}}")
    set(tw_${var} "${TW_${var}}")
  else()
    set(tw_${var} "${CMAKE_INSTALL_PREFIX}/${TW_${var}}")
  endif()
endforeach()
set(tw_share "${tw_destdir}${tw_DATADIR}")
set(tw_program "${tw_BINDIR}/tarnwick")

message(STATUS "Installing: ${tw_share}/applications/tarnwick.desktop, tarnwick-editor.desktop")
message(STATUS "Installing: ${tw_share}/mime/packages/tarnwick.xml")
execute_process(COMMAND "${TW_DATAGEN}" entries "${tw_program}" "${tw_share}/mime/packages"
                        "${tw_share}/applications" RESULT_VARIABLE tw_rc)
if(NOT tw_rc EQUAL 0)
  message(FATAL_ERROR "Could not write the desktop entries and the MIME package")
endif()
message(STATUS "Updating: ${tw_share}/applications/mimeapps.list")
execute_process(COMMAND "${TW_DATAGEN}" mimeapps "${tw_share}/applications/mimeapps.list"
                RESULT_VARIABLE tw_rc)
if(NOT tw_rc EQUAL 0)
  message(FATAL_ERROR "Could not set the default application for batch files")
endif()
list(APPEND CMAKE_INSTALL_MANIFEST_FILES
     "${tw_share}/applications/tarnwick.desktop" "${tw_share}/applications/tarnwick-editor.desktop"
     "${tw_share}/mime/packages/tarnwick.xml")

if(tw_destdir STREQUAL "")
  find_program(TW_UPDATE_MIME update-mime-database)
  find_program(TW_UPDATE_DESKTOP update-desktop-database)
  if(TW_UPDATE_MIME)
    execute_process(COMMAND "${TW_UPDATE_MIME}" "${tw_share}/mime")
  endif()
  if(TW_UPDATE_DESKTOP)
    execute_process(COMMAND "${TW_UPDATE_DESKTOP}" "${tw_share}/applications")
  endif()
endif()

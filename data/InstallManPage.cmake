# Runs at install time, after TW_MANPAGE_IN, TW_BINDIR, TW_DATADIR and TW_MANDIR
# were set: the manual page names the installed files, so its paths are filled in
# for the prefix given to the install, not the one the build was configured with.
set(tw_destdir "$ENV{DESTDIR}")
foreach(var BINDIR DATADIR MANDIR)
  if(IS_ABSOLUTE "${TW_${var}}")
    set(tw_${var} "${TW_${var}}")
  else()
    set(tw_${var} "${CMAKE_INSTALL_PREFIX}/${TW_${var}}")
  endif()
endforeach()

# Text for roff: a backslash is \e, a minus sign \- and a blank one that
# never breaks the line, so that a path is shown as written and can be copied.
function(tw_roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REPLACE " " "\\ " text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(tw_template "${tw_DATADIR}/tarnwick/velloran.reg")
tw_roff(TW_MAN_TEMPLATE "${tw_template}")
string(REPLACE "\"" "\\(dq" TW_MAN_TEMPLATE "\\%${TW_MAN_TEMPLATE}") # never hyphenated

# The crontab line: the program as a shell word, and "%", which cron turns into
# a line break, escaped.
set(tw_program "${tw_BINDIR}/tarnwick")
if(NOT tw_program MATCHES "^[A-Za-z0-9/._+,:@%=-]+$")
  string(REPLACE "'" "'\\''" tw_program "${tw_program}")
  set(tw_program "'${tw_program}'")
endif()
string(REPLACE "%" "\\%" tw_program "${tw_program}")
tw_roff(TW_MAN_CRON_PROGRAM "${tw_program}")

set(tw_page "${tw_destdir}${tw_MANDIR}/man1/tarnwick.1")
message(STATUS "Installing: ${tw_page}")
configure_file("${TW_MANPAGE_IN}" "${tw_page}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${tw_page}")

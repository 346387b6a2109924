# Writes the gzip-compressed manual page of PROGRAM from its --help (cmake -P).
#   -DHELP2MAN=... -DPROGRAM=... -DNAME=<one-line description> -DVERSION=... -DOUTPUT=<x.1.gz>
#   [-DINCLUDE=<help2man include file>]
get_filename_component(stem "${OUTPUT}" NAME_WLE)
get_filename_component(folder "${OUTPUT}" DIRECTORY)
set(page "${folder}/${stem}")
set(include "")
if(INCLUDE)
    set(include "--include=${INCLUDE}")
endif()
execute_process(
    # help2man runs the program in, and writes for, the locale given here (its default C turns
    # every Chinese character into "?").
    COMMAND "${HELP2MAN}" --locale=C.UTF-8 --no-info --no-discard-stderr --section=1
            "--version-string=${VERSION}" "--name=${NAME}" "--output=${page}" ${include} "${PROGRAM}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "help2man failed on ${PROGRAM}")
endif()
# Same bytes for the same page: no file name or time stamp in the gzip header.
execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${page}")
endif()

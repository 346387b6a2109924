# cmake -DCARDSYNC=<path> -DCARDSETUP=<path> -P CheckNoGui.cmake
# The programs of a build without windows: no Qt Widgets, Gui, X11, xcb or GL library among
# what they load, and without options each says it has no window and exits 64 instead of
# looking for a display.
foreach(program IN ITEMS "${CARDSYNC}" "${CARDSETUP}")
    execute_process(COMMAND ldd "${program}" OUTPUT_VARIABLE libraries RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "ldd ${program} failed")
    endif()
    string(REGEX MATCHALL "lib(Qt6Widgets|Qt6Gui|X11|xcb|GL|EGL|OpenGL)[^ ]*" gui "${libraries}")
    if(gui)
        message(FATAL_ERROR "${program} loads ${gui}")
    endif()
    execute_process(COMMAND "${program}" RESULT_VARIABLE code ERROR_VARIABLE said
                    OUTPUT_QUIET)
    if(NOT code EQUAL 64 OR NOT said MATCHES "this build has no window")
        message(FATAL_ERROR "${program} without options: exit ${code}, ${said}")
    endif()
    message(STATUS "${program}: no window libraries; without options: ${said}")
endforeach()

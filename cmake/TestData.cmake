# The shared sample files (MARC records written by others) that tests and benchmarks read:
# CARDSYS_TESTDATA from CMake or the environment, else ../shared/testdata beside the project.
# Empty when neither exists; whoever needs the samples says so.
set(CARDSYS_TESTDATA "" CACHE PATH "Folder of the shared sample files (../shared/testdata)")
if(NOT CARDSYS_TESTDATA)
    foreach(candidate "$ENV{CARDSYS_TESTDATA}" "${PROJECT_SOURCE_DIR}/../shared/testdata")
        if(candidate AND EXISTS "${candidate}")
            get_filename_component(CARDSYS_TESTDATA "${candidate}" ABSOLUTE)
            break()
        endif()
    endforeach()
endif()

# One interface target carries the language level, warnings, sanitizers and Qt safety
# defines; every target of the project links it.
add_library(project_options INTERFACE)
target_compile_features(project_options INTERFACE cxx_std_20)
if(MSVC)
    # The sources are UTF-8 and hold Chinese texts: without /utf-8 a Chinese Windows reads
    # them as GBK. The Windows headers come without min/max macros and without winsock 1.
    target_compile_options(project_options INTERFACE /W4 /utf-8)
    target_compile_definitions(project_options INTERFACE NOMINMAX WIN32_LEAN_AND_MEAN)
    if(CARDSYS_WERROR)
        target_compile_options(project_options INTERFACE /WX)
    endif()
else()
    target_compile_options(project_options INTERFACE -Wall -Wextra -Wpedantic)
    if(CARDSYS_WERROR)
        target_compile_options(project_options INTERFACE -Werror)
    endif()
endif()
target_compile_definitions(project_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER)
if(CARDSYS_SANITIZE)
    target_compile_options(project_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(project_options INTERFACE -fsanitize=address,undefined)
endif()

# The browser build, configured with Emscripten's toolchain (emcmake cmake,
# as scripts/make_web.sh does): the SDL libraries come from the static
# sysroot that script builds and caches (QUOVIX_WEB_SYSROOT), in place of
# pkg-config's; the game links into the page's quovix.js and quovix.wasm,
# with medias/ packed into quovix.data.
set(QUOVIX_WEB_SYSROOT "" CACHE PATH "The browser build's libraries and headers (scripts/make_web.sh's)")
if(NOT IS_DIRECTORY "${QUOVIX_WEB_SYSROOT}/lib")
  message(FATAL_ERROR "QUOVIX_WEB_SYSROOT must name the libraries scripts/make_web.sh builds")
endif()

# The same target the native builds take from pkg-config. SDL is linked
# from the archives by path: -lSDL would be Emscripten's own. Each library
# comes before those it needs.
add_library(PkgConfig::SDL INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${QUOVIX_WEB_SYSROOT}/include/SDL;${QUOVIX_WEB_SYSROOT}/include")
foreach(library SDL_ttf freetype SDL_image jpeg png z SDL_mixer mad SDL SDL2)
  set_property(TARGET PkgConfig::SDL APPEND PROPERTY
    INTERFACE_LINK_LIBRARIES ${QUOVIX_WEB_SYSROOT}/lib/lib${library}.a)
endforeach()

# Asyncify lets the game's loops sleep (SDL_Delay, and web/waits.js's
# sleeps and rests) and give the browser its turn; the audio context is
# resumed by the first key or click; the exit handler runs when the player
# quits, and the page says the game has ended.
# The runtime's functions the page calls are named in a file: a "$" on the
# command line would meet the shell's and make's.
function(quovix_web_page target)
  set(functions ${CMAKE_CURRENT_BINARY_DIR}/web-library-functions.json)
  file(WRITE ${functions} "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
  target_link_options(${target} PRIVATE
    -sUSE_SDL=0 -sASYNCIFY -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sENVIRONMENT=web
    -sEXIT_RUNTIME=1 -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${functions}
    "-sEXPORTED_RUNTIME_METHODS=[]"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/medias@/medias"
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/waits.js"
    -Wl,--fatal-warnings)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/waits.js)
endfunction()

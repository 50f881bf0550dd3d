# JUCE comes from the system (Debian's juce-modules-source); its image and
# compression code uses the system libraries, which JUCE's CMake does not link.
find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(ONDARA_LIBS_SYSTEME REQUIRED IMPORTED_TARGET libjpeg libpng zlib freetype2 alsa
    flac vorbis vorbisenc vorbisfile ogg)

add_library(ondara_systeme INTERFACE)
target_link_libraries(ondara_systeme INTERFACE PkgConfig::ONDARA_LIBS_SYSTEME Threads::Threads ${CMAKE_DL_LIBS})

# Warnings for our own sources. JUCE's headers are read as system headers so
# that its own style does not drown ours; its module sources keep JUCE's
# recommended set.
set(ONDARA_AVERTISSEMENTS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align -Wdouble-promotion)

get_target_property(ONDARA_MODULES_JUCE juce::juce_core INTERFACE_JUCE_MODULE_PATH)
add_library(ondara_juce_systeme INTERFACE)
target_compile_options(ondara_juce_systeme INTERFACE -isystem "${ONDARA_MODULES_JUCE}")

function(ondara_avertissements cible)
    target_link_libraries(${cible} PRIVATE juce::juce_recommended_warning_flags ondara_juce_systeme)
    get_target_property(sources ${cible} SOURCES)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.(cpp|cc|cxx)$" AND NOT source MATCHES "juce_")
            set_property(SOURCE ${source} TARGET_DIRECTORY ${cible} APPEND PROPERTY COMPILE_OPTIONS ${ONDARA_AVERTISSEMENTS})
        endif()
    endforeach()
endfunction()

# JUCE's own module sources are not ours to fix: their warnings (GCC 12 false
# positives among them) are silenced in every target that compiles them.
file(GLOB ONDARA_SOURCES_JUCE "${ONDARA_MODULES_JUCE}/*/juce_*.cpp")

function(ondara_juce_silencieux)
    foreach(cible IN LISTS ARGN)
        set_property(SOURCE ${ONDARA_SOURCES_JUCE} TARGET_DIRECTORY ${cible} APPEND PROPERTY COMPILE_OPTIONS -w)
    endforeach()
endfunction()

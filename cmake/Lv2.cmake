# LV2 bundle fixes for Debian's JUCE 7.0.5 wrapper.

# 1. The wrapper copies every audio input port without checking it, and hosts may
#    leave the optional side-chain ports unconnected: our own entry point hands
#    the wrapper a silent buffer for those.
#    The same entry point reads the bar and beat of the host's position, which
#    the wrapper ignores (engine/Lv2Position.cpp), and announces the parameter
#    values to the host at each activation.
target_sources(Ondara_LV2 PRIVATE engine/Lv2Entree.cpp engine/Lv2Position.cpp)
target_compile_definitions(Ondara_LV2 PRIVATE lv2_descriptor=ondara_lv2_descriptor_juce)
target_link_libraries(Ondara_LV2 PRIVATE ondara_juce_systeme)
set_property(SOURCE engine/Lv2Entree.cpp engine/Lv2Position.cpp TARGET_DIRECTORY Ondara_LV2 APPEND PROPERTY COMPILE_OPTIONS ${ONDARA_AVERTISSEMENTS})

# 2. The wrapper writes the scale points of choice and switch parameters as 0..1
#    values against their real range; hosts then offer the wrong items. The
#    metadata is corrected right after JUCE writes it (post-build steps run in order).
add_executable(ondara_corriger_ttl tools/corriger_ttl.cpp)
target_compile_options(ondara_corriger_ttl PRIVATE ${ONDARA_AVERTISSEMENTS})
add_dependencies(Ondara_LV2 ondara_corriger_ttl)
add_custom_command(TARGET Ondara_LV2 POST_BUILD
    COMMAND ondara_corriger_ttl "$<TARGET_FILE_DIR:Ondara_LV2>"
    VERBATIM)

# Writes a C++ source holding the bytes of one file, run as
#   cmake -DENTREE=<file> -DSORTIE=<file.cpp> -DESPACE=<namespace>
#         -DDONNEES=<array name> -DTAILLE=<size name> -P Embarquer.cmake
# The array ends with a zero byte that the size does not count, so that a text
# file can also be read as a C string.

file(READ "${ENTREE}" octets HEX)
string(LENGTH "${octets}" longueur)
math(EXPR taille "${longueur} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," octets "${octets}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n    " octets "${octets}")
get_filename_component(nom "${ENTREE}" NAME)

file(WRITE "${SORTIE}.tmp"
"// Made from assets/${nom} at build time.

#include <cstddef>

namespace ${ESPACE}
{

extern const unsigned char ${DONNEES}[];
extern const std::size_t ${TAILLE};

const unsigned char ${DONNEES}[] = {
    ${octets}0x00
};
const std::size_t ${TAILLE} = ${taille};

} // namespace ${ESPACE}
")
file(COPY_FILE "${SORTIE}.tmp" "${SORTIE}" ONLY_IF_DIFFERENT)
file(REMOVE "${SORTIE}.tmp")

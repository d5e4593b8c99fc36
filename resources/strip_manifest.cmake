# Writes the manifest as the program carries it: without the comments and
# the layout between elements, which explain it to us and mean nothing to
# the system's reader, so the program does not carry their bytes.
#
# Usage: cmake -DIN=setup.manifest -DOUT=shipped.manifest -P strip_manifest.cmake
file(READ "${IN}" text)
string(REGEX REPLACE "<!--([^-]|-[^-])*-->" "" text "${text}")
string(REGEX REPLACE "[ \n]*\n[ \n]*" "" text "${text}")
file(WRITE "${OUT}" "${text}")

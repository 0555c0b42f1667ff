# Writes the bytes of IN as a C++ function DemoProjectData() into OUT.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" len)
math(EXPR size "${len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUT} "// Generated from ${IN}; do not edit.\n#include <QByteArray>\n\n"
    "namespace {\nconst unsigned char Demo[] = {\n    ${bytes}0x00};\n}\n\n"
    "QByteArray DemoProjectData()\n{\n"
    "    return QByteArray::fromRawData(reinterpret_cast<const char *>(Demo), ${size});\n}\n")

# Writes OUT: the bytes of IN as std::string_view NS::NAME (see EmbedText.cmake).
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" n)
math(EXPR n "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE ${OUT} "#include \"${HEADER}\"\n\nnamespace ${NS} {\nstatic const char kBytes[] = {${bytes} '\\0'};\nextern const std::string_view ${NAME}{kBytes, ${n}};\n}\n")

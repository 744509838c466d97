// cbl_ver: the product's copyright notice.
#ifndef CBL_VER_H
#define CBL_VER_H

/// One line of text, printed under the compiler's banner and in licence blocks.
const char* ver_get_copyright_string();

#endif

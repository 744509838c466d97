// cbl_ver: the product's copyright notice.
#include "cbl_ver.h"

const char* ver_get_copyright_string()
{
    return "Copyright (C) 2026 Tessaro. All rights reserved.";
}

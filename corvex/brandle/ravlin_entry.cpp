// Process entry of ravlin.
#include "brandle_ravlin.h"

#include "cbl_mem.h"
#include "cbl_msg.h"

namespace {

const MEM_INITIALIZER MEMORY_INITIALIZER("BRANDLE_RAVLIN");

} // namespace

int main(int argc, char** argv)
{
    msg_set_stack_size(0);
    return msg_exe_main(argc, const_cast<const char**>(argv), ravlin_main);
}

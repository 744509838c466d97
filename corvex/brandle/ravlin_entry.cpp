// Process entry of ravlin.
#include "brandle_ravlin.h"

#include "cbl_mem.h"
#include "cbl_msg.h"
#include "seq_platform.h"

#include <string>
#include <vector>

namespace {

const MEM_INITIALIZER MEMORY_INITIALIZER("BRANDLE_RAVLIN");

} // namespace

int main(int argc, char** argv)
{
    msg_set_stack_size(0);
    // In UTF-8 whatever the system hands over (Windows: its wide command line).
    const std::vector<std::string> arguments = seq_arguments(argc, argv);
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) {
        pointers.push_back(argument.c_str());
    }
    pointers.push_back(nullptr);
    return msg_exe_main(static_cast<int>(arguments.size()), pointers.data(), ravlin_main);
}

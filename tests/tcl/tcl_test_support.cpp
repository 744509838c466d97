// Helpers shared by the GoogleTest tests of the Tcl extension and of the
// binding layer.
#include "tcl_test_support.h"

#include "cbl_htcl.h"

void TCL_TEST::SetUp()
{
    static const bool started = [] {
        Tcl_FindExecutable("brandle_tcl_unit_tests");
        return true;
    }();
    (void)started;
    m_interp = Tcl_CreateInterp();
    htcl_set_interpreter(m_interp);
}

void TCL_TEST::TearDown()
{
    htcl_set_interpreter(nullptr);
    Tcl_DeleteInterp(m_interp);
}

int TCL_TEST::eval(const std::string& script)
{
    return Tcl_EvalEx(m_interp, script.data(), static_cast<int>(script.size()), TCL_EVAL_GLOBAL);
}

std::string TCL_TEST::result() const
{
    int length = 0;
    const char* bytes = Tcl_GetStringFromObj(Tcl_GetObjResult(m_interp), &length);
    return std::string(bytes, length);
}

// brandle_tcl_commands: the script each command hands to the binding layer,
// and when it hands none.
#include "brandle_tcl_args_auto.h"

#include "cbl_htcl.h"
#include "tcl_test_support.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> g_scripts;

void record_script(std::string_view script) { g_scripts.emplace_back(script); }

/// The package loaded into the test's interpreter, with the binding layer's
/// scripts recorded and _internal procedures that return their arguments.
class BrandleTclCommands : public TCL_TEST {
protected:
    void SetUp() override
    {
        TCL_TEST::SetUp();
        ASSERT_EQ(eval("load {} Brandle"), TCL_OK) << result();
        ASSERT_EQ(eval("foreach c {generate_vhdl_simgen_model compute_pll parse_hdl parse_tcl compute_temp_ver_code} {"
                       "  proc ::zentor::brandle::${c}_internal args {return $args}"
                       "}"),
                  TCL_OK);
        g_scripts.clear();
        htcl_set_eval_observer(record_script);
    }
    void TearDown() override
    {
        htcl_set_eval_observer(nullptr);
        TCL_TEST::TearDown();
    }
};

} // namespace

TEST_F(BrandleTclCommands, ScriptIsTheProcedureAndOneQuotedWordPerForwardedOption)
{
    struct CASE {
        const char* call;
        const char* script;
    };
    const CASE cases[] = {
        {"compute_temp_ver_code -family abc", "compute_temp_ver_code_internal \"abc\""},
        {"compute_temp_ver_code", "compute_temp_ver_code_internal \"\""},
        {"compute_pll -t /tmp -f f", "compute_pll_internal \"f\" \"\" \"\" \"\" \"\" \"\" \"/tmp\""},
        {"parse_tcl -module_name m", "parse_tcl_internal \"\" \"\" \"\" \"\" \"m\" \"\""},
        {"generate_vhdl_simgen_model -bl b -to t",
         "generate_vhdl_simgen_model_internal \"b\" \"\" \"\" \"\" \"\" \"t\""},
        {"parse_hdl -sup s", "parse_hdl_internal \"\" \"\" \"\" \"\" \"\" \"\" \"s\""},
        // Values are quoted by the binding layer: a backslash before \ " [ $.
        {"compute_temp_ver_code -family $hostile", "compute_temp_ver_code_internal \"a\\\"b\\[c]\\$d\\\\\""},
    };
    ASSERT_NE(Tcl_SetVar(m_interp, "hostile", "a\"b[c]$d\\", TCL_GLOBAL_ONLY), nullptr);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.call);
        g_scripts.clear();
        ASSERT_EQ(eval(std::string("::zentor::brandle::") + c.call), TCL_OK) << result();
        EXPECT_EQ(g_scripts, std::vector<std::string>{c.script});
    }
}

TEST_F(BrandleTclCommands, HandledAndFailedCallsHandNoScript)
{
    const char* calls[] = {
        "compute_pll -h", "compute_pll -family x -long_help", "parse_tcl -help",
        "compute_pll -blackbox x", "compute_pll -family", "parse_hdl -module_list \\{",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        eval(std::string("::zentor::brandle::") + call);
        EXPECT_TRUE(g_scripts.empty());
    }
}

TEST_F(BrandleTclCommands, CommandsCalledDirectlyUseTheBindingLayersInterpreter)
{
    // Called without Tcl's dispatch, a command procedure reports to the
    // binding layer's interpreter, and its script runs in the global
    // namespace: there is no package call in progress.
    ASSERT_EQ(eval("proc ::compute_temp_ver_code_internal args {return [list global {*}$args]}"), TCL_OK);
    const char* argv[] = {"compute_temp_ver_code", "-family", "direct", nullptr};
    EXPECT_EQ(brandle_tcl_compute_temp_ver_code(nullptr, m_interp, 3, argv), TCL_OK);
    EXPECT_EQ(result(), "global direct");
    const char* bad[] = {"compute_temp_ver_code", "-x", nullptr};
    EXPECT_EQ(brandle_tcl_compute_temp_ver_code(nullptr, m_interp, 2, bad), TCL_ERROR);
    EXPECT_EQ(result(), "bad option \"-x\": must be -family, -h, -help, or -long_help");
}

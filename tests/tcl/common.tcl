# Shared set-up of the Tcl tests, sourced by every *.test file: tcltest, the
# folder of the built package, stub _internal procedures that return the
# words they receive (and count their calls), and the exit status for CTest.
package require tcltest 2.5
namespace import ::tcltest::*

# BRANDLE_TCL_LIB is the build tree's lib/ folder, which holds brandle1.0/.
set brandle_lib $env(BRANDLE_TCL_LIB)
set brandle_dir [file join $brandle_lib brandle1.0]
set htcl_file [file join $brandle_dir libcbl_htcl[info sharedlibextension]]
set brandle_file [file join $brandle_dir libcorvex_brandle[info sharedlibextension]]

# Each command with the options it forwards, in forwarding order.
set command_options {
    generate_vhdl_simgen_model {blackbox family files result_dir temp_dir top_level_name}
    compute_pll {family input_freq output_freqs output_phases pll_type speed_grade temp_dir}
    parse_hdl {core_params indir_name inhdl_files module_list module_name outdir_name supported_params}
    parse_tcl {core_params core_sub_params indir_name intcl_files module_name outdir_name}
    compute_temp_ver_code {family}
}

# Stubs in ::zentor::brandle: each returns its arguments as a list and counts
# its calls in ::internal_calls.
proc define_stubs {} {
    set ::internal_calls 0
    namespace eval ::zentor::brandle {}
    foreach command [dict keys $::command_options] {
        proc ::zentor::brandle::${command}_internal {args} {
            incr ::internal_calls
            return $args
        }
    }
}

# Calls a command of the package by its short name.
proc brandle {command args} {
    tailcall ::zentor::brandle::$command {*}$args
}

# Runs a script in a fresh tclsh and returns {status output}. A crash gives
# the whole errorCode (CHILDKILLED ...) as the status.
proc run_tclsh {script} {
    set status 0
    if {[catch {exec [info nameofexecutable] << $script 2>@1} output options]} {
        set code [dict get $options -errorcode]
        set status [expr {[lindex $code 0] eq "CHILDSTATUS" ? [lindex $code 2] : $code}]
        regsub {\nchild process exited abnormally$} $output {} output
    }
    return [list $status $output]
}

# Runs `script` in a fresh tclsh after a prelude that finds the package and
# defines `stubs tag` (_internal procedures that return `tag` followed by
# their arguments), `ours` (the package's commands in this interpreter) and
# `child name` (a child interpreter that required the package, with stubs
# tagged with its name). Returns {status output}.
proc scenario {script} {
    set prelude [string map [list @LIB@ [list $::brandle_lib] @FILE@ [list $::brandle_file]] {
        lappend auto_path @LIB@
        set brandle_file @FILE@
        proc stubs {tag} {
            namespace eval ::zentor::brandle {}
            foreach command {generate_vhdl_simgen_model compute_pll parse_hdl parse_tcl compute_temp_ver_code} {
                proc ::zentor::brandle::${command}_internal {args} "list [list $tag] {*}\$args"
            }
        }
        # The package's commands here, without the _internal procedures.
        proc ours {} {
            lsort [lsearch -all -inline -not [info commands ::zentor::brandle::*] *_internal]
        }
        # A child interpreter with the package required and its stubs.
        proc child {name} {
            interp create $name
            $name eval [list lappend auto_path {*}$::auto_path]
            $name eval {package require ::zentor::brandle}
            foreach helper {stubs ours} {
                $name eval [list proc $helper [info args $helper] [info body $helper]]
            }
            $name eval [list stubs $name]
        }
    }]
    run_tclsh "$prelude\n$script"
}

# Ends the file: the summary, then an exit status of 1 when a test failed.
proc finish {} {
    set failed $::tcltest::numTests(Failed)
    cleanupTests
    exit [expr {$failed != 0}]
}

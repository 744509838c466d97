# Shared set-up of the Tcl tests, sourced by every *.test file: tcltest, the
# folder of the built package (first on auto_path), stub _internal procedures
# that return the words they receive (and count their calls), and the exit
# status for CTest.
package require tcltest 2.5
namespace import ::tcltest::*

# BRANDLE_TCL_LIB is the build tree's lib/ folder, which holds brandle1.0/.
# It comes first on auto_path: an installed copy of the package must not win.
# The libraries are named as the platform names them: libcbl_htcl.so, or
# cbl_htcl.dll on Windows (exports.test reads a Windows tree's DLLs in the
# build machine's tclsh, so the name is the one found in the folder).
set brandle_lib [file normalize $env(BRANDLE_TCL_LIB)]
set brandle_dir [file join $brandle_lib brandle1.0]
proc package_library {name} {
    foreach file [list lib$name[info sharedlibextension] $name.dll] {
        if {[file exists [file join $::brandle_dir $file]]} {
            return [file join $::brandle_dir $file]
        }
    }
    return [file join $::brandle_dir lib$name[info sharedlibextension]]
}
set htcl_file [package_library cbl_htcl]
set brandle_file [package_library corvex_brandle]
set auto_path [linsert $auto_path 0 $brandle_lib]
# The Thread package's stand-in for Tcl's test shell (testthread/), which
# offers itself only there; last, so that a real Thread package comes first.
lappend auto_path [file join [file dirname [file normalize [info script]]] testthread]

# Whether the run forces the binding layer's public path (the test switch
# HTCL_PUBLIC_PATH): every forwarded script through `namespace eval` itself.
set public_path [expr {[info exists env(HTCL_PUBLIC_PATH)] && $env(HTCL_PUBLIC_PATH) ni {"" 0}}]

# Each command with the options it forwards, in forwarding order.
set command_options {
    generate_vhdl_simgen_model {blackbox family files result_dir temp_dir top_level_name}
    compute_pll {family input_freq output_freqs output_phases pll_type speed_grade temp_dir}
    parse_hdl {core_params indir_name inhdl_files module_list module_name outdir_name supported_params}
    parse_tcl {core_params core_sub_params indir_name intcl_files module_name outdir_name}
    compute_temp_ver_code {family}
}

# Helpers defined here and in every fresh process that `scenario` starts:
#   built_loads_only: an error unless every library of the package that this
#     process has loaded (`info loaded`) is the one under test;
#   mapped file: whether the file is mapped into this process now (the
#     dynamic loader's view, from /proc/self/maps; on Windows the loader's
#     own answer, from the test DLL named by BRANDLE_MODULE_PROBE).
set module_probe [expr {[info exists env(BRANDLE_MODULE_PROBE)] ? $env(BRANDLE_MODULE_PROBE) : ""}]
set shared_helpers [string map [list @FILES@ [list [list $brandle_file $htcl_file]] \
                                    @PROBE@ [list $module_probe]] {
    proc built_loads_only {} {
        foreach entry [info loaded] {
            lassign $entry file prefix
            if {$prefix in {Brandle Htcl} && $file ne "" && [file normalize $file] ni @FILES@} {
                error "$file was loaded, not the library under test"
            }
        }
    }
    if {$tcl_platform(platform) eq "windows"} {
        proc mapped {file} {
            if {[info commands module_loaded] eq ""} {
                load @PROBE@ Moduleprobe
            }
            module_loaded $file
        }
    } else {
        proc mapped {file} {
            set maps [open /proc/self/maps]
            set lines [split [read $maps] \n]
            close $maps
            expr {[lsearch -glob $lines "* $file"] >= 0}
        }
    }
}]
eval $shared_helpers

# Requires the package from the build tree and checks that `info loaded`
# names the library under test; returns the version.
proc require_built_package {} {
    set version [package require ::zentor::brandle]
    built_loads_only
    if {[list $::brandle_file Brandle] ni [info loaded {}]} {
        error "::zentor::brandle did not come from $::brandle_file: [info loaded {}]"
    }
    return $version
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

# Runs a script in a fresh process of this program (a tclsh or a test host)
# and returns {status output}. A crash gives the whole errorCode
# (CHILDKILLED ...) as the status. `environment` is a dict of variables set
# for that process only.
proc run_tclsh {script {environment {}}} {
    set status 0
    # Set here for the child to inherit (Windows has no `env` program), and
    # put back after.
    set saved {}
    foreach {name value} $environment {
        dict set saved $name [expr {[info exists ::env($name)] ? [list $::env($name)] : {}}]
        set ::env($name) $value
    }
    # Under Wine, starting a process now and then fails at once on a busy
    # machine ("couldn't execute ...: invalid argument", the child never
    # ran); that is tried again, a child's own failure never is.
    for {set attempt 1} {$attempt <= 3} {incr attempt} {
        set code [catch {exec [info nameofexecutable] << $script 2>@1} output options]
        if {!$code || $::tcl_platform(platform) ne "windows"
                || ![string match "couldn't execute *" $output]} {
            break
        }
        after 200
    }
    dict for {name value} $saved {
        if {[llength $value]} {
            set ::env($name) [lindex $value 0]
        } else {
            unset ::env($name)
        }
    }
    if {$code} {
        set code [dict get $options -errorcode]
        set status [expr {[lindex $code 0] eq "CHILDSTATUS" ? [lindex $code 2] : $code}]
        regsub {\nchild process exited abnormally$} $output {} output
    }
    return [list $status $output]
}

# Runs `script` in a fresh process after a prelude that finds the package
# (the build folder first on auto_path) and defines `stubs tag`
# (_internal procedures that return `tag` followed by their arguments),
# `ours` (the package's commands in this interpreter), `child name` (a child
# interpreter that required the package, with stubs tagged with its name),
# `mapped file` and `built_loads_only`. After the script, the process fails
# unless every library of the package it loaded was the one under test.
# Returns {status output}.
proc scenario {script {environment {}}} {
    set prelude [string map [list @PATH@ [list $::auto_path] @FILE@ [list $::brandle_file] \
                                 @HTCL@ [list $::htcl_file]] {
        set auto_path @PATH@
        set brandle_file @FILE@
        set htcl_file @HTCL@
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
            $name eval [list set auto_path $::auto_path]
            $name eval {package require ::zentor::brandle}
            foreach helper {stubs ours} {
                $name eval [list proc $helper [info args $helper] [info body $helper]]
            }
            $name eval [list stubs $name]
            built_loads_only
        }
    }]
    run_tclsh "$prelude\n$::shared_helpers\n$script\nbuilt_loads_only\n" $environment
}

# Ends the file: the summary, then an exit status of 1 when a test failed.
proc finish {} {
    set failed $::tcltest::numTests(Failed)
    cleanupTests
    exit [expr {$failed != 0}]
}

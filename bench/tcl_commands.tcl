# Calls per second of each ::zentor::brandle command against a pure-Tcl peer
# doing the same job, and against calling the _internal procedure directly
# (the limit), all in this one tclsh8.6 run.
#
#   tclsh8.6 bench/tcl_commands.tcl <build folder>
#
# Prints one line per command: name, brandle, peer, brandle/peer, direct
# (tab-separated). Each round times the three back to back; calls per second
# are medians over the rounds, and brandle/peer is the median of the rounds'
# own ratios, so that a change of the machine's load between rounds cancels.
set build [file normalize [lindex $argv 0]]
# The build folder comes first: an installed copy of the package must not be
# the one measured.
set auto_path [linsert $auto_path 0 [file join $build lib]]
package require ::zentor::brandle
set measured [file join $build lib brandle1.0 libcorvex_brandle[info sharedlibextension]]
if {[list $measured Brandle] ni [info loaded {}]} {
    error "::zentor::brandle did not come from $measured: [info loaded {}]"
}

# Each command's forwarded options, in forwarding order.
set forwarded {
    generate_vhdl_simgen_model {blackbox family files result_dir temp_dir top_level_name}
    compute_pll {family input_freq output_freqs output_phases pll_type speed_grade temp_dir}
    parse_hdl {core_params indir_name inhdl_files module_list module_name outdir_name supported_params}
    parse_tcl {core_params core_sub_params indir_name intcl_files module_name outdir_name}
    compute_temp_ver_code {family}
}
set rounds 9
set calls 100000

# The _internal procedures return at once.
dict for {command options} $forwarded {
    proc ::zentor::brandle::${command}_internal {args} {return}
}

# The shortest prefix of `name` that no other accepted name shares.
proc abbreviation {name names} {
    for {set k 1} {$k <= [string length $name]} {incr k} {
        set prefix [string range $name 0 $k-1]
        if {[llength [lsearch -all -glob $names $prefix*]] == 1} {
            return $prefix
        }
    }
    return $name
}

# The pure-Tcl peer of a command: resolve each option with ::tcl::prefix
# match, then forward the values with list quoting.
proc make_peer {command options} {
    set table {}
    foreach option [concat $options {h help long_help}] {
        lappend table -$option
    }
    set body {
        set values [dict create]
        foreach {name value} $args {
            dict set values [::tcl::prefix match -message option @TABLE@ $name] $value
        }
        set call [list ::zentor::brandle::@COMMAND@_internal]
        foreach option @FORWARDED@ {
            lappend call [expr {[dict exists $values $option] ? [dict get $values $option] : ""}]
        }
        uplevel #0 $call
    }
    set forwarded_names {}
    foreach option $options {
        lappend forwarded_names -$option
    }
    proc ::peer::$command {args} [string map [list @TABLE@ [list $table] @COMMAND@ $command \
                                                   @FORWARDED@ [list $forwarded_names]] $body]
}
namespace eval ::peer {}

proc seconds_per_call {script} {
    global calls
    return [expr {[lindex [uplevel #0 [list time $script $calls]] 0] / 1e6}]
}

proc median {values} {
    lindex [lsort -real $values] [expr {[llength $values] / 2}]
}

dict for {command options} $forwarded {
    make_peer $command $options
    set names [concat $options {h help long_help}]
    set arguments {}
    set direct_arguments {}
    foreach option $options {
        set value [expr {$option in {module_list core_params core_sub_params} ? "a b" : "value_$option"}]
        lappend arguments -[abbreviation $option $names] $value
        lappend direct_arguments $value
    }
    set scripts [dict create \
        brandle [concat [list ::zentor::brandle::$command] $arguments] \
        peer [concat [list ::peer::$command] $arguments] \
        direct [concat [list ::zentor::brandle::${command}_internal] $direct_arguments]]
    set times [dict create brandle {} peer {} direct {}]
    set ratios {}
    for {set i 0} {$i < $rounds} {incr i} {
        set round {}
        dict for {name script} $scripts {
            dict set round $name [seconds_per_call $script]
            dict lappend times $name [dict get $round $name]
        }
        lappend ratios [expr {[dict get $round peer] / [dict get $round brandle]}]
    }
    puts [join [list $command [expr {1 / [median [dict get $times brandle]]}] \
                    [expr {1 / [median [dict get $times peer]]}] [median $ratios] \
                    [expr {1 / [median [dict get $times direct]]}]] \t]
}

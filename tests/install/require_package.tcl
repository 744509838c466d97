# Loads ::zentor::brandle through Tcl's package search alone, from the folders
# given as arguments, calls one command with a stub _internal procedure, and
# prints three lines: the package version, the command's result, and every
# library file the interpreter loaded. The folders replace auto_path, all but
# Tcl's own library, where the package search's helpers are autoloaded from.
set auto_path [concat $argv [list [info library]]]
set version [package require ::zentor::brandle]
proc ::zentor::brandle::compute_temp_ver_code_internal {family} {
    return "temp_ver_code for $family"
}
puts $version
puts [::zentor::brandle::compute_temp_ver_code -family F1]
puts [lmap entry [info loaded] {lindex $entry 0}]

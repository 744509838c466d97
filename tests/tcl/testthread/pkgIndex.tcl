# The tests' stand-in for the Thread package, offered only in Tcl's test
# shell (tcltest), whose `testthread` command it is built on. It has a low
# version, so that a real Thread package, where one is installed, wins.
if {[llength [info commands ::testthread]]} {
    package ifneeded Thread 0.1 [list source [file join $dir thread.tcl]]
}

# A stand-in for the few commands of the Thread package that the tests use,
# built on the `testthread` command of Tcl's test shell: the Tcl for Windows
# that the set-up builds from Debian's source has no Thread package. As with
# the real one, each thread has an interpreter of its own (with Tcl's test
# commands) and serves scripts sent to it from its event loop until it is
# released; releasing it deletes its interpreter and ends the thread.
#
#   thread::create                     a new thread; returns its id
#   thread::send id script             evaluates script there; its result
#   thread::send -async id script ?var?  the same without waiting; var, in
#                                      this thread's global scope, gets the
#                                      result when the script has finished
#   thread::release ?-wait? id         ends the thread (-wait: and waits)
#   thread::exists id                  whether the thread runs
namespace eval ::thread {}

proc ::thread::create {} {
    testthread create -joinable {vwait ::testthread_released}
}

proc ::thread::send {args} {
    set async [expr {[lindex $args 0] eq "-async"}]
    if {$async} {
        set args [lrange $args 1 end]
    }
    lassign $args id script var
    if {!$async} {
        return [testthread send $id $script]
    }
    if {$var eq ""} {
        testthread send -async $id $script
        return
    }
    testthread send -async $id [list apply {{caller var script} {
        catch {uplevel #0 $script} result
        testthread send -async $caller [list set $var $result]
    }} [testthread id] $var $script]
    return
}

proc ::thread::release {args} {
    set id [lindex $args end]
    testthread send -async $id {set ::testthread_released 1}
    if {[lindex $args 0] eq "-wait"} {
        testthread join $id
    }
    return 0
}

proc ::thread::exists {id} {
    expr {$id in [testthread names]}
}

package provide Thread 0.1

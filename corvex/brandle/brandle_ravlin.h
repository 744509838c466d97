// ravlin, the sequencer microcode compiler: its main routine.
#ifndef BRANDLE_RAVLIN_H
#define BRANDLE_RAVLIN_H

/// Compiles the AC and instruction sources named on the command line and
/// writes every output. Returns 0 on success; every failure ends the process
/// with status 1 and does not return.
int ravlin_main(int argc, const char** argv);

#endif

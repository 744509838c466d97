/* The tests' stand-in for the firmware's sequencer settings. */
#ifndef SEQUENCER_DEFINES_H
#define SEQUENCER_DEFINES_H
#define ENABLE_INST_ROM_WRITE 0
#endif

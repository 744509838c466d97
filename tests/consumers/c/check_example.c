/* Compiles the example's C header and both ROM-init sources together and
   checks a few values worked out by hand from examples/ac.seq and inst.seq. */
#include "sequencer_auto.h"
#include "ac_rom_init.c"
#include "inst_rom_init.c"

/* AC_MRS0 is the 23rd AC word: MRS, selected, bank 0, address pattern
   MR0_BITS=1001 widened to 8 bits, data mask 00 widened with ones to 1100. */
_Static_assert(__RW_MGR_AC_MRS0 == 0x16, "AC_MRS0 address");
_Static_assert(__RW_MGR_CONTENT_AC_MRS0 == 0x00009C, "AC_MRS0 word");
/* GREAD_B0_LOOP: LOOP_A, CNT0, RD_EN, pattern 1100, no compare, AC_RD_B0. */
_Static_assert(__RW_MGR_GREAD_B0_LOOP == 0x1D, "GREAD_B0_LOOP address");
_Static_assert(__RW_MGR_CONTENT_GREAD_B0_LOOP == 0x01B606, "GREAD_B0_LOOP word");
/* PASS: HALT on AC_IDLE, everything else by default. */
_Static_assert(__RW_MGR_PASS == 0x3E, "PASS address");
_Static_assert(__RW_MGR_CONTENT_PASS == 0x038600, "PASS word");
_Static_assert(sizeof ac_rom_init / sizeof ac_rom_init[0] == 31, "AC words");
_Static_assert(sizeof inst_rom_init / sizeof inst_rom_init[0] == 65, "instruction words");

int main(void)
{
    int ok = ac_rom_init_size == 31 && inst_rom_init_size == 65;
    ok = ok && ac_rom_init[__RW_MGR_AC_MRS0] == __RW_MGR_CONTENT_AC_MRS0;
    ok = ok && inst_rom_init[__RW_MGR_GREAD_B0_LOOP] == __RW_MGR_CONTENT_GREAD_B0_LOOP;
    ok = ok && inst_rom_init[0] == 0x30601; /* INIT_RESET: WAIT on AC_DESELECT */
    ok = ok && inst_rom_init[__RW_MGR_PASS] == __RW_MGR_CONTENT_PASS;
    return ok ? 0 : 1;
}

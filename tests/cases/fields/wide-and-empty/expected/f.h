/* Field layouts of the sequencer's microcode ROMs, written by ravlin: do not edit.
 *
 * For each ROM: its address bits (_ADDRBITS), its depth in words (_DEPTH) and
 * its word width in bits (_WIDTH). For each field of a word, most significant
 * first: the field's lowest bit (_POS), its width (_WIDTH), its bits in place
 * in the word (_MASK), the value of each of its signals, and the value of its
 * default signal (_DEFAULT) when it has one. The field of a word w is
 * (w & <field>_MASK) >> <field>_POS.
 */
#ifndef RAVLIN_F_H
#define RAVLIN_F_H

/* AC ROM */
#define SEQ_AC_ADDRBITS 6u
#define SEQ_AC_DEPTH 40u
#define SEQ_AC_WIDTH 0u

/* Instruction ROM */
#define SEQ_INST_ADDRBITS 7u
#define SEQ_INST_DEPTH 128u
#define SEQ_INST_WIDTH 64u

/* Field w: bits 63 to 0 */
#define SEQ_INST_W_POS 0u
#define SEQ_INST_W_WIDTH 64u
#define SEQ_INST_W_MASK 0xFFFFFFFFFFFFFFFFu
#define SEQ_INST_W_LOW 0xFFFFFFFFFFFFFFF0u
#define SEQ_INST_W_HIGH 0xFFFFFFFFFFFFFFFFu
#define SEQ_INST_W_DEFAULT SEQ_INST_W_LOW

#endif

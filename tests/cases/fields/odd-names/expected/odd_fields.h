/* Field layouts of the sequencer's microcode ROMs, written by ravlin: do not edit.
 *
 * For each ROM: its address bits (_ADDRBITS), its depth in words (_DEPTH) and
 * its word width in bits (_WIDTH). For each field of a word, most significant
 * first: the field's lowest bit (_POS), its width (_WIDTH), its bits in place
 * in the word (_MASK), the value of each of its signals, and the value of its
 * default signal (_DEFAULT) when it has one. The field of a word w is
 * (w & <field>_MASK) >> <field>_POS.
 */
#ifndef RAVLIN_ODD_FIELDS_H
#define RAVLIN_ODD_FIELDS_H

/* AC ROM */
#define SEQ_AC_ADDRBITS 6u
#define SEQ_AC_DEPTH 40u
#define SEQ_AC_WIDTH 5u

/* Field cmd-bus: bits 4 to 2 */
#define SEQ_AC_CMD_BUS_POS 2u
#define SEQ_AC_CMD_BUS_WIDTH 3u
#define SEQ_AC_CMD_BUS_MASK 0x1Cu
#define SEQ_AC_CMD_BUS_NOP 0x7u
#define SEQ_AC_CMD_BUS_RD_AUTO 0x5u /* Rd-Auto */
#define SEQ_AC_CMD_BUS_INT 0x1u
#define SEQ_AC_CMD_BUS_M_DULO 0x2u /* m??dulo */
#define SEQ_AC_CMD_BUS_DEFAULT SEQ_AC_CMD_BUS_NOP

/* Field __bank__: bits 1 to 0 */
#define SEQ_AC_BANK_POS 0u
#define SEQ_AC_BANK_WIDTH 2u
#define SEQ_AC_BANK_MASK 0x03u
#define SEQ_AC_BANK_B0 0x0u
#define SEQ_AC_BANK_B_1 0x1u /* b* /1 */
#define SEQ_AC_BANK_B_2 0x2u /* b__2 */
#define SEQ_AC_BANK_DEFAULT SEQ_AC_BANK_B0

/* Instruction ROM */
#define SEQ_INST_ADDRBITS 7u
#define SEQ_INST_DEPTH 128u
#define SEQ_INST_WIDTH 7u

/* Field module: bit 6 */
#define SEQ_INST_MODULE_POS 6u
#define SEQ_INST_MODULE_WIDTH 1u
#define SEQ_INST_MODULE_MASK 0x40u
#define SEQ_INST_MODULE_BOOL 0x1u /* _Bool */
#define SEQ_INST_MODULE_ENDMODULE 0x0u
#define SEQ_INST_MODULE_DEFAULT SEQ_INST_MODULE_ENDMODULE

/* Field ac: bits 5 to 0, no default signal */
#define SEQ_INST_AC_POS 0u
#define SEQ_INST_AC_WIDTH 6u
#define SEQ_INST_AC_MASK 0x3Fu
#define SEQ_INST_AC_IDLE 0x00u
#define SEQ_INST_AC_READ 0x01u

#endif

/* Field layouts of the sequencer's microcode ROMs, written by ravlin: do not edit.
 *
 * For each ROM: its address bits (_ADDRBITS), its depth in words (_DEPTH) and
 * its word width in bits (_WIDTH). For each field of a word, most significant
 * first: the field's lowest bit (_POS), its width (_WIDTH), its bits in place
 * in the word (_MASK), the value of each of its signals, and the value of its
 * default signal (_DEFAULT) when it has one. The field of a word w is
 * (w & <field>_MASK) >> <field>_POS.
 */
#ifndef RAVLIN_SEQUENCER_FIELDS_H
#define RAVLIN_SEQUENCER_FIELDS_H

/* AC ROM */
#define SEQ_AC_ADDRBITS 6u
#define SEQ_AC_DEPTH 40u
#define SEQ_AC_WIDTH 20u

/* Field cmd: bits 19 to 17 */
#define SEQ_AC_CMD_POS 17u
#define SEQ_AC_CMD_WIDTH 3u
#define SEQ_AC_CMD_MASK 0xE0000u
#define SEQ_AC_CMD_NOP 0x7u
#define SEQ_AC_CMD_ACT 0x3u
#define SEQ_AC_CMD_RD 0x5u
#define SEQ_AC_CMD_WR 0x4u
#define SEQ_AC_CMD_PRE 0x2u
#define SEQ_AC_CMD_REF 0x1u
#define SEQ_AC_CMD_MRS 0x0u
#define SEQ_AC_CMD_ZQC 0x6u
#define SEQ_AC_CMD_DEFAULT SEQ_AC_CMD_NOP

/* Field cs: bit 16 */
#define SEQ_AC_CS_POS 16u
#define SEQ_AC_CS_WIDTH 1u
#define SEQ_AC_CS_MASK 0x10000u
#define SEQ_AC_CS_SEL 0x0u
#define SEQ_AC_CS_DESEL 0x1u
#define SEQ_AC_CS_DEFAULT SEQ_AC_CS_DESEL

/* Field odt: bit 15 */
#define SEQ_AC_ODT_POS 15u
#define SEQ_AC_ODT_WIDTH 1u
#define SEQ_AC_ODT_MASK 0x08000u
#define SEQ_AC_ODT_ODT_ON 0x1u
#define SEQ_AC_ODT_ODT_OFF 0x0u
#define SEQ_AC_ODT_DEFAULT SEQ_AC_ODT_ODT_OFF

/* Field bank: bits 14 to 12 */
#define SEQ_AC_BANK_POS 12u
#define SEQ_AC_BANK_WIDTH 3u
#define SEQ_AC_BANK_MASK 0x07000u
#define SEQ_AC_BANK_B0 0x0u
#define SEQ_AC_BANK_B1 0x1u
#define SEQ_AC_BANK_B2 0x2u
#define SEQ_AC_BANK_B3 0x3u
#define SEQ_AC_BANK_DEFAULT SEQ_AC_BANK_B0

/* Field addr: bits 11 to 4 */
#define SEQ_AC_ADDR_POS 4u
#define SEQ_AC_ADDR_WIDTH 8u
#define SEQ_AC_ADDR_MASK 0x00FF0u
#define SEQ_AC_ADDR_COL0 0x00u
#define SEQ_AC_ADDR_AP 0x04u
#define SEQ_AC_ADDR_MR0 0x09u
#define SEQ_AC_ADDR_MR1 0x04u
#define SEQ_AC_ADDR_MR2 0x02u
#define SEQ_AC_ADDR_MR3 0x00u
#define SEQ_AC_ADDR_ZQ_LONG 0x04u
#define SEQ_AC_ADDR_DEFAULT SEQ_AC_ADDR_COL0

/* Field dm: bits 3 to 0 */
#define SEQ_AC_DM_POS 0u
#define SEQ_AC_DM_WIDTH 4u
#define SEQ_AC_DM_MASK 0x0000Fu
#define SEQ_AC_DM_MASK_NONE 0xCu
#define SEQ_AC_DM_MASK_LOW 0xDu
#define SEQ_AC_DM_MASK_ALL 0xFu
#define SEQ_AC_DM_DEFAULT SEQ_AC_DM_MASK_NONE

/* Instruction ROM */
#define SEQ_INST_ADDRBITS 7u
#define SEQ_INST_DEPTH 128u
#define SEQ_INST_WIDTH 18u

/* Field jump: bits 17 to 15 */
#define SEQ_INST_JUMP_POS 15u
#define SEQ_INST_JUMP_WIDTH 3u
#define SEQ_INST_JUMP_MASK 0x38000u
#define SEQ_INST_JUMP_NEXT 0x0u
#define SEQ_INST_JUMP_JUMP_A 0x1u
#define SEQ_INST_JUMP_JUMP_B 0x2u
#define SEQ_INST_JUMP_LOOP_A 0x3u
#define SEQ_INST_JUMP_LOOP_B 0x4u
#define SEQ_INST_JUMP_RETURN 0x5u
#define SEQ_INST_JUMP_WAIT 0x6u
#define SEQ_INST_JUMP_HALT 0x7u
#define SEQ_INST_JUMP_DEFAULT SEQ_INST_JUMP_NEXT

/* Field count: bits 14 to 13 */
#define SEQ_INST_COUNT_POS 13u
#define SEQ_INST_COUNT_WIDTH 2u
#define SEQ_INST_COUNT_MASK 0x06000u
#define SEQ_INST_COUNT_CNT_NONE 0x0u
#define SEQ_INST_COUNT_CNT0 0x1u
#define SEQ_INST_COUNT_CNT1 0x2u
#define SEQ_INST_COUNT_CNT2 0x3u
#define SEQ_INST_COUNT_DEFAULT SEQ_INST_COUNT_CNT_NONE

/* Field rden: bit 12 */
#define SEQ_INST_RDEN_POS 12u
#define SEQ_INST_RDEN_WIDTH 1u
#define SEQ_INST_RDEN_MASK 0x01000u
#define SEQ_INST_RDEN_RD_EN 0x1u
#define SEQ_INST_RDEN_RD_OFF 0x0u
#define SEQ_INST_RDEN_DEFAULT SEQ_INST_RDEN_RD_OFF

/* Field wren: bit 11 */
#define SEQ_INST_WREN_POS 11u
#define SEQ_INST_WREN_WIDTH 1u
#define SEQ_INST_WREN_MASK 0x00800u
#define SEQ_INST_WREN_WR_EN 0x1u
#define SEQ_INST_WREN_WR_OFF 0x0u
#define SEQ_INST_WREN_DEFAULT SEQ_INST_WREN_WR_OFF

/* Field pattern: bits 10 to 7 */
#define SEQ_INST_PATTERN_POS 7u
#define SEQ_INST_PATTERN_WIDTH 4u
#define SEQ_INST_PATTERN_MASK 0x00780u
#define SEQ_INST_PATTERN_PAT_ZERO 0xCu
#define SEQ_INST_PATTERN_PAT_55 0xDu
#define SEQ_INST_PATTERN_PAT_AA 0xEu
#define SEQ_INST_PATTERN_PAT_ONES 0xFu
#define SEQ_INST_PATTERN_DEFAULT SEQ_INST_PATTERN_PAT_ZERO

/* Field check: bit 6 */
#define SEQ_INST_CHECK_POS 6u
#define SEQ_INST_CHECK_WIDTH 1u
#define SEQ_INST_CHECK_MASK 0x00040u
#define SEQ_INST_CHECK_CMP_OFF 0x0u
#define SEQ_INST_CHECK_CMP_ON 0x1u
#define SEQ_INST_CHECK_DEFAULT SEQ_INST_CHECK_CMP_OFF

/* Field ac: bits 5 to 0, no default signal */
#define SEQ_INST_AC_POS 0u
#define SEQ_INST_AC_WIDTH 6u
#define SEQ_INST_AC_MASK 0x0003Fu
#define SEQ_INST_AC_AC_IDLE 0x00u
#define SEQ_INST_AC_AC_DESELECT 0x01u
#define SEQ_INST_AC_AC_ACT_B0 0x02u
#define SEQ_INST_AC_AC_ACT_B1 0x03u
#define SEQ_INST_AC_AC_ACT_B2 0x04u
#define SEQ_INST_AC_AC_ACT_B3 0x05u
#define SEQ_INST_AC_AC_RD_B0 0x06u
#define SEQ_INST_AC_AC_RD_B1 0x07u
#define SEQ_INST_AC_AC_RD_B2 0x08u
#define SEQ_INST_AC_AC_RD_B3 0x09u
#define SEQ_INST_AC_AC_RD_AP 0x0Au
#define SEQ_INST_AC_AC_RD_ODT 0x0Bu
#define SEQ_INST_AC_AC_WR_B0 0x0Cu
#define SEQ_INST_AC_AC_WR_B1 0x0Du
#define SEQ_INST_AC_AC_WR_B2 0x0Eu
#define SEQ_INST_AC_AC_WR_B3 0x0Fu
#define SEQ_INST_AC_AC_WR_AP 0x10u
#define SEQ_INST_AC_AC_WR_MASKED 0x11u
#define SEQ_INST_AC_AC_WR_NODATA 0x12u
#define SEQ_INST_AC_AC_PRE_B0 0x13u
#define SEQ_INST_AC_AC_PRE_ALL 0x14u
#define SEQ_INST_AC_AC_REF 0x15u
#define SEQ_INST_AC_AC_MRS0 0x16u
#define SEQ_INST_AC_AC_MRS1 0x17u
#define SEQ_INST_AC_AC_MRS2 0x18u
#define SEQ_INST_AC_AC_MRS3 0x19u
#define SEQ_INST_AC_AC_ZQCL 0x1Au
#define SEQ_INST_AC_AC_ODT_HOLD 0x1Du
#define SEQ_INST_AC_AC_LAST 0x1Eu

#endif

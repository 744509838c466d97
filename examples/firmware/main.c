/* A stand-in for the memory tester's firmware: it lists the labelled words of
 * the instruction ROM and what each does, from the label header
 * (sequencer.h) and the field layout (sequencer_fields.h) that the build
 * writes with ravlin. */
#include <stdio.h>

#include "sequencer.h"
#include "sequencer_fields.h"

/* The value of one field of an instruction word. */
#define FIELD(word, field) (((word) & field##_MASK) >> field##_POS)

struct step {
    const char *label;
    unsigned address;
    unsigned word;
};

static const char *jump_name(unsigned jump)
{
    switch (jump) {
    case SEQ_INST_JUMP_NEXT: return "next";
    case SEQ_INST_JUMP_LOOP: return "loop";
    case SEQ_INST_JUMP_HALT: return "halt";
    default: return "?";
    }
}

int main(void)
{
    const struct step steps[] = {
        {"START", __RW_MGR_START, __RW_MGR_CONTENT_START},
        {"WRITE", __RW_MGR_WRITE, __RW_MGR_CONTENT_WRITE},
        {"READ", __RW_MGR_READ, __RW_MGR_CONTENT_READ},
        {"DONE", __RW_MGR_DONE, __RW_MGR_CONTENT_DONE},
    };
    size_t i;

    printf("instruction ROM: %u words of %u bits\n", SEQ_INST_DEPTH, SEQ_INST_WIDTH);
    for (i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        const unsigned word = steps[i].word;
        printf("%-5s at %u: AC word %u, then %s%s\n", steps[i].label, steps[i].address,
               (unsigned)FIELD(word, SEQ_INST_AC), jump_name(FIELD(word, SEQ_INST_JUMP)),
               FIELD(word, SEQ_INST_CMP) == SEQ_INST_CMP_CMP_ON ? ", comparing" : "");
    }
    return 0;
}

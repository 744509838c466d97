// The names offered as hints: the distance between two names, and which of
// several the hint picks.
#include "seq_hints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(SeqHints, NameDistance)
{
    struct CASE {
        const char* a;
        const char* b;
        uint32_t distance;
        uint32_t exact;
    };
    const CASE cases[] = {
        {"CLAS", "CLASS", 1, 1},             // a letter left out
        {"LEVLE", "LEVEL", 1, 1},            // two neighbours swapped
        {"ADDR_FILED", "ADDR_FIELD", 1, 1},
        {"default", "DEFAULT", 0, 7},        // case alone
        {"AC_ACT_BO", "AC_ACT_B0", 0, 1},    // letter O for zero
        {"Il1", "111", 0, 2},                // I, l and 1 look alike
        {"kitten", "sitting", 3, 3},
        {"abc", "", 3, 3},
        {"", "", 0, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(name_distance(c.a, c.b), c.distance);
        EXPECT_EQ(name_distance(c.b, c.a), c.distance);
        EXPECT_EQ(name_distance(c.a, c.b, true), c.exact);
    }
}

TEST(SeqHints, ClosestNameWithinAThirdOfTheLength)
{
    struct CASE {
        const char* name;
        std::vector<std::string> candidates;
        const char* offered;  // "" for none
    };
    const CASE cases[] = {
        {"x", {"y"}, ""},                              // one character each: never
        {"ab", {"ac"}, "ac"},                          // at least one edit is allowed
        {"LABLE", {"NUMBER", "CLASS", "DEFINE", "TEMPLATE", "LABEL"}, "LABEL"},
        {"TMPLATE", {"TEMPLATE", "LABEL"}, "TEMPLATE"},
        {"ABCDEF", {"ABCXYZ"}, ""},                    // 3 edits in 6 characters: too many
        {"ABCDEFGHI", {"ABCXYZGHI"}, "ABCXYZGHI"},     // 3 edits in 9 characters
        {"ABCD", {"ABCDEFG"}, ""},                     // too different in length alone
        {"same", {"same"}, ""},                        // the name itself is no hint
        // The nearest wins; then the nearest with case and look-alikes
        // counted; then the first in byte order, whatever the order offered.
        {"AC_ACT_BO", {"AC_ACT_B1", "AC_ACT_B0", "AC_ACT_B"}, "AC_ACT_B0"},
        {"nop", {"NOQ", "NOP"}, "NOP"},
        {"sig", {"siq", "sih"}, "sih"},
        {"sig", {"sih", "siq"}, "sih"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        SEQ_CLOSEST_NAME closest(c.name);
        for (const std::string& candidate : c.candidates) {
            closest.offer(candidate);
        }
        EXPECT_EQ(closest.best(), c.offered);
    }
}

// SEQ_LOOKUP_TABLE, the seeded hash behind it, and SEQ_ARENA: the storage of
// the names a program declares.
#include "seq_arena.h"
#include "seq_hash.h"
#include "seq_lookup_table.h"
#include "seq_name_table.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct NAMED {
    std::string_view m_name;
    int m_number;
};

/// Names that all share one value of the name table's fixed hash: chains of
/// three-character blocks, each position offering two blocks that lead from
/// the state reached so far to one next state (found by trying blocks until
/// two agree).
std::vector<std::string> names_with_one_fixed_hash(int blocks)
{
    std::vector<std::string> names = {""};
    for (int block = 0; block < blocks; ++block) {
        const uint32_t state = SEQ_NAME_TABLE<int>::hash(names[0]);
        std::unordered_map<uint32_t, std::string> seen;
        std::string first;
        std::string second;
        for (int i = 0; i < 62 * 62 * 62 && second.empty(); ++i) {
            static const char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
            const std::string text = {LETTERS[i % 62], LETTERS[i / 62 % 62], LETTERS[i / 3844]};
            uint32_t h = state;
            for (char c : text) {
                h ^= (h << 5) + (h >> 2) + static_cast<uint32_t>(c);
            }
            const auto [known, is_new] = seen.emplace(h, text);
            if (!is_new) {
                first = known->second;
                second = text;
            }
        }
        if (second.empty()) {
            return {};
        }
        std::vector<std::string> longer;
        for (const std::string& name : names) {
            longer.push_back(name + first);
            longer.push_back(name + second);
        }
        names.swap(longer);
    }
    return names;
}

} // namespace

TEST(SeqLookupTable, FindsEveryNameEnteredAndNoOther)
{
    SEQ_ARENA arena;
    SEQ_LOOKUP_TABLE<NAMED> table;
    EXPECT_EQ(table.find("x"), nullptr);
    std::vector<NAMED*> entered;
    // Enough to grow the table many times; names that differ only in
    // length, in their last byte, or in bytes above 0x7F.
    for (int i = 0; i < 50000; ++i) {
        const std::string name = "n" + std::to_string(i) + (i % 3 == 0 ? "\xE9" : "");
        entered.push_back(arena.make<NAMED>(NAMED{arena.copy(name), i}));
        table.insert(entered.back());
    }
    EXPECT_EQ(table.size(), 50000u);
    for (NAMED* named : entered) {
        ASSERT_EQ(table.find(named->m_name), named) << named->m_number;
    }
    for (const char* absent : {"", "n", "n0", "n1\xE9", "n50000", "N1", "n1 "}) {
        EXPECT_FALSE(table.exists(absent)) << absent;
    }
    EXPECT_TRUE(table.exists(std::string("n0\xE9")));
}

TEST(SeqLookupTable, NamesWithOneHashAreToldApartByTheirText)
{
    NAMED names[] = {{"a", 0}, {"b", 1}, {"ab", 2}, {"", 3}};
    SEQ_LOOKUP_TABLE<NAMED> table;
    for (NAMED& named : names) {
        table.insert(&named, 42);  // every slot search starts at one place
    }
    for (NAMED& named : names) {
        EXPECT_EQ(table.find(named.m_name, 42), &named) << named.m_number;
    }
    EXPECT_EQ(table.find("ba", 42), nullptr);
    EXPECT_EQ(table.find("a", 43), nullptr) << "the hash is compared, not only the text";
}

TEST(SeqLookupTable, NamesMadeToCollideInTheFixedHashSpreadInTheSeededOne)
{
    const std::vector<std::string> names = names_with_one_fixed_hash(10);
    ASSERT_EQ(names.size(), 1024u);
    std::set<uint32_t> fixed;
    std::set<uint64_t> seeded;
    std::set<uint64_t> low_bits;  // what picks a slot in a table of 4096
    for (const std::string& name : names) {
        fixed.insert(SEQ_NAME_TABLE<int>::hash(name));
        seeded.insert(seq_hash(name));
        low_bits.insert(seq_hash(name) & 4095);
    }
    EXPECT_EQ(fixed.size(), 1u);
    EXPECT_EQ(seeded.size(), names.size());
    EXPECT_GT(low_bits.size(), 800u);  // 1024 balls in 4096 bins fill about 900
}

TEST(SeqHash, IsXxh3UnderTheSecretAsItsReferenceVectorsSay)
{
    // The data of XXH3's own sanity check: the top byte of a 64-bit
    // multiplicative generator; the secret is 147 of those bytes from the 8th.
    std::string data(2367, '\0');
    uint64_t generator = 2654435761u;
    for (char& byte : data) {
        byte = static_cast<char>(generator >> 56);
        generator *= 11400714785074694797ull;
    }
    const std::string_view secret = std::string_view(data).substr(7, SEQ_HASH_SECRET_MIN + 11);
    // One length for each of XXH3's code paths.
    const std::pair<size_t, uint64_t> vectors[] = {
        {0, 0x3559D64878C5C66Cull},    {1, 0x8A52451418B2DA4Dull},    {6, 0x82C90AB0519369ADull},
        {12, 0x14631E773B78EC57ull},   {24, 0xCDD5542E4A9D9FE8ull},   {48, 0x33ABD54D094B2534ull},
        {80, 0xE687BA1684965297ull},   {195, 0xA057273F5EECFB20ull},  {403, 0x14546019124D43B8ull},
        {512, 0x7564693DD526E28Dull},  {2048, 0xD32E975821D6519Full}, {2367, 0x293FA8E5173BB5E7ull},
    };
    for (const auto& [length, hash] : vectors) {
        EXPECT_EQ(seq_hash_with_secret(std::string_view(data).substr(0, length), secret), hash) << length;
    }
}

TEST(SeqArena, ObjectsAndTextsStayPutAndAligned)
{
    SEQ_ARENA arena;
    std::vector<std::pair<std::string_view, std::string>> copies;
    std::vector<uint64_t*> numbers;
    for (int i = 0; i < 20000; ++i) {
        const std::string text(static_cast<size_t>(i % 37), static_cast<char>('a' + i % 26));
        copies.emplace_back(arena.copy(text), text);
        numbers.push_back(arena.make<uint64_t>(static_cast<uint64_t>(i)));
        ASSERT_EQ(reinterpret_cast<uintptr_t>(numbers.back()) % alignof(uint64_t), 0u);
    }
    const std::string big(3 << 20, 'x');  // larger than any block
    const std::string_view big_copy = arena.copy(big);
    for (int i = 0; i < 20000; ++i) {
        ASSERT_EQ(copies[i].first, copies[i].second);
        ASSERT_EQ(*numbers[i], static_cast<uint64_t>(i));
    }
    EXPECT_EQ(big_copy, big);
}

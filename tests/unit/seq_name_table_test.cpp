// SEQ_NAME_TABLE: hash values, walking order, growth and stable references.
#include "seq_name_table.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

template <typename TABLE>
std::vector<std::string> walk(const TABLE& table)
{
    std::vector<std::string> keys;
    for (const auto& entry : table) {
        keys.emplace_back(entry.m_key);
    }
    return keys;
}

} // namespace

TEST(SeqNameTable, HashAndBucketOfKnownKeys)
{
    struct CASE {
        std::string key;
        uint32_t hash;
        uint32_t bucket;
    };
    const CASE cases[] = {
        {"", 0, 0},
        {"a", 97, 36},
        {"ac", 3322, 28},
        {"BC", 2257, 0},
        {"GX", 2318, 0},
        {"START", 88738108, 5},
        {"\xE9", 4294967273u, 34},  // bytes above 0x7F count as negative
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(SEQ_NAME_TABLE<int>::hash(c.key), c.hash);
        EXPECT_EQ(c.hash % SEQ_NAME_TABLE<int>::INITIAL_BUCKET_COUNT, c.bucket);
    }
}

TEST(SeqNameTable, WalksBucketsInOrderNewestFirstWithinABucket)
{
    SEQ_NAME_TABLE<uint64_t> table;
    table["BC"] = 0;
    table["START"] = 1;
    table["GX"] = 2;
    EXPECT_EQ(walk(table), (std::vector<std::string>{"GX", "BC", "START"}));
}

TEST(SeqNameTable, SubscriptInsertsAnAbsentKeyWithAnEmptyValue)
{
    SEQ_NAME_TABLE<std::string> strings;
    SEQ_NAME_TABLE<uint64_t> numbers;
    SEQ_NAME_TABLE<int*> pointers;
    EXPECT_EQ(strings["x"], "");
    EXPECT_EQ(numbers["x"], 0u);
    EXPECT_EQ(pointers["x"], nullptr);
    EXPECT_EQ(strings.size(), 1u);
    EXPECT_TRUE(strings.exists("x"));
    EXPECT_FALSE(strings.exists("y"));
    EXPECT_EQ(strings.size(), 1u) << "exists must never insert";
}

TEST(SeqNameTable, KeysMatchExactly)
{
    SEQ_NAME_TABLE<int> table;
    table["Label"] = 1;
    table["Label_long"] = 2;
    EXPECT_FALSE(table.exists("label"));
    EXPECT_FALSE(table.exists("Labe"));
    EXPECT_FALSE(table.exists("Label "));
    ASSERT_NE(table.find("Label"), nullptr);
    EXPECT_EQ(*table.find("Label"), 1);
    ASSERT_NE(table.find("Label_long"), nullptr);
    EXPECT_EQ(*table.find("Label_long"), 2);
}

TEST(SeqNameTable, GrowsAtTheFiftySecondKeyNotTheFiftyFirst)
{
    SEQ_NAME_TABLE<uint64_t> table;
    for (int i = 0; i < 51; ++i) {
        table["k" + std::to_string(i)] = i;
    }
    EXPECT_EQ(table.bucket_count(), 61u);
    table["k0"] = 7;  // a key already held never grows the table
    EXPECT_EQ(table.bucket_count(), 61u);
    table["k51"] = 51;
    // (52 / 4) * 5 = 65 buckets wanted; the host sizes that to 97.
    EXPECT_EQ(table.bucket_count(), 97u);
    EXPECT_EQ(table.size(), 52u);
}

TEST(SeqNameTable, GrowthKeepsEveryEntryAndWalksNewBucketsInOrder)
{
    SEQ_NAME_TABLE<uint64_t> table;
    for (uint64_t i = 0; i < 200; ++i) {
        table["label_" + std::to_string(i)] = i;
    }
    ASSERT_GT(table.bucket_count(), 97u);
    std::vector<std::string> keys = walk(table);
    ASSERT_EQ(keys.size(), 200u);
    uint32_t previous_bucket = 0;
    for (const std::string& key : keys) {
        const uint32_t bucket = SEQ_NAME_TABLE<uint64_t>::hash(key) % table.bucket_count();
        EXPECT_GE(bucket, previous_bucket) << key;
        previous_bucket = bucket;
        ASSERT_NE(table.find(key), nullptr) << key;
        EXPECT_EQ(*table.find(key), std::stoull(key.substr(6)));
    }
}

TEST(SeqNameTable, ReferencesSurviveGrowth)
{
    SEQ_NAME_TABLE<std::string> table;
    std::string& first = table["first"];
    first = "kept";
    for (int i = 0; i < 500; ++i) {
        table["key" + std::to_string(i)];
    }
    EXPECT_EQ(table.find("first"), &first);
    EXPECT_EQ(first, "kept");
}

TEST(SeqNameTable, GrowForSizesATableBeforeItIsFilled)
{
    SEQ_NAME_TABLE<int, std::string_view> table;
    table.grow_for(2 * 51);  // (102 / 4) * 5 = 125 wanted
    EXPECT_EQ(table.bucket_count(), 191u);
    table.grow_for(10);
    EXPECT_EQ(table.bucket_count(), 191u) << "a table never shrinks";
}

TEST(SeqNameTable, ClearKeepsTheBucketCount)
{
    SEQ_NAME_TABLE<int> table;
    for (int i = 0; i < 60; ++i) {
        table[std::to_string(i)] = i;
    }
    const uint32_t buckets = table.bucket_count();
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.bucket_count(), buckets);
    EXPECT_TRUE(walk(table).empty());
}

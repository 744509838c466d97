/* The floor for large sources: the least honest work the compiler must do on
 * a source, to measure ravlin against.
 *
 *   floor <source>
 *
 * It reads the source with read() in 128 KB blocks, cuts it into lines
 * (assembling lines that cross a block), splits each line at blanks, tabs,
 * "." and "|", skips blank and comment lines and the lines that `if 0 /
 * `else / `endif exclude (with their nesting), and enters every CLASS and
 * DEFINE name into a flat open-addressing hash table, failing on a
 * duplicate. It prints the number of names and exits 0, or 1 on a duplicate.
 * No parsing of values, no outputs, no diagnostics beyond that.
 */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define BLOCK (1 << 17)
#define MAX_TOKENS 8

typedef struct {
    const char* text;
    size_t length;
} token_t;

static unsigned char delimiter[256];

/* Names: their bytes in a bump area, and a table of (hash, offset, length). */
static char* names;
static size_t names_used, names_capacity;
typedef struct {
    uint64_t hash;
    size_t offset;
    size_t length;
} slot_t;
static slot_t* slots;
static size_t slot_count, slot_used;

static uint64_t hash(const char* text, size_t length)
{
    uint64_t h = 0x9E3779B97F4A7C15ull ^ length;
    while (length >= 8) {
        uint64_t word;
        memcpy(&word, text, 8);
        __uint128_t product = (__uint128_t)(word ^ 0xBF58476D1CE4E5B9ull) * (h ^ 0x94D049BB133111EBull);
        h = (uint64_t)product ^ (uint64_t)(product >> 64);
        text += 8;
        length -= 8;
    }
    uint64_t last = 0;
    memcpy(&last, text, length);
    __uint128_t product = (__uint128_t)(last ^ 0xBF58476D1CE4E5B9ull) * (h ^ 0x94D049BB133111EBull);
    return (uint64_t)product ^ (uint64_t)(product >> 64);
}

static void grow_table(void)
{
    size_t old_count = slot_count;
    slot_t* old = slots;
    slot_count = slot_count ? slot_count * 2 : 1024;
    slots = calloc(slot_count, sizeof *slots);
    for (size_t i = 0; i < old_count; ++i) {
        if (old[i].length) {
            size_t at = old[i].hash & (slot_count - 1);
            while (slots[at].length) {
                at = (at + 1) & (slot_count - 1);
            }
            slots[at] = old[i];
        }
    }
    free(old);
}

static int insert_name(token_t name)
{
    if ((slot_used + 1) * 4 > slot_count * 3) {
        grow_table();
    }
    uint64_t h = hash(name.text, name.length);
    size_t at = h & (slot_count - 1);
    while (slots[at].length) {
        if (slots[at].hash == h && slots[at].length == name.length
            && memcmp(names + slots[at].offset, name.text, name.length) == 0) {
            return 0;
        }
        at = (at + 1) & (slot_count - 1);
    }
    if (names_used + name.length > names_capacity) {
        names_capacity = names_capacity ? names_capacity * 2 : 1 << 20;
        names = realloc(names, names_capacity);
    }
    memcpy(names + names_used, name.text, name.length);
    slots[at] = (slot_t){h, names_used, name.length};
    names_used += name.length;
    ++slot_used;
    return 1;
}

static size_t split(const char* line, size_t length, token_t* tokens)
{
    size_t count = 0;
    size_t i = 0;
    while (i < length && count < MAX_TOKENS) {
        while (i < length && delimiter[(unsigned char)line[i]]) {
            ++i;
        }
        size_t start = i;
        while (i < length && !delimiter[(unsigned char)line[i]]) {
            ++i;
        }
        if (i > start) {
            tokens[count++] = (token_t){line + start, i - start};
        }
    }
    return count;
}

static int is(token_t token, const char* word)
{
    size_t length = strlen(word);
    return token.length == length && memcmp(token.text, word, length) == 0;
}

static unsigned skip_depth;

/* One line; returns 0 on a duplicate name. */
static int handle_line(const char* line, size_t length)
{
    if (length && line[length - 1] == '\r') {
        --length;
    }
    token_t tokens[MAX_TOKENS];
    size_t count = split(line, length, tokens);
    if (count == 0 || tokens[0].text[0] == '#') {
        return 1;
    }
    if (is(tokens[0], "`if")) {
        if (skip_depth) {
            ++skip_depth;
        } else if (count > 1 && strtoul(tokens[1].text, NULL, 10) == 0) {
            skip_depth = 1;
        }
    } else if (is(tokens[0], "`else")) {
        skip_depth = skip_depth == 0 ? 1 : skip_depth == 1 ? 0 : skip_depth;
    } else if (is(tokens[0], "`endif")) {
        if (skip_depth) {
            --skip_depth;
        }
    } else if (!skip_depth) {
        if (is(tokens[0], "CLASS") && count > 1) {
            return insert_name(tokens[1]);
        }
        if (is(tokens[0], "DEFINE") && count > 2) {
            return insert_name(tokens[2]);
        }
    }
    return 1;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: floor <source>\n");
        return 2;
    }
    delimiter[' '] = delimiter['\t'] = delimiter['.'] = delimiter['|'] = 1;
    int fd = open(argv[1], O_RDONLY);
    if (fd < 0) {
        perror(argv[1]);
        return 2;
    }
    char* block = malloc(BLOCK);
    char* pending = NULL; /* a line that crosses a block */
    size_t pending_length = 0, pending_capacity = 0;
    ssize_t got;
    while ((got = read(fd, block, BLOCK)) > 0) {
        const char* at = block;
        const char* end = block + got;
        while (at < end) {
            const char* newline = memchr(at, '\n', (size_t)(end - at));
            const char* stop = newline ? newline : end;
            if (pending_length || !newline) {
                size_t piece = (size_t)(stop - at);
                if (pending_length + piece > pending_capacity) {
                    pending_capacity = (pending_length + piece) * 2;
                    pending = realloc(pending, pending_capacity);
                }
                memcpy(pending + pending_length, at, piece);
                pending_length += piece;
                if (!newline) {
                    break;
                }
                if (!handle_line(pending, pending_length)) {
                    return 1;
                }
                pending_length = 0;
            } else if (!handle_line(at, (size_t)(stop - at))) {
                return 1;
            }
            at = stop + 1;
        }
    }
    if (got < 0) {
        perror(argv[1]);
        return 2;
    }
    if (pending_length && !handle_line(pending, pending_length)) {
        return 1;
    }
    printf("%zu names\n", slot_used);
    return 0;
}

// The LZHUF coder. The match search, the tie-breaking among equal matches and the adaptive
// Huffman tree give what the 1988 coder's do step for step (a shortcut may skip steps that
// cannot change the outcome, never change it): any "better" choice changes the stream that
// other readers expect. The equal matches that win depend on the search tree's shape.
#include "msgbase/lzhuf.h"

#include "platform/memory.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

namespace msgbase {
namespace {

constexpr int ring_n = lzhuf_ring_size;
constexpr int look_f = lzhuf_lookahead;
constexpr int nil = ring_n;                             // the published tree's "no node"
constexpr int symbols = 256 - lzhuf_threshold + look_f; // 314
constexpr int tree_t = symbols * 2 - 1;                 // 627
constexpr int root_r = tree_t - 1;
constexpr unsigned max_freq = 0x8000;

// The published fixed code for the upper 6 bits of a match position: one code of 3 bits,
// 3 of 4, 8 of 5, 12 of 6, 24 of 7 and 16 of 8, assigned in canonical order.
struct PositionCode {
    std::array<std::uint8_t, 64> length{};
    std::array<std::uint8_t, 64> code{}; // left-aligned in 8 bits
    std::array<std::uint8_t, 256> decode_upper{};
    std::array<std::uint8_t, 256> decode_length{};
};

constexpr PositionCode make_position_code() {
    PositionCode t;
    constexpr int counts[][2] = {{3, 1}, {4, 3}, {5, 8}, {6, 12}, {7, 24}, {8, 16}};
    int i = 0;
    unsigned next = 0;
    for (const auto &c : counts) {
        for (int k = 0; k < c[1]; ++k, ++i) {
            t.length[i] = static_cast<std::uint8_t>(c[0]);
            t.code[i] = static_cast<std::uint8_t>(next);
            unsigned span = 1u << (8 - c[0]);
            for (unsigned b = 0; b < span; ++b) {
                t.decode_upper[next + b] = static_cast<std::uint8_t>(i);
                t.decode_length[next + b] = static_cast<std::uint8_t>(c[0]);
            }
            next += span;
        }
    }
    return t;
}
constexpr PositionCode position_code = make_position_code();

std::uint64_t load_big_endian(const std::uint8_t *p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    return v;
}

// The adaptive Huffman tree: leaves and internal nodes kept in order of count, so that
// siblings are neighbours. son[] of a leaf is its symbol + tree_t.
// Sentinel counts past the root let the reordering scan look at a block of counts at once.
constexpr int freq_block = 40;

struct Huffman {
    std::uint16_t freq[tree_t + freq_block];
    std::uint16_t prnt[tree_t + symbols];
    std::uint16_t son[tree_t];
};

void huffman_start(Huffman &h) {
    for (int i = 0; i < symbols; ++i) {
        h.freq[i] = 1;
        h.son[i] = static_cast<std::uint16_t>(i + tree_t);
        h.prnt[i + tree_t] = static_cast<std::uint16_t>(i);
    }
    for (int i = 0, j = symbols; j <= root_r; i += 2, ++j) {
        h.freq[j] = static_cast<std::uint16_t>(h.freq[i] + h.freq[i + 1]);
        h.son[j] = static_cast<std::uint16_t>(i);
        h.prnt[i] = h.prnt[i + 1] = static_cast<std::uint16_t>(j);
    }
    for (int i = tree_t; i < tree_t + freq_block; ++i)
        h.freq[i] = 0xffff; // stops the reordering scan at the root
    h.prnt[root_r] = 0;
}

// Halves the counts (rounding up) and rebuilds; a new internal node goes after the nodes of
// equal count. The moves are by entries, as the 16-bit coder's byte counts meant.
void huffman_rebuild(Huffman &h) {
    int j = 0;
    for (int i = 0; i < tree_t; ++i) {
        if (h.son[i] >= tree_t) {
            h.freq[j] = static_cast<std::uint16_t>((h.freq[i] + 1u) / 2);
            h.son[j] = h.son[i];
            ++j;
        }
    }
    for (int i = 0, n = symbols; n < tree_t; i += 2, ++n) {
        unsigned f = static_cast<unsigned>(h.freq[i]) + h.freq[i + 1];
        int k = n - 1;
        while (f < h.freq[k])
            --k;
        ++k;
        std::size_t moved = static_cast<std::size_t>(n - k) * sizeof(std::uint16_t);
        std::memmove(&h.freq[k + 1], &h.freq[k], moved);
        h.freq[k] = static_cast<std::uint16_t>(f);
        std::memmove(&h.son[k + 1], &h.son[k], moved);
        h.son[k] = static_cast<std::uint16_t>(i);
    }
    for (int i = 0; i < tree_t; ++i) {
        int k = h.son[i];
        h.prnt[k] = static_cast<std::uint16_t>(i);
        if (k < tree_t)
            h.prnt[k + 1] = static_cast<std::uint16_t>(i);
    }
}

// The last node from 'from' on whose count is below k (the count at 'from' is). The counts
// are kept in order, so the ones below k among the next 32 come first and their number is
// the answer's distance; longer runs of equal counts, as at the start and in random bytes,
// take the next 32 and so on, the sentinels past the root ending them.
[[gnu::always_inline]] inline int run_below(const std::uint16_t *freq, std::uint16_t key) {
    using Lanes = std::uint16_t __attribute__((vector_size(16)));
    Lanes below{};
    for (int v = 0; v < 4; ++v) {
        Lanes next;
        std::memcpy(&next, freq + 8 * v, sizeof next);
        below -= reinterpret_cast<Lanes>(next < key); // a true lane is all ones
    }
    std::uint64_t half[2];
    std::memcpy(half, &below, sizeof half);
    std::uint64_t sum = half[0] + half[1];
    sum += sum >> 32;
    sum += sum >> 16;
    return static_cast<int>(sum & 0xffff);
}

int last_below(const std::uint16_t *freq, int from, unsigned k) {
    const auto key = static_cast<std::uint16_t>(k);
    if (freq[from + 1] >= k) // the next one already counts more: the commonest case
        return from;
    int at = from;
    int run;
    while ((run = run_below(freq + at + 1, key)) == 32)
        at += 32;
    return at + run;
}

// Moves node c, whose count has just grown to k, behind the last node of a smaller count
// and returns its new place; the subtrees travel with the nodes. The watcher hears of the
// two places whose sons changed.
template <typename Watcher> int huffman_swap_up(Huffman &h, int c, unsigned k, Watcher &watch) {
    int l = last_below(h.freq, c + 1, k);
    h.freq[c] = h.freq[l];
    h.freq[l] = static_cast<std::uint16_t>(k);
    int i = h.son[c];
    h.prnt[i] = static_cast<std::uint16_t>(l);
    if (i < tree_t)
        h.prnt[i + 1] = static_cast<std::uint16_t>(l);
    int j = h.son[l];
    h.son[l] = static_cast<std::uint16_t>(i);
    h.prnt[j] = static_cast<std::uint16_t>(c);
    if (j < tree_t)
        h.prnt[j + 1] = static_cast<std::uint16_t>(c);
    h.son[c] = static_cast<std::uint16_t>(j);
    watch.swapped(h, c, l);
    return l;
}

// Counts one more use at node c and each node above it, keeping the counts in order.
template <typename Watcher> void huffman_count_up(Huffman &h, int c, Watcher &watch) {
    do {
        unsigned k = ++h.freq[c];
        if (k > h.freq[c + 1])
            c = huffman_swap_up(h, c, k, watch);
    } while ((c = h.prnt[c]) != 0);
}

// Counts one more use of symbol c. The rebuild check comes first, before the increment.
// up holds the nodes from the symbol's leaf up to below the root, as the code was read or
// written: until the first swap they are the leaf's ancestors, without a lookup each.
template <typename Watcher>
[[gnu::always_inline]] inline void huffman_update(Huffman &h, int c, const std::uint16_t *up,
                                                  int depth, Watcher &watch) {
    if (h.freq[root_r] == max_freq) {
        huffman_rebuild(h);
        watch.rebuilt(h);
        huffman_count_up(h, h.prnt[c + tree_t], watch);
        return;
    }
    for (int at = 0; at < depth; ++at) {
        int node = up[at];
        unsigned k = ++h.freq[node];
        if (k > h.freq[node + 1]) [[unlikely]] {
            huffman_count_up(h, h.prnt[huffman_swap_up(h, node, k, watch)], watch);
            return;
        }
    }
    ++h.freq[root_r]; // beside the sentinel: never moves
}

// Nothing needs to hear of the tree's changes: codes are read from the tree itself.
struct NoWatcher {
    void swapped(const Huffman &, int, int) {}
    void rebuilt(const Huffman &) {}
};

} // namespace

// Ring of ring_n bytes plus a mirror of its first look_f - 1 bytes, so that a 60-byte string
// never wraps; the binary trees hang under one root per first byte.
struct LzhufEncoder {
    std::uint8_t ring[ring_n + look_f - 1];
    // kid[p][0] is the left son, kid[p][1] the right one; the roots have only right sons.
    std::uint16_t kid[ring_n + 257][2];
    std::uint16_t dad[ring_n + 1];
    Huffman huff;
    int match_length;
    unsigned match_position;
    // The blank strings put in before the text (see blank_chain) still hang as one chain.
    bool chain_whole;
    bool chain_right; // the side each of them hangs on the one before
};

void LzhufEncoderDeleter::operator()(LzhufEncoder *e) const {
    delete e;
}

// Value-initialised: the ring bytes the coder never fills are zero, as in the published
// coder's static buffer, and stale comparisons at the end of a short input see them.
LzhufEncoderPtr lzhuf_encoder_alloc() {
    if (!platform::allocation_fits(sizeof(LzhufEncoder)))
        return nullptr;
    return LzhufEncoderPtr(new (std::nothrow) LzhufEncoder());
}

} // namespace msgbase

namespace msgbase {
namespace {

// Where two 60-byte strings with the same first byte part: the index of the first byte in
// 1..59 that differs (look_f when none does), and whether the key's byte is the greater.
struct Difference {
    int at;
    bool key_greater;
};

// Eight bytes at a time, most significant first, so that one unsigned comparison of the
// words orders the strings; the last word overlaps the one before it. The heads are the
// words at offset 1: nearly all strings part within them.
Difference first_difference(const std::uint8_t *key, std::uint64_t key_head,
                            const std::uint8_t *node, std::uint64_t node_head) {
    if (key_head != node_head) [[likely]]
        return {1 + std::countl_zero(key_head ^ node_head) / 8, key_head > node_head};
    constexpr int offsets[] = {9, 17, 25, 33, 41, 49, look_f - 8};
    for (int off : offsets) {
        std::uint64_t a = load_big_endian(key + off);
        std::uint64_t b = load_big_endian(node + off);
        if (a != b)
            return {off + std::countl_zero(a ^ b) / 8, a > b};
    }
    return {look_f, true};
}

void tree_init(LzhufEncoder &e) {
    for (int i = ring_n + 1; i <= ring_n + 256; ++i)
        e.kid[i][1] = nil;
    for (int i = 0; i < ring_n; ++i)
        e.dad[i] = nil;
}

// The side of its father that node p hangs on: 1 for right, 0 for left.
int side_of(const LzhufEncoder &e, int p) {
    return e.kid[e.dad[p]][1] == p ? 1 : 0;
}

// Before the text, the strings of 1 to 60 blanks followed by the text's first bytes go
// in, nearest first. When the text does not begin with a blank, each differs from the one
// before at its last blank, so they hang as one chain, each on the same side of the one
// before, under the blank root: text strings beginning with blanks walked all of it while
// the chain stays (its nodes leave only when the window reaches them, some 4 KB on), and a
// typical message is shorter. A string of m leading blanks parts from the first m - 1 of the
// chain at a blank, a shorter match than the m-th gives, and from every node after the m-th
// at its byte after the blanks, a match of m at a greater distance; neither changes the
// match, so the walk can start at the m-th and leave the chain at once.
constexpr int chain_first = ring_n - look_f - 1; // the string of one blank
constexpr int chain_last = ring_n - look_f - look_f;

bool in_chain(int p) {
    return static_cast<unsigned>(p - chain_last) < static_cast<unsigned>(look_f);
}

int leading_blanks(const std::uint8_t *key) {
    constexpr std::uint64_t blanks = 0x2020202020202020u;
    for (int off = 0; off < look_f - 8; off += 8) {
        std::uint64_t w = load_big_endian(key + off) ^ blanks;
        if (w != 0)
            return off + std::countl_zero(w) / 8;
    }
    std::uint64_t w = load_big_endian(key + look_f - 8) ^ blanks;
    return w != 0 ? look_f - 8 + std::countl_zero(w) / 8 : look_f;
}

// Replaces node p by node r in p's place in the tree.
void tree_replace(LzhufEncoder &e, int p, int r) {
    if (in_chain(p))
        e.chain_whole = false;
    e.dad[r] = e.dad[p];
    e.kid[r][0] = e.kid[p][0];
    e.kid[r][1] = e.kid[p][1];
    e.dad[e.kid[p][0]] = static_cast<std::uint16_t>(r);
    e.dad[e.kid[p][1]] = static_cast<std::uint16_t>(r);
    e.kid[e.dad[p]][side_of(e, p)] = static_cast<std::uint16_t>(r);
    e.dad[p] = nil;
}

// b when take is set, else a, without a branch: along a search path the outcome is a coin
// toss that no predictor guesses.
template <typename T> T pick(T a, T b, bool take) {
    T mask = static_cast<T>(static_cast<T>(0) - static_cast<T>(take));
    return static_cast<T>(a ^ ((a ^ b) & mask));
}

// Inserts the string at r and finds the longest match among the nodes on its search path;
// equally long ones go to the smallest position (distance - 1) on that path. A full-length
// match replaces the older node.
[[gnu::always_inline]] inline void tree_insert(LzhufEncoder &e, int r) {
    const std::uint8_t *key = &e.ring[r];
    const std::uint64_t key_head = load_big_endian(key + 1);
    int p = ring_n + 1 + key[0];
    bool right = true;
    // Only matches longer than the threshold count; below it the position is never used.
    int length = lzhuf_threshold;
    unsigned position = e.match_position;
    e.kid[r][0] = e.kid[r][1] = nil;
    int next = e.kid[p][1];
    if (key[0] == ' ' && e.chain_whole) {
        int m = leading_blanks(key);
        p = chain_first + 1 - m;
        auto [i, greater] =
            first_difference(key, key_head, &e.ring[p], load_big_endian(&e.ring[p + 1]));
        if (i > length) {
            length = i;
            position = static_cast<unsigned>(((r - p) & (ring_n - 1)) - 1);
        }
        if (i == look_f) {
            e.match_length = length;
            e.match_position = position;
            tree_replace(e, p, r);
            return;
        }
        right = greater;
        if (right == e.chain_right) {
            // On along the chain: past the m-th, the byte after the blanks decides the side.
            bool along = (key[m] > ' ') == e.chain_right;
            p = along ? chain_last : p - 1;
            right = along ? e.chain_right : !e.chain_right;
        }
        next = e.kid[p][right];
    }
    // nil indexes the mirror bytes, so a missing son's head can be read and ignored.
    std::uint64_t next_head = load_big_endian(&e.ring[next + 1]);
    while (next != nil) {
        p = next;
        std::uint64_t head = next_head;
        // Both sons' heads are on their way while this node is compared.
        int left_son = e.kid[p][0];
        int right_son = e.kid[p][1];
        std::uint64_t left_head = load_big_endian(&e.ring[left_son + 1]);
        std::uint64_t right_head = load_big_endian(&e.ring[right_son + 1]);
        // Equal strings go right, as the published coder's cmp >= 0 did.
        auto [i, greater] = first_difference(key, key_head, &e.ring[p], head);
        right = greater;
        unsigned here = static_cast<unsigned>(((r - p) & (ring_n - 1)) - 1);
        bool longer = i > length;
        bool nearer = (i == length) & (here < position);
        position = pick(position, here, longer | nearer);
        length = pick(length, i, longer);
        if (i == look_f) {
            e.match_length = length;
            e.match_position = position;
            tree_replace(e, p, r);
            return;
        }
        next = pick(left_son, right_son, right);
        next_head = pick(left_head, right_head, right);
    }
    e.kid[p][right] = static_cast<std::uint16_t>(r);
    e.dad[r] = static_cast<std::uint16_t>(p);
    e.match_length = length > lzhuf_threshold ? length : 0;
    e.match_position = position;
}

[[gnu::always_inline]] inline void tree_delete(LzhufEncoder &e, int p) {
    if (e.dad[p] == nil)
        return;
    if (in_chain(p))
        e.chain_whole = false;
    int q;
    if (e.kid[p][1] == nil) {
        q = e.kid[p][0];
    } else if (e.kid[p][0] == nil) {
        q = e.kid[p][1];
    } else {
        q = e.kid[p][0];
        if (e.kid[q][1] != nil) {
            do {
                q = e.kid[q][1];
            } while (e.kid[q][1] != nil);
            e.kid[e.dad[q]][1] = e.kid[q][0];
            e.dad[e.kid[q][0]] = e.dad[q];
            e.kid[q][0] = e.kid[p][0];
            e.dad[e.kid[p][0]] = static_cast<std::uint16_t>(q);
        }
        e.kid[q][1] = e.kid[p][1];
        e.dad[e.kid[p][1]] = static_cast<std::uint16_t>(q);
    }
    e.dad[q] = e.dad[p];
    e.kid[e.dad[p]][side_of(e, p)] = static_cast<std::uint16_t>(q);
    e.dad[p] = nil;
}

// Most significant bit first; bytes beyond the buffer are counted but not written.
struct BitWriter {
    std::uint8_t *out;
    std::size_t capacity;
    std::size_t pos = 0;
    std::uint64_t acc = 0;
    int bits = 0;

    void put(int length, std::uint32_t code) {
        acc = (acc << length) | code;
        bits += length;
        while (bits >= 8) {
            bits -= 8;
            if (pos < capacity)
                out[pos] = static_cast<std::uint8_t>(acc >> bits);
            ++pos;
        }
    }
    // The last byte is padded with zero bits; a stream ending on a byte boundary gets none.
    void finish() {
        if (bits > 0)
            put(8 - bits, 0);
    }
};

// The symbol's code, read from leaf to root; then the tree learns the symbol. Codes longer
// than 16 bits are written whole (the 16-bit coder lost their low bits, giving a stream no
// decoder could read).
[[gnu::always_inline]] inline void encode_symbol(Huffman &h, BitWriter &w, int c) {
    std::uint16_t up[tree_t]; // leaf first
    std::uint32_t code = 0;
    int length = 0;
    int k = h.prnt[c + tree_t];
    do {
        up[length] = static_cast<std::uint16_t>(k);
        code |= static_cast<std::uint32_t>(k & 1) << length;
        ++length;
    } while ((k = h.prnt[k]) != root_r);
    w.put(length, code);
    NoWatcher none;
    huffman_update(h, c, up, length, none);
}

void encode_position(BitWriter &w, unsigned c) {
    unsigned upper = c >> 6;
    int length = position_code.length[upper];
    w.put(length, position_code.code[upper] >> (8 - length));
    w.put(6, c & 0x3f);
}

struct EncodeRun {
    LzhufEncoder &e;
    std::span<const std::uint8_t> input;
    std::size_t next = 0; // next input byte to read
    int s = 0;            // oldest ring position, replaced next
    int r = ring_n - look_f;

    // Shifts the window by one byte of input.
    void advance_with(std::uint8_t c) {
        tree_delete(e, s);
        e.ring[s] = c;
        if (s < look_f - 1)
            e.ring[s + ring_n] = c;
        s = (s + 1) & (ring_n - 1);
        r = (r + 1) & (ring_n - 1);
        tree_insert(e, r);
    }
};

void encode_start(EncodeRun &run, int &len) {
    LzhufEncoder &e = run.e;
    tree_init(e);
    std::memset(e.ring, ' ', ring_n - look_f);
    // Zero after them, the look-ahead and the copy of the first bytes, as in a fresh
    // encoder: a short text's comparisons read there, and an encoder may serve many runs.
    std::memset(e.ring + ring_n - look_f, 0, sizeof e.ring - (ring_n - look_f));
    len = 0;
    while (len < look_f && run.next < run.input.size())
        e.ring[run.r + len++] = run.input[run.next++];
    // The initial tree: the positions just before the start, nearest first, then the start.
    // Unless the text begins with a blank those make the chain, which is put together
    // directly: inserting them walked 1 + 2 + ... + 59 nodes, the most of a short text's time.
    e.chain_whole = e.ring[run.r] != ' ';
    e.chain_right = e.ring[run.r] < ' ';
    e.match_position = 0;
    if (e.chain_whole) {
        const int side = e.chain_right ? 1 : 0;
        int above = ring_n + 1 + ' ';
        int hang = 1; // the roots have right sons only
        for (int p = chain_first; p >= chain_last; --p) {
            e.kid[above][hang] = static_cast<std::uint16_t>(p);
            e.dad[p] = static_cast<std::uint16_t>(above);
            e.kid[p][0] = e.kid[p][1] = nil;
            above = p;
            hang = side;
        }
    } else {
        for (int i = 1; i <= look_f; ++i)
            tree_insert(e, run.r - i);
    }
    tree_insert(e, run.r);
}

} // namespace

std::optional<std::size_t> lzhuf_encode(LzhufEncoder &e, std::span<const std::uint8_t> input,
                                        std::span<std::uint8_t> out, LzhufProgress progress) {
    BitWriter w{out.data(), out.size()};
    if (input.empty())
        return 0;
    huffman_start(e.huff);
    EncodeRun run{e, input};
    int len = 0;
    encode_start(run, len);
    std::size_t count = static_cast<std::size_t>(len);
    std::size_t print_mark = 0;
    do {
        if (e.match_length > len)
            e.match_length = len;
        if (e.match_length <= lzhuf_threshold) {
            e.match_length = 1;
            encode_symbol(e.huff, w, e.ring[run.r]);
        } else {
            encode_symbol(e.huff, w, 255 - lzhuf_threshold + e.match_length);
            encode_position(w, e.match_position);
        }
        int last_match_length = e.match_length;
        int i = 0;
        for (; i < last_match_length && run.next < input.size(); ++i)
            run.advance_with(input[run.next++]);
        count += static_cast<std::size_t>(i);
        if (count > print_mark) {
            if (progress)
                progress(count);
            print_mark += 1024;
        }
        // Past the end the ring keeps its stale bytes and the strings still compare all 60.
        for (; i < last_match_length; ++i) {
            tree_delete(e, run.s);
            run.s = (run.s + 1) & (ring_n - 1);
            run.r = (run.r + 1) & (ring_n - 1);
            if (--len)
                tree_insert(e, run.r);
        }
    } while (len > 0);
    w.finish();
    if (w.pos > out.size())
        return std::nullopt;
    return w.pos;
}

} // namespace msgbase

namespace msgbase {
namespace {

// Most significant bit first from a 64-bit window; bytes past the stream read as zero, and
// nothing outside the stream is ever read.
struct BitReader {
    const std::uint8_t *in;
    std::size_t size;
    std::size_t pos = 0;
    std::uint64_t window = 0; // unread bits, left-aligned
    int bits = 0;

    // At least 57 bits in the window afterwards.
    void refill() {
        if (size - std::min(pos, size) >= 8) {
            window |= load_big_endian(in + pos) >> bits;
            pos += static_cast<std::size_t>((63 - bits) >> 3);
            bits |= 56;
            return;
        }
        while (bits <= 56) {
            std::uint64_t b = pos < size ? in[pos] : 0;
            ++pos;
            window |= b << (56 - bits);
            bits += 8;
        }
    }
    void consume(int n) {
        window <<= n;
        bits -= n;
    }
};

// The sons of each place's two sons, kept beside the tree as it changes, so that a walk
// down takes two levels for each load it waits for. Only the places whose son is a pair
// of inner nodes are read.
struct Grandsons {
    std::uint16_t of[tree_t][2];

    void set(const Huffman &h, int x) {
        unsigned c = h.son[x];
        if (c < tree_t) {
            of[x][0] = h.son[c];
            of[x][1] = h.son[c + 1];
        }
    }
    void rebuilt(const Huffman &h) {
        for (int x = 0; x < tree_t; ++x)
            set(h, x);
    }
    // c and l have new sons, and their fathers (which stay) a new grandson each.
    void swapped(const Huffman &h, int c, int l) {
        set(h, c);
        set(h, l);
        for (int q : {c, l}) {
            int p = h.prnt[q];
            of[p][q - h.son[p]] = h.son[q];
        }
    }
};

// Walks from the root two levels a step. Counts in the tree never exceed 0x8000, which
// bounds its depth far below the 57 bits the window holds.
[[gnu::always_inline]] inline int decode_symbol(Huffman &h, Grandsons &g, BitReader &br) {
    br.refill();
    std::uint16_t path[tree_t]; // filled from its end: the leaf comes first
    std::uint64_t window = br.window;
    int used = 0;
    unsigned x = root_r;        // a place whose son is a pair of inner nodes
    unsigned c = h.son[root_r]; // that pair
    unsigned found;
    for (;;) {
        unsigned node = c + static_cast<unsigned>(window >> 63);
        window <<= 1;
        path[tree_t - ++used] = static_cast<std::uint16_t>(node);
        unsigned below = g.of[x][node - c];
        if (below >= tree_t) {
            found = below;
            break;
        }
        unsigned next = below + static_cast<unsigned>(window >> 63);
        window <<= 1;
        path[tree_t - ++used] = static_cast<std::uint16_t>(next);
        unsigned pair = g.of[node][next - below];
        if (pair >= tree_t) {
            found = pair;
            break;
        }
        x = next;
        c = pair;
    }
    br.window = window;
    br.bits = std::max(br.bits - used, 0);
    int symbol = static_cast<int>(found) - tree_t;
    huffman_update(h, symbol, path + tree_t - used, used, g);
    return symbol;
}

[[gnu::always_inline]] inline unsigned decode_position(BitReader &br) {
    br.refill();
    unsigned prefix = static_cast<unsigned>(br.window >> 56);
    int length = position_code.decode_length[prefix];
    unsigned low = static_cast<unsigned>(br.window >> (58 - length)) & 0x3f;
    br.consume(length + 6);
    return (static_cast<unsigned>(position_code.decode_upper[prefix]) << 6) | low;
}

// The byte the ring held before the text began: blanks below the coding start, zeros in
// the look-ahead part that the first bytes of text fill.
std::uint8_t initial_ring_byte(std::ptrdiff_t back_from_start) {
    return back_from_start <= ring_n - look_f ? ' ' : 0;
}

// Copies a match of length bytes from distance back; the output doubles as the ring.
[[gnu::always_inline]] inline void copy_match(std::uint8_t *out, std::size_t at,
                                              std::size_t distance, int length) {
    if (distance <= at) {
        const std::uint8_t *from = out + at - distance;
        std::uint8_t *to = out + at;
        if (distance >= 8) {
            // Whole words; the last may run up to 7 bytes past the match, into the spare room.
            for (int k = 0; k < length; k += 8)
                std::memcpy(to + k, from + k, 8);
            return;
        }
        for (int k = 0; k < length; ++k)
            to[k] = from[k];
        return;
    }
    for (int k = 0; k < length; ++k) {
        std::size_t o = at + static_cast<std::size_t>(k);
        out[o] = o >= distance ? out[o - distance]
                               : initial_ring_byte(static_cast<std::ptrdiff_t>(distance - o));
    }
}

} // namespace

struct LzhufDecoder {
    Huffman huff;
    Grandsons grandsons;
};

void LzhufDecoderDeleter::operator()(LzhufDecoder *d) const {
    delete d;
}

LzhufDecoderPtr lzhuf_decoder_alloc() {
    if (!platform::allocation_fits(sizeof(LzhufDecoder)))
        return nullptr;
    return LzhufDecoderPtr(new (std::nothrow) LzhufDecoder());
}

bool lzhuf_decode(LzhufDecoder &d, std::span<const std::uint8_t> stream,
                  std::span<std::uint8_t> out, std::size_t length, LzhufProgress progress) {
    if (out.size() < length + lzhuf_decode_overrun)
        return false;
    huffman_start(d.huff);
    d.grandsons.rebuilt(d.huff);
    BitReader br{stream.data(), stream.size()};
    std::uint8_t *o = out.data();
    std::size_t count = 0;
    std::size_t print_mark = 0;
    while (count < length) {
        int c = decode_symbol(d.huff, d.grandsons, br);
        if (c < 256) {
            o[count++] = static_cast<std::uint8_t>(c);
        } else {
            std::size_t distance = decode_position(br) + 1u;
            int match = c - 255 + lzhuf_threshold;
            copy_match(o, count, distance, match);
            count += static_cast<std::size_t>(match);
        }
        if (count > print_mark) {
            if (progress)
                progress(count);
            print_mark += 1023;
        }
    }
    return true;
}

} // namespace msgbase

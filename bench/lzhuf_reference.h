// A plain rendering of the 1988 LZHUF coder on memory buffers, kept as the yardstick for the
// program's own coder: the same steps, 16-bit variables where the original had them, one bit
// at a time, no stdio. The benches time against it and the tests compare streams with it.
// The one change: a Huffman code longer than 16 bits is written whole (the 16-bit original
// dropped its low bits), as the program's coder does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace lzhuf_reference {

// Packs bytes by replacing repeats with a length and distance into a 4096-byte ring, then codes
// literals and lengths with one adaptive Huffman tree and distances with a fixed prefix code.
// Encode finds repeats with binary search trees over the ring and passes each token to EncodeChar
// and EncodePosition, which write through Putcode. Decode runs the mirror path through DecodeChar
// and DecodePosition. Both sides start from the same tree and call update after every symbol, so
// they stay in step only while those steps agree exactly. A Coder's state is not reset between
// runs, so encode and decode each make a new one.
inline constexpr int N = 4096;
inline constexpr int F = 60;
inline constexpr int threshold = 2;
inline constexpr int nil = N;
// 256 literals plus one symbol for each match length from 3 to 60 gives 314, so T is 627 nodes and
// the root R is node 626.
inline constexpr int n_char = 256 - threshold + F;
inline constexpr int T = n_char * 2 - 1;
inline constexpr int R = T - 1;
inline constexpr unsigned max_freq = 0x8000;

// The fixed code for the upper six bits of a position, built from its code lengths: one of
// 3 bits, 3 of 4, 8 of 5, 12 of 6, 24 of 7, 16 of 8, assigned in order. d_code and d_len
// map a leading byte back to the upper bits and to the code length.
struct Tables {
    std::uint8_t p_len[64];
    std::uint8_t p_code[64];
    std::uint8_t d_code[256];
    std::uint8_t d_len[256];
    Tables() {
        const int counts[][2] = {{3, 1}, {4, 3}, {5, 8}, {6, 12}, {7, 24}, {8, 16}};
        int i = 0;
        unsigned next = 0;
        for (const auto &c : counts) {
            for (int k = 0; k < c[1]; ++k, ++i) {
                p_len[i] = static_cast<std::uint8_t>(c[0]);
                p_code[i] = static_cast<std::uint8_t>(next);
                // A code of length n owns every byte that starts with it, 2^(8-n) of them. The
                // spans add up to 32+48+64+48+48+16 = 256, so every leading byte is mapped.
                unsigned span = 1u << (8 - c[0]);
                for (unsigned b = 0; b < span; ++b) {
                    d_code[next + b] = static_cast<std::uint8_t>(i);
                    d_len[next + b] = static_cast<std::uint8_t>(c[0]);
                }
                next += span;
            }
        }
    }
};

inline const Tables &tables() {
    static const Tables t;
    return t;
}

// All the original's globals, for one run.
struct Coder {
    // The F - 1 bytes past N repeat the start of the ring, so a string of F bytes can be compared
    // from any position without wrapping the index.
    std::uint8_t text_buf[N + F - 1] = {};
    std::int16_t match_position = 0, match_length = 0;
    // Search tree links by ring position. Entries N+1 to N+256 of rson are the roots, one per
    // first byte; entry N of dad takes the writes made through nil links.
    std::int16_t lson[N + 1] = {}, rson[N + 257] = {}, dad[N + 1] = {};
    // Nodes stay in order of rising frequency, and siblings sit side by side at an even and the
    // next odd index. The extra entry at T is a sentinel that stops the scan in update.
    std::uint16_t freq[T + 1] = {};
    // Indexes below T give a node's parent; index T + c gives the leaf node that now holds symbol
    // c. In son, a value of T or more likewise marks a leaf.
    std::int16_t prnt[T + n_char] = {};
    std::int16_t son[T] = {};
    std::uint16_t getbuf = 0;
    std::uint8_t getlen = 0;
    std::uint16_t putbuf = 0;
    std::uint8_t putlen = 0;

    const std::uint8_t *in = nullptr;
    std::size_t in_size = 0, in_pos = 0;
    std::vector<std::uint8_t> *out = nullptr;

    int getc() {
        return in_pos < in_size ? in[in_pos++] : -1;
    }
    void putc(int c) {
        out->push_back(static_cast<std::uint8_t>(c));
    }

    void InitTree() {
        for (int i = N + 1; i <= N + 256; i++)
            rson[i] = nil;
        for (int i = 0; i < N; i++)
            dad[i] = nil;
    }

    // Adds the string at r to its tree and, on the way down, leaves the longest match in
    // match_length and match_position. The position is the distance less one, so 0 means the byte
    // just before r.
    void InsertNode(int r) {
        int i, p, cmp;
        std::uint8_t *key;
        std::uint16_t c;
        cmp = 1;
        key = &text_buf[r];
        p = N + 1 + key[0];
        rson[r] = lson[r] = nil;
        match_length = 0;
        for (;;) {
            if (cmp >= 0) {
                if (rson[p] != nil)
                    p = rson[p];
                else {
                    rson[p] = static_cast<std::int16_t>(r);
                    dad[r] = static_cast<std::int16_t>(p);
                    return;
                }
            } else {
                if (lson[p] != nil)
                    p = lson[p];
                else {
                    lson[p] = static_cast<std::int16_t>(r);
                    dad[r] = static_cast<std::int16_t>(p);
                    return;
                }
            }
            // The root already fixed the first byte, so comparing starts at 1. The sign of the
            // first difference also picks the branch for the next turn.
            for (i = 1; i < F; i++)
                if ((cmp = key[i] - text_buf[p + i]) != 0)
                    break;
            if (i > threshold) {
                if (i > match_length) {
                    match_position = static_cast<std::int16_t>(((r - p) & (N - 1)) - 1);
                    if ((match_length = static_cast<std::int16_t>(i)) >= F)
                        break;
                }
                // Among equally long matches the nearest wins, since a smaller distance never has
                // a longer position code.
                if (i == match_length) {
                    if ((c = static_cast<std::uint16_t>(((r - p) & (N - 1)) - 1)) <
                        static_cast<std::uint16_t>(match_position))
                        match_position = static_cast<std::int16_t>(c);
                }
            }
        }
        // All F bytes are equal, so r takes over p's place without disturbing the order, and the
        // tree keeps the newer position. Clearing dad[p] makes the later DeleteNode(p) return at
        // once.
        dad[r] = dad[p];
        lson[r] = lson[p];
        rson[r] = rson[p];
        dad[lson[p]] = static_cast<std::int16_t>(r);
        dad[rson[p]] = static_cast<std::int16_t>(r);
        // A root has only a right child, so this test must come first: lson has no entries for the
        // roots.
        if (rson[dad[p]] == p)
            rson[dad[p]] = static_cast<std::int16_t>(r);
        else
            lson[dad[p]] = static_cast<std::int16_t>(r);
        dad[p] = nil;
    }

    void DeleteNode(int p) {
        int q;
        if (dad[p] == nil)
            return;
        if (rson[p] == nil)
            q = lson[p];
        else if (lson[p] == nil)
            q = rson[p];
        else {
            // With two children, the replacement is the largest node of the left subtree, which
            // keeps the order on both sides.
            q = lson[p];
            if (rson[q] != nil) {
                do {
                    q = rson[q];
                } while (rson[q] != nil);
                // q's own left child must move up to q's parent before lson[q] is overwritten with
                // p's left subtree.
                rson[dad[q]] = lson[q];
                dad[lson[q]] = dad[q];
                lson[q] = lson[p];
                dad[lson[p]] = static_cast<std::int16_t>(q);
            }
            rson[q] = rson[p];
            dad[rson[p]] = static_cast<std::int16_t>(q);
        }
        dad[q] = dad[p];
        if (rson[dad[p]] == p)
            rson[dad[p]] = static_cast<std::int16_t>(q);
        else
            lson[dad[p]] = static_cast<std::int16_t>(q);
        dad[p] = nil;
    }

    int GetBit() {
        int i;
        // Refilling at 8 bits or fewer leaves at least 9 in the buffer, enough for GetByte too.
        // Past the end of the input zero bits are supplied without limit, so a short stream does
        // not stop the decoder.
        while (getlen <= 8) {
            if ((i = getc()) < 0)
                i = 0;
            getbuf = static_cast<std::uint16_t>(getbuf | (i << (8 - getlen)));
            getlen = static_cast<std::uint8_t>(getlen + 8);
        }
        // The next bit is the top one, which is the sign once the buffer is read as a signed
        // 16-bit value.
        std::int16_t s = static_cast<std::int16_t>(getbuf);
        getbuf = static_cast<std::uint16_t>(getbuf << 1);
        getlen--;
        return s < 0;
    }

    int GetByte() {
        int i;
        while (getlen <= 8) {
            if ((i = getc()) < 0)
                i = 0;
            getbuf = static_cast<std::uint16_t>(getbuf | (i << (8 - getlen)));
            getlen = static_cast<std::uint8_t>(getlen + 8);
        }
        std::uint16_t u = getbuf;
        getbuf = static_cast<std::uint16_t>(getbuf << 8);
        getlen = static_cast<std::uint8_t>(getlen - 8);
        return u >> 8;
    }

    // Appends the top l bits of c, with l at most 16. The bits below them must be zero, because
    // they are ORed into the buffer and would spoil the next code.
    void Putcode(int l, std::uint16_t c) {
        putbuf = static_cast<std::uint16_t>(putbuf | (c >> putlen));
        if ((putlen = static_cast<std::uint8_t>(putlen + l)) >= 8) {
            putc(putbuf >> 8);
            if ((putlen = static_cast<std::uint8_t>(putlen - 8)) >= 8) {
                putc(putbuf & 0xff);
                putlen = static_cast<std::uint8_t>(putlen - 8);
                // A long code spills past the 16-bit buffer. With 5 bits pending and l = 16, two
                // bytes go out and the last 5 bits of c are still owed, so c is shifted left by
                // 11.
                putbuf = static_cast<std::uint16_t>(c << (l - putlen));
            } else {
                putbuf = static_cast<std::uint16_t>(putbuf << 8);
            }
        }
    }

    void StartHuff() {
        int i, j;
        for (i = 0; i < n_char; i++) {
            freq[i] = 1;
            son[i] = static_cast<std::int16_t>(i + T);
            prnt[i + T] = static_cast<std::int16_t>(i);
        }
        i = 0;
        j = n_char;
        // Pairs neighbours from the front; since all leaves weigh 1, the sums come out already in
        // rising order.
        while (j <= R) {
            freq[j] = static_cast<std::uint16_t>(freq[i] + freq[i + 1]);
            son[j] = static_cast<std::int16_t>(i);
            prnt[i] = prnt[i + 1] = static_cast<std::int16_t>(j);
            i += 2;
            j++;
        }
        freq[T] = 0xffff;
        // No node has parent 0 otherwise, as parents lie above their children, so 0 ends the climb
        // in update.
        prnt[R] = 0;
    }

    void reconst() {
        int i, j, k;
        std::uint16_t f;
        std::size_t l;
        j = 0;
        for (i = 0; i < T; i++) {
            if (son[i] >= T) {
                // Rounding up keeps every leaf at 1 or more. Halving does not change the order, so
                // the packed leaves remain sorted.
                freq[j] = static_cast<std::uint16_t>((freq[i] + 1) / 2);
                son[j] = son[i];
                j++;
            }
        }
        for (i = 0, j = n_char; j < T; i += 2, j++) {
            k = i + 1;
            f = freq[j] = static_cast<std::uint16_t>(freq[i] + freq[k]);
            // Finds the slot that keeps the frequencies sorted. The scan stops at i + 1 at the
            // latest, since the sum is not less than either of its parts.
            for (k = j - 1; f < freq[k]; k--)
                ;
            k++;
            // A byte count for memmove: j - k entries of two bytes each.
            l = static_cast<std::size_t>(j - k) * 2;
            std::memmove(&freq[k + 1], &freq[k], l);
            freq[k] = f;
            std::memmove(&son[k + 1], &son[k], l);
            son[k] = static_cast<std::int16_t>(i);
        }
        for (i = 0; i < T; i++) {
            if ((k = son[i]) >= T)
                prnt[k] = static_cast<std::int16_t>(i);
            else
                prnt[k] = prnt[k + 1] = static_cast<std::int16_t>(i);
        }
    }

    void update(int c) {
        int i, j, l;
        std::uint16_t k;
        // The root's count grows by one per symbol from 314, so equality cannot be stepped over:
        // the first rebuild comes at the 32,455th call.
        if (freq[R] == max_freq)
            reconst();
        c = prnt[c + T];
        do {
            k = ++freq[c];
            // A node that outgrows its neighbour swaps with the last node of smaller frequency,
            // then the climb goes on from there. At the start, symbol 0 rises to 2 while nodes 1
            // to 313 hold 1, so it swaps with node 313.
            if (k > freq[l = c + 1]) {
                while (k > freq[++l])
                    ;
                l--;
                freq[c] = freq[l];
                freq[l] = k;
                i = son[c];
                prnt[i] = static_cast<std::int16_t>(l);
                if (i < T)
                    prnt[i + 1] = static_cast<std::int16_t>(l);
                j = son[l];
                son[l] = static_cast<std::int16_t>(i);
                prnt[j] = static_cast<std::int16_t>(c);
                if (j < T)
                    prnt[j + 1] = static_cast<std::int16_t>(c);
                son[c] = static_cast<std::int16_t>(j);
                c = l;
            }
        } while ((c = prnt[c]) != 0);
    }

    void EncodeChar(unsigned c) {
        std::uint32_t i = 0; // wide enough for a code of any length
        int j = 0;
        int k = prnt[c + T];
        do {
            // The climb from leaf to root meets the code's last bit first, so each bit enters at
            // the top and pushes the earlier ones down. An odd node is the second of its pair and
            // gives a 1.
            i >>= 1;
            if (k & 1)
                i += 0x80000000u;
            j++;
        } while ((k = prnt[k]) != R);
        if (j > 16) {
            Putcode(16, static_cast<std::uint16_t>(i >> 16));
            Putcode(j - 16, static_cast<std::uint16_t>(i));
        } else {
            Putcode(j, static_cast<std::uint16_t>(i >> 16));
        }
        update(static_cast<int>(c));
    }

    void EncodePosition(unsigned c) {
        unsigned i = c >> 6;
        // Position 291 is 4 * 64 + 35: entry 4 has the 5-bit code 01010, and 35 follows as 100011.
        Putcode(tables().p_len[i], static_cast<std::uint16_t>(tables().p_code[i] << 8));
        Putcode(6, static_cast<std::uint16_t>((c & 0x3f) << 10));
    }

    void EncodeEnd() {
        if (putlen)
            putc(putbuf >> 8);
    }

    int DecodeChar() {
        unsigned c = static_cast<unsigned>(son[R]);
        while (c < T) {
            c += static_cast<unsigned>(GetBit());
            c = static_cast<unsigned>(son[c]);
        }
        c -= T;
        update(static_cast<int>(c));
        return static_cast<int>(c);
    }

    int DecodePosition() {
        unsigned i, j, c;
        i = static_cast<unsigned>(GetByte());
        c = static_cast<unsigned>(tables().d_code[i]) << 6;
        j = tables().d_len[i];
        // The byte already holds 8 - d_len of the six low bits, so d_len - 2 remain. For 291 the
        // byte is 0x54 with length 5; three more bits, 011, give 0x2A3, whose low six bits are 35.
        j -= 2;
        while (j--)
            i = (i << 1) + static_cast<unsigned>(GetBit());
        return static_cast<int>(c | (i & 0x3f));
    }

    void Encode() {
        int i, c, len, r, s, last_match_length;
        if (in_size == 0)
            return;
        StartHuff();
        InitTree();
        s = 0;
        r = N - F;
        for (i = s; i < r; i++)
            text_buf[i] = ' ';
        for (len = 0; len < F && (c = getc()) != -1; len++)
            text_buf[r + len] = static_cast<std::uint8_t>(c);
        // Enters the strings of spaces just before the text, so leading spaces can match at once.
        // The insert at r must come last, because its match is the one the loop codes first.
        for (i = 1; i <= F; i++)
            InsertNode(r - i);
        InsertNode(r);
        do {
            // Near the end the ring holds old bytes past the input, and a match must not run into
            // them.
            if (match_length > len)
                match_length = static_cast<std::int16_t>(len);
            if (match_length <= threshold) {
                match_length = 1;
                EncodeChar(text_buf[r]);
            } else {
                // Length 3 becomes symbol 256 and length 60 becomes 313.
                EncodeChar(static_cast<unsigned>(255 - threshold + match_length));
                EncodePosition(static_cast<unsigned>(match_position));
            }
            // Saved because each InsertNode below overwrites match_length.
            last_match_length = match_length;
            for (i = 0; i < last_match_length && (c = getc()) != -1; i++) {
                DeleteNode(s);
                text_buf[s] = static_cast<std::uint8_t>(c);
                if (s < F - 1)
                    text_buf[s + N] = static_cast<std::uint8_t>(c);
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                InsertNode(r);
            }
            // Once the input is used up, i carries on from where the reading stopped, and the
            // lookahead shrinks by one for each byte still to pass.
            while (i++ < last_match_length) {
                DeleteNode(s);
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                if (--len)
                    InsertNode(r);
            }
        } while (len > 0);
        EncodeEnd();
    }

    // The output gets count bytes and, as the original wrote them, the rest of a last match.
    void Decode(std::size_t textsize) {
        int i, j, k, r, c;
        std::size_t count;
        if (textsize == 0)
            return;
        StartHuff();
        for (i = 0; i < N - F; i++)
            text_buf[i] = ' ';
        r = N - F;
        for (count = 0; count < textsize;) {
            c = DecodeChar();
            if (c < 256) {
                putc(c);
                text_buf[r++] = static_cast<std::uint8_t>(c);
                r &= (N - 1);
                count++;
            } else {
                // Taken before r moves. The copy goes byte by byte because source and target may
                // overlap: distance 0 with length 5 repeats the previous byte five times.
                i = (r - DecodePosition() - 1) & (N - 1);
                j = c - 255 + threshold;
                for (k = 0; k < j; k++) {
                    c = text_buf[(i + k) & (N - 1)];
                    putc(c);
                    text_buf[r++] = static_cast<std::uint8_t>(c);
                    r &= (N - 1);
                    count++;
                }
            }
        }
    }
};

// A fresh coder per call, as a fresh run of the original program.
inline void encode(const std::uint8_t *in, std::size_t size, std::vector<std::uint8_t> &out) {
    // The tables take some 33 KB, so they live on the heap.
    auto coder = std::make_unique<Coder>();
    coder->in = in;
    coder->in_size = size;
    coder->out = &out;
    // Emptied before any input is read, so in must not point into out.
    out.clear();
    coder->Encode();
}

inline void decode(const std::uint8_t *in, std::size_t size, std::size_t textsize,
                   std::vector<std::uint8_t> &out) {
    auto coder = std::make_unique<Coder>();
    coder->in = in;
    coder->in_size = size;
    coder->out = &out;
    out.clear();
    coder->Decode(textsize);
    // Cuts off what a last match wrote beyond textsize, at most 59 bytes.
    out.resize(textsize);
}

} // namespace lzhuf_reference

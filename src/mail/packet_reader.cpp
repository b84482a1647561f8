// Reading packed messages: the resynchronising search over garbage, the fixed part and
// the strings, bounded by the block so that nothing is read outside the packet.
#include "mail/import_text.h"
#include "mail/packed_message.h"
#include "mail/packet.h"

#include <algorithm>
#include <cstring>

namespace mail {
namespace {

struct Block {
    const unsigned char *bytes;
    std::size_t size;
};

Block read_block(PacketStream &s, std::size_t buffer_size) {
    std::size_t left = s.data.size() - std::min(s.pos, s.data.size());
    std::size_t n = std::min(left, buffer_size);
    if (n < buffer_size)
        s.eof = true;
    return {reinterpret_cast<const unsigned char *>(s.data.data()) + s.pos, n};
}

void seek(PacketStream &s, std::size_t pos) {
    s.pos = std::min(pos, s.data.size());
    s.eof = false;
}

// A byte past the block reads as the NUL placed after it.
unsigned char at(const Block &b, std::size_t i) {
    return i < b.size ? b.bytes[i] : 0;
}

std::uint16_t word_at(const Block &b, std::size_t i) {
    return static_cast<std::uint16_t>(at(b, i) | (at(b, i + 1) << 8));
}

// A NUL-terminated string of at most max characters; moves past its NUL (or to the
// block's end).
std::string_view string_at(const Block &b, std::size_t &off, std::size_t max) {
    std::size_t start = std::min(off, b.size);
    const void *nul = std::memchr(b.bytes + start, 0, b.size - start);
    std::size_t end =
        nul ? static_cast<std::size_t>(static_cast<const unsigned char *>(nul) - b.bytes) : b.size;
    off = nul ? end + 1 : b.size;
    std::size_t len = std::min(end - start, max);
    return {reinterpret_cast<const char *>(b.bytes) + start, len};
}

void take_string(const Block &b, std::size_t &off, std::size_t max, std::string &out) {
    out.assign(string_at(b, off, max));
}

void decode_message(const Block &b, bool mailerless, PackedMessage &msg) {
    msg.orig_node = word_at(b, 2);
    msg.dest_node = word_at(b, 4);
    msg.orig_net = word_at(b, 6);
    msg.dest_net = word_at(b, 8);
    msg.attr = word_at(b, 10);
    msg.cost = mailerless ? 0 : word_at(b, 12);
}

// Zeroes the message but keeps the strings' storage for the next one.
void reset_packed_message(PackedMessage &msg) {
    std::string keep[] = {std::move(msg.date), std::move(msg.to),       std::move(msg.from),
                          std::move(msg.subj), std::move(msg.area_tag), std::move(msg.text)};
    msg = PackedMessage{};
    std::string *fields[] = {&msg.date, &msg.to, &msg.from, &msg.subj, &msg.area_tag, &msg.text};
    for (std::size_t i = 0; i < 6; ++i) {
        keep[i].clear();
        *fields[i] = std::move(keep[i]);
    }
}

} // namespace

int read_packed_message(PacketStream &stream, std::size_t buffer_size, bool mailerless,
                        PackedMessage &msg) {
    reset_packed_message(msg);
    if (buffer_size == 0)
        return -2;
    std::size_t p = 0;
    Block b{};
    for (;;) {
        if (stream.eof)
            return -2;
        p = stream.pos;
        b = read_block(stream, buffer_size);
        if (b.size == 0)
            return -2;
        if (at(b, 0) == 2 && at(b, 1) == 0)
            break;
        // Two zeros end the packet; anything else is garbage, skipped up to the next byte 2,
        // however near the packet's end the block reaches.
        if (at(b, 0) == 0 && at(b, 1) == 0)
            return -2;
        const void *two = b.size > 1 ? std::memchr(b.bytes + 1, 2, b.size - 1) : nullptr;
        std::size_t skip =
            two ? static_cast<std::size_t>(static_cast<const unsigned char *>(two) - b.bytes)
                : b.size;
        seek(stream, p + skip);
    }
    decode_message(b, mailerless, msg);
    std::size_t off = packed_fixed_size;
    take_string(b, off, 19, msg.date);
    take_string(b, off, 35, msg.to);
    take_string(b, off, 35, msg.from);
    take_string(b, off, 63, msg.subj);
    std::string_view text = string_at(b, off, b.size);
    seek(stream, p + off);
    take_imported_text(msg, text);
    return 0;
}

} // namespace mail

// Node and index records field by field, and the one-record reads and writes of the
// data file.
#include "nodelist/node_record.h"

#include "platform/files.h"

namespace nodelist {
namespace {

// Converts node and index records between structs and fixed byte layouts, and moves single data
// records to and from disk. Numbers are stored low byte first, and texts as a length byte followed
// by their characters. node_decode and node_encode mirror each other and must keep the same
// offsets. The file functions deal only in raw bytes, so a caller can change some fields of a
// record and write the others back untouched.
std::uint16_t get16(const NodeBytes &b, std::size_t at) {
    // Bytes 34 12 (hex) give 0x1234.
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Takes a pointer so that it serves both the node record and the shorter index record.
void put16(unsigned char *p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v & 0xff);
    p[1] = static_cast<unsigned char>(v >> 8);
}

} // namespace

std::string counted_text(const NodeBytes &bytes, TextField field) {
    std::size_t n = bytes[field.offset];
    if (n > field.max) // a length byte no compiler writes; the field's room is the limit
        n = field.max;
    // The text starts after its length byte: for name_field the length is at 7 and the characters
    // at 8 to 27, just before place_field at 28.
    return std::string(reinterpret_cast<const char *>(bytes.data() + field.offset + 1), n);
}

void put_counted_text(NodeBytes &bytes, TextField field, std::string_view text) {
    if (text.size() > field.max)
        text = text.substr(0, field.max);
    // Written after the cut, so the length never exceeds the field's room, and with at most 40
    // characters it fits one byte.
    bytes[field.offset] = static_cast<unsigned char>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        bytes[field.offset + 1 + i] = static_cast<unsigned char>(text[i]);
}

NodeRecord node_decode(const NodeBytes &b) {
    NodeRecord r;
    r.type = b[0];
    r.zone = get16(b, 1);
    r.net = get16(b, 3);
    r.node = get16(b, 5);
    r.name = counted_text(b, name_field);
    r.place = counted_text(b, place_field);
    r.phone = counted_text(b, phone_field);
    r.password = counted_text(b, password_field);
    // The password field ends at 118 (110, a length byte and 8 characters), so the flags follow
    // directly.
    r.flags = get16(b, 119);
    r.baud = get16(b, 121);
    // The cost is signed: stored as FF FF it reads back as -1.
    r.cost = static_cast<std::int16_t>(get16(b, 123));
    return r;
}

void node_encode(const NodeRecord &r, NodeBytes &b) {
    b[0] = r.type;
    put16(&b[1], r.zone);
    put16(&b[3], r.net);
    put16(&b[5], r.node);
    put_counted_text(b, name_field, r.name);
    put_counted_text(b, place_field, r.place);
    put_counted_text(b, phone_field, r.phone);
    put_counted_text(b, password_field, r.password);
    put16(&b[119], r.flags);
    put16(&b[121], r.baud);
    put16(&b[123], static_cast<std::uint16_t>(r.cost));
}

std::array<unsigned char, index_record_size> index_encode(const IndexRecord &r) {
    // Zeroed first because the three numbers fill only six bytes; what follows them stays 0.
    std::array<unsigned char, index_record_size> out{};
    put16(&out[0], r.zone);
    put16(&out[2], r.net);
    put16(&out[4], r.node);
    return out;
}

std::string node_data_file_name(const std::string &nodelist_dir) {
    return nodelist_dir + "QNL_DAT.BBS";
}

IndexRecord node_address(const NodeBytes &bytes) {
    auto get16 = [&bytes](std::size_t at) {
        return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
    };
    return IndexRecord{get16(1), get16(3), get16(5)};
}

namespace {

bool same_address(const IndexRecord &a, const IndexRecord &b) {
    return a.zone == b.zone && a.net == b.net && a.node == b.node;
}

} // namespace

NodeIo read_node_bytes(const std::string &nodelist_dir, std::uint32_t i, NodeBytes &out) {
    auto r = platform::file_open_owned(platform::resolve_name(node_data_file_name(nodelist_dir)),
                                       platform::Access::read, platform::Share::deny_none);
    if (!r.ok())
        return NodeIo::cannot_open;
    // A record cut short by the end of the file still counts as read, and its missing bytes are
    // then 0.
    out.fill(0);
    // The offset is worked out in 64 bits; record 2 starts at byte 250.
    long n = platform::file_pread(r.file.get(), out.data(), out.size(),
                                  std::uint64_t{i} * node_record_size);
    return n < 1 ? NodeIo::failed : NodeIo::ok;
}

NodeIo read_indexed_node(const std::string &nodelist_dir, const NodelistIndex &index,
                         std::uint32_t i, NodeBytes &out) {
    NodeIo r = read_node_bytes(nodelist_dir, i, out);
    if (r != NodeIo::ok)
        return r;
    return i < index.count && same_address(node_address(out), index_record(index, i))
               ? NodeIo::ok
               : NodeIo::other_node;
}

NodeIo write_node_bytes(const std::string &nodelist_dir, std::uint32_t i, const NodeBytes &bytes) {
    auto r = platform::file_open_owned(platform::resolve_name(node_data_file_name(nodelist_dir)),
                                       platform::Access::read_write, platform::Share::deny_read);
    if (!r.ok())
        return NodeIo::cannot_open;
    // Checked through the same open file: a nodelist compiled since the record was read
    // has another node there, which must not get this one's fields.
    NodeBytes there{};
    long got = platform::file_pread(r.file.get(), there.data(), there.size(),
                                    std::uint64_t{i} * node_record_size);
    if (got < 7 || !same_address(node_address(there), node_address(bytes)))
        return NodeIo::other_node;
    long n = platform::file_pwrite(r.file.get(), bytes.data(), bytes.size(),
                                   std::uint64_t{i} * node_record_size);
    if (n != static_cast<long>(bytes.size()))
        return NodeIo::failed;
    return r.file.close() ? NodeIo::ok : NodeIo::failed;
}

} // namespace nodelist

/*
 * Turns tab-separated address text into entries and back, and changes the file by reading it
 * whole, editing the book in memory and replacing it whole. Parsing sorts each line that is not
 * blank into `entries` or `kept`, and `kept_after` ties a kept line to its place by the number of
 * entries above it. Writing merges the two lists by those numbers, so code that removes an entry
 * has to correct them. An unreadable file stops a change before anything is written.
 */
#include "msgbase/address_book.h"

#include "platform/ascii.h"
#include "platform/files.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace msgbase {
namespace {

constexpr std::size_t most_domain = 36;

// A number of 0 to 65535 at the start of text, moved past; none without a digit.
std::optional<std::uint16_t> take_number(std::string_view &text) {
    unsigned value = 0;
    const char *end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars takes no plus or minus sign here and no leading blank, so "-1" and " 1" are
    // refused, and 65536 fails the range test. The text has not moved when none is returned.
    if (error != std::errc{} || stop == text.data() || value > 65535)
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(stop - text.data()));
    return static_cast<std::uint16_t>(value);
}

bool take_char(std::string_view &text, char c) {
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

std::vector<std::string_view> split_tabs(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

std::optional<AddressEntry> entry_of(std::string_view line) {
    const std::vector<std::string_view> f = split_tabs(line);
    // A line with a fifth field is no entry: it goes to the kept lines, so a write does not lose
    // the extra field.
    if (f.size() < 2 || f.size() > 4)
        return std::nullopt;
    AddressEntry e;
    e.name = platform::trim_blanks(f[0]);
    auto address = parse_net_address(platform::trim_blanks(f[1]));
    if (e.name.empty() || !address)
        return std::nullopt;
    e.address = *address;
    if (f.size() > 2)
        e.subject = platform::trim_blanks(f[2]);
    if (f.size() > 3)
        e.charset = platform::trim_blanks(f[3]);
    return e;
}

// Controls would split or end the line they are written in.
std::string field_text(std::string_view s) {
    std::string out(platform::trim_blanks(s));
    // Without the cast a signed char would make UTF-8 bytes above 127 negative and turn them into
    // blanks.
    for (char &c : out)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    return out;
}

} // namespace

std::optional<NetAddress> parse_net_address(std::string_view text) {
    NetAddress a;
    auto zone = take_number(text);
    if (!zone || !take_char(text, ':'))
        return std::nullopt;
    auto net = take_number(text);
    if (!net || !take_char(text, '/'))
        return std::nullopt;
    auto node = take_number(text);
    if (!node)
        return std::nullopt;
    a.zone = *zone, a.net = *net, a.node = *node;
    // Once the '.' is there a number must follow, so "1:2/3." is refused, while "1:2/3.0" is point
    // 0 and is written back as "1:2/3".
    if (take_char(text, '.')) {
        auto point = take_number(text);
        if (!point)
            return std::nullopt;
        a.point = *point;
    }
    if (take_char(text, '@')) {
        // The domain is written into control lines and packets: letters, digits, - _ . only.
        const auto domain_char = [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '-' || c == '_' || c == '.';
        };
        if (text.empty() || text.size() > most_domain ||
            !std::all_of(text.begin(), text.end(), domain_char))
            return std::nullopt;
        a.domain = std::string(text);
        text = {};
    }
    // Anything left over refuses the whole address: "1:2/3x" fails here, though its three numbers
    // were read.
    if (!text.empty())
        return std::nullopt;
    return a;
}

std::string net_address_text(const NetAddress &a) {
    char text[40];
    if (a.point)
        std::snprintf(text, sizeof text, "%u:%u/%u.%u", a.zone, a.net, a.node, a.point);
    else
        std::snprintf(text, sizeof text, "%u:%u/%u", a.zone, a.net, a.node);
    return a.domain.empty() ? text : text + ("@" + a.domain);
}

AddressBook parse_address_book(std::string_view text) {
    AddressBook book;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (platform::trim_blanks(line).empty())
            continue;
        std::optional<AddressEntry> e;
        if (line.front() != '#')
            e = entry_of(line);
        if (e) {
            book.entries.push_back(std::move(*e));
        } else {
            book.kept.emplace_back(line);
            // A comment between the first and the second entry gets 1, and address_book_text
            // writes it again after one entry.
            book.kept_after.push_back(book.entries.size());
        }
    }
    return book;
}

std::string address_book_text(const AddressBook &book) {
    std::string out;
    std::size_t k = 0;
    // A kept line without a place (made by hand) goes first.
    const auto kept_until = [&](std::size_t entries_above) {
        for (; k < book.kept.size() &&
               (k >= book.kept_after.size() || book.kept_after[k] <= entries_above);
             ++k)
            out += book.kept[k] + "\n";
    };
    for (std::size_t i = 0; i < book.entries.size(); ++i) {
        kept_until(i);
        const AddressEntry &e = book.entries[i];
        out += field_text(e.name) + "\t" + net_address_text(e.address);
        const std::string subject = field_text(e.subject), charset = field_text(e.charset);
        // A character set without a subject still needs the empty third field, or it would be read
        // back as the subject.
        if (!subject.empty() || !charset.empty())
            out += "\t" + subject;
        if (!charset.empty())
            out += "\t" + charset;
        out += "\n";
    }
    kept_until(book.entries.size());
    for (; k < book.kept.size(); ++k)
        out += book.kept[k] + "\n";
    return out;
}

std::optional<AddressBook> load_address_book(const std::string &path) {
    const std::string name = platform::resolve_name(path);
    // Only a name that is neither a file nor a folder counts as an empty book; whatever exists has
    // to be read, so a failed read is not mistaken for a new book.
    if (!platform::file_exists(name) && !platform::dir_exists(name))
        return AddressBook{};
    auto text = platform::read_whole_file(name);
    if (!text)
        return std::nullopt;
    return parse_address_book(*text);
}

bool save_address_book(const std::string &path, const AddressBook &book) {
    AddressBook written = book;
    // Only a book with entries and no kept line gets this heading, and only in the copy; place 0
    // puts it above the first entry.
    if (written.kept.empty() && !written.entries.empty()) {
        written.kept.push_back("# name<TAB>address[<TAB>subject[<TAB>character set]], in UTF-8");
        written.kept_after.assign(1, 0);
    }
    return platform::file_replace(path, address_book_text(written));
}

BookChange add_address_entry(const std::string &path, const AddressEntry &e) {
    auto book = load_address_book(path);
    if (!book)
        return BookChange::unreadable;
    // Subject and character set are not compared here, so an entry that differs only in those is
    // not added.
    for (const AddressEntry &old : book->entries)
        if (old.name == e.name && same_node_and_point(old.address, e.address))
            return BookChange::unchanged;
    book->entries.push_back(e);
    return save_address_book(path, *book) ? BookChange::done : BookChange::not_written;
}

BookChange change_address_entry(const std::string &path, const AddressEntry &old,
                                const std::optional<AddressEntry> &now) {
    auto book = load_address_book(path);
    if (!book)
        return BookChange::unreadable;
    auto &entries = book->entries;
    // Compares every field, so an entry changed in the file since `old` was read is not found and
    // stays as it is.
    auto at = std::find(entries.begin(), entries.end(), old);
    if (at == entries.end())
        return BookChange::unchanged;
    if (now) {
        *at = *now;
    } else {
        const auto gone = static_cast<std::size_t>(at - entries.begin());
        entries.erase(at);
        // With entries A, B and C, a comment above C has 2; removing A (gone = 0) makes it 1,
        // still above C. A comment right above the removed entry keeps its count and then heads
        // the next one.
        for (std::size_t &above : book->kept_after)
            if (above > gone)
                --above;
    }
    return save_address_book(path, *book) ? BookChange::done : BookChange::not_written;
}

} // namespace msgbase

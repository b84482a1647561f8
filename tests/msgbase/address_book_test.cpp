// The address book file: addresses read strictly, entries read back as written, lines of
// the sysop's own kept through every write, changes made on the file as it is now.
#include "msgbase/address_book.h"

#include "platform/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using msgbase::AddressEntry;
using msgbase::BookChange;
using msgbase::NetAddress;

// Checks the address book from a single address up to changes on disk. Text is parsed into entries
// and kept lines, and a book is written back to text that must parse to the same parts. The file
// tests then add, change and delete entries by path, with no book held between calls, so that
// edits made by others in the meantime survive. They compare results, entry order and, where
// comments matter, the file byte for byte.
TEST(AddressBookAddress, reads_only_whole_addresses) {
    struct Case {
        const char *text;
        bool ok;
        NetAddress want;
    };
    // A missing point reads as 0, while a separator with nothing after it (the slash, the dot or
    // the at sign) makes the whole text invalid. Trailing characters and a zone of 70000 are
    // refused too, not cut off or wrapped to a smaller number.
    const Case cases[] = {
        {"2:250/1", true, {2, 250, 1, 0, ""}},
        {"2:250/1.3", true, {2, 250, 1, 3, ""}},
        {"2:5020/1042.7@fidonet", true, {2, 5020, 1042, 7, "fidonet"}},
        {"1:2/3@", false, {}},
        {"2:250", false, {}},
        {"2:250/", false, {}},
        {"2:250/1.", false, {}},
        {"2:250/1x", false, {}},
        {"70000:1/1", false, {}},
        {"-1:1/1", false, {}},
        {"", false, {}},
        {"1:2/3@dom ain", false, {}},
        {"1:2/3@fido-net_2.org", true, {1, 2, 3, 0, "fido-net_2.org"}},
        // A domain goes into control lines and packets: nothing that could end or steer one.
        {"1:2/3@fido\x1b[2J", false, {}},
        {"1:2/3@fido\rnet", false, {}},
        {"1:2/3@a;b", false, {}},
        {"1:2/3@\xd0\xb4\xd0\xb0", false, {}},
    };
    for (const Case &c : cases) {
        auto a = msgbase::parse_net_address(c.text);
        ASSERT_EQ(a.has_value(), c.ok) << c.text;
        if (!c.ok)
            continue;
        // The domain has a check of its own, so that a failure shows which part of the address was
        // misread.
        EXPECT_TRUE(msgbase::same_node_and_point(*a, c.want)) << c.text;
        EXPECT_EQ(a->domain, c.want.domain) << c.text;
        // Writing the address must give back the very text it came from: 2:250/1 stays without a
        // point, and 2:250/1.3 keeps it.
        EXPECT_EQ(msgbase::net_address_text(*a), c.text);
    }
}

TEST(AddressBookText, keeps_foreign_lines_and_reads_entries_back) {
    // Two lines are entries, one of them ending in CR LF. The others fail in different ways: a
    // comment, an empty line, a line with no tab, an address with a letter for its node, and a
    // line of five fields where four are the most an entry has.
    const std::string file = "# my friends\n"
                             "Jane Doe\t2:250/1.3\r\n"
                             "\n"
                             "Иван Петров\t2:5020/1042@fidonet\tПривет\tCP866\n"
                             "no address here\n"
                             "Bad Address\t2:x/1\n"
                             "Too\t1:1/1\ta\tb\tc\n";
    msgbase::AddressBook book = msgbase::parse_address_book(file);
    ASSERT_EQ(book.entries.size(), 2u);
    EXPECT_EQ(book.entries[0].name, "Jane Doe");
    EXPECT_EQ(book.entries[0].address.point, 3);
    EXPECT_EQ(book.entries[1].name, "Иван Петров");
    EXPECT_EQ(book.entries[1].subject, "Привет");
    EXPECT_EQ(book.entries[1].charset, "CP866");
    // Lines that are no entries are kept whole and in order, except the empty one, which is
    // dropped.
    EXPECT_EQ(book.kept, (std::vector<std::string>{"# my friends", "no address here",
                                                   "Bad Address\t2:x/1", "Too\t1:1/1\ta\tb\tc"}));

    // Controls in fields (a name taken from a message) cannot split the line.
    book.entries.push_back({"Tab\tName\r", {1, 2, 3, 0, ""}, "", "KOI8-R"});
    // Goes through text once more, so that both the writer and the reader are tested on the same
    // book.
    const msgbase::AddressBook again =
        msgbase::parse_address_book(msgbase::address_book_text(book));
    EXPECT_EQ(again.kept, book.kept);
    ASSERT_EQ(again.entries.size(), 3u);
    EXPECT_EQ(again.entries[0], book.entries[0]);
    EXPECT_EQ(again.entries[1], book.entries[1]);
    // The inner tab has become a space and the carriage return at the end is gone; as separators
    // they would have made extra fields or ended the line.
    EXPECT_EQ(again.entries[2].name, "Tab Name");
    // The empty subject still holds its place in the line, otherwise KOI8-R would be read as the
    // subject.
    EXPECT_EQ(again.entries[2].subject, "");
    EXPECT_EQ(again.entries[2].charset, "KOI8-R");
}

TEST(AddressBookFile, changes_are_made_on_the_file_as_it_is_now) {
    test_support::TempDir dir{"book"};
    const std::string path = dir.path() + msgbase::address_book_file;
    const AddressEntry jane{"Jane Doe", {2, 250, 1, 3, ""}, "", ""};
    const AddressEntry bob{"Bob", {1, 1, 1, 0, ""}, "Hello", ""};
    // A book that does not exist yet loads as an empty one; only a file that cannot be read gives
    // no value.
    auto empty = msgbase::load_address_book(path);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->entries.empty());

    EXPECT_EQ(msgbase::add_address_entry(path, jane), BookChange::done);
    // Adding an entry that is already there must not make a second copy.
    EXPECT_EQ(msgbase::add_address_entry(path, jane), BookChange::unchanged);
    // Another copy of the program (or the sysop's editor) adds a line meanwhile.
    auto text = platform::read_whole_file(path);
    ASSERT_TRUE(text.has_value());
    // The text so far ends in a newline, so Ann gets a line of her own. She is known only to the
    // file, so a change made from an older copy of the book would lose her.
    ASSERT_TRUE(platform::write_whole_file(path, *text + "Ann\t3:3/3\n"));
    EXPECT_EQ(msgbase::add_address_entry(path, bob), BookChange::done);

    AddressEntry moved = jane;
    moved.address.node = 7;
    EXPECT_EQ(msgbase::change_address_entry(path, jane, moved), BookChange::done);
    // The old entry must match one in the file. Jane now has node 7, so her former entry is not
    // found and nothing is deleted.
    EXPECT_EQ(msgbase::change_address_entry(path, jane, std::nullopt), BookChange::unchanged);
    EXPECT_EQ(msgbase::change_address_entry(path, bob, std::nullopt), BookChange::done);
    auto book = msgbase::load_address_book(path);
    ASSERT_TRUE(book.has_value());
    ASSERT_EQ(book->entries.size(), 2u);
    // The moved entry keeps its place before Ann, though it was changed after she was added.
    EXPECT_EQ(book->entries[0], moved);
    EXPECT_EQ(book->entries[1].name, "Ann");
}

// A sysop's comments head groups of entries: a change elsewhere leaves each where it was.
TEST(AddressBookFile, comments_stay_over_the_entries_they_head) {
    test_support::TempDir dir{"book"};
    const std::string path = dir.path() + msgbase::address_book_file;
    ASSERT_TRUE(platform::write_whole_file(path, "# friends\n"
                                                 "Jane Doe\t2:250/1.3\n"
                                                 "Ann\t3:3/3\n"
                                                 "# work\n"
                                                 "Bob\t1:1/1\tHello\n"
                                                 "# end\n"));
    struct Case {
        const char *how;
        AddressEntry old;
        std::optional<AddressEntry> now;
        const char *file;
    };
    // The cases build on one another: each starts from the file the case before it left, so their
    // order matters. Bob therefore has node 2 in the second and third results as well.
    const Case cases[] = {
        {"a changed entry",
         {"Bob", {1, 1, 1, 0, ""}, "Hello", ""},
         AddressEntry{"Bob", {1, 1, 2, 0, ""}, "Hello", ""},
         "# friends\nJane Doe\t2:250/1.3\nAnn\t3:3/3\n# work\nBob\t1:1/2\tHello\n# end\n"},
        {"a deleted entry",
         {"Jane Doe", {2, 250, 1, 3, ""}, "", ""},
         std::nullopt,
         "# friends\nAnn\t3:3/3\n# work\nBob\t1:1/2\tHello\n# end\n"},
        {"the last of a group deleted",
         {"Ann", {3, 3, 3, 0, ""}, "", ""},
         std::nullopt,
         "# friends\n# work\nBob\t1:1/2\tHello\n# end\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(msgbase::change_address_entry(path, c.old, c.now), BookChange::done) << c.how;
        EXPECT_EQ(platform::read_whole_file(path).value_or(""), c.file) << c.how;
    }
    // A new entry goes to the very end, even below the closing comment, and the group whose
    // entries are all gone keeps its heading.
    EXPECT_EQ(msgbase::add_address_entry(path, {"Eve", {2, 2, 2, 0, ""}, "", ""}),
              BookChange::done);
    EXPECT_EQ(platform::read_whole_file(path).value_or(""),
              "# friends\n# work\nBob\t1:1/2\tHello\n# end\nEve\t2:2/2\n");
}

TEST(AddressBookFile, an_unreadable_book_is_never_written_over) {
    test_support::TempDir dir{"book"};
    // A folder where the file should be: it cannot be read, and nothing replaces it.
    const std::string path = dir.path() + msgbase::address_book_file;
    ASSERT_TRUE(platform::make_directory(path));
    // No value, unlike the empty book of a missing file: this is what lets the add below refuse to
    // write.
    EXPECT_FALSE(msgbase::load_address_book(path).has_value());
    EXPECT_EQ(msgbase::add_address_entry(path, {"Jane", {2, 250, 1, 0, ""}, "", ""}),
              BookChange::unreadable);
    EXPECT_TRUE(platform::dir_exists(path));
}

} // namespace

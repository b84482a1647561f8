// The reader's header rewrites while another program holds the record, half written:
// the record ends as that program's whole record plus only what the reader changed.
#include "reader/message_view.h"
#include "reader/read_area.h"

#include "reader_fixture.h"

#include "support/other_writer.h"
#include <gtest/gtest.h>

using namespace reader;
using namespace reader_test;
using namespace ui; // key codes

namespace {

struct OneForMe : Fixture {
    OneForMe() {
        add_area(1, "Local", msgbase::area_public);
        add_message(1, "Hello", "Demo Sysop");
        msgbase::lastread_set(lastread, 1, 0);
        select(1, 1);
    }
};

} // namespace

TEST(RecordSharing, marking_read_keeps_what_another_program_wrote_meanwhile) {
    OneForMe f;
    const auto other = test_support::other_record(f.stored_header(1), msgbase::attr2_deleted);
    test_support::ArmedOtherWriter writer(f.dir, 1, 1, other);
    keys({key_escape});
    read_area(f.s, false, false);
    ASSERT_TRUE(writer.finish());
    auto read = msgbase::header_bits_change(msgbase::attr_read, 0, 0, 0);
    read.fields = msgbase::field_timesread;
    read.values.timesread = 1;
    EXPECT_EQ(test_support::stored_record(f.dir, 1, 1), test_support::expected_record(other, read));
    // What the reader shows is the record as stored now.
    EXPECT_EQ(f.base.current_header.subj, "Changed elsewhere");
}

TEST(RecordSharing, delete_keeps_what_another_program_wrote_meanwhile) {
    struct Case {
        std::uint16_t other_sets;
        bool deletes;
    };
    for (auto c : {Case{msgbase::attr2_hold, true}, Case{msgbase::attr2_keep, false}}) {
        OneForMe f;
        msgbase::MessageHeader h = f.stored_header(1);
        h.attr |= msgbase::attr_read; // so viewing it rewrites nothing else
        f.base.current_header = h;
        ASSERT_TRUE(test_support::store_current_header(f.base));
        const auto other = test_support::other_record(f.stored_header(1), c.other_sets);
        test_support::ArmedOtherWriter writer(f.dir, 1, 1, other);
        keys({ctrl_key('D'), key_escape, key_escape});
        std::uint16_t highest = 0;
        (void)view_message(f.s, highest, false);
        ASSERT_TRUE(writer.finish());
        const auto deleted = msgbase::header_bits_change(0, 0, msgbase::attr2_deleted, 0);
        EXPECT_EQ(test_support::stored_record(f.dir, 1, 1),
                  c.deletes ? test_support::expected_record(other, deleted) : other)
            << c.other_sets;
    }
}

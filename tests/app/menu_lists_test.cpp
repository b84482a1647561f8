// The main menu's area line: a new area from the list starts after its pointer, the same
// area or Escape keeps the position.
#include "app/menu_lists.h"

#include "msgbase/lastread.h"
#include "reader/reader_fixture.h"
#include "state/program_state.h"

#include <gtest/gtest.h>

using namespace reader_test;
using namespace ui; // key codes

TEST(MenuAreaList, a_new_area_starts_after_its_pointer) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    f.add_area(2, "Other", msgbase::area_public);
    f.add_messages(1, 3);
    f.add_messages(2, 5);
    app::ProgramState state;
    state.settings.user_number = 1;
    (void)msgbase::lastread_create(state.lastread_table, 10);
    // Area 2 has been read up to message 2 of 5, so its first new message is neither the first nor
    // the last.
    msgbase::lastread_set(state.lastread_table, 2, 2);
    state.area_table = f.areas;
    state.base.current_path = f.dir;
    state.base.current_area = 1;
    state.base.message_count = 3;
    state.base.current_message = 2;

    keys({key_escape});
    app::menu_area_list(state);
    EXPECT_EQ(state.base.current_area, 1);
    EXPECT_EQ(state.base.current_message, 2);
    // The setup sets only the area number, never this entry, so the name shows that the list fills
    // it in even when left with Escape.
    EXPECT_EQ(state.base.current_area_entry.name, "Local");

    // The Escape above left area 1 current, so one Down reaches area 2.
    keys({key_down, key_enter});
    app::menu_area_list(state);
    EXPECT_EQ(state.base.current_area, 2);
    EXPECT_EQ(state.base.message_count, 5);
    // Pointer 2 plus one gives 3; the old position in area 1 was 2.
    EXPECT_EQ(state.base.current_message, 3);
    EXPECT_EQ(state.base.current_header.subj, "Subject");
    EXPECT_EQ(state.base.current_area_entry.name, "Other");
}

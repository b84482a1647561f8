// The one-line answer and the yes/no question.
#include "writer/macro_prompts.h"

#include "platform/terminal_headless.h"
#include "ui/headless_screen.h"

#include <gtest/gtest.h>

using namespace writer;
using namespace ui; // key codes

using AnswerOrDie = ui_test::HeadlessScreen;

// End moves behind the start text, so the typed text is added to it. The blank between the words
// stays and the two at the end are cut.
TEST_F(AnswerOrDie, enter_gives_the_text_without_trailing_blanks) {
    platform::headless::push_keys({key_end});
    platform::headless::push_text(" world  ");
    platform::headless::push_key(key_enter);
    EXPECT_EQ(answer_or_die("File to load:", 20, "hello"), "hello world");
}

TEST_F(AnswerOrDie, escape_gives_nothing_even_with_a_start_text) {
    platform::headless::push_keys({'x', key_escape});
    EXPECT_EQ(answer_or_die("New Filename:", 78, "MSGTMP"), "");
}

// Six characters of the start text fit, " AB>  ", and the trailing blanks then go. The leading
// blank is kept.
TEST_F(AnswerOrDie, the_start_text_is_cut_to_the_field) {
    platform::headless::push_key(key_enter);
    EXPECT_EQ(answer_or_die("Enter quote string:", 6, " AB>  extra"), " AB>");
}

using YesNo = ui_test::HeadlessScreen;

// Other keys are passed over. Letters come back as capitals, while Enter and Escape come back as
// themselves, so the caller decides what the default is.
TEST_F(YesNo, only_enter_escape_y_and_n_answer) {
    struct Case {
        std::initializer_list<int> keys;
        int want;
    };
    for (const Case &c :
         {Case{{'x', '1', key_f3, 'y'}, 'Y'}, Case{{'q', 'N'}, 'N'}, Case{{'n'}, 'N'},
          Case{{'Y'}, 'Y'}, Case{{' ', key_enter}, key_enter}, Case{{key_escape}, key_escape}}) {
        platform::headless::push_keys(c.keys);
        EXPECT_EQ(yes_no(" Erase text window\n Are you sure? (y/N)"), c.want);
        // Ignored keys must be used up as well, or they would answer the next case.
        EXPECT_EQ(platform::headless::pending_input(), 0u);
        EXPECT_EQ(ui::top_window(), nullptr);
    }
}

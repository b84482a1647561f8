// The real program in tmux, with the mini editor: letters typed into a new message are
// stored in the configured set under its CHRS line, and a reply keeps every letter its
// parent's set holds; the terminal's own locale is UTF-8, KOI8-R or Latin-1.
#include "msgbase/charset.h"
#include "msgbase/message_base.h"
#include "platform/charset.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/demo_terminal.h"
#include "support/stored_message.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One kind of terminal to run in. When locale is null, input and charmap are not used, so they are
// null too.
struct Terminal {
    const char *locale; // generated with localedef, or null for C.UTF-8
    const char *input;  // localedef's -i and -f
    const char *charmap;
    const char *set; // the terminal's set as the program names it
};

const Terminal utf8_terminal{nullptr, nullptr, nullptr, "UTF-8"};
const Terminal koi8_terminal{"ru_RU.KOI8-R", "ru_RU", "KOI8-R", "KOI8-R"};
const Terminal latin1_terminal{"de_DE.ISO-8859-1", "de_DE", "ISO-8859-1", "LATIN-1"};

// One message to write: the CHARSET to configure, the letters to type and the CHRS line that must
// then be in the stored text.
struct Written {
    const char *charset; // CHARSET
    const char *typed;   // UTF-8
    const char *chrs;    // the CHRS line stored
};

// "Ответ да" appears under both CP866 and UTF-8, so a terminal that can type only Cyrillic still
// tests a UTF-8 message.
const Written written[] = {
    {"CP866", "Ответ да",
     "\x01"
     "CHRS: CP866 2\r"},
    {"UTF-8", "Grüße 日本語 Ответ",
     "\x01"
     "CHRS: UTF-8 4\r"},
    {"UTF-8", "Ответ да",
     "\x01"
     "CHRS: UTF-8 4\r"},
    {"LATIN-1", "Grüße",
     "\x01"
     "CHRS: LATIN-1 2\r"},
};

// A name the program does not know gives CP437 instead of an error, so a misspelt set in a test
// shows up only as wrong bytes later on.
platform::Charset set_named(const char *name) {
    return platform::charset_named(name).value_or(platform::cp437_charset());
}

std::string utf8_of(const platform::Charset &set, const std::string &bytes) {
    return platform::charset_encode(set_named("UTF-8"), platform::charset_decode(set, bytes));
}

// Goes through decoded characters: the UTF-8 bytes are decoded first, then encoded in the wanted
// set. The result is what the disk or an 8-bit terminal should hold.
std::string in_set(const char *set, const std::string &utf8) {
    return platform::charset_encode(set_named(set),
                                    platform::charset_decode(set_named("UTF-8"), utf8));
}

// A stored text as UTF-8, read in the set its CHRS line names.
std::string read_as_named(const std::string &text) {
    return utf8_of(msgbase::text_charset(text), text);
}

} // namespace

class MessageSetsInTerminal : public test_support::DemoTerminal {
  protected:
    void SetUp() override {
        DemoTerminal::SetUp();
        // A skip in the parent's SetUp returns only from that function, so it has to be checked
        // here before the demo base is read.
        if (IsSkipped())
            return;
        // Kept as it was before any test changed it, so that each run_with starts from the same
        // text and settings of an earlier run do not pile up.
        config = platform::read_whole_file(demo + "/Brevora.CFG").value_or("");
        ASSERT_FALSE(config.empty());
    }

    // The env prefix that runs the program in the terminal's locale, made with localedef
    // in the test's folder; the test is skipped where localedef is missing.
    void use_locale(const Terminal &term) {
        if (!term.locale) {
            env = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 ";
            return;
        }
        // GTEST_SKIP and the ASSERTs below leave only this function. A test that uses a generated
        // locale must therefore check IsSkipped() and HasFatalFailure() itself before it goes on.
        if (!platform::find_on_path("localedef"))
            GTEST_SKIP() << "localedef is not installed (Debian's locales package)";
        const std::string dir = scratch.file("locales");
        ASSERT_TRUE(platform::make_directory(dir));
        (void)platform::run_program(
            "localedef", {"-i", term.input, "-f", term.charmap, dir + "/" + term.locale});
        // The presence of LC_CTYPE decides, not localedef's exit status, which can be nonzero for
        // mere warnings although the locale was written.
        ASSERT_TRUE(platform::file_exists(dir + "/" + term.locale + "/LC_CTYPE"))
            << "localedef made no " << term.locale;
        // LOCPATH makes the C library look for the locale in the test's folder, so nothing has to
        // be installed in the system. LC_ALL overrides any other locale variable inherited from
        // the environment.
        env = "env LOCPATH=" + platform::shell_quote(dir) + " LANG=" + term.locale +
              " LC_ALL=" + term.locale + " ";
    }

    // Letters typed as the terminal sends them: UTF-8, or the bytes of its 8-bit set.
    void type(const Terminal &term, const std::string &utf8) const {
        if (std::string(term.set) == "UTF-8") {
            // With -l tmux sends the text literally instead of looking it up as a key name.
            t.keys({"-l", utf8});
            return;
        }
        // With -H tmux takes each argument as one byte in hexadecimal, which lets bytes through
        // that are not valid UTF-8. "О" for a KOI8-R terminal goes out as "ef".
        std::vector<std::string> keys{"-H"};
        for (char c : in_set(term.set, utf8)) {
            char hex[4];
            // Without the cast a byte such as 0xEF could be a negative char, widen to ffffffef and
            // be cut to "fff" by the four-byte buffer.
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
            keys.emplace_back(hex);
        }
        t.keys(keys);
    }

    // "s" at the save prompt; true once the reader is back, showing area 1 a message
    // longer: keys sent before then could go to the save's last steps.
    [[nodiscard]] bool save_and_return() const {
        // Counted before the key is sent, since the save changes the number. With 5 messages
        // stored, the reader must come back showing " of 6 in Area #1".
        const std::uint16_t before = msgbase::count_messages_quietly(demo + "/", 1);
        t.keys({"s"});
        return t.wait_for_gone("[S]ave") &&
               t.wait_for(" of " + std::to_string(before + 1) + " in Area #1");
    }

    // Writes the whole configuration anew, the original text plus extra_config, and starts the
    // program with the prefix from use_locale, which must have run before.
    [[nodiscard]] bool run_with(const std::string &extra_config) const {
        return platform::write_whole_file(demo + "/Brevora.CFG", config + extra_config) &&
               start_brevora("[R]ead messages", env);
    }

    // In the reader on area 1: the mini editor on the message that `key` begins, `typed`
    // at the end of its text, then saved; back in the reader.
    [[nodiscard]] bool write_and_save(const Terminal &term, const char *key,
                                      const std::string &typed) const {
        t.keys({key});
        if (!t.wait_for(" Message Header Editor "))
            return false;
        t.keys({"F10"});
        if (!t.wait_for(" Mini Text Editor "))
            return false;
        // A reply's editor already holds the parent's text. Moving to the end keeps the typed
        // letters from landing inside it.
        t.keys({"C-End"});
        type(term, typed);
        t.keys({"F2"});
        if (!t.wait_for("[S]ave"))
            return false;
        return save_and_return();
    }

    // Messages are numbered from 1, so the count is also the number of the newest one. It is
    // counted afresh on each call, which gives the message just saved.
    [[nodiscard]] std::string last_text() const {
        return test_support::stored_text(demo + "/", 1,
                                         msgbase::count_messages_quietly(demo + "/", 1));
    }

    void new_messages_in_every_set_it_can_type(const Terminal &term) {
        for (const Written &w : written) {
            // Leaves out texts the terminal has no bytes for. A KOI8-R terminal types both "Ответ
            // да" rows and skips those with "Grüße"; a Latin-1 terminal is left with the plain
            // "Grüße" row.
            if (!platform::charset_holds_all(set_named(term.set),
                                             platform::charset_decode(set_named("UTF-8"), w.typed)))
                continue;
            SCOPED_TRACE(std::string(w.charset) + " " + w.typed);
            ASSERT_TRUE(run_with(std::string("CHARSET ") + w.charset + "\n")) << t.screen();
            t.keys({"r"});
            ASSERT_TRUE(t.wait_for(" of ")) << t.screen();
            ASSERT_TRUE(write_and_save(term, "W", w.typed)) << t.screen();
            EXPECT_TRUE(quit_from_reader()) << t.screen();

            const std::string text = last_text();
            EXPECT_NE(text.find(w.chrs), std::string::npos) << text;
            // Compares the raw bytes, with a carriage return on both sides so that the typed text
            // must be a line of its own. The check after it decodes the text by its CHRS line,
            // which fails if label and bytes disagree.
            EXPECT_NE(text.find("\r" + in_set(w.charset, w.typed) + "\r"), std::string::npos)
                << text;
            EXPECT_NE(read_as_named(text).find(w.typed), std::string::npos) << text;
        }
    }

    // A KOI8-R parent answered under the default CHARSET: the reply is KOI8-R and holds
    // the parent's Cyrillic letters and those typed.
    void a_koi8_parent_keeps_its_letters(const Terminal &term) {
        // The subject is in plain ASCII so that it can be awaited on the screen of every terminal.
        msgbase::MessageHeader h;
        h.from = "Anna Berg";
        h.subj = "Vopros";
        ASSERT_GT(test_support::append_message(demo + "/", 1, h,
                                               "\x01"
                                               "CHRS: KOI8-R 2\r" +
                                                   in_set("KOI8-R", "Привет, как дела?") + "\r",
                                               platform::LocalTime{2026, 3, 1}),
                  0);
        // A Latin-1 terminal cannot type Cyrillic, so there the answer is plain ASCII. The
        // parent's letters must still survive, though that terminal has no characters for them.
        const std::string answer =
            platform::charset_holds_all(set_named(term.set),
                                        platform::charset_decode(set_named("UTF-8"), "Ответ"))
                ? "Ответ"
                : "Answer";
        // No CHARSET is added, so the KOI8-R label expected below can only come from the parent.
        ASSERT_TRUE(run_with("")) << t.screen();
        t.keys({"r"});
        ASSERT_TRUE(t.wait_for(" of ")) << t.screen();
        // Goes to the last message, which is the one just appended; waiting for its subject makes
        // sure that R answers this one.
        t.keys({"C-End"});
        ASSERT_TRUE(t.wait_for("Vopros")) << t.screen();
        ASSERT_TRUE(write_and_save(term, "R", answer)) << t.screen();
        EXPECT_TRUE(quit_from_reader()) << t.screen();

        const std::string text = last_text();
        EXPECT_NE(text.find("\x01"
                            "CHRS: KOI8-R 2\r"),
                  std::string::npos)
            << text;
        const std::string read = read_as_named(text);
        EXPECT_NE(read.find("Привет, как дела?"), std::string::npos) << read;
        EXPECT_NE(read.find(answer), std::string::npos) << read;
        const std::string asked = "дела?";
        // The search starts behind the parent's own question mark, 9 bytes after the start of
        // "дела?" in UTF-8. A question mark found later, in the typed answer for instance, would
        // mean that a letter was replaced.
        EXPECT_EQ(read.find('?', read.find(asked) + asked.size()), std::string::npos) << read;
    }

    // From, To and Subject typed into the header form of a new message are stored as bytes
    // of its set; `refused`, which the set lacks, is refused with a note.
    void header_fields_in(const Terminal &term, const char *charset,
                          const std::vector<std::string> &fields, const char *refused) {
        // fields must hold From, To and Subject in this order, because the stored header is
        // compared with entries 0 to 2. A null refused leaves out the attempt with a missing
        // letter.
        ASSERT_TRUE(run_with(std::string("CHARSET ") + charset + "\n")) << t.screen();
        t.keys({"r"});
        ASSERT_TRUE(t.wait_for(" of ")) << t.screen();
        t.keys({"W"});
        ASSERT_TRUE(t.wait_for(" Message Header Editor ")) << t.screen();
        // An 8-bit terminal's screen is checked where screen output is; here the disk.
        const bool utf8 = std::string(term.set) == "UTF-8";
        for (const std::string &field : fields) {
            // The stored fields must equal the typed ones exactly, so anything the form filled in
            // beforehand has to go first.
            t.keys({"C-y"});
            type(term, field);
            // For "Иван Петров" this is "Петров". Without a blank rfind gives npos, and adding 1
            // wraps to 0, so "Всем" is taken whole.
            const std::string last_word = field.substr(field.rfind(' ') + 1);
            ASSERT_TRUE(!utf8 || t.wait_for(last_word)) << t.screen();
            // Compares addresses, not texts, so only the last entry matches even if two fields
            // were equal. The refused letter comes after the complete subject, and the comparison
            // of the subject below proves that it was not added.
            if (&field == &fields.back() && utf8 && refused) {
                t.keys({"-l", refused});
                ASSERT_TRUE(t.wait_for(std::string("That letter has no ") + charset + " character"))
                    << t.screen();
            }
            t.keys({"Enter"});
        }
        t.keys({"F10"});
        ASSERT_TRUE(t.wait_for(" Mini Text Editor ")) << t.screen();
        // Plain ASCII, the same in every set used here, so only the header fields put the
        // conversion to the test.
        type(term, "Ja");
        t.keys({"F2"});
        ASSERT_TRUE(t.wait_for("[S]ave")) << t.screen();
        ASSERT_TRUE(save_and_return()) << t.screen();
        EXPECT_TRUE(quit_from_reader()) << t.screen();

        msgbase::MessageBaseState base = test_support::stored_area(
            demo + "/", 1, msgbase::count_messages_quietly(demo + "/", 1));
        ASSERT_TRUE(msgbase::read_header(base, false));
        // The header is compared as bytes of the set, not as decoded text, so a field left in
        // UTF-8 or in the terminal's set would fail.
        EXPECT_EQ(base.current_header.from, in_set(charset, fields[0]));
        EXPECT_EQ(base.current_header.to, in_set(charset, fields[1]));
        EXPECT_EQ(base.current_header.subj, in_set(charset, fields[2]));
        const std::string text = last_text();
        // Stops before the level number, which differs between the sets: 2 for CP866, 4 for UTF-8.
        EXPECT_NE(text.find(std::string("CHRS: ") + charset), std::string::npos) << text;
    }

    // Set in SetUp and only read afterwards; run_with puts it in front of its extra lines.
    std::string config;
    // The command prefix that use_locale sets, ending in a blank so that the program's command
    // line can follow directly.
    std::string env;
};

TEST_F(MessageSetsInTerminal, new_messages_are_stored_in_their_set_on_a_utf8_terminal) {
    use_locale(utf8_terminal);
    if (IsSkipped() || HasFatalFailure())
        return;
    new_messages_in_every_set_it_can_type(utf8_terminal);
}

// The typed bytes are KOI8-R but the messages are CP866 and UTF-8, so every row that runs needs a
// real conversion between keyboard and disk.
TEST_F(MessageSetsInTerminal, new_messages_are_stored_in_their_set_on_a_koi8r_terminal) {
    use_locale(koi8_terminal);
    if (IsSkipped() || HasFatalFailure())
        return;
    new_messages_in_every_set_it_can_type(koi8_terminal);
}

TEST_F(MessageSetsInTerminal, new_messages_are_stored_in_their_set_on_a_latin1_terminal) {
    use_locale(latin1_terminal);
    if (IsSkipped() || HasFatalFailure())
        return;
    new_messages_in_every_set_it_can_type(latin1_terminal);
}

TEST_F(MessageSetsInTerminal, header_fields_are_stored_in_the_set_on_a_utf8_terminal) {
    // The UTF-8 terminal needs no generated locale: use_locale returns before it can skip or fail,
    // so no check follows.
    use_locale(utf8_terminal);
    header_fields_in(utf8_terminal, "CP866", {"Иван Петров", "Всем", "Привет"}, "ü");
}

// The subject mixes Latin, Japanese and Cyrillic letters, which none of the 8-bit sets here could
// hold together. There is no letter to refuse.
TEST_F(MessageSetsInTerminal, header_fields_of_a_utf8_message_take_every_letter) {
    use_locale(utf8_terminal);
    header_fields_in(utf8_terminal, "UTF-8", {"Jürgen Müller", "Всем", "Grüße 日本語 Ответ"},
                     nullptr);
}

// The same fields as on the UTF-8 terminal, but arriving as KOI8-R bytes and stored as CP866, two
// sets that place the Cyrillic letters differently.
TEST_F(MessageSetsInTerminal, header_fields_are_stored_in_the_set_on_a_koi8r_terminal) {
    use_locale(koi8_terminal);
    if (IsSkipped() || HasFatalFailure())
        return;
    header_fields_in(koi8_terminal, "CP866", {"Иван Петров", "Всем", "Привет"}, nullptr);
}

TEST_F(MessageSetsInTerminal, a_reply_to_koi8r_keeps_its_letters_on_a_utf8_terminal) {
    use_locale(utf8_terminal);
    if (IsSkipped() || HasFatalFailure())
        return;
    a_koi8_parent_keeps_its_letters(utf8_terminal);
}

TEST_F(MessageSetsInTerminal, a_reply_to_koi8r_keeps_its_letters_on_a_koi8r_terminal) {
    use_locale(koi8_terminal);
    if (IsSkipped() || HasFatalFailure())
        return;
    a_koi8_parent_keeps_its_letters(koi8_terminal);
}

// The hardest case for the parent's text: the terminal can neither show nor type its letters, yet
// the stored reply must hold them.
TEST_F(MessageSetsInTerminal, a_reply_to_koi8r_keeps_its_letters_on_a_latin1_terminal) {
    use_locale(latin1_terminal);
    if (IsSkipped() || HasFatalFailure())
        return;
    a_koi8_parent_keeps_its_letters(latin1_terminal);
}

// An external editor: the work file reaches it in the terminal's set and what it wrote
// comes back into the message's set.
class ExternalEditorSetsInTerminal : public MessageSetsInTerminal {
  protected:
    [[nodiscard]] bool save_after_editor(const char *key) const {
        t.keys({key});
        // With an external editor a reply first asks for the quote string; Escape leaves that
        // prompt. A new message goes straight to the header form.
        if (key[0] == 'R') {
            if (!t.wait_for(" Quote String "))
                return false;
            t.keys({"Escape"});
        }
        if (!t.wait_for(" Message Header Editor "))
            return false;
        t.keys({"F10"});
        // The editor is a script that ends by itself, so the save prompt follows F10 without any
        // further key.
        if (!t.wait_for("[S]ave"))
            return false;
        return save_and_return();
    }
};

TEST_F(ExternalEditorSetsInTerminal, letters_the_set_lacks_make_the_message_utf8) {
    use_locale(utf8_terminal);
    // The doubled backslashes leave the octal codes for the shell's printf, which turns them into
    // the three UTF-8 bytes of the euro sign. The text is appended, so what the program put into
    // MSGTMP stays.
    ASSERT_TRUE(platform::write_whole_file(demo + "/edit.sh",
                                           "printf '" + std::string("Привет \\342\\202\\254") +
                                               "\\r\\n' >> MSGTMP\n")); // €
    ASSERT_TRUE(run_with("EDITOR sh edit.sh\n")) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for(" of ")) << t.screen();
    t.keys({"W"});
    ASSERT_TRUE(t.wait_for(" Message Header Editor ")) << t.screen();
    t.keys({"F10"});
    // Neither the Cyrillic letters nor the euro sign exist in CP437, the set used when no CHARSET
    // is given. The note waits for a key, so the steps are written out here instead of calling
    // save_after_editor, which does not answer it.
    ASSERT_TRUE(t.wait_for("CP437 lacks: the message is stored in UTF-8")) << t.screen();
    t.keys({"Space"});
    ASSERT_TRUE(t.wait_for("[S]ave")) << t.screen();
    ASSERT_TRUE(save_and_return()) << t.screen();
    EXPECT_TRUE(quit_from_reader()) << t.screen();

    const std::string text = last_text();
    EXPECT_NE(text.find("\x01"
                        "CHRS: UTF-8 4\r"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\rПривет €\r"), std::string::npos) << text;
}

// Three sets could be mixed up here: parent and terminal use KOI8-R, the reply is UTF-8. The work
// file has to be converted on its way to the editor and again on its way back.
TEST_F(ExternalEditorSetsInTerminal, a_koi8r_terminals_editor_gets_and_gives_koi8r) {
    use_locale(koi8_terminal);
    if (IsSkipped() || HasFatalFailure())
        return;
    msgbase::MessageHeader h;
    h.from = "Anna Berg";
    h.subj = "Vopros";
    ASSERT_GT(test_support::append_message(demo + "/", 1, h,
                                           "\x01"
                                           "CHRS: KOI8-R 2\r" +
                                               in_set("KOI8-R", "Привет") + "\r",
                                           platform::LocalTime{2026, 3, 1}),
              0);
    // "Ответ" in KOI8-R, as the editor of that terminal writes it.
    ASSERT_TRUE(platform::write_whole_file(
        demo + "/edit.sh",
        "cp MSGTMP seen.txt; printf '\\357\\324\\327\\305\\324\\r\\n' >> MSGTMP\n"));
    // CHARSET UTF-8 makes the reply's set differ from the terminal's. With KOI8-R on both sides a
    // missing conversion would go unnoticed.
    ASSERT_TRUE(run_with("EDITOR sh edit.sh\nCHARSET UTF-8\n")) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for(" of ")) << t.screen();
    t.keys({"C-End"});
    ASSERT_TRUE(t.wait_for("Vopros")) << t.screen();
    ASSERT_TRUE(save_after_editor("R")) << t.screen();
    EXPECT_TRUE(quit_from_reader()) << t.screen();

    // The script copies MSGTMP before it appends its own line, so seen.txt shows only what the
    // program handed to the editor.
    const std::string seen = platform::read_whole_file(demo + "/seen.txt").value_or("");
    EXPECT_NE(seen.find(in_set("KOI8-R", "Привет")), std::string::npos) << seen;
    const std::string text = last_text();
    EXPECT_NE(text.find("\x01"
                        "CHRS: UTF-8 4\r"),
              std::string::npos)
        << text;
    // No carriage return is asked for in front, since a quoted line may begin with a quote mark.
    // The editor's own line below must stand alone.
    EXPECT_NE(text.find("Привет\r"), std::string::npos) << text;
    EXPECT_NE(text.find("\rОтвет\r"), std::string::npos) << text;
}

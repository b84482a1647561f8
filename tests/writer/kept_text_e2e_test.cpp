// The real program in a terminal: a message that cannot be stored is never lost. Under a
// file-size limit, on a full disk, over a read-only base and from a folder that takes no
// files, the text typed into the mini editor is stored, or kept in a file named on screen,
// and the program goes on.
#include "msgbase/message_base.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/demo_terminal.h"
#include "support/stored_message.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using platform::shell_quote;

const char *const typed = "Keep this text safe";

enum class Fault { file_size_limit, full_disk, read_only_base, unwritable_folder };

struct Case {
    const char *what;
    Fault fault;
    bool stored;                  // the message reaches the base after all
    const char *kept_in;          // where MSGSAVE.001 is then: "work" (the current folder) or
                                  // "private" (the user's own folder)
    bool external_editor = false; // EDITOR writes the text instead of the mini editor
};

const Case cases[] = {
    {"a file-size limit", Fault::file_size_limit, false, "work"},
    {"a full disk", Fault::full_disk, false, "private"},
    {"a read-only base", Fault::read_only_base, false, "work"},
    {"an unwritable current folder", Fault::unwritable_folder, true, ""},
    // The editor edits MSGTMP "here": it runs where the work files went.
    {"an unwritable current folder and an external editor", Fault::unwritable_folder, true, "",
     true},
};

// Waits for text, answering the error pop-ups (each waits for a key) shown before it.
bool wait_past_errors(const test_support::TmuxSession &s, const std::string &text) {
    return test_support::eventually([&] {
        const std::string screen = s.screen();
        if (screen.find(text) != std::string::npos)
            return true;
        if (screen.find(" ERROR! ") != std::string::npos)
            s.keys({"Space"});
        return false;
    });
}

bool run(const std::string &line) {
    return platform::run_command(line + " >/dev/null 2>&1") == 0;
}

} // namespace

class KeptTextInTerminal : public test_support::DemoTerminal {
  protected:
    void TearDown() override {
        if (mounted)
            (void)run("umount " + shell_quote(disk));
    }

    // Makes the fault; false (with the reason in skip_reason) where this machine cannot.
    bool make_fault(const Case &k) {
        const bool root = geteuid() == 0;
        if ((k.fault == Fault::read_only_base || k.fault == Fault::unwritable_folder) && root &&
            !platform::find_on_path("setpriv")) {
            skip_reason = "no setpriv to drop the superuser's rights";
            return false;
        }
        if (k.fault == Fault::full_disk) {
            if (!root || !run("mount -t tmpfs -o size=1m tmpfs " + shell_quote(disk))) {
                skip_reason = "no small disk can be mounted here";
                return false;
            }
            mounted = true;
            // The base moves onto the small disk, which a filler file then fills up.
            if (!run("cp -r " + shell_quote(demo) + "/. " + shell_quote(disk)) ||
                !absolute_config(disk, demo + "/") ||
                run("dd if=/dev/zero of=" + shell_quote(disk + "/filler") + " bs=4k"))
                return false;
            base = disk;
            work = disk;
        }
        if (k.fault == Fault::read_only_base || k.fault == Fault::unwritable_folder) {
            // The run drops to nobody, who must reach every folder of the test.
            if (!run("chmod 0755 " + shell_quote(scratch.path())) ||
                !run("chmod -R a+rwX " + shell_quote(demo) + " " + shell_quote(work) + " " +
                     shell_quote(tmp)))
                return false;
            if (k.fault == Fault::read_only_base && !run("chmod -R a-w " + shell_quote(demo)))
                return false;
            if (k.fault == Fault::unwritable_folder && !run("chmod 0555 " + shell_quote(work)))
                return false;
        }
        return true;
    }

    // The configuration in dir with its folders ("./" or `was`) named in full.
    [[nodiscard]] static bool absolute_config(const std::string &dir, std::string was = "./") {
        std::string text = platform::read_whole_file(dir + "/Brevora.CFG").value_or("");
        for (std::size_t at = text.find(" " + was); at != std::string::npos;
             at = text.find(" " + was, at + 1))
            text.replace(at + 1, was.size(), dir + "/");
        return !text.empty() && platform::write_whole_file(dir + "/Brevora.CFG", text);
    }

    std::string command(const Case &k) const {
        const bool as_nobody = geteuid() == 0 && (k.fault == Fault::read_only_base ||
                                                  k.fault == Fault::unwritable_folder);
        std::string line = "cd " + shell_quote(work) + " && ";
        if (k.fault == Fault::file_size_limit)
            line += "ulimit -f 8 && "; // blocks of 512 or 1024 bytes: below the area's text
        if (as_nobody)
            line += "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        return line + "env -u XDG_RUNTIME_DIR TMPDIR=" + shell_quote(tmp) +
               " HOME=" + shell_quote(tmp) + " " + shell_quote(bin + "/brevora") + " " +
               shell_quote(base + "/Brevora.CFG");
    }

    std::string place(const char *kept_in) const {
        const std::string which = kept_in;
        if (which == "work")
            return work + "/";
        return tmp + "/brevora-" + std::to_string(geteuid()) + "/";
    }

    bool mounted = false;
    std::string skip_reason;
    const std::string disk = scratch.file("disk");
    const std::string tmp = scratch.file("tmp");
    std::string work = scratch.file("work");
    std::string base = demo;
};

TEST_F(KeptTextInTerminal, typed_text_is_stored_or_kept_and_named) {
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh base, folders and terminal for each case.
        (void)run("rm -rf " + shell_quote(demo) + " " + shell_quote(work) + " " + shell_quote(tmp));
        ASSERT_EQ(platform::run_program(bin + "/brevutil", {"demo", demo}), 0);
        ASSERT_TRUE(platform::make_directory(work));
        ASSERT_TRUE(platform::make_directory(tmp));
        ASSERT_TRUE(platform::make_directory(disk));
        base = demo;
        work = scratch.file("work");
        // Every folder of the configuration named in full: the run starts elsewhere.
        ASSERT_TRUE(absolute_config(demo));
        if (k.external_editor) {
            ASSERT_TRUE(platform::write_whole_file(
                tmp + "/edit.sh", "printf '%s\\r\\n' '" + std::string(typed) + "' >> MSGTMP\n"));
            ASSERT_TRUE(add_config("EDITOR sh " + tmp + "/edit.sh\n"));
        }
        if (!make_fault(k)) {
            ASSERT_FALSE(skip_reason.empty()) << "the fault could not be made";
            std::printf("[ SKIPPED  ] %s: %s\n", k.what, skip_reason.c_str());
            skip_reason.clear();
            continue;
        }
        const std::uint16_t before = msgbase::count_messages_quietly(base + "/", 1);

        test_support::TmuxSession s{"kept"};
        ASSERT_TRUE(s.start(command(k), 80, 25)) << command(k);
        ASSERT_TRUE(s.wait_for("[W]rite message")) << s.screen();
        s.keys({"w"});
        if (k.fault == Fault::unwritable_folder) {
            ASSERT_TRUE(s.wait_for(" Can't write here: work files go to " + demo + "/ "))
                << s.screen();
            s.keys({"Space"});
        }
        ASSERT_TRUE(s.wait_for("Message Header Editor")) << s.screen();
        s.keys({"F10"});
        if (!k.external_editor) {
            ASSERT_TRUE(s.wait_for("Mini Text Editor")) << s.screen();
            s.keys({"-l", typed});
            s.keys({"F2"});
        }
        const std::string kept = k.stored ? "" : place(k.kept_in) + "MSGSAVE.001";
        if (k.fault == Fault::full_disk) {
            // Not even the work file fits: the editor keeps the text and stays open.
            ASSERT_TRUE(s.wait_for(" Couldn't create/open file ")) << s.screen();
        } else {
            ASSERT_TRUE(s.wait_for("[S]ave")) << s.screen();
            s.keys({"s"});
        }
        if (!k.stored) {
            ASSERT_TRUE(wait_past_errors(s, " Your text is kept in " + kept + " ")) << s.screen();
            s.keys({"Space"});
            if (k.fault == Fault::full_disk) {
                s.keys({"C-a"});
                ASSERT_TRUE(s.wait_for("Abort entry")) << s.screen();
                s.keys({"y"});
            }
        }
        ASSERT_TRUE(s.wait_for("[W]rite message")) << s.screen(); // the program goes on
        s.keys({"d"});
        EXPECT_TRUE(s.wait_until_gone()) << s.screen();

        const std::uint16_t after = msgbase::count_messages_quietly(base + "/", 1);
        if (k.stored) {
            ASSERT_EQ(after, before + 1);
            EXPECT_NE(test_support::stored_text(base + "/", 1, after).find(typed),
                      std::string::npos);
        } else {
            EXPECT_EQ(after, before);
            EXPECT_NE(platform::read_whole_file(kept).value_or("").find(typed), std::string::npos)
                << kept;
        }
        if (mounted && run("umount " + shell_quote(disk)))
            mounted = false;
        (void)run("chmod -R u+rwX " + shell_quote(scratch.path()));
    }
}

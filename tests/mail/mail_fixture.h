// A temporary mail system for the pass tests: inbound, outbound and message directories,
// settings with recorded console output, and readers for what the passes stored.
#pragma once

#include "mail/mail_settings.h"
#include "msgbase/message_base.h"
#include "msgbase/message_header.h"
#include "platform/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace mailtest {

// The static inside an inline function gives one log for the whole test program, whichever source
// file uses it. The io callbacks reach it directly and ignore their context pointer.
inline std::string &console_log() {
    static std::string log;
    return log;
}

inline void record_console(void *, std::string_view text) {
    console_log() += text;
}

inline int &key_waits() {
    static int n = 0;
    return n;
}

inline void count_wait(void *) {
    ++key_waits();
}

struct BatchCall {
    std::string name;
    std::vector<std::string> args;
};

inline std::vector<BatchCall> &batch_calls() {
    static std::vector<BatchCall> calls;
    return calls;
}

// What a batch file does in a test; set per test.
inline void (*&batch_action())(const BatchCall &) {
    static void (*action)(const BatchCall &) = nullptr;
    return action;
}

inline int record_batch(void *, const std::string &name, const std::vector<std::string> &args) {
    // The call is stored before the action runs, so the action gets the stored entry and finds
    // itself already in the list.
    batch_calls().push_back({name, args});
    if (batch_action())
        batch_action()(batch_calls().back());
    return 0;
}

inline std::string make_temp_dir() {
    return test_support::scratch_dir("mail");
}

struct MailSystem {
    // The directory names are appended without a separator, so this path has to end in one.
    std::string root = make_temp_dir();
    mail::MailSettings settings;

    MailSystem() {
        (void)platform::make_directory(root + "in");
        (void)platform::make_directory(root + "out");
        (void)platform::make_directory(root + "base");
        settings.inbound = root + "in/";
        settings.outbound = root + "out/";
        settings.message_path = root + "base/";
        // This is 1:100/2. Net 100 is 64 in hex, which is why outbound files for this net start
        // with 0064.
        settings.own_addresses = {{1, 100, 2, 0, "fidonet"}};
        settings.current_address = settings.own_addresses[0];
        settings.netboard = 1;
        settings.domail = 2;
        settings.areas = {
            {"Net mail", msgbase::area_net, 0, 1, 0, 0},
            {"FIDO.CHAT", msgbase::area_echo, 0, 2, 0, 0},
            {"Packed", msgbase::area_echo | msgbase::area_comp_ok, 0, 3, 0, 0},
        };
        settings.io = {nullptr, record_console, count_wait, record_batch};
        // The records outlive a MailSystem, so each new one empties them. A test must set its
        // batch action after creating the system, or it is lost here.
        console_log().clear();
        key_waits() = 0;
        batch_calls().clear();
        batch_action() = nullptr;
    }
    ~MailSystem() {
        // With an error code the removal reports failure without throwing, which a destructor must
        // not do.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // Reads the file afresh on each call, so a test sees what the last pass left. An unreadable
    // file gives an empty list.
    std::vector<msgbase::MessageHeader> headers(std::uint16_t area) const {
        std::vector<msgbase::MessageHeader> out;
        auto data =
            platform::read_whole_file(msgbase::header_file_name(settings.message_path, area));
        if (!data)
            return out;
        // The bound leaves out an incomplete last record: two and a half records give two headers.
        for (std::size_t at = 0; at + msgbase::header_record_size <= data->size();
             at += msgbase::header_record_size)
            out.push_back(
                msgbase::header_decode(reinterpret_cast<const unsigned char *>(data->data()) + at));
        return out;
    }

    // The stored bytes of a message's text, up to its NUL.
    std::string stored_text(std::uint16_t area, const msgbase::MessageHeader &h) const {
        auto data = platform::read_whole_file(msgbase::text_file_name(settings.message_path, area));
        if (!data || h.text_offset >= data->size())
            return {};
        // A length that runs past the end of the file is cut to what is there, and a text without
        // a NUL is returned whole.
        std::string t = data->substr(h.text_offset, h.text_length);
        return t.substr(0, t.find('\0'));
    }
};

// Each of `parts` occurs in `text`, in this order.
inline void expect_in_order(const std::string &text, const std::vector<std::string> &parts) {
    // The search resumes behind the last hit, so parts cannot overlap: in "a c b" the parts a, b,
    // c fail at c. After a missing part the position stays, and the later parts are still checked.
    std::size_t at = 0;
    for (const auto &part : parts) {
        std::size_t next = text.find(part, at);
        EXPECT_NE(next, std::string::npos) << "missing " << part << " after " << text.substr(at);
        if (next != std::string::npos)
            at = next + part.size();
    }
}

} // namespace mailtest

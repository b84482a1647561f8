// Packets of echomail with MSGIDs, and the two sides the duplicate check must keep in
// step: the keys in the record file and the messages really in the areas.
#pragma once

#include "mail/dupe_record.h"
#include "mail_fixture.h"
#include "packet_builder.h"

#include <map>
#include <string>
#include <vector>

namespace mailtest {

// An echo message (or netmail for an empty tag) with an optional MSGID line.
inline RawMessage dupe_message(const std::string &tag, const std::string &msgid,
                               const std::string &subj, std::size_t body = 40) {
    RawMessage m;
    m.subj = subj;
    m.text = (tag.empty() ? "" : "AREA:" + tag + "\r") +
             (msgid.empty() ? "" : "\x01MSGID: " + msgid + "\r") + std::string(body, 'x') + "\r";
    return m;
}

inline std::string dupe_packet(const std::vector<RawMessage> &msgs) {
    std::string p = raw_header({});
    for (const auto &m : msgs)
        p += raw_message(m);
    return p + packet_end;
}

// The "area msgid" keys of the record's whole lines, oldest first.
inline std::vector<std::string> record_keys(const MailSystem &sys) {
    std::vector<std::string> keys;
    for (const std::string &name : {mail::dupe_old_file_name(sys.settings.message_path),
                                    mail::dupe_file_name(sys.settings.message_path)}) {
        auto text = platform::read_whole_file(name);
        if (!text)
            continue;
        for (std::size_t at = 0, nl; (nl = text->find('\n', at)) != std::string::npos;
             at = nl + 1) {
            // A line cut by a kill is skipped by every load, so it names nothing.
            std::string_view key = mail::dupe_line_key(std::string_view(*text).substr(at, nl - at));
            if (!key.empty())
                keys.emplace_back(key);
        }
    }
    return keys;
}

// How often each "area msgid" is stored in the given areas.
inline std::map<std::string, int> stored_keys(const MailSystem &sys,
                                              std::initializer_list<std::uint16_t> areas) {
    std::map<std::string, int> out;
    for (std::uint16_t area : areas) {
        auto texts =
            platform::read_whole_file(msgbase::text_file_name(sys.settings.message_path, area));
        for (const auto &h : sys.headers(area)) {
            if (!texts || h.text_offset >= texts->size())
                continue;
            std::string_view text = std::string_view(*texts).substr(h.text_offset, h.text_length);
            std::string_view id = mail::dupe_msgid(text.substr(0, text.find('\0')));
            if (!id.empty())
                ++out[std::to_string(area) + " " + std::string(id)];
        }
    }
    return out;
}

} // namespace mailtest

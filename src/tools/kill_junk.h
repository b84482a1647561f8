// Kill junk: marks as deleted the messages of one area, or of all, whose sender, addressee
// and subject equal given texts; the texts come from a form or from each line of a list.
#pragma once

#include "msgbase/area_table.h"
#include "msgbase/message_base.h"
#include "msgbase/message_header.h"

#include <string>
#include <string_view>

namespace tools {

struct JunkCriteria {
    std::string sender;
    std::string addressee;
    std::string subject;
    std::string area = "0";
    bool match_any = false;
};

// What the form shows the first time: a built-in example.
[[nodiscard]] JunkCriteria junk_example();

// The base the pass runs over; it visits the areas apart and leaves the caller's area and
// message where they were (the current header is read again: it may have been marked).
struct JunkBase {
    msgbase::MessageBaseState &base;
    const msgbase::AreaTable &areas;
    const msgbase::AreaSettings &settings;
    msgbase::Identity &identity;
};

// The form, then the pass over the form's values or over every line of the list it names.
// The form starts from `kept` and leaves its values there for the next use.
void kill_junk(JunkBase &b, JunkCriteria &kept);

// The pass without the form; list_text is the list file's contents, or none for the
// criteria alone. Returns the number of messages marked.
unsigned kill_junk_pass(JunkBase &b, JunkCriteria criteria, const std::string *list_text);

// Takes one list line's fields over the criteria (fields separated by the byte 1, missing
// ones kept); false for a line without any field.
[[nodiscard]] bool apply_junk_line(std::string_view line, JunkCriteria &c);

// Criteria as compared: trailing blanks off, a leading "RE:" off the subject.
[[nodiscard]] JunkCriteria normalized(JunkCriteria c);
// Whether the header matches normalized criteria.
[[nodiscard]] bool is_junk(const msgbase::MessageHeader &h, const JunkCriteria &c);

} // namespace tools

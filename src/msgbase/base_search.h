// Searching many areas for patterns in the sender, addressee, subject or text, for the
// reader's list search and `brevutil search`. Reads only: headers and texts through the
// scans, under their shared locks, never rewriting a text it cleaned.
#pragma once

#include "msgbase/area_table.h"
#include "msgbase/message_header.h"
#include "msgbase/pattern.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace msgbase {

enum class SearchField : std::uint8_t { from, to, subj, body };

struct SearchTest {
    SearchField field;
    Pattern pattern;
    // The pattern made again for texts and fields of each character set met, by set name;
    // none where the set cannot hold it.
    mutable std::map<std::string, std::optional<Pattern>> other_sets{};
};

// All tests must match, or with match_any one suffices; exclude inverts every test.
// `personal`, when set, is one more test on the header (addressed to the user).
struct SearchRequest {
    std::vector<SearchTest> tests;
    bool match_any = false;
    bool exclude = false;
    std::function<bool(const MessageHeader &)> personal;
    // Patterns typed in code page 437 (the reader's) are looked for in each text's and
    // field's own set, letters folding as that set's do; off, the bytes are compared as
    // given with ASCII letters folded.
    bool typed_in_cp437 = false;
    // The same for patterns typed in UTF-8 (any letters).
    bool typed_in_utf8 = false;
};

struct SearchHit {
    std::uint16_t area = 0;
    std::uint16_t number = 0;
    std::string from;
    std::string subj;
};

// Asked before every area and every few hundred messages with what is being searched;
// false stops the search (a key at the screen).
using SearchProgress = std::function<bool(std::uint16_t area, std::uint16_t number)>;

enum class SearchEnd : std::uint8_t { done, stopped };

// Whether the header and text fields given pass the request; `text` is looked at only
// when a body test needs it, through `text_of`. A text without a CHRS line is in the set of
// `area`.
[[nodiscard]] bool search_passes(const SearchRequest &r, const MessageHeader &h,
                                 const std::function<std::optional<std::string_view>()> &text_of,
                                 std::uint16_t area = 0);

// Appends the hits of one area in message order. Deleted messages are left out. An area
// whose files cannot be opened holds no hits (the open reports why).
SearchEnd search_area(const std::string &path, const AreaEntry &area, const SearchRequest &r,
                      std::vector<SearchHit> &hits, const SearchProgress &progress = {});

// The same over `areas` in their order.
SearchEnd search_areas(const std::string &path, const std::vector<AreaEntry> &areas,
                       const SearchRequest &r, std::vector<SearchHit> &hits,
                       const SearchProgress &progress = {});

// The areas a list such as "ALL", "*" or "1,3 5-9" names, in the table's order, each number
// once; a number the table lacks is left out. None when the list cannot be read.
[[nodiscard]] std::optional<std::vector<AreaEntry>> areas_named(const AreaTable &table,
                                                                std::string_view list);

} // namespace msgbase

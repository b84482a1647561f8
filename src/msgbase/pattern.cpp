// PCRE2 without UTF: bytes stay bytes (texts come in many character sets) and the case
// tables fold ASCII letters only, or a single-byte set's own letters when the texts' set
// is known; UTF-8 texts take UTF and UCP. Plain texts go through the same engine as
// literals, so both kinds share the limits and the JIT.
#include "msgbase/pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>
#include <cstdio>

namespace msgbase {

struct Pattern::Impl {
    pcre2_code *code = nullptr;
    pcre2_match_context *context = nullptr;
    pcre2_match_data *data = nullptr;
    pcre2_jit_stack *stack = nullptr;
    pcre2_compile_context *compile_context = nullptr;
    const std::uint8_t *tables = nullptr; // the set's case tables; null: PCRE2's own
    mutable bool gave_up = false;
    std::string source;
    PatternKind kind = PatternKind::plain;

    ~Impl() {
        pcre2_match_data_free(data);
        pcre2_jit_stack_free(stack);
        pcre2_match_context_free(context);
        pcre2_code_free(code);
        pcre2_compile_context_free(compile_context);
        pcre2_maketables_free(nullptr, tables);
    }
};

Pattern::Pattern(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Pattern::Pattern(Pattern &&) noexcept = default;
Pattern &Pattern::operator=(Pattern &&) noexcept = default;
Pattern::~Pattern() = default;

bool Pattern::matches(std::string_view text) const {
    impl_->gave_up = false;
    const int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                               0, 0, impl_->data, impl_->context);
    if (rc >= 0)
        return true;
    impl_->gave_up = rc != PCRE2_ERROR_NOMATCH;
    return false;
}

bool Pattern::gave_up() const {
    return impl_->gave_up;
}

const std::string &Pattern::source() const {
    return impl_->source;
}

PatternKind Pattern::kind() const {
    return impl_->kind;
}

namespace {

// PCRE2's tables begin with the lower-case and the flipped-case byte of every byte; the
// rest (classes, types) stays as the C locale makes it.
constexpr std::size_t lower_case_at = 0, flip_case_at = 256;

const std::uint8_t *case_tables_of(const platform::Charset &set) {
    const std::uint8_t *made = nullptr;
    platform::in_c_locale([&made] { made = pcre2_maketables(nullptr); });
    if (!made)
        return nullptr;
    auto *t = const_cast<std::uint8_t *>(made);
    const std::array<std::uint8_t, 256> &lower = platform::charset_fold_table(set);
    for (int b = 0; b < 256; ++b) {
        t[lower_case_at + static_cast<std::size_t>(b)] = lower[static_cast<std::size_t>(b)];
        t[flip_case_at + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
    }
    for (int b = 0; b < 256; ++b) {
        const std::uint8_t l = lower[static_cast<std::size_t>(b)];
        if (l != b) {
            t[flip_case_at + static_cast<std::size_t>(b)] = l;
            t[flip_case_at + l] = static_cast<std::uint8_t>(b);
        }
    }
    return made;
}

} // namespace

std::optional<Pattern> compile_pattern(std::string_view text, PatternKind kind,
                                       std::string *error) {
    return compile_in(text, kind, error, nullptr);
}

std::optional<Pattern> compile_pattern_for(const platform::Charset &set, std::string_view text,
                                           PatternKind kind, std::string *error) {
    return compile_in(text, kind, error, &set);
}

std::optional<Pattern> compile_in(std::string_view text, PatternKind kind, std::string *error,
                                  const platform::Charset *set) {
    auto fail = [&](std::string why) -> std::optional<Pattern> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    if (text.size() > most_pattern_bytes)
        return fail("pattern too long");
    std::uint32_t options = PCRE2_CASELESS;
    if (kind == PatternKind::plain)
        options |= PCRE2_LITERAL;
    if (kind == PatternKind::whole)
        options |= PCRE2_LITERAL | PCRE2_ANCHORED | PCRE2_ENDANCHORED;
    auto impl = std::make_unique<Pattern::Impl>();
    impl->source.assign(text);
    impl->kind = kind;
    if (set && set->kind == platform::CharsetKind::utf8) {
        // Letters beyond ASCII fold by Unicode under UTF alone; UCP (\w, \b of every
        // alphabet) is refused next to LITERAL.
        options |= PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
        if (kind == PatternKind::regex)
            options |= PCRE2_UCP;
    } else if (set) {
        impl->tables = case_tables_of(*set);
        impl->compile_context = pcre2_compile_context_create(nullptr);
        if (!impl->tables || !impl->compile_context)
            return fail("out of memory");
        pcre2_set_character_tables(impl->compile_context, impl->tables);
    }
    int code = 0;
    PCRE2_SIZE offset = 0;
    impl->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), options,
                               &code, &offset, impl->compile_context);
    if (!impl->code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(code, message, sizeof message);
        return fail(std::string(reinterpret_cast<const char *>(message)) + " at offset " +
                    std::to_string(offset));
    }
    impl->context = pcre2_match_context_create(nullptr);
    impl->data = pcre2_match_data_create(1, nullptr);
    if (!impl->context || !impl->data)
        return fail("out of memory");
    pcre2_set_match_limit(impl->context, pattern_match_limit);
    pcre2_set_depth_limit(impl->context, pattern_depth_limit);
    pcre2_set_heap_limit(impl->context, 16 * 1024); // KiB
    // The JIT is only a speed-up: without it (no JIT on this machine) the interpreter runs
    // under the same limits.
    if (pcre2_jit_compile(impl->code, PCRE2_JIT_COMPLETE) == 0) {
        impl->stack = pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr);
        if (impl->stack)
            pcre2_jit_stack_assign(impl->context, nullptr, impl->stack);
    }
    return Pattern(std::move(impl));
}

} // namespace msgbase

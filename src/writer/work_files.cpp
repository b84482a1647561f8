// The two work files of composing live side by side; they are always removed together so
// an editor never finds a stale information file next to a new message.
#include "platform/files.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "writer/writer_context.h"

#include <cstdio>

namespace writer {

std::string work_file_name(const WriterContext &c) {
    return c.work_dir + "MSGTMP";
}

std::string info_file_name(const WriterContext &c) {
    return c.work_dir + "MSGTMP.INF";
}

void delete_work_files(const WriterContext &c) {
    (void)platform::file_delete(work_file_name(c));
    (void)platform::file_delete(info_file_name(c));
}

namespace {

// The folder part of the message base prefix ("/bbs/MB" is in "/bbs/"); "" for here.
std::string base_folder(const std::string &base_path) {
    const std::size_t slash = base_path.find_last_of('/');
    return slash == std::string::npos ? "" : base_path.substr(0, slash + 1);
}

std::string shown_name(const std::string &dir) {
    return dir.empty() || dir[0] != '/' ? platform::current_directory() + "/" + dir : dir;
}

} // namespace

std::vector<std::string> writable_places(const std::string &first, const std::string &base_path) {
    std::vector<std::string> candidates{first, base_folder(base_path)};
    if (auto own = platform::private_folder())
        candidates.push_back(*own);
    std::vector<std::string> out;
    for (const std::string &dir : candidates) {
        bool seen = false;
        for (const std::string &o : out)
            seen = seen || shown_name(o) == shown_name(dir);
        if (!seen && platform::dir_is_writable(dir))
            out.push_back(dir);
    }
    return out;
}

std::optional<std::string> keep_text_copy(std::string_view bytes, const std::string &first,
                                          const std::string &base_path) {
    for (const std::string &dir : writable_places(first, base_path)) {
        for (int n = 1; n <= 999; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "MSGSAVE.%03d", n);
            if (platform::file_exists(dir + name))
                continue;
            if (platform::write_whole_file(dir + name, bytes))
                return dir + name;
            (void)platform::file_delete(dir + name); // a full disk: try the next place
            break;
        }
    }
    return std::nullopt;
}

void choose_work_dir(WriterContext &c) {
    c.work_dir = c.work_home;
    if (platform::dir_is_writable(c.work_home))
        return;
    const std::vector<std::string> places = writable_places(c.work_home, c.base->current_path);
    if (!places.empty())
        c.work_dir = places.front();
    if (c.work_dir == c.work_home || c.work_dir == c.work_dir_shown)
        return;
    c.work_dir_shown = c.work_dir;
    ui::show_note(" Can't write here: work files go to " + shown_name(c.work_dir) + " ");
    ui::wait_key_and_dismiss();
}

void not_available_yet() {
    ui::show_note(" Not available yet ");
}

} // namespace writer

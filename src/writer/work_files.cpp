// The two work files of composing live side by side; they are always removed together so
// an editor never finds a stale information file next to a new message.
#include "platform/files.h"
#include "ui/popup.h"
#include "writer/writer_context.h"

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

void not_available_yet() {
    ui::show_note(" Not available yet ");
}

} // namespace writer

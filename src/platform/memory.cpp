// The allocation limit is a per-request ceiling: what DOS's largest free block was.
#include "platform/memory.h"

#include <new>

namespace platform {
namespace {
std::uint64_t limit = 0;
}

void set_allocation_limit(std::uint64_t bytes) {
    limit = bytes;
}

std::uint64_t allocation_limit() {
    return limit;
}

bool allocation_fits(std::size_t bytes) {
    return limit == 0 || bytes <= limit;
}

std::unique_ptr<char[]> try_allocate(std::size_t bytes) {
    if (!allocation_fits(bytes))
        return nullptr;
    char *p = new (std::nothrow) char[bytes == 0 ? 1 : bytes]();
    return std::unique_ptr<char[]>(p);
}

} // namespace platform

// Allocation with an injectable limit, so the out-of-memory paths can be reached in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// Bytes that try_allocate may hand out in all; 0 means no limit.
void set_allocation_limit(std::uint64_t bytes);
[[nodiscard]] std::uint64_t allocation_limit();
// A zeroed buffer, or null when the limit or the system refuses. The limit is charged
// for the request size (the test limit is per request, as DOS's largest free block).
[[nodiscard]] std::unique_ptr<char[]> try_allocate(std::size_t bytes);
[[nodiscard]] bool allocation_fits(std::size_t bytes);

} // namespace platform

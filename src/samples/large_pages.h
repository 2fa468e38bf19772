// A hint for memory that is about to be written whole.
#pragma once

#include <cstddef>

// Asks the system to back a large range with large pages, so that writing it all
// takes a few hundred page faults instead of tens of thousands (a 228,000,000-byte
// copy spends most of its time in them otherwise). Only a hint: it does nothing on
// systems without such pages, for small ranges, or when the system declines.
void AdviseLargePages(void* memory, std::size_t bytes) noexcept;

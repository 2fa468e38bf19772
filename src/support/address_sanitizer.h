// OSC_ADDRESS_SANITIZER is defined in a build under AddressSanitizer (GCC or Clang),
// for code that must take another way there: memory the sanitizer watches, or work
// too slow under it.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define OSC_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSC_ADDRESS_SANITIZER 1
#endif
#endif

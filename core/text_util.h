// text_util.h -- bounded copies into the program's fixed-size text fields, and the layout's
// scaling from the 1024 x 768 design to the real screen.
#pragma once

#include <cstddef>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Copies at most N - 1 bytes of `source` into `target` and terminates it: a longer text is cut.
template <size_t N>
void CopyText(char (&target)[N], const char* source) {
    size_t length = source ? strnlen(source, N - 1) : 0;
    std::memcpy(target, source ? source : "", length);
    target[length] = 0;
}

// Copies at most `length` bytes of `source` (which need not be terminated), cut to fit.
template <size_t N>
void CopyTextPart(char (&target)[N], const char* source, size_t length) {
    if (length > N - 1) length = N - 1;
    std::memcpy(target, source, length);
    target[length] = 0;
}

// Text of the Latin-1 bytes as UTF-8, for messages and the scenario runner's report.
void Latin1ToUtf8(const char* latin1, char* out, size_t outSize);

// Formats into a fixed-size field with the C formats; a longer result is cut.
template <size_t N>
__attribute__((format(printf, 2, 3))) void FormatText(char (&target)[N], const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(target, N, format, arguments);
    va_end(arguments);
}

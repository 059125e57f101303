// text_util.cpp -- text helpers shared by the subsystems.
#include "core/text_util.h"

// A byte below 0x80 is copied as is. Any other byte becomes two bytes, 0xC0|b>>6 and 0x80|b&0x3F,
// so 0xE9 becomes C3 A9. The loop stops before a character that would leave no room for the
// terminator.
void Latin1ToUtf8(const char* latin1, char* out, size_t outSize) {
    if (outSize == 0) return;
    size_t at = 0;
    for (const unsigned char* p = (const unsigned char*)latin1; *p; ++p) {
        size_t need = *p < 0x80 ? 1 : 2;
        if (at + need >= outSize) break;
        if (*p < 0x80) {
            out[at++] = (char)*p;
        } else {
            out[at++] = (char)(0xC0 | (*p >> 6));
            out[at++] = (char)(0x80 | (*p & 0x3F));
        }
    }
    out[at] = 0;
}

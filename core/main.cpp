// main.cpp -- the program's entry: the quiz, full screen, on the data under ./InfosZorbi.
#include <cstdio>
#include <exception>

#include "core/zorbi.h"

int main() {
    try {
        return RunZorbi();
    } catch (const std::exception& error) {
        fprintf(stderr, "zorbi: %s\n", error.what());
        return 1;
    }
}

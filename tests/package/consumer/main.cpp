// A host program built against the installed library.
#include <vor/core.h>

#include <cstdio>

int main() {
    std::puts("vor_core consumer: built and linked");
    return 0;
}

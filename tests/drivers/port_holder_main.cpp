// A second workbench process for the exclusive-port test: opens the adapter named
// by CORVANE.INI in its working directory through libcorvane.so, prints the
// result as "result N", and keeps whatever it opened until its standard input ends.
#include <unistd.h>

#include <cstdio>

#include "ucan.h"

int main() {
    UcanHandle handle = 0;
    const UcanResult result = UcanInitHardware(&handle, UCAN_ANY_MODULE, nullptr);
    std::printf("result %d\n", result);
    std::fflush(stdout);
    char ignored;
    while (read(STDIN_FILENO, &ignored, 1) > 0) {
    }
    UcanDeinitHardware(handle);
    return 0;
}

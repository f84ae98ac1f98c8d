// Writes the demo log to the path given on the command line.
#include <cstdio>
#include <exception>

#include "tools/demolog/DemoLog.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.qlo>\n", argv[0]);
        return 2;
    }
    try {
        zel::demo::writeDemoLog(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}

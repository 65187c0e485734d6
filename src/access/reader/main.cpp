// The program's Access reader: velmora-access-reader FILE writes FILE's tables as frames to
// standard output. Exit code 0 when the file was read to its end.

#include "access/reader/mdbfilereader.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: velmora-access-reader FILE\n", stderr);
        return 2;
    }
    static char buffer[1 << 20];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    MdbFileReader reader(stdout);
    const bool ok = reader.run(argv[1]);
    std::fflush(stdout);
    return ok ? 0 : 1;
}

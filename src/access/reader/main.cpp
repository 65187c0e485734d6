// The program's Access reader: velmora-access-reader FILE writes FILE's tables as frames to
// standard output, and nothing else does. Exit code 0 when the file was read to its end.

#include "access/reader/mdbfilereader.h"

#include <cstdio>
#ifdef _WIN32
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define fdopen _fdopen
#else
#include <unistd.h>
#endif

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: velmora-access-reader FILE\n", stderr);
        return 2;
    }
    // The frames go out on a descriptor of their own; libmdb prints its own complaints to the
    // standard output, which from here on is the standard error.
    std::fflush(stdout);
    const int frames = dup(1);
    std::FILE *out = frames >= 0 ? fdopen(frames, "wb") : nullptr;
    if (!out || dup2(2, 1) < 0) {
        std::fputs("cannot set up the output\n", stderr);
        return 2;
    }
    static char buffer[1 << 20];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
    MdbFileReader reader(out);
    const bool ok = reader.run(argv[1]);
    std::fflush(out);
    return ok ? 0 : 1;
}

// One "Name:   1234 kB" field of a /proc file of this process, in KiB, or
// -1 when the file or the field is missing.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

inline long ProcFieldKiB(const char *path, const char *field)
{
    FILE *f = std::fopen(path, "r");
    if (!f) {
        return -1;
    }
    const size_t n = std::strlen(field);
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, field, n) == 0) {
            kib = std::strtol(line + n, nullptr, 10);
        }
    }
    std::fclose(f);
    return kib;
}

} // namespace bench

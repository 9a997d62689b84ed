// The diagnostic log "debug.log": every failure report of the game ends here.
// The file is opened and closed per message so that nothing is lost when the
// game dies right after a report.
#include "debug.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "common.h"
#include "web_platform.h"

namespace {

constexpr char LogFailed[] = "Debugger failed: Cannot open debug.log\n";
constexpr mode_t LogMode = 0644;

// The log is ours only as a plain file in the working folder: a symlink
// would let the game append to whatever it points at, and a FIFO (even one
// with no reader: O_NONBLOCK makes that open fail at once) or a device would
// block or swallow the text.
int OpenLog()
{
    const int fd = open(
        "debug.log", O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, LogMode);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, const char *text, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, text, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        text += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

void Debugger(const char *text, ...)
{
    const int fd = OpenLog();
    if (fd < 0) {
        std::fputs(LogFailed, stdout);
        std::fflush(stdout); // seen at once, even if the game is killed later
        return;
    }
    // The file is created even while logging is off; only the text is held back.
    bool written = true;
    if (sys_debug == 1) {
        va_list args;
        va_start(args, text);
        va_list again;
        va_copy(again, args);
        // The analyser loses track of va_start here; args is started just above.
        const int length =
            std::vsnprintf(nullptr, 0, text, args); // NOLINT(clang-analyzer-valist.Uninitialized)
        va_end(args);
        char *line =
            length >= 0 ? static_cast<char *>(std::malloc(static_cast<std::size_t>(length) + 1)) : nullptr;
        if (line) {
            std::vsnprintf(line, static_cast<std::size_t>(length) + 1, text, again);
            // A full disk shows here, not at open: say so as a failed open does.
            written = WriteAll(fd, line, static_cast<std::size_t>(length));
            WebLog(line);
            std::free(line);
        } else {
            written = false;
        }
        va_end(again);
    }
    if (close(fd) != 0) {
        written = false;
    }
    if (!written) {
        std::fputs(LogFailed, stdout);
        std::fflush(stdout);
    }
}

void DebugReason(const char *file, const char *reason)
{
    if (reason && reason[0] != '\0') {
        std::fprintf(stderr, "brushwag: %s: %s\n", file ? file : "(null)", reason);
    }
}

// The gate in front of SDL_image and SDL_mixer. The libraries stay the
// decoders; this only decides which bytes they may see. Each check walks the
// structure the library is going to walk and refuses anything that would make
// it read past the end, allocate without bound, divide by zero or take a path
// known to misbehave; what is out of range but harmless is mended instead.
// Every decoder's work is bounded by what the check measured, never by what
// the file claims. This file opens, reads and caps a file and hands it to
// its format's checker, each in a file of its own (datafile_*.cpp).
#include "datafile.h"

#include "datafile_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Far above anything the game ships (the largest picture is 68 KB, the
// longest effect, se07.wav, 65,570 bytes, a module 11 KB), far below what
// hurts a handheld.
constexpr std::size_t PictureBytesMax = std::size_t{8} * 1024 * 1024;
constexpr std::size_t EffectBytesMax = std::size_t{4} * 1024 * 1024;
constexpr std::size_t MusicBytesMax = std::size_t{4} * 1024 * 1024;
constexpr std::size_t ListBytesMax = std::size_t{64} * 1024;

int CheckMusic(unsigned char *data, std::size_t *size_io, DataFile *file, DataRefusal *why)
{
    const std::size_t size = *size_io;
    if (size >= 12 && Is(data, "RIFF")) {
        file->music = MusicForm::Wav;
        return CheckWav(data, size_io, true, file, why);
    }
    if (size >= 4 && Is(data, "OggS")) {
        file->music = MusicForm::Ogg;
        return CheckOgg(data, size, why);
    }
    file->music = MusicForm::Module;
    return CheckMod(data, size, why);
}

} // namespace

void DataRefusal_Say(DataRefusal *why, const char *format, ...)
{
    if (!why) {
        return;
    }
    va_list args;
    va_start(args, format);
    // The analyser loses track of va_start here; args is started just above.
    std::vsnprintf(why->text, sizeof why->text, format, args); // NOLINT(clang-analyzer-valist.Uninitialized)
    va_end(args);
}

unsigned long DataFile_Crc32(const unsigned char *data, std::size_t size, unsigned long crc)
{
    std::uint32_t c = static_cast<std::uint32_t>(crc) ^ 0xffffffffu;
    for (std::size_t i = 0; i < size; i++) {
        c = CrcTable[(c ^ data[i]) & 0xff] ^ (c >> 8);
    }
    return c ^ 0xffffffffu;
}

int DataFile_Check(DataKind kind, unsigned char *data, std::size_t *size, DataFile *file, DataRefusal *why)
{
    DataFile scratch{};
    if (!file) {
        file = &scratch;
    }
    file->frames = 0;
    file->rate = 0;
    if (!size || (!data && *size > 0)) {
        REFUSE("no data");
    }
    int ok = 0;
    switch (kind) {
    case DataKind::Picture:
        ok = CheckPicture(data, size, file, why);
        break;
    case DataKind::Effect:
        ok = CheckWav(data, size, false, file, why);
        break;
    case DataKind::Music:
        ok = CheckMusic(data, size, file, why);
        break;
    case DataKind::MusicOgg:
        file->music = MusicForm::Ogg;
        ok = CheckOgg(data, *size, why);
        break;
    case DataKind::SoundList:
        ok = 1; // any text: the list reader takes every line apart itself
        break;
    }
    return ok;
}

std::size_t DataFile_SizeMax(DataKind kind)
{
    switch (kind) {
    case DataKind::Picture:
        return PictureBytesMax;
    case DataKind::Effect:
        return EffectBytesMax;
    case DataKind::Music:
    case DataKind::MusicOgg:
        return MusicBytesMax;
    case DataKind::SoundList:
        return ListBytesMax;
    }
    return 0;
}

void DataFile_Free(DataFile *file)
{
    if (!file) {
        return;
    }
    std::free(file->data);
    *file = DataFile{};
}

int DataFile_Identify(const char *path, DataFileId *id)
{
    if (!path || !id) {
        return 0;
    }
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    struct stat st {};
    const bool ok = fstat(fd, &st) == 0;
    close(fd);
    if (!ok) {
        return 0;
    }
    id->dev = static_cast<std::uint64_t>(st.st_dev);
    id->ino = static_cast<std::uint64_t>(st.st_ino);
    return 1;
}

int DataFile_Load(const char *path, DataKind kind, DataFile *out, DataRefusal *why)
{
    if (why) {
        why->text[0] = '\0';
    }
    if (!out) {
        return 0;
    }
    *out = DataFile{};
    const std::size_t cap = DataFile_SizeMax(kind);
    if (!path || cap == 0) {
        REFUSE("no file named");
    }
    // Without O_NONBLOCK a FIFO would stop the game in open() until a
    // writer came; without the check below a device would be read for ever.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        REFUSE("%s", std::strerror(errno));
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        close(fd);
        REFUSE("not a plain file");
    }
    if (static_cast<std::uint64_t>(st.st_size) > cap) {
        close(fd);
        REFUSE("%lld bytes, over the %zu KB such a file may have", static_cast<long long>(st.st_size),
               cap / 1024);
    }
    const std::size_t want = static_cast<std::size_t>(st.st_size);
    auto *buffer = static_cast<unsigned char *>(std::malloc(want > 0 ? want : 1));
    if (!buffer) {
        close(fd);
        REFUSE("no memory for %zu bytes", want);
    }
    std::size_t got = 0;
    while (got < want) {
        const ssize_t n = read(fd, buffer + got, want - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break; // shrank under us, or unreadable: the check sees what is there
        }
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    if (!DataFile_Check(kind, buffer, &got, out, why)) {
        std::free(buffer);
        *out = DataFile{};
        return 0;
    }
    if (kind == DataKind::Picture && out->picture == PictureForm::Png) {
        std::size_t split_size = 0;
        unsigned char *split = SplitImageData(buffer, got, &split_size);
        if (split) {
            std::free(buffer);
            buffer = split;
            got = split_size;
        }
    }
    out->data = buffer;
    out->size = got;
    return 1;
}

// The one way in for every data file the game reads: pictures, effects,
// music and the sound list. A file reaches SDL_image or SDL_mixer only as
// bytes in memory that passed the check for its kind, at home and on a page
// alike (the page's decoders take the same bytes, through web_platform), so
// a damaged file, a FIFO or a device is a failed load and never a hang or a
// crash in a library. No SDL and no state here: the graphics and sound
// modules hand the bytes on, from any thread, and they write the log line of
// a refusal.
#pragma once

#include <cstddef>
#include <cstdint>

// What a file is read as. Every switch over it names each kind, with no
// default, so that a new kind is a compile warning wherever it is missed.
enum class DataKind {
    Picture,   // PNG, or the plain BMP that SDL writes
    Effect,    // RIFF/WAVE: PCM, MS ADPCM or IMA ADPCM
    Music,     // a tracker module, Ogg Vorbis, or a PCM WAV
    SoundList, // "snd.lst", plain text
    MusicOgg,  // Ogg Vorbis alone: the browser build's music
};

// The form the check found, one type per kind: which decoder the library
// is to use. Each loader switches over its own kind's forms only.
enum class PictureForm {
    Png,
    Bmp,
};
enum class EffectForm {
    Pcm,
    MsAdpcm,
    ImaAdpcm,
};
enum class MusicForm {
    Module, // a 31-sample form with up to 32 channels, or the old 15-sample form
    Ogg,
    Wav, // PCM
};

// Largest picture side the game accepts; every picture it ships is smaller.
constexpr unsigned PictureSideMax = 1024;

// Why a file was refused, for standard error ("not a WAV file"); empty
// when there is nothing to say.
struct DataRefusal {
    char text[160];
};
void DataRefusal_Say(DataRefusal *why, const char *format, ...) __attribute__((format(printf, 2, 3)));

struct DataFile {
    unsigned char *data; // owned; nullptr when empty
    std::size_t size;
    // The form found, in the field of the kind the file was read as; the
    // other two fields mean nothing for it.
    PictureForm picture;
    EffectForm effect;
    MusicForm music;
    // For sounds: sample frames and their rate, known before any decoding.
    std::uint64_t frames;
    std::uint32_t rate;
};

// Which file a path leads to (device and inode), so that two names of one
// file are known as one.
struct DataFileId {
    std::uint64_t dev;
    std::uint64_t ino;
};
int DataFile_Identify(const char *path, DataFileId *id); // 1, or 0 when it cannot be opened

// Reads `path` as a file of `kind`: opened without blocking, taken only when
// it is a regular file no bigger than the kind allows, read whole and
// checked (and mended where the check says so). Gives 1 and the bytes in
// *out (release with DataFile_Free), or 0 with *out empty and the reason in
// *why (which may be null).
int DataFile_Load(const char *path, DataKind kind, DataFile *out, DataRefusal *why);
void DataFile_Free(DataFile *file); // accepts an empty or null file

// The checks alone, on bytes in memory; 1 when the library may have them.
// They may rewrite harmless faults in place: a picture loses the chunks the
// game does not need and a WAV keeps only its format and sound (so `*size`
// may shrink), a module gets its names blanked, its out-of-range header
// bytes and loops clamped and its jumps out of the song cleared. `file` (may
// be null) receives the form found and the sound's frames and rate.
int DataFile_Check(DataKind kind, unsigned char *data, std::size_t *size, DataFile *file, DataRefusal *why);

// Size cap of a kind, in bytes.
std::size_t DataFile_SizeMax(DataKind kind);

// The CRC-32 of PNG chunks (also used by the tests and fuzzers to build valid chunks).
unsigned long DataFile_Crc32(const unsigned char *data, std::size_t size, unsigned long crc = 0);

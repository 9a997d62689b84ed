// The one way in for every data file the game reads: pictures, effects,
// music and the sound list. A file reaches SDL_image or SDL_mixer only as
// bytes in memory that passed the check for its kind, so a damaged file, a
// FIFO or a device is a failed load and never a hang or a crash in a library.
// No SDL here: the graphics and sound modules hand the bytes on.
#pragma once

#include <cstddef>

enum DataKind : int {
    DataPicture,   // PNG (or the plain BMP that SDL writes)
    DataEffect,    // RIFF/WAVE, plain PCM
    DataMusic,     // four-channel tracker module ("M.K.")
    DataSoundList, // "snd.lst", plain text
    DataMusicOgg,  // Ogg Vorbis: the browser build's music
};

// Largest picture side the game accepts; every picture it ships is smaller.
constexpr unsigned PictureSideMax = 1024;

struct DataFile {
    unsigned char *data; // owned; nullptr when empty
    std::size_t size;
};

// Reads `path` as a file of `kind`: opened without blocking, taken only when
// it is a regular file no bigger than the kind allows, read whole and
// checked. Gives 1 and the bytes in *out (release with DataFile_Free), or 0
// with *out empty.
int DataFile_Load(const char *path, int kind, DataFile *out);
void DataFile_Free(DataFile *file); // accepts an empty or null file

// The checks alone, on bytes in memory; 1 when the library may have them.
int DataFile_Check(int kind, const unsigned char *data, std::size_t size);
int DataFile_CheckPng(const unsigned char *data, std::size_t size);
int DataFile_CheckBmp(const unsigned char *data, std::size_t size);
int DataFile_CheckWav(const unsigned char *data, std::size_t size);
int DataFile_CheckMod(const unsigned char *data, std::size_t size);
int DataFile_CheckOgg(const unsigned char *data, std::size_t size);

// Size cap of a kind, in bytes.
std::size_t DataFile_SizeMax(int kind);

// The CRC-32 of PNG chunks (also used by the tests and fuzzers to build valid chunks).
unsigned long DataFile_Crc32(const unsigned char *data, std::size_t size, unsigned long crc = 0);

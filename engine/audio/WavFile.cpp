#include "engine/audio/WavFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace engine {
namespace {
std::uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t U16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
} // namespace

WavInfo WavFile::Read(const std::string& file) {
    WavInfo info;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        info.Error = "cannot open " + file;
        return info;
    }
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
        info.Error = file + " is not a WAV file";
        return info;
    }
    std::uint32_t byteRate = 0;
    bool haveFormat = false;
    // Chunks follow one another; each is padded to an even size.
    for (int guard = 0; guard < 64; ++guard) {
        unsigned char chunk[8];
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) break;
        const std::uint32_t size = U32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) break;
            info.Channels = U16(fmt + 2);
            info.SampleRate = int(U32(fmt + 4));
            byteRate = U32(fmt + 8);
            info.BitsPerSample = U16(fmt + 14);
            haveFormat = true;
            in.seekg(std::streamoff(size - 16 + (size & 1)), std::ios::cur);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat || byteRate == 0) break;
            // A header that claims more data than the file holds is cut to what is there.
            const auto here = in.tellg();
            in.seekg(0, std::ios::end);
            const auto available = std::uint64_t(in.tellg() - here);
            const std::uint64_t bytes = std::min<std::uint64_t>(size, available);
            info.Seconds = double(bytes) / double(byteRate);
            info.Ok = true;
            return info;
        } else {
            in.seekg(std::streamoff(size + (size & 1)), std::ios::cur);
        }
        if (!in) break;
    }
    info.Error = file + " has no readable format and data chunks";
    return info;
}

} // namespace engine

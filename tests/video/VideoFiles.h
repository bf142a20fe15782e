#pragma once
// Small videos made for the tests with Debian's ffmpeg, once per test program, in a folder
// of its own: a clip whose picture k is one flat colour of a known palette (so a pixel says
// which picture is on show), the same clip with a sound track, and broken files.
#include "support/ProcessTempDir.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace videotest {

namespace fs = std::filesystem;

struct Rgb {
    int R, G, B;
};

// Picture k of the coloured clip is Palette[k % 8].
inline constexpr Rgb Palette[8] = {{230, 40, 40},  {40, 200, 60},  {40, 60, 230},   {240, 220, 40},
                                   {40, 220, 220}, {220, 40, 220}, {240, 240, 240}, {20, 20, 20}};
inline constexpr int ClipFps = 10;
inline constexpr int ClipPictures = 12;
inline constexpr int ClipW = 64, ClipH = 48;

inline const fs::path& Folder() {
    static const testsupport::ProcessTempDir dir("sd-video");
    return dir.Path;
}

inline bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The coloured clip: 12 pictures at 10 a second (1.2 s), H.264 in MP4 with its index first
// (so a cut-off copy still opens and breaks only when decoding reaches the cut).
inline std::string ColouredClip() {
    static const std::string file = [] {
        const fs::path raw = Folder() / "coloured.rgb", out = Folder() / "coloured.mp4";
        {
            std::ofstream f(raw, std::ios::binary);
            for (int k = 0; k < ClipPictures; ++k) {
                const Rgb c = Palette[k % 8];
                for (int i = 0; i < ClipW * ClipH; ++i) {
                    const char px[3] = {char(c.R), char(c.G), char(c.B)};
                    f.write(px, 3);
                }
            }
        }
        const std::string cmd =
            "ffmpeg -y -f rawvideo -pix_fmt rgb24 -s " + std::to_string(ClipW) + "x" + std::to_string(ClipH) +
            " -r " + std::to_string(ClipFps) + " -i " + raw.string() +
            " -c:v libx264 -qp 4 -pix_fmt yuv420p -g 4 -movflags +faststart " + out.string();
        return Run(cmd) ? out.string() : std::string();
    }();
    return file;
}

// One second of a test pattern with a 440 Hz tone.
inline std::string ClipWithSound() {
    static const std::string file = [] {
        const fs::path out = Folder() / "sound.mp4";
        const std::string cmd =
            "ffmpeg -y -f lavfi -i testsrc=size=64x48:rate=10:duration=1 -f lavfi -i "
            "sine=frequency=440:duration=1 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest " +
            out.string();
        return Run(cmd) ? out.string() : std::string();
    }();
    return file;
}

// A picture wider than the player takes: two pictures of 4112x16.
inline std::string WideClip() {
    static const std::string file = [] {
        const fs::path out = Folder() / "wide.mp4";
        const std::string cmd =
            "ffmpeg -y -f lavfi -i color=c=red:size=4112x16:rate=10:duration=0.2 -c:v libx264 "
            "-pix_fmt yuv420p " +
            out.string();
        return Run(cmd) ? out.string() : std::string();
    }();
    return file;
}

inline std::string WriteFile(const std::string& name, const std::string& bytes) {
    const fs::path p = Folder() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
}

// The first `fraction` of a file's bytes under a new name.
inline std::string CutCopy(const std::string& from, const std::string& name, double fraction) {
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(std::size_t(double(bytes.size()) * fraction));
    return WriteFile(name, bytes);
}

} // namespace videotest

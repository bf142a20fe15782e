// The committed art: every fighter part is drawn inside its image (only the edge where it
// joins the next part may be reached), the sizes and joints in character.json match the
// images, the full-screen pictures have their upright variants, and the art generator makes
// the same files every time it runs.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/GameProcess.h"

namespace {
namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::ReadFile;
using testsupport::TempDir;

const fs::path Source = SLAPDUEL_SOURCE_DIR;
const fs::path Characters = Source / "resources/Art/Characters";

enum Edge { Top, Left, Right, Bottom };
const char* EdgeName[] = {"top", "left", "right", "bottom"};

// The edges a part may reach: where it joins the next part (the torso's neck, both ends of
// an arm piece, the hand's wrist, the leg's hip) and the leg's sole, on which the game
// stands the fighter. A head, with its hat, beard and every accessory, reaches none.
const std::map<std::string, std::set<Edge>> Joins = {
    {"head", {}},
    {"torso", {Top}},
    {"arm_upper", {Top, Bottom}},
    {"arm_lower", {Top, Bottom}},
    {"hand", {Top}},
    {"leg", {Top, Bottom}},
};

struct Rgba {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> Surface{nullptr, SDL_FreeSurface};
    explicit Rgba(const fs::path& file) {
        if (SDL_Surface* raw = IMG_Load(file.c_str())) {
            Surface.reset(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0));
            SDL_FreeSurface(raw);
        }
    }
    int W() const { return Surface->w; }
    int H() const { return Surface->h; }
    int Alpha(int x, int y) const {
        const auto* row = static_cast<const Uint8*>(Surface->pixels) + y * Surface->pitch;
        return row[x * 4 + 3];
    }
    // Pixels with any opacity on one edge.
    int Opaque(Edge edge) const {
        int n = 0;
        const bool across = edge == Top || edge == Bottom;
        for (int i = 0; i < (across ? W() : H()); ++i) {
            const int x = across ? i : (edge == Left ? 0 : W() - 1);
            const int y = across ? (edge == Top ? 0 : H() - 1) : i;
            n += Alpha(x, y) > 0;
        }
        return n;
    }
};

std::vector<std::string> AllFighters() {
    const json index = json::parse(ReadFile((Characters / "index.json").string()));
    std::vector<std::string> names;
    for (const char* list : {"players", "opponents"})
        for (const auto& n : index.at(list)) names.push_back(n.get<std::string>());
    return names;
}

std::vector<std::string> Files(const json& part) {
    if (part.contains("file")) return {part["file"].get<std::string>()};
    std::vector<std::string> files;
    for (const auto& [look, file] : part.at("files").items()) files.push_back(file.get<std::string>());
    return files;
}

bool Inside(const json& point, int w, int h) {
    return point.at(0).get<int>() >= 0 && point.at(0).get<int>() < w && point.at(1).get<int>() >= 0 &&
           point.at(1).get<int>() < h;
}

TEST(CharacterArt, EveryPartIsDrawnInsideItsImageAndItsJointsFitIt) {
    const auto fighters = AllFighters();
    ASSERT_EQ(fighters.size(), 11u);
    for (const auto& name : fighters) {
        SCOPED_TRACE(name);
        const json info = json::parse(ReadFile((Characters / name / "character.json").string()));
        for (const auto& [part, edges] : Joins) {
            ASSERT_TRUE(info["parts"].contains(part)) << part;
            const json& p = info["parts"][part];
            const int w = p.at("size").at(0), h = p.at("size").at(1);
            EXPECT_TRUE(Inside(p.at("pivot"), w, h)) << part << " pivot " << p["pivot"].dump();
            for (const auto& file : Files(p)) {
                const Rgba image(Characters / name / file);
                ASSERT_TRUE(image.Surface) << file << ": " << IMG_GetError();
                EXPECT_EQ(image.W(), w) << file << " is not as wide as character.json says";
                EXPECT_EQ(image.H(), h) << file << " is not as tall as character.json says";
                for (Edge e : {Top, Left, Right, Bottom}) {
                    if (edges.count(e)) continue;
                    EXPECT_EQ(image.Opaque(e), 0) << name << "/" << file << " is cut off at its " << EdgeName[e]
                                                  << " edge (opaque pixels there)";
                }
            }
        }
        // The joints sit on their images: torso joints on the torso, the elbow on the upper
        // arm, the wrist on the forearm; the face zones on the head.
        const auto size = [&](const char* part) {
            const auto& s = info["parts"][part]["size"];
            return std::pair<int, int>{s.at(0).get<int>(), s.at(1).get<int>()};
        };
        for (const auto& [joint, part] : std::map<std::string, const char*>{{"neck", "torso"},
                                                                           {"shoulder_right", "torso"},
                                                                           {"shoulder_left", "torso"},
                                                                           {"hip_right", "torso"},
                                                                           {"hip_left", "torso"},
                                                                           {"elbow", "arm_upper"},
                                                                           {"wrist", "arm_lower"}}) {
            const auto [w, h] = size(part);
            EXPECT_TRUE(Inside(info["skeleton"].at(joint), w, h)) << joint << " " << info["skeleton"][joint].dump();
        }
        const auto [hw, hh] = size("head");
        std::vector<json> zones{info["face_zones"]["perfect"], info["face_zones"]["medium"],
                                info["face_zones"]["missed"]};
        for (const auto& z : info["face_zones"]["bad"]) zones.push_back(z);
        for (const auto& z : zones)
            EXPECT_TRUE(Inside(json::array({z.at("cx"), z.at("cy")}), hw, hh)) << "face zone " << z.dump();
    }
}

// Full-screen pictures have an upright variant beside them. The stage's keeps the landscape
// picture's scale (108 pixels a world unit) and centre, 12 x 22 units, which the arena sizes
// it by; the menus' one is upright for a cover fit on 9:16 to 9:21 screens.
TEST(PortraitArt, EveryFullScreenPictureHasAnUprightVariantOfTheAgreedSize) {
    struct Case {
        const char* Picture;
        int W, H;                 // the landscape picture
        int PortraitW, PortraitH; // 0: any upright size
    };
    const Case cases[] = {
        {"UI/splash_background", 1280, 720, 0, 0},
        {"Stages/stage_0_background", 1920, 1080, 1296, 2376},
        {"Stages/stage_1_background", 1920, 1080, 1296, 2376},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Picture);
        const fs::path art = Source / "resources/Art";
        const Rgba landscape(art / (std::string(c.Picture) + ".png"));
        const Rgba portrait(art / (std::string(c.Picture) + "_portrait.png"));
        ASSERT_TRUE(landscape.Surface && portrait.Surface) << IMG_GetError();
        EXPECT_EQ(landscape.W(), c.W);
        EXPECT_EQ(landscape.H(), c.H);
        if (c.PortraitW) {
            EXPECT_EQ(portrait.W(), c.PortraitW);
            EXPECT_EQ(portrait.H(), c.PortraitH);
        }
        const double aspect = double(portrait.W()) / portrait.H();
        EXPECT_GE(aspect, 9.0 / 21.0) << "narrower than a 9:21 phone: a cover fit would crop its sides";
        EXPECT_LE(aspect, 9.0 / 16.0) << "wider than a 9:16 phone: a cover fit would crop its top and bottom";
    }
}

std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadFile(e.path().string());
    return files;
}

// Two of the fighters (one with a hat layer turned on its own canvas, one with a head of its
// own) keep the run short; every fighter goes through the same drawing code.
TEST(ArtGenerator, DrawsTheSameFightersTwiceAndTheirCommittedJoints) {
    TempDir first, second;
    for (const TempDir* dir : {&first, &second}) {
        const auto run = testsupport::RunGame({"python3", (Source / "tools/art/generate_art.py").string(), "--out",
                                               dir->Str(), "characters=Chef,Robot"},
                                              std::chrono::seconds(120), "/usr/bin/env");
        ASSERT_EQ(run.ExitCode, 0) << run.All();
    }
    const auto a = Tree(first.Path), b = Tree(second.Path);
    ASSERT_EQ(a.size(), 2u * 9u + 1u) << "eight pictures and character.json per fighter, and the index";
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [file, bytes] : a) {
        ASSERT_TRUE(b.count(file)) << file;
        EXPECT_TRUE(b.at(file) == bytes) << file << " differs between two runs of the generator";
    }
    // What the game reads (sizes, pivots, joints, face zones) is what the generator writes.
    for (const char* name : {"Chef", "Robot"}) {
        const std::string file = std::string("Characters/") + name + "/character.json";
        ASSERT_TRUE(a.count(file)) << file;
        EXPECT_EQ(json::parse(a.at(file)), json::parse(ReadFile((Characters / name / "character.json").string())))
            << file << ": the committed one is not what the generator makes";
    }
}

} // namespace

#pragma once
// The video house ad: plays a cached video of a promoted game with its name and an install
// button. When a video ends the view asks the house-ad engine for the next one, so the
// remembered view plays the catalogue's videos one after another until it is destroyed.
#include "engine/object/Object.h"
#include "engine/video/VideoPlayer.h"
#include "game/crosspromo/TamselAdsView.h"

#include <cstdint>
#include <string>

namespace engine {
class Button;
class RawImage;
class RectTransform;
class Text;
class VideoPlayer;
} // namespace engine

namespace Halcyra::TamselAds {

class TamselAdsVideo : public TamselAdsView {
    SD_COMPONENT(TamselAdsVideo)
public:
    engine::Handle<engine::Text> AppName;
    engine::Handle<engine::VideoPlayer> player;          // the player on this view's object
    engine::Handle<engine::RawImage> Screen;             // where the player draws its pictures
    engine::Handle<engine::RectTransform> VideoObject; // the panel the positioned variant moves
    std::string VideoPath;                              // the file now playing

    void CreateAd(const std::string& videoUrl, const std::string& name, const std::string& appurl);
    void BuildAd(const std::string& videoUrl, const std::string& name, const std::string& appurl);
    // BuildAd, then the panel's centre at canvas position (PosX, PosY) from the top-left.
    void CreateAdWithPosition(float PosX, float PosY, const std::string& videoUrl, const std::string& name,
                              const std::string& appurl);
    Shared::AdTypes Kind() const override { return Shared::AdTypes::VIDEO; }

    // The end of a video: the house-ad engine moves on to the next one.
    void OnVideoEnded();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The player gave up on the video: a cached file that does not open or decode is deleted
    // (the next launch fetches it again) and the rotation moves on; after a decoder that was
    // merely too slow (a busy machine) or a refused path the file is kept and it moves on too.
    void OnVideoError(engine::VideoError kind, const std::string& error);

private:
    bool ButtonBound = false;
    bool NextPending = false;
    std::uint64_t EndSubscription = 0, ErrorSubscription = 0;
};

} // namespace Halcyra::TamselAds

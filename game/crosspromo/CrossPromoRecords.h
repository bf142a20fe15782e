#pragma once
// The house-ad catalogue as the studio's server sends it: the promoted projects, their promo
// sentences and their ad files.
#include <string>
#include <vector>

namespace Halcyra::TamselAds {

// One promoted project (the answer's "Id", renamed before reading).
struct CrossPromoId {
    int Project = 0;
    template <class V> void Reflect(V& v) { v("Project", Project); }
};

// One promotional sentence of a project.
struct PromoText {
    int Project = 0;
    std::string PromoMessage;
    template <class V> void Reflect(V& v) {
        v("Project", Project);
        v("PromoMessage", PromoMessage);
    }
};

// A promoted project with all its sentences.
struct CrossPromoData {
    int Project = 0;
    std::vector<std::string> PromoMessage;
    CrossPromoData() = default;
    explicit CrossPromoData(int project) : Project(project) {}
};

// One ad file: Name is the promoted game's display name, FileLink the file's path in the
// cache ("<project>/<file>"), DownloadLink the store page a tap opens.
struct CrossPromoURL {
    std::string Name;
    int Project = 0;
    int AdType = 0; // an AdTypes value
    std::string FileLink;
    std::string DownloadLink;
    template <class V> void Reflect(V& v) {
        v("Name", Name);
        v("Project", Project);
        v("AdType", AdType);
        v("FileLink", FileLink);
        v("DownloadLink", DownloadLink);
    }
};

} // namespace Halcyra::TamselAds

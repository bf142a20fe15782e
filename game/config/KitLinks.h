#pragma once
// Name-and-link records the kit carries for its editor tools; the game reads none of them.
#include <string>

namespace Halcyra::Loomcraft {

struct MoreFunURL {
    std::string Platform;
    std::string Link;
    template <class V> void Reflect(V& v) {
        v("Platform", Platform);
        v("Link", Link);
    }
};

struct SocialMediaURL {
    std::string SMName;
    std::string Link;
    template <class V> void Reflect(V& v) {
        v("SMName", SMName);
        v("Link", Link);
    }
};

} // namespace Halcyra::Loomcraft

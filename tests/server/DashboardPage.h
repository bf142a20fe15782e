#pragma once
// The dashboard's project page read back as numbers: every drawn bar with its chart, series,
// label and value, from the page the server sends or from the DOM headless Chromium leaves
// after running the page's script (which adds each bar's drawn height). Also finding and
// starting Chromium for that.
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace servertest {

// Chromium on PATH, or "" when there is none.
inline std::string FindChromium() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
            auto p = std::filesystem::path(dir) / name;
            if (::access(p.c_str(), X_OK) == 0) return p.string();
        }
    return "";
}

// Headless, quiet and alone with a profile folder of its own.
inline std::vector<std::string> ChromiumFlags(const std::string& profile) {
    std::vector<std::string> flags = {"--headless",
                                      "--disable-gpu",
                                      "--disable-quic",
                                      "--no-first-run",
                                      "--disable-background-networking",
                                      "--disable-component-update",
                                      "--disable-sync",
                                      "--user-data-dir=" + profile,
                                      "--window-size=1280,1500"};
    if (::geteuid() == 0) flags.push_back("--no-sandbox");
    return flags;
}

inline std::string Attr(const std::string& tag, const std::string& name) {
    std::smatch m;
    if (std::regex_search(tag, m, std::regex(" " + name + "=\"([^\"]*)\""))) return m[1];
    return "";
}

struct Bar {
    std::string Chart, Series, Label;
    double Value = 0, DrawnHeight = -1; // -1: not laid out (the page as sent)
};

// Every bar, by chart.
inline std::vector<Bar> Bars(const std::string& dom) {
    std::vector<Bar> bars;
    std::string chart;
    std::regex tag("<svg [^>]*class=\"chart\"[^>]*>|<rect [^>]*class=\"bar\"[^>]*>");
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), tag); it != std::sregex_iterator(); ++it) {
        const std::string t = it->str();
        if (t.rfind("<svg", 0) == 0) {
            chart = Attr(t, "data-chart");
            continue;
        }
        Bar b{chart, Attr(t, "data-series"), Attr(t, "data-label"), std::stod(Attr(t, "data-value")), -1};
        const std::string drawn = Attr(t, "data-drawn-height");
        if (!drawn.empty()) b.DrawnHeight = std::stod(drawn);
        bars.push_back(b);
    }
    return bars;
}

// The value of one bar, or -1 when the page has no such bar.
inline double ValueOf(const std::vector<Bar>& bars, const std::string& chart, const std::string& series,
                      const std::string& label) {
    for (const auto& b : bars)
        if (b.Chart == chart && b.Series == series && b.Label == label) return b.Value;
    return -1;
}

} // namespace servertest

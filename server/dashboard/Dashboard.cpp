/*
 * Answers dashboard requests with complete HTML pages whose bar charts are inline SVG.
 * ServeDashboard first settles whether the caller knows the admin token, then picks a page by its
 * path. For a project, ProjectPage turns the store's rows into labels and parallel series,
 * BarChart draws them, and Page adds the style and script. Names and labels from the store pass
 * through HtmlEscape on their way into the markup. Nothing is remembered here between requests; a
 * browser's login lives in its cookie.
 */
#include "server/dashboard/Dashboard.h"

#include "server/content/Names.h"
#include "server/crypto/Digest.h"
#include "server/http/Form.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace sdserver {

namespace {

constexpr const char* kCookieName = "sd_admin";
constexpr const char* kHtml = "text/html; charset=utf-8";

// Values[i] belongs to the chart's label i. Color is written into the SVG unescaped, so it must
// stay a fixed literal and not come from stored data.
struct Series {
    std::string Name;
    std::string Color;
    std::vector<double> Values;
};

std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// The %g format drops trailing zeros, so an axis of 1 in five steps reads 0.2, 0.4 and so on. From
// a million up it switches to the exponent form, as in 1e+06.
std::string Tick(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string Whole(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

// A grouped bar chart: one group per label, one bar per series. The plot area is `kPlotHeight`
// pixels tall, and a bar's height is its value over the axis maximum times that height.
constexpr double kPlotHeight = 200;

// The id goes into the markup as it is, so callers pass plain literals; title, labels and series
// names are escaped here.
std::string BarChart(const std::string& id, const std::string& title, const std::vector<std::string>& labels,
                     const std::vector<Series>& series) {
    double max = 0;
    for (const auto& s : series)
        for (double v : s.Values)
            max = std::max(max, v);
    // A round axis maximum (1, 2 or 5 times a power of ten) split into round steps.
    double axis = 1;
    int steps = 5;
    // Tries 1, 2 and 5 times each power until the largest value fits. A maximum of 37 fails at 1,
    // 2, 5, 10 and 20 and gets 50, with a tick every 10; 150 gets 200 in four steps of 50. With no
    // data the maximum is 0 and the axis stays 1, so the divisions by it below are sound.
    for (double power = 1;; power *= 10) {
        if (max <= power) { axis = power; steps = 5; break; }
        if (max <= 2 * power) { axis = 2 * power; steps = 4; break; }
        if (max <= 5 * power) { axis = 5 * power; steps = 5; break; }
    }
    const double bar = 16, gap = 18, left = 48, top = 34, bottom = 96;
    // One label's share of the width: three series take 3 * 16 + 18 = 66 pixels, so ten labels
    // make a chart of 48 + 660 + 16 = 724. Charts with few labels are held at 360.
    const double group = static_cast<double>(series.size()) * bar + gap;
    const double width = std::max(360.0, left + static_cast<double>(labels.size()) * group + 16);
    const double height = top + kPlotHeight + bottom;
    std::ostringstream o;
    o << "<figure><figcaption>" << HtmlEscape(title) << "</figcaption>";
    o << "<svg class=\"chart\" id=\"" << id << "\" data-chart=\"" << id << "\" data-axis-max=\"" << Whole(axis)
      << "\" data-plot-height=\"" << Whole(kPlotHeight) << "\" width=\"" << Number(width) << "\" height=\""
      << Number(height) << "\" viewBox=\"0 0 " << Number(width) << " " << Number(height)
      << "\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" aria-label=\"" << HtmlEscape(title) << "\">";
    for (int t = 0; t <= steps; ++t) {
        // SVG's y grows downwards, so step 0 is the baseline at 234 and the last step the top line
        // at 34.
        const double y = top + kPlotHeight - kPlotHeight * t / steps;
        o << "<line x1=\"" << left << "\" x2=\"" << Number(width - 8) << "\" y1=\"" << Number(y) << "\" y2=\""
          << Number(y) << "\" class=\"grid\"/>";
        o << "<text x=\"" << left - 6 << "\" y=\"" << Number(y + 4) << "\" class=\"tick\">" << Tick(axis * t / steps)
          << "</text>";
    }
    if (labels.empty())
        o << "<text x=\"" << left + 12 << "\" y=\"" << top + kPlotHeight / 2 << "\" class=\"empty\">no data yet</text>";
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const double x0 = left + 8 + static_cast<double>(i) * group;
        for (std::size_t s = 0; s < series.size(); ++s) {
            // A series shorter than the labels is drawn as zero there instead of being read past
            // its end.
            const double v = i < series[s].Values.size() ? series[s].Values[i] : 0;
            // A value of 30 on an axis of 50 is 120 pixels tall, and its rectangle starts at y =
            // 34 + 200 - 120 = 114 so that it stands on the baseline.
            const double h = kPlotHeight * v / axis;
            const double x = x0 + static_cast<double>(s) * bar;
            o << "<rect class=\"bar\" data-series=\"" << HtmlEscape(series[s].Name) << "\" data-label=\""
              << HtmlEscape(labels[i]) << "\" data-value=\"" << Whole(v) << "\" x=\"" << Number(x) << "\" y=\""
              << Number(top + kPlotHeight - h) << "\" width=\"" << bar - 2 << "\" height=\"" << Number(h)
              << "\" fill=\"" << series[s].Color << "\"><title>" << HtmlEscape(series[s].Name) << " "
              << HtmlEscape(labels[i]) << ": " << Whole(v) << "</title></rect>";
        }
        // Centres on the bars without the gap after them: two series make a group of 50, and 25 -
        // 9 = 16 is the middle of their 32 pixels. The rotation comes after the translation, so
        // the text turns about its own starting point.
        o << "<text class=\"label\" transform=\"translate(" << Number(x0 + group / 2 - gap / 2) << ","
          << Number(top + kPlotHeight + 12) << ") rotate(30)\">" << HtmlEscape(labels[i]) << "</text>";
    }
    double lx = left;
    for (const auto& s : series) {
        o << "<rect x=\"" << Number(lx) << "\" y=\"" << Number(6.0) << "\" width=\"10\" height=\"10\" fill=\""
          << s.Color << "\"/><text x=\"" << Number(lx + 14) << "\" y=\"" << Number(15.0) << "\" class=\"legend\">"
          << HtmlEscape(s.Name) << "</text>";
        // The server cannot measure text, so the room is estimated at 8 pixels per byte of the
        // name plus 24 for the swatch and spacing: "installs" takes 88.
        lx += 24 + 8 * static_cast<double>(s.Name.size());
    }
    o << "</svg></figure>";
    return o.str();
}

// The style has to stay inside the page, because the Content-Security-Policy sent with it allows
// inline styles but no stylesheet from elsewhere.
const char* kStyle = R"(<style>
body{font-family:"DejaVu Sans",sans-serif;margin:24px;color:#1d2230;background:#f6f4ef}
h1{font-size:22px;margin:0 0 4px} h2{font-size:17px;margin:28px 0 8px}
a{color:#204c8c} figure{margin:8px 0;display:inline-block;background:#fff;padding:8px 12px;border-radius:6px;
box-shadow:0 1px 3px rgba(0,0,0,.15)} figcaption{font-weight:bold;font-size:13px;margin-bottom:4px}
.grid{stroke:#e2e2e2} .tick{font-size:10px;text-anchor:end;fill:#666} .label{font-size:10px;fill:#333}
.legend{font-size:11px;fill:#333} .empty{font-size:13px;fill:#999}
table{border-collapse:collapse;background:#fff;font-size:13px} td,th{padding:4px 10px;border-bottom:1px solid #eee;text-align:right}
td:first-child,th:first-child,td:nth-child(2),th:nth-child(2){text-align:left}
</style>)";

// After layout the page notes each bar's drawn height, so a browser test can compare what was
// rendered with the data.
const char* kDrawnScript = R"(<script>
document.querySelectorAll('rect.bar').forEach(function(r){
  r.setAttribute('data-drawn-height', r.getBoundingClientRect().height.toFixed(1));
});
document.body.setAttribute('data-drawn', String(document.querySelectorAll('svg.chart').length));
</script>)";

// The title is plain text and is escaped here; the body must already be HTML. The script comes
// last so that the bars it measures exist when it runs.
std::string Page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + HtmlEscape(title) +
           "</title>" + kStyle + "</head><body>" + body + kDrawnScript + "</body></html>";
}

std::string CookieToken(const std::string& cookies) {
    const std::string key = std::string(kCookieName) + "=";
    std::size_t pos = 0;
    while (pos < cookies.size()) {
        while (pos < cookies.size() && (cookies[pos] == ' ' || cookies[pos] == ';'))
            ++pos;
        auto end = cookies.find(';', pos);
        if (end == std::string::npos) end = cookies.size();
        // Compared only where a pair begins, so a cookie whose name merely ends in the same
        // letters does not match. In "a=1; sd_admin=xyz" the pair starts at 5 and ends at 17,
        // which leaves 17 - 5 - 9 = 3 characters for the token.
        if (cookies.compare(pos, key.size(), key) == 0) return cookies.substr(pos + key.size(), end - pos - key.size());
        pos = end;
    }
    return "";
}

// Each row from the store adds one label and one value to each series of its chart; that keeps the
// indexes in step, so a new series must be filled in the same loop.
std::string ProjectPage(Store& store, const Project& p) {
    std::ostringstream o;
    o << "<p><a href=\"/dashboard\">All projects</a></p><h1>" << HtmlEscape(p.Name) << " <small>(" << p.Id
      << ")</small></h1>";

    auto days = store.InstallsAndSessions(p.Id);
    std::vector<std::string> dayLabels;
    Series installs{"installs", "#2f6fd0", {}}, sessions{"sessions", "#f0a030", {}};
    for (const auto& d : days) {
        dayLabels.push_back(d.Day);
        installs.Values.push_back(static_cast<double>(d.Installs));
        sessions.Values.push_back(static_cast<double>(d.Sessions));
    }
    o << "<h2>Installs and sessions per day</h2>" << BarChart("days", "Installs and sessions per day (UTC)", dayLabels, {installs, sessions});

    auto funnel = store.LevelFunnel(p.Id);
    std::vector<std::string> levels;
    Series starts{"starts", "#5a8f3c", {}}, wins{"wins", "#2f6fd0", {}}, fails{"fails", "#c8433a", {}};
    for (const auto& r : funnel) {
        levels.push_back(r.Level);
        starts.Values.push_back(static_cast<double>(r.Starts));
        wins.Values.push_back(static_cast<double>(r.Wins));
        fails.Values.push_back(static_cast<double>(r.Fails));
    }
    o << "<h2>Level funnel</h2>" << BarChart("funnel", "Starts, wins and fails per level", levels, {starts, wins, fails});

    auto promo = store.PromoStats(p.Id);
    std::vector<std::string> promoLabels;
    Series displays{"displays", "#7a52b3", {}}, clicks{"clicks", "#e0604a", {}};
    o << "<h2>House ads</h2>";
    // Filled in the same loop as the chart's series but shown below the chart, hence a stream of
    // its own.
    std::ostringstream table;
    table << "<table id=\"promo-table\"><tr><th>Promoted game</th><th>Kind</th><th>Displays</th><th>Clicks</th>"
             "<th>Click-through</th></tr>";
    for (const auto& r : promo) {
        promoLabels.push_back(r.Game + " " + r.Kind);
        displays.Values.push_back(static_cast<double>(r.Displays));
        clicks.Values.push_back(static_cast<double>(r.Clicks));
        // Share of displays that were clicked: 3 clicks on 40 displays give "7.5 %". Without
        // displays there is no rate, and the dash also avoids dividing by zero.
        const std::string ctr =
            r.Displays > 0 ? Number(100.0 * static_cast<double>(r.Clicks) / static_cast<double>(r.Displays)) + " %" : "–";
        table << "<tr class=\"promo\" data-game=\"" << HtmlEscape(r.Game) << "\" data-kind=\"" << HtmlEscape(r.Kind)
              << "\" data-ctr=\"" << HtmlEscape(ctr) << "\"><td>" << HtmlEscape(r.Game) << "</td><td>"
              << HtmlEscape(r.Kind) << "</td><td>" << r.Displays << "</td><td>" << r.Clicks << "</td><td>" << ctr
              << "</td></tr>";
    }
    table << "</table>";
    o << BarChart("promo", "Displays and clicks per promoted game and kind", promoLabels, {displays, clicks});
    o << "<h2>Click-through rates</h2>" << table.str();
    return Page(p.Name + " – Slap Duel studio dashboard", o.str());
}

} // namespace

// Both kinds of quote are replaced, so the result fits an attribute quoted either way. Escape a
// text once only: a second pass would turn "&lt;" into "&amp;lt;".
std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

Answer ServeDashboard(Store& store, const std::string& adminToken, const DashboardRequest& r) {
    // Must come before the comparisons, since an empty admin token would equal an empty bearer
    // token.
    if (adminToken.empty())
        return Bad(403, "the dashboard is closed: start the server with --admin-token or SLAPDUEL_ADMIN_TOKEN");
    bool fromQuery = false;
    bool allowed = false;
    // Only the first source present is tried: query, then header, then cookie. A wrong query token
    // is therefore refused even when the browser also holds a good cookie.
    if (!r.QueryToken.empty()) {
        allowed = SameSecret(r.QueryToken, adminToken);
        fromQuery = allowed;
    } else if (r.Authorization.rfind("Bearer ", 0) == 0) {
        allowed = SameSecret(r.Authorization.substr(7), adminToken);
    } else {
        const std::string c = CookieToken(r.Cookie);
        allowed = !c.empty() && SameSecret(c, adminToken);
    }
    if (!allowed) return Bad(401, "admin token required");

    Answer a;
    a.ContentType = kHtml;
    a.Headers.emplace_back("Cache-Control", "no-store");
    a.Headers.emplace_back("Content-Security-Policy",
                           "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src 'self'");
    // Only a right token from the query is stored, so that the links between pages work without
    // repeating it. HttpOnly hides it from page scripts, and with no expiry given it lasts for the
    // browser session.
    if (fromQuery)
        a.Headers.emplace_back("Set-Cookie", std::string(kCookieName) + "=" + adminToken +
                                                 "; Path=/dashboard; HttpOnly; SameSite=Strict");
    if (r.Path == "/dashboard" || r.Path == "/dashboard/") {
        std::ostringstream o;
        o << "<h1>Slap Duel studio dashboard</h1><h2>Projects</h2><ul>";
        for (const auto& p : store.ListProjects())
            o << "<li><a class=\"project\" href=\"/dashboard/project/" << p.Id << "\">" << HtmlEscape(p.Name) << " ("
              << p.Id << ")</a>" << (p.Active ? "" : " – inactive") << "</li>";
        o << "</ul>";
        a.Body = Page("Slap Duel studio dashboard", o.str());
        return a;
    }
    const std::string prefix = "/dashboard/project/";
    if (r.Path.rfind(prefix, 0) == 0) {
        auto id = ParseInt(r.Path.substr(prefix.size()));
        // An unreadable, non-positive or unknown id falls through to the same 404. That answer is
        // built afresh, so the headers gathered above, the cookie among them, are not sent with
        // it.
        if (id && *id > 0)
            if (auto p = store.FindProject(*id)) {
                a.Body = ProjectPage(store, *p);
                return a;
            }
    }
    return Bad(404, "not found");
}

} // namespace sdserver

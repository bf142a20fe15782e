#pragma once
// The studio's analytics dashboard: one page per project with installs and sessions per day,
// the level funnel and house-ad displays and clicks, drawn by the server as SVG charts (every
// bar carries its label and value as data attributes, so a test can read what was drawn).
#include "server/http/Answer.h"
#include "server/store/Store.h"

#include <string>

namespace sdserver {

struct DashboardRequest {
    std::string Path;          // "/dashboard" or "/dashboard/project/<id>"
    std::string QueryToken;    // ?token=…, remembered in a cookie once it is right
    std::string Authorization; // "Bearer …"
    std::string Cookie;
};

// `adminToken` empty keeps the dashboard closed. Tokens are compared in constant time.
Answer ServeDashboard(Store& store, const std::string& adminToken, const DashboardRequest& request);

// Escapes text for HTML content and attribute values.
std::string HtmlEscape(const std::string& text);

} // namespace sdserver

#pragma once
// Every route the game and the desktop kits call, as plain functions from a request's parts
// to an answer. The socket layer (HttpServer) only reads requests and writes these answers.
#include "server/http/Answer.h"
#include "server/http/Form.h"
#include "server/store/Store.h"

#include <map>
#include <string>

namespace sdserver {

enum class RegionMode { Eea, Outside, Error };

// Project data the game fetches at start-up.
Answer FetchProject(Store& store, const Form& form);    // "/lmc/fetchproject.php"
Answer FetchPlacements(Store& store, const Form& form); // "/lmc/fetchadplacements.php"
Answer FetchMediation(Store& store, const Form& form);  // "/fh/fetchMediationData.php"

// House ads: the catalogue (two lines), the ad-file list, and the files themselves.
Answer FetchCatalogue(Store& store, const Form& form); // "/tamselads/scripts/fetchcpproject.php"
Answer FetchAdFiles(Store& store, const Form& form);   // "/tamselads/scripts/fetchcpadurl.php"
// `link` is the path after "/tamselads/ads/" (already %-decoded).
Answer ServeAdFile(Store& store, const std::string& adsRoot, const std::string& link);

// The region lookup of the consent flow.
Answer RegionLookup(RegionMode mode); // "/getconfig/pubvendors"

// The desktop kits: a signed batch of analytics events and attribution connects. `headers`
// holds the request's headers with lower-case names.
Answer PostEvents(Store& store, const std::multimap<std::string, std::string>& headers, const std::string& body);
Answer PostConnect(Store& store, const std::multimap<std::string, std::string>& headers, const std::string& body);

// Header names of the signed kits' requests.
inline constexpr const char* kProjectHeader = "X-Project-Id";
inline constexpr const char* kSignatureHeader = "X-Signature"; // hex HMAC-SHA256 of the body

// The most events one batch may carry.
inline constexpr std::size_t kMaxEventsPerBatch = 500;

} // namespace sdserver

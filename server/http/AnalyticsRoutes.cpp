// The desktop kits' analytics: signed event batches and attribution connects.
//
// Both requests carry the project in the header X-Project-Id and, in X-Signature, the hex
// HMAC-SHA256 of the exact body under the project's analytics secret (which the server never
// sends). An event batch is JSON:
//   {"Events":[{"Id":"…","Time":1766000000,"Install":"…","Type":"progression",
//               "Status":"start","Levels":["7"]},
//              {"Id":"…","Time":…,"Install":"…","Type":"design","Event":"TamselAds:Clicked:Google:ICON:Name"}]}
// ("Install" is left out of the events of a player who refused consent) and is answered
// {"Stored":n,"Duplicates":m} once it is on disk; an event id already stored
// is not counted again, so a batch resent after a lost answer does no harm. A connect is a
// form: InstallId, Event (install, open or resume), Platform, Version and, optionally, Time
// (the device's clock in seconds since 1970; the server's clock otherwise).
#include "server/content/Names.h"
#include "server/http/ProjectCheck.h"
#include "server/http/Routes.h"

#include <ctime>
#include <nlohmann/json.hpp>

namespace sdserver {

namespace {

const std::string* Header(const std::multimap<std::string, std::string>& headers, const std::string& lowerName) {
    auto it = headers.find(lowerName);
    return it == headers.end() ? nullptr : &it->second;
}

bool PlainId(const std::string& s, std::size_t max) {
    if (s.empty() || s.size() > max) return false;
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '.') return false;
    return true;
}

bool PlainText(const std::string& s, std::size_t max) {
    if (s.size() > max) return false;
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

// The project named by the headers, when the body's signature is that project's.
std::variant<ProjectAccess, Answer> SignedProject(Store& store, const std::multimap<std::string, std::string>& headers,
                                                  const std::string& body) {
    const std::string* project = Header(headers, "x-project-id");
    const std::string* signature = Header(headers, "x-signature");
    if (!project) return Bad(400, "missing header X-Project-Id");
    if (!signature) return Bad(400, "missing header X-Signature");
    auto id = ParseInt(*project);
    if (!id) return Bad(400, "X-Project-Id is not a number");
    Digest given{};
    if (!FromHex(*signature, given)) return Bad(400, "X-Signature is not 64 hex digits");
    std::optional<ProjectAccess> access;
    if (*id > 0) access = store.Access(*id);
    if (!access) return Sorry("project not found");
    // No secret (one that no longer opens) signs nothing: an empty HMAC key anyone can use.
    if (access->AnalyticsSecret.empty() || !SameDigest(HmacSha256(access->AnalyticsSecret, body), given))
        return Sorry("invalid signature");
    return std::move(*access);
}

} // namespace

Answer PostEvents(Store& store, const std::multimap<std::string, std::string>& headers, const std::string& body) {
    auto signedProject = SignedProject(store, headers, body);
    if (auto* a = std::get_if<Answer>(&signedProject)) return *a;
    const auto& access = std::get<ProjectAccess>(signedProject);
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return Bad(400, "the body is not a JSON object");
    auto list = json.find("Events");
    if (list == json.end() || !list->is_array()) return Bad(400, "the body has no \"Events\" array");
    if (list->size() > kMaxEventsPerBatch) return Bad(400, "a batch holds at most 500 events");
    std::vector<Event> events;
    events.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto& j = (*list)[i];
        const std::string where = "event " + std::to_string(i) + ": ";
        if (!j.is_object()) return Bad(400, where + "not an object");
        Event e;
        auto str = [&](const char* key, std::string& out) {
            auto it = j.find(key);
            if (it == j.end() || !it->is_string()) return false;
            out = it->get<std::string>();
            return true;
        };
        if (!str("Id", e.Id) || !PlainId(e.Id, 64)) return Bad(400, where + "\"Id\" is 1 to 64 of A-Z a-z 0-9 - _ .");
        // A player who refused consent is not told apart: such events carry no install id.
        if (j.contains("Install") && (!str("Install", e.InstallId) || !PlainId(e.InstallId, 64)))
            return Bad(400, where + "\"Install\" is 1 to 64 of A-Z a-z 0-9 - _ .");
        auto t = j.find("Time");
        if (t == j.end() || !t->is_number_integer() || t->get<std::int64_t>() < 0 ||
            t->get<std::int64_t>() > 32503680000)
            return Bad(400, where + "\"Time\" is whole seconds since 1970");
        e.Time = t->get<std::int64_t>();
        std::string type;
        if (!str("Type", type)) return Bad(400, where + "missing \"Type\"");
        if (type == "progression") {
            e.Type = EventType::Progression;
            std::string status;
            if (!str("Status", status)) return Bad(400, where + "missing \"Status\"");
            if (status == "start") e.Status = 0;
            else if (status == "complete") e.Status = 1;
            else if (status == "fail") e.Status = 2;
            else return Bad(400, where + "\"Status\" is start, complete or fail");
            auto levels = j.find("Levels");
            if (levels == j.end() || !levels->is_array() || levels->empty() || levels->size() > 2)
                return Bad(400, where + "\"Levels\" holds one or two texts");
            for (std::size_t k = 0; k < levels->size(); ++k) {
                const auto& l = (*levels)[k];
                if (!l.is_string() || !PlainText(l.get<std::string>(), 64) || l.get<std::string>().empty())
                    return Bad(400, where + "a level is a text of 1 to 64 characters");
                (k == 0 ? e.Level1 : e.Level2) = l.get<std::string>();
            }
        } else if (type == "design") {
            e.Type = EventType::Design;
            if (!str("Event", e.Design) || e.Design.empty() || !PlainText(e.Design, 200))
                return Bad(400, where + "\"Event\" is a text of 1 to 200 characters");
        } else {
            return Bad(400, where + "\"Type\" is progression or design");
        }
        events.push_back(std::move(e));
    }
    auto result = store.IngestEvents(access.Record.Id, events);
    nlohmann::ordered_json j;
    j["Stored"] = result.Stored;
    j["Duplicates"] = result.Duplicates;
    return Ok(j.dump());
}

Answer PostConnect(Store& store, const std::multimap<std::string, std::string>& headers, const std::string& body) {
    auto signedProject = SignedProject(store, headers, body);
    if (auto* a = std::get_if<Answer>(&signedProject)) return *a;
    const auto& access = std::get<ProjectAccess>(signedProject);
    std::string error;
    Form form = Form::FromUrlEncoded(body, error);
    if (!error.empty()) return Bad(400, error);
    if (auto bad = MissingField(form, {"InstallId", "Event", "Platform", "Version"})) return *bad;
    Connect c;
    c.InstallId = *form.Get("InstallId");
    if (!PlainId(c.InstallId, 64)) return Bad(400, "InstallId is 1 to 64 of A-Z a-z 0-9 - _ .");
    const std::string& event = *form.Get("Event");
    if (event == "install") c.Event = 0;
    else if (event == "open") c.Event = 1;
    else if (event == "resume") c.Event = 2;
    else return Bad(400, "Event is install, open or resume");
    if (auto bad = CheckName(form, "Platform", static_cast<int>(NameSet::Platform), c.Platform)) return *bad;
    c.Version = *form.Get("Version");
    if (!PlainText(c.Version, 32)) return Bad(400, "Version is a text of at most 32 characters");
    c.Time = static_cast<std::int64_t>(std::time(nullptr));
    if (const std::string* t = form.Get("Time")) { // the device's clock, as events carry it
        auto v = ParseInt(*t);
        if (!v || *v < 0) return Bad(400, "Time is whole seconds since 1970");
        c.Time = *v;
    }
    store.RecordConnect(access.Record.Id, c);
    return Ok(R"({"Recorded":true})");
}

} // namespace sdserver

// The house-ad requests: the catalogue of promoted games, their ad files, and the files.
#include "server/content/ContentRules.h"
#include "server/content/Names.h"
#include "server/http/ProjectCheck.h"
#include "server/http/Routes.h"

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <cctype>
#include <sys/stat.h>
#include <unistd.h>

namespace sdserver {

namespace {
constexpr int kMaxAdFileProjects = 100;
}

// Answers two JSON documents on separate lines, not one: first the promoted ids, then their texts.
// With project 7 that is {"Data":[{"Id":7}]}, a newline, and
// {"Data":[{"Project":7,"PromoMessage":"..."}]}. Whatever CheckProject refuses is returned
// unchanged.
Answer FetchCatalogue(Store& store, const Form& form) {
    auto checked = CheckProject(store, form, {"ProjectId", "Signature", "Platform", "Brand", "Category"});
    if (auto* a = std::get_if<Answer>(&checked)) return *a;
    const auto& c = std::get<CheckedProject>(checked);
    auto cat = store.CatalogueFor(c.Access.Record.Id, c.Platform);
    if (cat.Projects.empty()) return Ok("No Promo Message Synced");
    nlohmann::ordered_json ids = nlohmann::ordered_json::array(), texts = nlohmann::ordered_json::array();
    for (int id : cat.Projects)
        ids.push_back({{"Id", id}});
    for (const auto& t : cat.Texts) {
        nlohmann::ordered_json row;
        row["Project"] = t.Project;
        row["PromoMessage"] = t.Text;
        texts.push_back(std::move(row));
    }
    nlohmann::ordered_json line1, line2;
    line1["Data"] = std::move(ids);
    line2["Data"] = std::move(texts);
    return Ok(line1.dump() + "\n" + line2.dump());
}

// Takes Count and the fields ProjectId1 to ProjectId<Count>. The whole form is checked before the
// store is asked anything, so a malformed request costs no lookup; only then is the signature
// compared, by its digest.
Answer FetchAdFiles(Store& store, const Form& form) {
    if (auto bad = MissingField(form, {"Signature", "Platform", "Count"})) return *bad;
    auto count = ParseInt(*form.Get("Count"));
    if (!count) return Bad(400, "Count is not a number");
    if (*count < 0 || *count > kMaxAdFileProjects) return Bad(400, "Count is 0 to 100");
    int numberedFields = 0;
    const std::string stem = "ProjectId";
    for (const auto& [name, value] : form.Fields()) {
        // A bare "ProjectId" or a name with another start is no numbered field and is passed over,
        // as is one like "ProjectIdX", whose rest is not all digits.
        if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) continue;
        const std::string digits = name.substr(stem.size());
        if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) continue;
        auto position = ParseInt(digits);
        // A leading zero is refused because "ProjectId01" would parse as position 1 and be
        // counted, yet the loop below looks up "ProjectId1".
        if (!position || *position < 1 || *position > *count || digits[0] == '0')
            return Bad(400, "field " + name + " is outside ProjectId1 to ProjectId" + std::to_string(*count));
        ++numberedFields;
    }
    // Field names are unique in a form and each counted one has a distinct position from 1 to
    // Count, so equal numbers mean that no position is absent. With Count=2, ProjectId1 alone
    // gives 1 and is refused. The loop below relies on this when it dereferences Get without a
    // null check.
    if (numberedFields != *count) return Bad(400, "Count does not match the number of ProjectId fields");
    std::vector<int> ids;
    for (int i = 1; i <= *count; ++i) {
        const std::string field = "ProjectId" + std::to_string(i);
        auto id = ParseInt(*form.Get(field));
        if (!id) return Bad(400, field + " is not a number");
        if (*id <= 0) return Bad(400, field + " is not a positive id");
        ids.push_back(*id);
    }
    int platform = 0;
    if (auto bad = CheckName(form, "Platform", static_cast<int>(NameSet::Platform), platform)) return *bad;
    if (!store.KnownSignature(Sha256(*form.Get("Signature")))) return Sorry("invalid signature");
    nlohmann::ordered_json data = nlohmann::ordered_json::array();
    for (const auto& e : store.AdFileList(ids, platform)) {
        nlohmann::ordered_json row;
        row["Name"] = e.Name;
        row["Project"] = e.Project;
        row["AdType"] = e.AdType;
        row["FileLink"] = e.FileLink;
        row["DownloadLink"] = e.DownloadLink;
        data.push_back(std::move(row));
    }
    nlohmann::ordered_json j;
    j["Data"] = std::move(data);
    return Ok(j.dump());
}

// Checks the link's form first, then asks the store for the file, and opens it on disk last, one
// path step at a time. Each failure gives the same 404, so the answer does not tell which step
// refused.
Answer ServeAdFile(Store& store, const std::string& adsRoot, const std::string& link) {
    // Only "<project id>/<file name>" of a live file is served; anything else is 404, so no
    // "..", absolute path or stray file in the folder is ever reached.
    Answer notFound = Bad(404, "not found");
    const auto slash = link.find('/');
    // At most nine digits before the slash, so the largest id, 999999999, fits an int and
    // std::stoi below cannot throw. Refusing a leading zero leaves each project one spelling:
    // "12/a" passes this line, "012/a" does not.
    if (slash == std::string::npos || slash == 0 || slash > 9 || link[0] == '0') return notFound;
    const std::string dir = link.substr(0, slash), name = link.substr(slash + 1);
    if (!std::all_of(dir.begin(), dir.end(), [](unsigned char c) { return std::isdigit(c); })) return notFound;
    if (!IsAdFileName(name))
        return notFound;
    auto file = store.FindAdFile(std::stoi(dir), name);
    if (!file) return notFound;
    // Neither the project's folder nor the file may be a symbolic link.
    int root = ::open(adsRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return notFound;
    int d = ::openat(root, dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(root);
    if (d < 0) return notFound;
    // O_NONBLOCK keeps the open from hanging on a named pipe without a writer; the fstat check
    // below then turns away whatever is not a regular file.
    int f = ::openat(d, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::close(d);
    if (f < 0) return notFound;
    struct stat st {};
    if (::fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(f);
        return notFound;
    }
    // Streamed from the open file, so a large video never sits whole in memory.
    Answer a;
    // The descriptor now belongs to the shared pointer, whose deleter closes it, so copies of the
    // answer share one open file. From here on nothing else may close f.
    a.File = std::shared_ptr<const int>(new int(f), [](const int* fd) {
        ::close(*fd);
        delete fd;
    });
    a.FileLength = static_cast<std::size_t>(st.st_size);
    a.ContentType = ContentTypeOf(name);
    // Clients may keep the file for a year without asking again, so new content needs a new file
    // name to reach them.
    a.Headers.emplace_back("Cache-Control", "public, max-age=31536000, immutable");
    return a;
}

} // namespace sdserver

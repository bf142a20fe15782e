/*
 * Screens a project request from the cheapest check to the dearest, so a malformed form is refused
 * before the store is read. CheckProject dereferences the fields that MissingField has just found,
 * so a caller's required list must hold ProjectId, Signature and Platform. The first check to fail
 * ends the chain, and its answer is returned in place of the project.
 */
#include "server/http/ProjectCheck.h"

#include "server/content/Names.h"

namespace sdserver {

std::optional<Answer> MissingField(const Form& form, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (!form.Has(n)) return Bad(400, std::string("missing field ") + n);
    return std::nullopt;
}

std::optional<Answer> CheckName(const Form& form, const char* field, int set, int& value) {
    auto v = ValueOf(static_cast<NameSet>(set), *form.Get(field));
    if (!v) {
        std::string list;
        for (const auto& n : Names(static_cast<NameSet>(set)))
            list += (list.empty() ? "" : ", ") + n;
        return Bad(400, std::string(field) + " is not one of " + list);
    }
    value = *v;
    return std::nullopt;
}

std::variant<CheckedProject, Answer> CheckProject(Store& store, const Form& form,
                                                  std::initializer_list<const char*> required) {
    if (auto bad = MissingField(form, required)) return *bad;
    auto id = ParseInt(*form.Get("ProjectId"));
    if (!id) return Bad(400, "ProjectId is not a number");
    CheckedProject out;
    if (auto bad = CheckName(form, "Platform", static_cast<int>(NameSet::Platform), out.Platform)) return *bad;
    // Brand and Category may be absent. When sent, a bad name is refused, but the value is dropped
    // and not compared with the project's record.
    int ignored = 0;
    if (form.Has("Brand"))
        if (auto bad = CheckName(form, "Brand", static_cast<int>(NameSet::Brand), ignored)) return *bad;
    if (form.Has("Category"))
        if (auto bad = CheckName(form, "Category", static_cast<int>(NameSet::Category), ignored)) return *bad;
    std::optional<ProjectAccess> access;
    // Zero and negative ids skip the store and fall into the same refusal as an unknown id.
    if (*id > 0) access = store.Access(*id);
    if (!access) return Sorry("project not found");
    if (!SameDigest(Sha256(*form.Get("Signature")), access->SignatureSha256)) return Sorry("invalid signature");
    // Tested after the signature, so a caller without the right one is not told whether the
    // project is live.
    if (!access->Record.Active) return Sorry("project record not synced");
    bool built = false;
    for (const auto& p : access->Platforms)
        built = built || p.Platform == out.Platform;
    if (!built) return Sorry("platform mismatch");
    out.Access = std::move(*access);
    return out;
}

} // namespace sdserver

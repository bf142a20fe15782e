#pragma once
// The checks every project request passes before it is answered: fields present, numbers and
// names well-formed (else 400), then the project known, the signature its developer's, the
// project live and built for the platform (else a "Sorry: " refusal).
#include "server/http/Answer.h"
#include "server/http/Form.h"
#include "server/store/Store.h"

#include <initializer_list>
#include <optional>
#include <variant>

namespace sdserver {

struct CheckedProject {
    ProjectAccess Access;
    int Platform = 0;
};

// The first missing field of `names`, as a 400 answer.
std::optional<Answer> MissingField(const Form& form, std::initializer_list<const char*> names);
// A field that must hold one of a set's enumerator names.
std::optional<Answer> CheckName(const Form& form, const char* field, int set, int& value);

std::variant<CheckedProject, Answer> CheckProject(Store& store, const Form& form,
                                                  std::initializer_list<const char*> required);

} // namespace sdserver

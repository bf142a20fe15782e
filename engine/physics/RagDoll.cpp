/*
 * Builds a doll's bones and acts on them as one set. The constructor collects the RigidBodies
 * under the root once, so bones made with AddBone() afterwards are not in Bodies. Calls on the
 * bodies go through that list of handles and pass over those that are gone.
 */
#include "engine/physics/RagDoll.h"

#include "engine/object/GameObject.h"

namespace engine {
namespace {
void Gather(GameObject& o, std::vector<Handle<RigidBody>>& out) {
    if (auto* rb = o.GetComponent<RigidBody>()) out.emplace_back(rb);
    for (const auto& child : o.Children())
        Gather(*child, out);
}
} // namespace

RagDoll::RagDoll(GameObject& root) : Root(&root) {
    Gather(root, Bodies);
}

GameObject& RagDoll::AddBone(GameObject& parent, const RagDollBoneDef& def, std::int16_t group) {
    GameObject* bone = GameObject::Create(def.Name, &parent);
    bone->Local.LocalPosition = def.LocalPosition;
    bone->Local.LocalRotation = def.LocalRotation;
    bone->AddComponent<RigidBody>(def.Body);
    ColliderDef shape = def.Shape;
    shape.Group = group;
    bone->AddComponent<Collider>(shape);
    // A first bone, placed under a plain object, gets no hinge.
    if (auto* parentBody = parent.GetComponent<RigidBody>())
        bone->AddComponent<HingeJoint>(Handle<RigidBody>(parentBody), def.Joint);
    return *bone;
}

std::int16_t RagDoll::NewGroup() {
    static int next = -1;
    std::int16_t g = static_cast<std::int16_t>(next);
    // Counts from -1 down to -32767, then starts again at -1, so the value fits 16 bits and is
    // never 0.
    next = next <= -32767 ? -1 : next - 1;
    return g;
}

void RagDoll::SetKinematic(bool kinematic) {
    for (auto& h : Bodies)
        if (RigidBody* rb = h.Get()) rb->SetKinematic(kinematic);
}

bool RagDoll::IsKinematic() const {
    for (auto& h : Bodies)
        if (RigidBody* rb = h.Get(); rb && !rb->IsKinematic()) return false;
    return true;
}

void RagDoll::SetCollidersEnabled(bool enabled, std::string_view keepTag) {
    GameObject* root = Root.Get();
    if (!root) return;
    for (Collider* c : root->GetComponentsInChildren<Collider>(true))
        if (keepTag.empty() || c->Owner().Tag != keepTag) c->SetEnabled(enabled);
}

float RagDoll::TotalMass() const {
    float total = 0.f;
    for (auto& h : Bodies)
        if (RigidBody* rb = h.Get()) total += rb->Mass();
    return total;
}

// Shares the impulse by mass: with impulse 10 and 20 kg in all, a 4 kg bone gets 2 and gains a
// speed of 0.5, like the others. With a struck bone, 5 is shared this way and that bone gets the
// other 5 on top.
void RagDoll::Knock(Vec2 direction, float impulse, const GameObject* at) {
    const Vec2 dir = direction.Normalized();
    const float total = TotalMass();
    if (total <= 0.f || dir == Vec2{}) return;
    RigidBody* hit = nullptr;
    if (at)
        for (auto& h : Bodies)
            if (RigidBody* rb = h.Get(); rb && rb->gameObject() == at) hit = rb;
    const float spread = hit ? impulse * 0.5f : impulse;
    for (auto& h : Bodies)
        if (RigidBody* rb = h.Get()) rb->AddImpulse(dir * (spread * rb->Mass() / total));
    if (hit) hit->AddImpulse(dir * (impulse - spread));
}

} // namespace engine

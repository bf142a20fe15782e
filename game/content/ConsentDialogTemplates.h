#pragma once
// The privacy consent dialog, one template per screen orientation:
// "Halcyra/Fairhaul/Privacy/Prefabs/Consent-Dialogue (Landscape)" and "(Portrait)". Built
// hidden under the consent component's object; its root carries the ConsentDialogue.
//
//   Consent-Dialogue (…)/Window/PrivacyToggle, …/PrivacyText, …/PrivacyButton,
//   …/ConsentToggle, …/ConsentText, …/AcceptButton, …/CloseButton
namespace Halcyra::Fairhaul::Content {

// Registers both templates with engine::Resources (again is harmless).
void RegisterConsentDialogTemplates();

} // namespace Halcyra::Fairhaul::Content

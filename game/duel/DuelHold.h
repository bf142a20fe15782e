#pragma once
// Whether the duel is on hold behind the level's pause dialog. While it is, the fighter takes
// no slap request (button, key or script), the aim marker neither drifts nor reads the slap
// key, and the duel camera holds its shot: the pause time scale is small but not zero, so
// without this the view would creep and a slap could be lined up on a standing marker.
bool DuelOnHold();

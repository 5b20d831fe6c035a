#pragma once

// Who else uses a patient database.

class FirebirdDatabase;

namespace calyra {

// Connections to the attached database other than the object's own:
// counted by the engine's monitoring tables, which see the connections of
// every program on every computer (the attached user names do not tell two
// connections of one user apart). -1 when they cannot be read.
int OtherConnections(FirebirdDatabase& database);

} // namespace calyra

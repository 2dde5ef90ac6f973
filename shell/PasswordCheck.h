#pragma once
// Salted one-way hashes of the users' passwords (libsodium's Argon2id string
// form). The rest of the shell reaches the hash only through these two calls.
#include <QString>

namespace velmora {

// The encoded hash of a password; empty when hashing fails.
QString hashUserPassword(const QString &plain);
// True when `plain` matches the stored hash (false for an empty or foreign hash).
bool verifyUserPassword(const QString &stored, const QString &plain);

} // namespace velmora

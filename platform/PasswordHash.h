#pragma once
#include <QString>

namespace velmora {

// Salted one-way hashes of user passwords (libsodium Argon2id, the encoded form
// "$argon2id$..." that carries its own salt and limits). Only hashes are stored.
class PasswordHash {
public:
    // The longest encoded hash, so the password column can be sized for it.
    static constexpr int kMaxEncodedLength = 127;

    // Throws std::runtime_error when the hash cannot be made (out of memory).
    static QString hash(const QString &password);
    // False for a wrong password and for anything that is not a hash of ours
    // (empty, clear text, damaged text).
    static bool verify(const QString &encoded, const QString &password);

    // Cost of new hashes. Interactive is the program's; Minimum is for tests,
    // which hash many passwords. Hashes of either cost verify the same way.
    enum class Cost { Interactive, Minimum };
    static void setCost(Cost cost);
    static Cost cost();
};

} // namespace velmora

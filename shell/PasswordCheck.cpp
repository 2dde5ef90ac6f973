/*
 * Turns a password into a libsodium hash string that carries its own salt and cost settings, so
 * checking needs nothing but that string and the typed password.
 */
#include "PasswordCheck.h"

#include <sodium.h>

namespace velmora {

QString hashUserPassword(const QString &plain)
{
    if (sodium_init() < 0)
        return {};
    const QByteArray pw = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verifyUserPassword(const QString &stored, const QString &plain)
{
    if (stored.isEmpty() || sodium_init() < 0)
        return false;
    const QByteArray h = stored.toLatin1();
    // crypto_pwhash_STRBYTES counts the terminating zero, so a text this long cannot be a hash
    // that hashUserPassword made.
    if (h.size() >= int(crypto_pwhash_STRBYTES))
        return false;
    const QByteArray pw = plain.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), quint64(pw.size())) == 0;
}

} // namespace velmora

/*
 * Makes Argon2id password strings and checks passwords against them through libsodium's
 * crypto_pwhash_str calls. Hashing and checking both initialise the library first and take the
 * password as UTF-8, so equal text gives equal bytes. The shared cost setting matters only to new
 * hashes, since an encoded string brings its own limits.
 */
#include "PasswordHash.h"

#include <QByteArray>
#include <atomic>
#include <sodium.h>
#include <stdexcept>

namespace velmora {
namespace {

std::atomic<PasswordHash::Cost> g_cost{PasswordHash::Cost::Interactive};

void ensureSodium()
{
    // sodium_init returns 1 when it has run before, so repeated calls are harmless and only a
    // negative result is a failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

void PasswordHash::setCost(Cost cost) { g_cost = cost; }
PasswordHash::Cost PasswordHash::cost() { return g_cost; }

QString PasswordHash::hash(const QString &password)
{
    ensureSodium();
    const QByteArray pw = password.toUtf8();
    const bool minimum = g_cost == Cost::Minimum;
    const unsigned long long ops = minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, pw.constData(), size_t(pw.size()), ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("password hash could not be made");
    return QString::fromLatin1(out);
}

bool PasswordHash::verify(const QString &encoded, const QString &password)
{
    ensureSodium();
    const QByteArray enc = encoded.trimmed().toLatin1();
    // The length test leaves room in buf for the closing zero: with crypto_pwhash_STRBYTES at 128,
    // 127 characters pass and 128 are refused.
    if (enc.isEmpty() || enc.size() >= int(crypto_pwhash_STRBYTES) || !enc.startsWith("$argon2"))
        return false;
    char buf[crypto_pwhash_STRBYTES] = {};
    memcpy(buf, enc.constData(), size_t(enc.size()));
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(buf, pw.constData(), size_t(pw.size())) == 0;
}

} // namespace velmora

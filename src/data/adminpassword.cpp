#include "data/adminpassword.h"

#include "data/crypt.h"
#include "platform/base/lazylibrary.h"
#include "platform/db/clientdataset.h"
#include "platform/db/databaseerror.h"
#include "platform/db/field.h"
#include "platform/db/fielddefs.h"

#include <QRandomGenerator>

#include <openssl/evp.h>

namespace AdminPassword {

namespace {
const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A stored count outside this range is refused rather than run: a crafted file must not make the
// prompt spin for minutes.
constexpr int kMaxIterations = 10'000'000;

// The two functions of OpenSSL's libcrypto the hash needs, bound at the first password checked
// or set: the library is not loaded at the program's start.
struct Crypto {
    decltype(&::PKCS5_PBKDF2_HMAC) pbkdf2 = nullptr;
    decltype(&::EVP_sha256) sha256 = nullptr;
    QString error;
};

const Crypto& crypto()
{
    static const Crypto functions = [] {
        static LazyLibrary library(QStringLiteral(TESSARY_CRYPTO_LIBRARY));
        Crypto f;
        library.bind(f.pbkdf2, "PKCS5_PBKDF2_HMAC");
        library.bind(f.sha256, "EVP_sha256");
        f.error = library.errorString();
        return f;
    }();
    return functions;
}

// Empty, with the reason in `error`, when the hash cannot be computed; an empty key matches no
// stored hash.
QByteArray derive(const QString& clear, const QByteArray& salt, int iterations, QString* error = nullptr)
{
    const Crypto& c = crypto();
    if (!c.error.isEmpty()) {
        if (error)
            *error = c.error;
        return QByteArray();
    }
    const QByteArray password = normalized(clear).toUtf8();
    QByteArray key(kHashBytes, Qt::Uninitialized);
    if (c.pbkdf2(password.constData(), int(password.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                 int(salt.size()), iterations, c.sha256(), int(key.size()),
                 reinterpret_cast<unsigned char*>(key.data()))
        != 1) {
        if (error)
            *error = QStringLiteral("PBKDF2 failed");
        return QByteArray();
    }
    return key;
}

// Constant-time comparison: the time taken says nothing about how much of the hash matched.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

QString normalized(const QString& clear)
{
    return clear.toUpper();
}

QString hash(const QString& clear, int iterations)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    // A hash that could not be computed is never stored: it would match no password, and the
    // administrator would be locked out.
    QString error;
    const QByteArray key = derive(clear, salt, iterations, &error);
    if (key.isEmpty())
        throw EDatabaseError(QStringLiteral("The password could not be hashed: %1").arg(error));
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

namespace {
// The rounds of a stored hash; 0 when it is not one of ours or its count is out of range.
int iterationsOf(const QStringList& parts)
{
    if (parts.size() != 4 || parts[0] != kScheme)
        return 0;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    return ok && iterations >= 1 && iterations <= kMaxIterations ? iterations : 0;
}
}

bool isWeakerThanCurrent(const QString& stored)
{
    const int iterations = iterationsOf(stored.split(QLatin1Char('$')));
    return iterations > 0 && iterations < kIterations;
}

bool verify(const QString& clear, const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    const int iterations = iterationsOf(parts);
    if (iterations == 0)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || expected.size() != kHashBytes)
        return false;
    return sameBytes(derive(clear, salt, iterations), expected);
}

void openFile(TClientDataSet& dataSet, const QString& fileName, quint8 scrambleByte)
{
    dataSet.Close();
    dataSet.FieldDefs()->Clear();
    dataSet.SetFileName(fileName);
    dataSet.Open();
    dataSet.First();
    const TField* hashField = dataSet.FindField(kHashField);
    const TField* oldField = dataSet.FindField(QStringLiteral("PASSWORD"));
    const QString scrambled = oldField && !dataSet.IsEmpty() ? oldField->AsString() : QString();
    if (hashField && scrambled.isEmpty()) {
        if (dataSet.IsEmpty()) {
            dataSet.Append();
            dataSet.Post();
        }
        return;
    }

    // The older form: read the scrambled password once and keep only its hash.
    const TField* insertField = dataSet.FindField(QStringLiteral("INSERT"));
    const QString insert = insertField && !dataSet.IsEmpty() ? insertField->AsString() : QString();
    QString newHash = hashField && !dataSet.IsEmpty() ? hashField->AsString() : QString();
    if (!scrambled.isEmpty())
        newHash = hash(scramblePassword(scrambled, scrambleByte));
    dataSet.Close();
    dataSet.SetFileName(QString());
    dataSet.FieldDefs()->Clear();
    dataSet.FieldDefs()->Add(QStringLiteral("PASSWORD"), Db::ftString, 10);
    dataSet.FieldDefs()->Add(QStringLiteral("INSERT"), Db::ftString, 1);
    dataSet.FieldDefs()->Add(kHashField, Db::ftString, kHashFieldSize);
    dataSet.CreateDataSet();
    dataSet.Append();
    dataSet.FieldByName(QStringLiteral("INSERT"))->SetAsString(insert);
    dataSet.FieldByName(kHashField)->SetAsString(newHash);
    dataSet.Post();
    dataSet.SaveToFile(fileName);
    dataSet.SetFileName(fileName);
    dataSet.MergeChangeLog();
}

QString storedHash(const TClientDataSet& dataSet)
{
    const TField* field = dataSet.FindField(kHashField);
    return field ? field->AsString() : QString();
}

void store(TClientDataSet& dataSet, const QString& clear)
{
    dataSet.First();
    dataSet.Edit();
    dataSet.FieldByName(kHashField)->SetAsString(hash(clear));
    dataSet.Post();
    dataSet.SaveToFile();
}

bool check(TClientDataSet& dataSet, const QString& clear)
{
    const QString stored = storedHash(dataSet);
    if (!verify(clear, stored))
        return false;
    if (isWeakerThanCurrent(stored)) {
        try {
            store(dataSet, clear);
        } catch (const std::exception&) {
            // The file could not be written (read-only, full disk): it keeps the old hash, which
            // still matches, and the next check tries again.
            dataSet.Cancel();
        }
    }
    return true;
}

} // namespace AdminPassword

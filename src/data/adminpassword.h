#pragma once

#include <QByteArray>
#include <QString>

class TClientDataSet;

// The administrator password that opens the users window.
//
// It is kept as a salted PBKDF2-HMAC-SHA256 hash in field "SENHAHASH" of the password file
// ("parametros.cds"), in the form "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>". Older
// files keep it scrambled (every byte XOR a fixed byte) in field "PASSWORD"; such a file is upgraded
// the first time it is opened: the scrambled text is read once, hashed, and "PASSWORD" is emptied.
// Passwords are compared in capitals, as the prompt types them.
namespace AdminPassword {

// PBKDF2-SHA256 rounds of a new hash (today's guidance: at least 600,000). A stored hash with
// fewer is replaced by a new one the next time the password is entered right.
inline constexpr int kIterations = 600000;
inline const QString kHashField = QStringLiteral("SENHAHASH");
inline constexpr int kHashFieldSize = 120;

// The text as it is hashed and compared: in capitals.
QString normalized(const QString& clear);
// A new hash of `clear` (normalized) with a fresh random salt; raises EDatabaseError when it cannot
// be computed.
QString hash(const QString& clear, int iterations = kIterations);
// True when `stored` is a hash made by hash() of the same text. An empty or malformed `stored`
// matches nothing, not even an empty password.
bool verify(const QString& clear, const QString& stored);
// True when `stored` is a well-formed hash made with fewer than kIterations rounds.
bool isWeakerThanCurrent(const QString& stored);

// Opens the password file `fileName` in `dataSet` (creating it with the fields "PASSWORD",
// "INSERT" and "SENHAHASH" when it does not exist is left to the caller: a missing file raises the
// client dataset's error). A file without "SENHAHASH", or with a scrambled password still in
// "PASSWORD", is rewritten in the new form (scrambled with `scrambleByte`). The dataset is left open
// on its first record (one is appended when the file has none).
void openFile(TClientDataSet& dataSet, const QString& fileName, quint8 scrambleByte);
// The stored hash of the open file; empty when no password is set.
QString storedHash(const TClientDataSet& dataSet);
// Stores a new password (hashed) in the open file and writes the file.
void store(TClientDataSet& dataSet, const QString& clear);
// Checks `clear` against the password of the open file. When it matches a hash of fewer rounds
// than kIterations, the file gets a new hash of the same password (an error writing it is left to
// the next check: the old hash still opens the window).
bool check(TClientDataSet& dataSet, const QString& clear);

} // namespace AdminPassword

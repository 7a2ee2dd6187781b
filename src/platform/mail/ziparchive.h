#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// A zip archive made in memory holding one file under `entryName` (no folder), deflated at the
// highest level, dated `modified` (now when invalid). Empty with `error` set when the archive
// cannot be made.
std::optional<QByteArray> zipSingleFile(const QString& entryName, const QByteArray& data, QString* error,
                                        const QDateTime& modified = {});

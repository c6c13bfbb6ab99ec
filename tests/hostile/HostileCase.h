#pragma once

#include "support/HttpFixtureServer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// One hostile answer from the table in cases.jsonl: what the server sends on
// one endpoint for one ad cycle, and what the component may hand to the
// desktop meanwhile.
struct HostileCase {
    QString group;
    QString name;
    // "ad", "click", "image", "icon" or "strings": which request gets the
    // answer.
    QString endpoint;
    HttpFixtureServer::Reply reply;
    // Extra routes the case needs (a redirect loop's other hops).
    std::vector<std::pair<std::string, HttpFixtureServer::Reply>> extraRoutes;
    // URLs a click may hand to the desktop; "{server}" stands for the
    // fixture server's base URL.
    QStringList opens;
};

// Reads the table. Each line is one JSON object (lines starting with "#"
// and blank ones are skipped) with "group", "name", "endpoint" and either a
// "body" (with "status" and "headers") or a "generator":
//   prefixes-of:NAME   one case for every proper prefix of a valid answer
//                      (NAME: text-ad, click-reply, png, strings)
//   oversized:MIB      a JSON string of that many MiB
//   gzip-bomb:MIB      that many MiB of zeros, gzip-encoded
//   png-bomb:W:H       a small PNG whose header declares W x H pixels
//   redirect-loop      a redirect to a hop that redirects back
//   slow:SECONDS:NAME  a valid answer after that many real seconds
//   trickle:BYTES:NAME a valid answer one byte at a time, cut after BYTES
//   nested:DEPTH       arrays nested that deep
// In bodies, "{server}" is replaced by the server's base URL. valid(NAME)
// gives the valid answers the prefixes come from.
std::vector<HostileCase> readHostileCases(const QString& path, const QString& serverBase,
                                          const std::function<QByteArray(const QString&)>& valid);

// Bytes of the gzip encoding of data.
QByteArray gzipped(const QByteArray& data);
// A PNG of png's pixels whose header declares width x height.
QByteArray pngDeclaring(QByteArray png, quint32 width, quint32 height);
